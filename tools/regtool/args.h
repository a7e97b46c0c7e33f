// The command line as Windows-1251 arguments, and output of UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace regtool {

// The arguments after the program name, in Windows-1251.
std::vector<std::string> Arguments(int argc, char** argv);
// Writes UTF-8 bytes to standard output / standard error as they are.
void WriteOut(const std::string& utf8);
void WriteErr(const std::string& utf8);

}  // namespace regtool
