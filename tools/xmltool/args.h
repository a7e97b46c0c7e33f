// The command-line arguments after the program name, as Windows-1251 text
// (the platform files get them without loss of Cyrillic file names).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ToolArguments(int argc, char** argv);
