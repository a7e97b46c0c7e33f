// Console plumbing for the command-line tools: the arguments arrive and the
// output leaves in the terminal's encoding (UTF-8 here, UTF-16 from the
// Windows command line); inside, the tools work on Windows-1251 text like
// the rest of the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The arguments after the program name, as Windows-1251 text.
std::vector<std::string> Arguments(int argc, char** argv);

// Write Windows-1251 text to standard output / standard error as UTF-8.
void Out(std::string_view ansi);
void Err(std::string_view ansi);

}  // namespace tools
