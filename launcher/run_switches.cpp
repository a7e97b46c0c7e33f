#include "launcher/run_switches.h"

#include <string_view>

#include "base/text.h"
#include "launcher/launch.h"

namespace launcher {
namespace {

// "/name=VALUE" with the name in any letter case: true and *value.
bool Valued(const std::string& word, std::string_view name, std::string* value) {
  if (word.size() < name.size() || !base::SameText(std::string_view(word).substr(0, name.size()), name)) {
    return false;
  }
  *value = word.substr(name.size());
  return true;
}

}  // namespace

RunSwitches TakeRunSwitches(std::vector<std::string>* params) {
  RunSwitches s;
  for (auto it = params->begin(); it != params->end();) {
    std::string value;
    if (base::SameText(*it, "/quiet")) {
      s.quiet = true;
    } else if (Valued(*it, "/answers=", &value)) {
      s.answers = true;
      s.answersFile = value;
    } else if (Valued(*it, "/saveanswers=", &value)) {
      s.saveAnswers = true;
      s.saveAnswersFile = value;
    } else {
      ++it;
      continue;
    }
    it = params->erase(it);
  }
  return s;
}

std::string CheckRunSwitches(const RunSwitches& s, const std::vector<std::string>& params) {
  const bool autoRun = IsAutoRun(params);
  if (s.answers && s.answersFile.empty()) return "Не указан файл ответов в ключе /answers=.";
  if (s.saveAnswers && s.saveAnswersFile.empty()) {
    return "Не указан файл для записи ответов в ключе /saveanswers=.";
  }
  if (s.answers && autoRun) return "Ключи /auto и /answers= нельзя задавать вместе.";
  if (s.quiet && !autoRun && !s.answers) {
    return "Ключ /quiet задается только вместе с /auto или /answers=.";
  }
  return std::string();
}

}  // namespace launcher
