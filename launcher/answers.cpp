#include "launcher/answers.h"

#include <set>
#include <vector>

#include "base/strings.h"
#include "base/text.h"

namespace launcher {
namespace {

const char kSection[] = "Setup";

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

[[noreturn]] void BadValue(const std::string& file, const std::string& key,
                           const std::string& value) {
  throw EAnswerFile(base::Format("Недопустимое значение параметра %s в файле ответов %s: '%s'.",
                                 {key, file, value}));
}

bool Flag(const std::string& file, const std::string& key, const std::string& value) {
  if (value == "1") return true;
  if (value == "0") return false;
  BadValue(file, key, value);
}

}  // namespace

SetupAnswerFile ParseAnswerFile(std::string_view bytes, const std::string& file) {
  std::string text;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = base::Utf8ToAnsi(bytes.substr(3));
  } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    throw EAnswerFile(base::Format(
        "Файл ответов %s записан в неподдерживаемой кодировке: нужна Windows-1251 или UTF-8 "
        "с меткой порядка байтов.",
        {file}));
  } else {
    text = std::string(bytes);
  }

  SetupAnswerFile a;
  bool inSetup = false, sawSetup = false;
  std::set<std::string> seen;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    ++lineNo;
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::string name = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : line;
      if (!base::AnsiSameText(name, kSection) || line.back() != ']') {
        throw EAnswerFile(
            base::Format("Неизвестный раздел [%s] в файле ответов %s.", {name, file}));
      }
      if (sawSetup) {
        throw EAnswerFile(
            base::Format("Раздел [%s] указан в файле ответов %s дважды.", {kSection, file}));
      }
      inSetup = sawSetup = true;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || !inSetup) {
      throw EAnswerFile(base::Format(
          "Строка %d файла ответов %s не является параметром раздела [%s]: '%s'.",
          {lineNo, file, kSection, line}));
    }
    const std::string key = Trim(std::string_view(line).substr(0, eq));
    const std::string value = Trim(std::string_view(line).substr(eq + 1));
    const std::string upper = base::AsciiUpperCase(key);
    if (!seen.insert(upper).second) {
      throw EAnswerFile(
          base::Format("Параметр %s указан в файле ответов %s дважды.", {key, file}));
    }
    const std::string word = base::AsciiUpperCase(value);
    if (upper == "METHOD") {
      if (word == "FULL") a.method = AnswerMethod::kFull;
      else if (word == "COMMON") a.method = AnswerMethod::kCommonOnly;
      else if (word == "USER") a.method = AnswerMethod::kUserOnly;
      else BadValue(file, key, value);
    } else if (upper == "COMMONPATH") {
      a.commonPath = value;
    } else if (upper == "USERPATH") {
      a.userPath = value;
    } else if (upper == "USERNAME") {
      a.userName = value;
    } else if (upper == "ORGANIZATION") {
      a.organization = value;
    } else if (upper == "PROGRAMFOLDER") {
      a.programFolder = value;
    } else if (upper == "PROGRAMSSHORTCUTS") {
      a.programsShortcuts = Flag(file, key, value);
    } else if (upper == "DESKTOPSHORTCUT") {
      a.desktopShortcut = Flag(file, key, value);
    } else if (upper == "BASES") {
      if (word == "DISK") a.basesOnDisk = true;
      else if (word == "CD") a.basesOnDisk = false;
      else BadValue(file, key, value);
    } else if (upper == "OVERWRITE") {
      a.overwrite = Flag(file, key, value);
    } else {
      throw EAnswerFile(
          base::Format("Неизвестный параметр %s в файле ответов %s.", {key, file}));
    }
  }
  if (!sawSetup) {
    throw EAnswerFile(base::Format("В файле ответов %s нет раздела [%s].", {file, kSection}));
  }
  auto require = [&](const char* key, const std::string& value) {
    if (value.empty()) {
      throw EAnswerFile(
          base::Format("В файле ответов %s не указан параметр %s.", {file, key}));
    }
  };
  if (!seen.count("METHOD")) require("Method", "");
  require("CommonPath", a.commonPath);
  if (a.method != AnswerMethod::kCommonOnly) require("UserPath", a.userPath);
  return a;
}

SetupAnswerFile ReadAnswerFile(base::Env& env, const std::string& path) {
  std::string bytes;
  if (!env.FileExists(path) || !base::ReadFileToString(env, path, &bytes)) {
    throw EAnswerFile(base::Format("Не удалось прочитать файл ответов %s.", {path}));
  }
  return ParseAnswerFile(bytes, path);
}

std::string FormatAnswerFile(const SetupAnswerFile& a) {
  std::string out = "; Ответы программы установки\r\n[Setup]\r\n";
  auto line = [&out](const char* key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
  };
  line("Method", a.method == AnswerMethod::kFull         ? "Full"
                 : a.method == AnswerMethod::kCommonOnly ? "Common"
                                                         : "User");
  line("CommonPath", a.commonPath);
  if (a.method != AnswerMethod::kCommonOnly) line("UserPath", a.userPath);
  if (a.userName) line("UserName", *a.userName);
  if (a.organization) line("Organization", *a.organization);
  if (a.programFolder) line("ProgramFolder", *a.programFolder);
  if (a.programsShortcuts) line("ProgramsShortcuts", *a.programsShortcuts ? "1" : "0");
  if (a.desktopShortcut) line("DesktopShortcut", *a.desktopShortcut ? "1" : "0");
  if (a.basesOnDisk) line("Bases", *a.basesOnDisk ? "Disk" : "CD");
  line("Overwrite", a.overwrite ? "1" : "0");
  return out;
}

SetupAnswerFile AnswersOfRun(const base::TSetupRun& run, bool overwrite) {
  const base::TSetupAnswers& s = run.SetupAnswers;
  SetupAnswerFile a;
  a.method = !s.InstallUser    ? AnswerMethod::kCommonOnly
             : !s.InstallCommon ? AnswerMethod::kUserOnly
                                : AnswerMethod::kFull;
  a.commonPath = s.CommonPath;
  a.userPath = s.UserPath;
  if (s.InstallUser) {
    a.userName = s.UserName;
    a.programFolder = run.SetupDescription.ProgramFamilyName;
    a.programsShortcuts = s.CreateProgramFolder;
    a.desktopShortcut = s.CreateDesktopShortCut;
  }
  if (s.InstallCommon) a.basesOnDisk = !s.StoreBasesOnCD;
  a.overwrite = overwrite;
  return a;
}

void WriteAnswerFile(base::Env& env, const std::string& path, const SetupAnswerFile& answers) {
  if (!base::WriteStringToFile(env, path, FormatAnswerFile(answers))) {
    throw EAnswerFile(base::Format("Не удалось записать файл ответов %s.", {path}));
  }
}

}  // namespace launcher
