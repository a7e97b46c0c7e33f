// TIniFile against the system's own profile functions
// (GetPrivateProfileStringA / WritePrivateProfileStringA) on the same
// files, with the ANSI code page 1251. Every query is generated from the
// file's own names (as written, trimmed, upper- and lower-cased) so that
// each case is read through many spellings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/ini.h"
#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/text.h"
#include "base/winapi_win.h"

namespace base {
namespace {

using testing_support::TempDir;

std::vector<std::string> SplitNul(const std::vector<char>& buf, DWORD n) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < n && buf[pos]) {
    std::string s(&buf[pos]);
    pos += s.size() + 1;
    out.push_back(s);
  }
  return out;
}

std::string SysRead(const std::string& path, const std::string& s, const std::string& k,
                    const std::string& def) {
  std::vector<char> buf(8192);
  DWORD n = ::GetPrivateProfileStringA(s.c_str(), k.c_str(), def.c_str(), buf.data(),
                                       static_cast<DWORD>(buf.size()), path.c_str());
  return std::string(buf.data(), n);
}

std::vector<std::string> SysSections(const std::string& path) {
  std::vector<char> buf(8192);
  DWORD n = ::GetPrivateProfileSectionNamesA(buf.data(), static_cast<DWORD>(buf.size()),
                                             path.c_str());
  return SplitNul(buf, n);
}

std::vector<std::string> SysKeys(const std::string& path, const std::string& s) {
  std::vector<char> buf(8192);
  DWORD n = ::GetPrivateProfileStringA(s.c_str(), nullptr, "", buf.data(),
                                       static_cast<DWORD>(buf.size()), path.c_str());
  return SplitNul(buf, n);
}

// Names to ask for: every bracketed or "="-separated name of the file as
// written, trimmed, upper- and lower-cased, plus a missing one. Only ASCII
// letters change case here: Wine compares profile names with ASCII-only
// folding, where Windows (and TIniFile) fold Cyrillic too; Ini.ReadRules
// covers that natively.
void Names(const std::string& content, std::set<std::string>* sections,
           std::set<std::string>* keys) {
  auto add = [](std::set<std::string>* to, const std::string& n) {
    for (const std::string& v : {n, Trim(n)}) {
      to->insert(v);
      to->insert(AsciiUpperCase(v));
      to->insert(AsciiLowerCase(v));
    }
  };
  size_t pos = 0;
  while (pos <= content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    size_t open = line.find('['), close = line.rfind(']');
    if (open != std::string::npos) {
      add(sections, line.substr(open + 1, close == std::string::npos || close < open
                                              ? std::string::npos
                                              : close - open - 1));
    }
    size_t eq = line.find('=');
    add(keys, line.substr(0, eq));
    pos = end + 1;
  }
  sections->insert("Missing");
  keys->insert("Missing");
}

struct Case {
  const char* what;
  std::string content;
};

// Files a user meets, and some a user should not but may.
const Case kFiles[] = {
    {"plain", "[Common]\r\nProgram=Tarnel\r\nVersion=7.1\r\n"},
    {"blanks around names and values",
     "  [Common]  \r\n   Program   =   \xD2\xE0\xF0\xED\xE5\xEB \xC2\xDD\xC4   \r\n\tTab\t=\tx\t\r\n"},
    {"blanks inside brackets", "[ Common ]\r\nA=1\r\n[Params ]\r\nB=2\r\n"},
    {"quotes", "[S]\r\nD=\"  a b  \"\r\nS='x'\r\nMixed=\"x'\r\nOne=\"\r\nEmpty=\"\"\r\n"
               "Inner=a\"b\"c\r\nLead=\"x\" y\r\nTrail=x \"y\"\r\nSpaced=  \"q\"  \r\n"},
    {"duplicate sections and keys",
     "[A]\r\nK=1\r\nk=2\r\n[B]\r\nK=3\r\n[a]\r\nK=4\r\nOnlyInSecond=5\r\n"},
    {"nothing after =", "[Common]\r\nProgramID=\r\nBlank=   \r\nNoEquals\r\n=NoName\r\n"},
    {"line ends", "[S]\nA=lf\r\nB=crlf\n\n[T]\r\n\r\nC=3"},
    {"old Mac line ends", "[S]\rA=1\rB=2\r"},
    {"lone CR inside a line", "[S]\r\nA=1\rB=2\r\nC=3\r\n"},
    {"comments", "; first\r\n[S]\r\n;A=1\r\nB=2 ; not a comment\r\n# hash=3\r\n"},
    {"keys before any section", "Top=1\r\n[S]\r\nA=2\r\n"},
    {"section syntax", "[S\r\nA=1\r\n[T]]\r\nB=2\r\n[U] trailing\r\nC=3\r\n[]\r\nD=4\r\n[V\r\n]\r\n"},
    {"Cyrillic names",
     "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n\xCA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n"
     "[\xB8\xEB\xEA\xE0]\r\n\xDF\xF9\xE8\xEA=\xFF\r\n"},
    {"equals in values", "[S]\r\nA==1\r\nB=x=y\r\nC = = \r\n"},
    {"control bytes and no-break space", "[S]\r\nA=\x01x\x01\r\nB=\xA0y\xA0\r\nC=\x1Az\x1A\r\n"
                                          "D=\x0Bw\x0C\r\n"},
    {"empty file", ""},
};

