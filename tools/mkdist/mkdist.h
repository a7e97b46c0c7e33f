// mkdist: builds a distribution folder of the setup program from a product
// tree and a setup description. The package "_setup.dat" is a ZIP archive
// in the form the package reader expects: names in code page 866 with "\"
// separators, DOS times, the DOS attribute byte with host MS-DOS, members
// deflated with zlib (or stored when that is not smaller).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"

namespace mkdist {

struct Options {
  std::string source;       // product tree: Common\, User\ and optionally Bases\ (Windows-1251)
  std::string description;  // the setup description file
  std::string output;       // the distribution folder
  std::string setupExe;    // the setup program to copy in, or empty
  std::string name = "setup";  // the installer's name without ".exe"
  std::string bases;        // quarterly databases folder; empty: SOURCE\Bases if present
  bool noBases = false;
  int level = 9;            // 0 stores, 1..9 deflate
  bool fixedTime = false;  // stamp every member with `time`
  uint32_t time = 0;        // DOS date and time
  bool verbose = false;
  bool quiet = false;
};

// Where the tool's messages go (Windows-1251 text, one line per call with
// its line end).
struct Console {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
};

enum class Parsed { kRun, kHelp, kError };
// Reads the command line (the arguments after the program name).
Parsed ParseArguments(const std::vector<std::string>& args, Options* options, std::string* error);
std::string HelpText();

// Builds the distribution; true on success. Errors and warnings go to
// console.err, the summary to console.out.
bool Build(const Options& options, base::Env& env, const Console& console);

// The whole tool: 0 success, 1 the build failed, 2 a usage error.
int Main(const std::vector<std::string>& args, base::Env& env, const Console& console);

}  // namespace mkdist
