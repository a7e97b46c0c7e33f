// The switches of runs that nobody watches: "/quiet", "/answers=FILE" and
// "/saveanswers=FILE" (letter case of the switch ignored; quote the whole
// word when FILE has blanks). Like "/log=", they are taken out of the
// parameters before the others are read, wherever they stand; with
// several of one kind, the last one counts. Platform-free.
#pragma once

#include <string>
#include <vector>

namespace launcher {

struct RunSwitches {
  bool quiet = false;           // no window, no waiting
  bool answers = false;         // "/answers=" was given
  std::string answersFile;      // its file
  bool saveAnswers = false;     // "/saveanswers=" was given
  std::string saveAnswersFile;  // its file
};

RunSwitches TakeRunSwitches(std::vector<std::string>* params);

// Why the switches cannot be used together with the other parameters
// (`params`, the switches taken out); empty when they can.
std::string CheckRunSwitches(const RunSwitches& switches, const std::vector<std::string>& params);

}  // namespace launcher
