#include "tools/mkdist/mkdist.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "base/strings.h"
#include "base/testing/testing.h"
#include "engine/package/zip_format.h"
#include "engine/package/zip_writer.h"

namespace mkdist {
namespace {

using testing::HasSubstr;
using testing_support::TempDir;
namespace zip = package::zip;

// One member of an archive, decoded by this test's own walk over the
// records (not by the package reader).
struct Listed {
  std::string name;  // bytes as stored
  zip::MemberFields f;
  std::string data;  // decoded content
};

std::string Inflate(std::string_view packed, size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_out, 0u);
  inflateEnd(&z);
  return out;
}

std::vector<Listed> Walk(const std::string& bytes) {
  std::vector<Listed> out;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  zip::EndRecord end;
  if (bytes.size() < zip::end::kSize || !zip::ParseEndRecord(p + bytes.size() - zip::end::kSize, &end)) {
    ADD_FAILURE() << "no end record at the end";
    return out;
  }
  EXPECT_EQ(end.entries, end.entriesOnDisk);
  EXPECT_EQ(size_t(end.directoryOffset) + end.directorySize + zip::end::kSize, bytes.size());
  size_t pos = end.directoryOffset;
  for (int i = 0; i < end.entries; ++i) {
    Listed l;
    uint16_t n, e, c;
    if (!zip::ParseCentralHeader(p + pos, &l.f, &n, &e, &c)) {
      ADD_FAILURE() << "bad central header " << i;
      return out;
    }
    l.name.assign(bytes, pos + zip::central::kSize, n);
    pos += zip::central::kSize + n + e + c;
    zip::MemberFields lf;
    uint16_t ln, le;
    EXPECT_TRUE(zip::ParseLocalHeader(p + l.f.localHeaderOffset, &lf, &ln, &le));
    EXPECT_EQ(lf.crc, l.f.crc);
    EXPECT_EQ(lf.packedSize, l.f.packedSize);
    EXPECT_EQ(lf.method, l.f.method);
    EXPECT_EQ(bytes.substr(l.f.localHeaderOffset + zip::local::kSize, ln), l.name);
    std::string_view packed(bytes.data() + l.f.localHeaderOffset + zip::local::kSize + ln + le,
                            l.f.packedSize);
    l.data = l.f.method == zip::kMethodDeflated ? Inflate(packed, l.f.size) : std::string(packed);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(l.data.data()), uInt(l.data.size())), l.f.crc)
        << l.name;
    out.push_back(std::move(l));
  }
  EXPECT_EQ(pos, size_t(end.directoryOffset) + end.directorySize);
  return out;
}

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun RunTool(const std::vector<std::string>& args) {
  ToolRun r{0, "", ""};
  Console c{[&](std::string_view s) { r.out += s; }, [&](std::string_view s) { r.err += s; }};
  r.status = Main(args, base::Env::Default(), c);
  return r;
}

const char kDescription[] =
    "[Common]\r\nProgram=Demo\r\nVersion=1.0\r\nDefaultFolder=Tevra\r\nProgramFolder=Demo\r\n"
    "ProgramID=Zev32\r\n[Params]\r\nCommandLine=Bin\\demo.exe\r\n"
    "BeforeInstallTextFileName=readme.txt\r\n";

// "Программа.txt" and "Папка" in Windows-1251, and the same names in 866.
const std::string kCyrFile = "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0.txt";
const std::string kCyrFileOem = "\x8F\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0.txt";
const std::string kCyrFolder = "\xCF\xE0\xEF\xEA\xE0";
const std::string kCyrFolderOem = "\x8F\xA0\xAF\xAA\xA0";

