// pkgtool: the package reader from the command line.
//   pkgtool list PACKAGE [MASK]          one line per member
//   pkgtool test PACKAGE [MASK]          decode every member, check CRCs
//   pkgtool extract PACKAGE DEST [SPEC]  extract as the setup program does
// A failing member or package prints the reader's code; the exit status is
// then 1 (2 for a wrong command line).
#include <cstdio>
#include <string>
#include <vector>

#include "base/strings.h"
#include "engine/package/package_reader.h"
#include "tools/common/tool_console.h"

namespace {

using package::PackageReader;
using package::ZipEntryInfo;

const char kUsage[] =
    "Usage: pkgtool list PACKAGE [MASK]\n"
    "       pkgtool test PACKAGE [MASK]\n"
    "       pkgtool extract [-v] PACKAGE DEST [SPEC]\n"
    "\n"
    "MASK and SPEC are DOS wildcard masks over member paths (default *.*),\n"
    "letter case ignored. A SPEC beginning with ..\\ drops the first folder\n"
    "of each member's path, as the setup program's copy run does.\n"
    "list prints name (UTF-8), method, size, packed size, DOS attributes and\n"
    "date-time; test decodes every member and checks its CRC-32; extract\n"
    "writes the members under DEST. A failure prints the reader's code.\n";

std::string DosTime(uint32_t dt) {
  char buf[32];
  const unsigned date = dt >> 16, time = dt & 0xFFFF;
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9),
                (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return buf;
}

std::string CodeText(int32_t code) {
  return base::IntToStr(code) + " (" + package::DescribeCode(code) + ")";
}

int Fail(const std::string& what, int32_t code) {
  tools::Err("pkgtool: " + what + ": " + CodeText(code) + "\n");
  return 1;
}

int List(PackageReader& reader, const std::string& path, const std::string& mask) {
  tools::Out("method       size     packed attr  date       time      name\n");
  const int32_t n = reader.EnumerateMembers(path, mask, [](int32_t code, const ZipEntryInfo& e) {
    char line[96];
    if (code == 0) {
      std::snprintf(line, sizeof line, "%6u %10u %10u  %02X   %s  ", unsigned(e.Method),
                    unsigned(e.Size), unsigned(e.PackedSize), unsigned(e.Attributes),
                    DosTime(e.DateTime).c_str());
      tools::Out(line + e.NameString() + "\n");
    } else {
      std::snprintf(line, sizeof line, "       %10u %10u  %d members\n", unsigned(e.Size),
                    unsigned(e.PackedSize), int(code));
      tools::Out(line);
    }
  });
  return n < 0 ? Fail(path, n) : 0;
}

int Test(PackageReader& reader, const std::string& path, const std::string& mask) {
  const int32_t failed = reader.TestMembers(
      path, mask, [](int32_t code, const ZipEntryInfo& e) {
        if (e.Method == 0 && e.DateTime == 0xFFFFFFFFu) return;  // the summary
        if (code == 0) {
          tools::Out("ok     " + e.NameString() + "\n");
        } else {
          tools::Out("FAILED " + e.NameString() + ": " + CodeText(code) + "\n");
        }
      });
  if (failed < 0) return Fail(path, failed);
  if (failed > 0) {
    tools::Err("pkgtool: " + path + ": " + base::IntToStr(failed) + " members failed\n");
    return 1;
  }
  return 0;
}

int Extract(PackageReader& reader, const std::string& path, const std::string& dest,
            const std::string& spec, bool verbose) {
  bool memberFailed = false;
  const int32_t n = reader.ExtractMember(
      path, dest, spec,
      [&](int32_t code, ZipEntryInfo& e) {
        if (code == package::kNotifyMemberDone) {
          if (verbose) tools::Out(e.NameString() + "\n");
        } else if (code == package::kFatal) {
          memberFailed = true;
          tools::Err("pkgtool: " + e.NameString() + ": " + CodeText(e.Code) + "\n");
        } else if (e.Code == package::kNotifyMemberFailed) {
          memberFailed = true;
          tools::Err("pkgtool: " + e.NameString() + ": " + CodeText(code) + "\n");
        }
      },
      nullptr, nullptr);
  if (n < 0) return Fail(path, n);
  return memberFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = tools::Arguments(argc, argv);
  if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
    tools::Out(kUsage);
    return 0;
  }
  const std::string command = args.empty() ? "" : args[0];
  bool verbose = false;
  if (command == "extract" && args.size() > 1 && args[1] == "-v") {
    verbose = true;
    args.erase(args.begin() + 1);
  }
  PackageReader reader(base::Env::Default());
  if (command == "list" && (args.size() == 2 || args.size() == 3)) {
    return List(reader, args[1], args.size() == 3 ? args[2] : "*.*");
  }
  if (command == "test" && (args.size() == 2 || args.size() == 3)) {
    return Test(reader, args[1], args.size() == 3 ? args[2] : "*.*");
  }
  if (command == "extract" && (args.size() == 3 || args.size() == 4)) {
    return Extract(reader, args[1], args[2], args.size() == 4 ? args[3] : "*.*", verbose);
  }
  tools::Err(std::string("pkgtool: wrong command line\n") + kUsage);
  return 2;
}