TEST(IniDifferential, CodePageIs1251) { ASSERT_EQ(::GetACP(), 1251u); }

// Collects differences as one line each, so that a failure reads as a list.
class Diffs {
 public:
  template <typename T>
  void Check(const T& ours, const T& sys, const std::string& where) {
    if (ours == sys) return;
    if (lines_.size() < 40) lines_.push_back(where + ": ours " + Show(ours) + ", system " + Show(sys));
    ++count_;
  }
  ~Diffs() {
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    EXPECT_EQ(count_, 0) << all;
  }

 private:
  static std::string Show(const std::string& s) { return "\"" + AnsiToUtf8(s) + "\""; }
  static std::string Show(const std::vector<std::string>& v) {
    std::string out = "{";
    for (const std::string& s : v) out += Show(s) + " ";
    return out + "}";
  }
  std::vector<std::string> lines_;
  int count_ = 0;
};

TEST(IniDifferential, ReadsAsTheSystemDoes) {
  TempDir dir;
  Diffs diffs;
  int n = 0;
  for (const Case& c : kFiles) {
    std::string file = "r" + IntToStr(n++) + ".ini";
    dir.Write(file, c.content);
    std::string path = dir / file;
    TIniFile ini(path, Env::Default());
    std::set<std::string> sections, keys;
    Names(c.content, &sections, &keys);
    for (const std::string& s : sections) {
      for (const std::string& k : keys) {
        for (const std::string def : {"<def>", "def  "}) {
          diffs.Check(ini.ReadString(s, k, def), SysRead(path, s, k, def),
                      std::string(c.what) + " [" + AnsiToUtf8(s) + "] " + AnsiToUtf8(k));
        }
      }
      // The system lists no keys for a name with blanks around it (while it
      // reads values through it); the program never asks so.
      if (s == Trim(s)) {
        diffs.Check(ini.ReadSection(s), SysKeys(path, s),
                    std::string(c.what) + " keys of [" + AnsiToUtf8(s) + "]");
      }
    }
    diffs.Check(ini.ReadSections(), SysSections(path), std::string(c.what) + " sections");
  }
}

// One write operation, through both implementations.
struct Op {
  enum Kind { kWrite, kDeleteKey, kEraseSection } kind;
  std::string section, key, value;
};

void Apply(TIniFile& ini, const Op& op) {
  switch (op.kind) {
    case Op::kWrite: ini.WriteString(op.section, op.key, op.value); break;
    case Op::kDeleteKey: ini.DeleteKey(op.section, op.key); break;
    case Op::kEraseSection: ini.EraseSection(op.section); break;
  }
}

void SysApply(const std::string& path, const Op& op) {
  switch (op.kind) {
    case Op::kWrite:
      ::WritePrivateProfileStringA(op.section.c_str(), op.key.c_str(), op.value.c_str(), path.c_str());
      break;
    case Op::kDeleteKey:
      ::WritePrivateProfileStringA(op.section.c_str(), op.key.c_str(), nullptr, path.c_str());
      break;
    case Op::kEraseSection:
      ::WritePrivateProfileStringA(op.section.c_str(), nullptr, nullptr, path.c_str());
      break;
  }
}