std::string Incompressible(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

void MakeSource(const TempDir& dir) {
  dir.Write("src\\Common\\Profiles\\Profiles.ini", "[Profiles]\r\n");
  dir.Write("src\\Common\\Bin\\prog.exe", std::string(5000, 'x'));
  dir.Write("src\\Common\\Bin\\_setup.dir", "[Directory]\r\nOverride=Never\r\n");
  dir.Write("src\\User\\" + kCyrFolder + "\\" + kCyrFile, "text");
  dir.Write("src\\User\\Bin\\random.bin", Incompressible(300));
  dir.Write("src\\User\\zero.txt", "");
  base::Env::Default().CreateDir(dir / "src\\User\\Empty");
  dir.Write("src\\Bases\\base1.dbf", "db");
  dir.Write("src\\notes.txt", "left out");
  dir.Write("setup.ini", kDescription);
  dir.Write("readme.txt", "before");
}

TEST(Mkdist, BuildsTheDistribution) {
  TempDir dir;
  MakeSource(dir);
  ToolRun r = RunTool({dir / "src", dir / "setup.ini", dir / "out", "--time", "2024-03-05 10:20:30"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("notes.txt is left out"));
  EXPECT_THAT(r.out, HasSubstr("6 files, 1 empty folders"));

  EXPECT_EQ(dir.Read("out\\setup.ini"), kDescription);
  EXPECT_EQ(dir.Read("out\\readme.txt"), "before");
  EXPECT_EQ(dir.Read("out\\Bases\\base1.dbf"), "db");
  EXPECT_FALSE(base::Env::Default().FileExists(dir / "out\\_setup.dat.tmp"));

  std::vector<Listed> members = Walk(dir.Read("out\\_setup.dat"));
  struct Expected {
    std::string name;
    uint16_t method;
    uint32_t attributes;
    std::string data;
  };
  const uint16_t kAnyMethod = 0xFFFF;
  // Common first; in each folder the files, then the subfolders, by name.
  const std::vector<Expected> expected = {
      {"Common\\Bin\\prog.exe", zip::kMethodDeflated, 0x20, std::string(5000, 'x')},
      {"Common\\Bin\\_setup.dir", kAnyMethod, 0x20, "[Directory]\r\nOverride=Never\r\n"},
      {"Common\\Profiles\\Profiles.ini", zip::kMethodStored, 0x20, "[Profiles]\r\n"},
      {"User\\zero.txt", zip::kMethodStored, 0x20, ""},
      {"User\\Bin\\random.bin", zip::kMethodStored, 0x20, Incompressible(300)},
      {"User\\Empty\\", zip::kMethodStored, 0x10, ""},
      {"User\\" + kCyrFolderOem + "\\" + kCyrFileOem, zip::kMethodStored, 0x20, "text"},
  };
  ASSERT_EQ(members.size(), expected.size());
  // 2024-03-05 10:20:30 as a DOS date (high word) and time.
  const uint32_t dos = (44u << 25 | 3u << 21 | 5u << 16) | (10u << 11 | 20u << 5 | 15u);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(members[i].name, expected[i].name);
    if (expected[i].method != kAnyMethod) {
      EXPECT_EQ(members[i].f.method, expected[i].method);
    }
    EXPECT_EQ(members[i].f.Host(), zip::kHostMsDos);
    EXPECT_EQ(members[i].f.externalAttributes, expected[i].attributes);
    EXPECT_EQ(members[i].f.dateTime, dos);
    EXPECT_EQ(members[i].f.flags, 0);
    EXPECT_EQ(members[i].data, expected[i].data);
  }
}

TEST(Mkdist, SetupProgramNamesTheDescription) {
  TempDir dir;
  MakeSource(dir);
  dir.Write("bin\\install.exe", "MZ");
  ToolRun r = RunTool({"--setup-exe", dir / "bin\\install.exe", "--no-bases", "-q", dir / "src",
                   dir / "setup.ini", dir / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Read("out\\install.exe"), "MZ");
  EXPECT_EQ(dir.Read("out\\install.ini"), kDescription);
  EXPECT_FALSE(base::Env::Default().DirectoryExists(dir / "out\\Bases"));
}

TEST(Mkdist, LevelZeroStoresEverything) {
  TempDir dir;
  MakeSource(dir);
  ASSERT_EQ(RunTool({"--level", "0", dir / "src", dir / "setup.ini", dir / "out"}).status, 0);
  for (const Listed& l : Walk(dir.Read("out\\_setup.dat"))) {
    EXPECT_EQ(l.f.method, zip::kMethodStored) << l.name;
  }
}

TEST(Mkdist, FailuresSayWhatAndKeepThePreviousPackage) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setup;
    std::vector<std::string> args;  // "%" stands for the temporary folder
    int status;
    std::string message;
  };
  const std::string ini = "%setup.ini", src = "%src", out = "%out";
  const std::vector<Case> cases = {
      {"no arguments", nullptr, {}, 2, "expected SOURCE, SETUP_INI and OUTPUT"},
      {"unknown option", nullptr, {"--fast", src, ini, out}, 2, "unknown option --fast"},
      {"bad level", nullptr, {"--level", "12", src, ini, out}, 2, "--level takes 0 to 9"},
      {"bad time", nullptr, {"--time", "2024-02-30", src, ini, out}, 2, "--time takes"},
      {"option without value", nullptr, {src, ini, out, "--bases"}, 2, "--bases needs a value"},
      {"bases twice", nullptr, {"--no-bases", "--bases", "x", src, ini, out}, 2, "exclude each other"},
      {"missing source", nullptr, {"%nothing", ini, out}, 1, "source folder not found"},
      {"missing description", nullptr, {src, "%none.ini", out}, 1, "setup description not found"},
      {"empty Program",
       [](const TempDir& d) { d.Write("setup.ini", "[Common]\r\nProgram=\r\n"); },
       {src, ini, out}, 1, "[Common] Program is missing or empty"},
      {"empty ProgramID",
       [](const TempDir& d) {
         d.Write("setup.ini", "[Common]\r\nProgram=a\r\nVersion=1\r\nDefaultFolder=a\r\n"
                              "ProgramFolder=a\r\nProgramID=\r\n[Params]\r\nCommandLine=a\r\n");
       },
       {src, ini, out}, 1, "[Common] ProgramID is missing or empty"},
      {"nothing to install",
       [](const TempDir& d) {
         base::DeleteFolderTree(base::Env::Default(), d / "src\\Common");
         base::DeleteFolderTree(base::Env::Default(), d / "src\\User");
       },
       {src, ini, out}, 1, "has neither Common\\ nor User\\"},
      {"name outside code page 866",
       [](const TempDir& d) { d.Write("src\\User\\\xABquoted\xBB.txt", "x"); },  // «quoted»
       {src, ini, out}, 1, "code page 866 lacks"},
      {"device name",
       [](const TempDir& d) { d.Write("src\\User\\Bin\\nul.txt", "x"); },
       {src, ini, out}, 1, "reserves for a device"},
      {"name too long",
       [](const TempDir& d) { d.Write("src\\User\\" + std::string(120, 'f') + "\\" + std::string(140, 'n'), "x"); },
       {src, ini, out}, 1, "longer than 259 characters"},
      {"missing databases folder", nullptr, {"--bases", "%nobases", src, ini, out}, 1,
       "databases folder not found"},
      {"missing setup program", nullptr, {"--setup-exe", "%x.exe", src, ini, out}, 1,
       "setup program not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeSource(dir);
    ASSERT_EQ(RunTool({"-q", dir / "src", dir / "setup.ini", dir / "out"}).status, 0);
    const std::string before = dir.Read("out\\_setup.dat");
    if (c.setup) c.setup(dir);
    // Windows cannot make a file with a device name in the first place.
    if (std::string(c.what) == "device name") {
      std::vector<base::DirEntry> entries;
      base::Env::Default().ListDir(dir / "src\\User\\Bin", &entries);
      if (std::none_of(entries.begin(), entries.end(),
                       [](const base::DirEntry& e) { return e.name == "nul.txt"; })) {
        continue;
      }
    }
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (!a.empty() && a[0] == '%') a = dir.Path() + a.substr(1);
      args.push_back(a);
    }
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(dir.Read("out\\_setup.dat"), before);
    EXPECT_FALSE(base::Env::Default().FileExists(dir / "out\\_setup.dat.tmp"));
  }
}

TEST(Mkdist, HelpDescribesTheTool) {
  ToolRun r = RunTool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Usage: mkdist [OPTIONS] SOURCE SETUP_INI OUTPUT"));
}

TEST(Mkdist, ParsesDosTimes) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t dos;
  };
  const Case cases[] = {
      {"1980-01-01", true, 0x00210000},
      {"2024-03-05 10:20:31", true, (44u << 25 | 3u << 21 | 5u << 16) | (10u << 11 | 20u << 5 | 15u)},
      {"2024-03-05T10:20:30", true, (44u << 25 | 3u << 21 | 5u << 16) | (10u << 11 | 20u << 5 | 15u)},
      {"2024-02-29", true, 44u << 25 | 2u << 21 | 29u << 16},
      {"2023-02-29", false, 0},
      {"1979-12-31", false, 0},
      {"2108-01-01", false, 0},
      {"2024-03-05 24:00:00", false, 0},
      {"2024-03-05 10:20", false, 0},
      {"2024/03/05", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t dos = 0;
    EXPECT_EQ(package::ParseDosDateTime(c.text, &dos), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(dos, c.dos) << c.text;
    }
  }
}

}  // namespace
}  // namespace mkdist