struct WriteCase {
  const char* what;
  std::string content;  // nullptr-like "": no file at first
  std::vector<Op> ops;
  // The system rewrites the whole file from what it parsed (blank lines
  // dropped, blanks around "=" removed); our writer keeps every line it
  // does not change. Bytes are compared only where the two agree by
  // design; elsewhere what both read back is compared.
  bool sameBytes;
};

const WriteCase kWrites[] = {
    {"new file", "", {{Op::kWrite, "Tarnel", "Path", "C:\\Tevra\\profiles\\profiles.ini"}}, true},
    {"new key, new section, replaced value",
     "[S]\r\nA=1\r\n",
     {{Op::kWrite, "S", "B", "2"}, {Op::kWrite, "T", "C", "3"}, {Op::kWrite, "s", "a", "one"}},
     true},
    {"names keep their spelling in the file", "[Database]\r\nCount=1\r\n",
     {{Op::kWrite, "DATABASE", "count", "2"}, {Op::kWrite, "database", "Name2", "\xD2\xE0\xF0\xED\xE5\xEB"}},
     true},
    {"leading blanks of a value", "[S]\r\n", {{Op::kWrite, "S", "A", "   x  "}}, true},
    {"empty value", "[S]\r\nA=1\r\n", {{Op::kWrite, "S", "A", ""}, {Op::kWrite, "S", "B", ""}}, true},
    {"duplicate sections: first one", "[A]\r\nK=1\r\n[B]\r\nX=0\r\n[a]\r\nK=2\r\nL=3\r\n",
     {{Op::kWrite, "A", "K", "9"}, {Op::kWrite, "A", "L", "8"}},
     true},
    {"delete key", "[A]\r\nK=1\r\nJ=2\r\n[B]\r\nK=3\r\n",
     {{Op::kDeleteKey, "a", "k"}, {Op::kDeleteKey, "A", "missing"}},
     true},
    {"delete a key that only a later duplicate section has", "[A]\r\nK=1\r\n[A]\r\nL=2\r\n",
     {{Op::kDeleteKey, "A", "L"}},
     true},
    {"erase section", "[A]\r\nK=1\r\n[B]\r\nX=0\r\n[a]\r\nK=2\r\n",
     {{Op::kEraseSection, "A", "", ""}, {Op::kEraseSection, "Missing", "", ""}},
     true},
    {"blank lines and comments stay readable", "; head\r\n\r\n[S]\r\n  A = 1  \r\n\r\n;c\r\n\r\n[T]\r\nB=2\r\n",
     {{Op::kWrite, "S", "C", "3"}, {Op::kWrite, "T", "B", "two"}, {Op::kDeleteKey, "S", "A"}},
     false},
    // Untouched lines keep their LF (Ini.WritesKeepUntouchedBytes); the
    // system's rewrite ends every line in CR LF.
    {"lf file", "[S]\nA=1\n", {{Op::kWrite, "S", "B", "2"}}, false},
    {"no final line end", "[S]\r\nA=1", {{Op::kWrite, "S", "B", "2"}}, true},
};

TEST(IniDifferential, WritesAsTheSystemDoes) {
  TempDir dir;
  Diffs diffs;
  int n = 0;
  for (const WriteCase& c : kWrites) {
    std::string ours = "w" + IntToStr(n) + "a.ini", sys = "w" + IntToStr(n) + "b.ini";
    ++n;
    if (!c.content.empty()) {
      dir.Write(ours, c.content);
      dir.Write(sys, c.content);
    }
    TIniFile ini(dir / ours, Env::Default());
    for (const Op& op : c.ops) {
      Apply(ini, op);
      SysApply(dir / sys, op);
    }
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, (dir / sys).c_str());  // flush
    std::string a = dir.Read(ours), b = dir.Read(sys);
    if (c.sameBytes) {
      diffs.Check(a, b, std::string(c.what) + " bytes");
    }
    std::set<std::string> sections, keys;
    Names(a + "\r\n" + b + "\r\n" + c.content, &sections, &keys);
    for (const std::string& s : sections) {
      for (const std::string& k : keys) {
        diffs.Check(ini.ReadString(s, k, "<def>"), SysRead(dir / sys, s, k, "<def>"),
                    std::string(c.what) + " [" + AnsiToUtf8(s) + "] " + AnsiToUtf8(k));
      }
    }
  }
}

}  // namespace
}  // namespace base
