#include "launcher/launch.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "base/strings.h"
#include "base/text.h"

namespace launcher {

std::vector<std::string> SplitCommandLine(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    if (i >= s.size()) break;
    std::string word;
    while (i < s.size() && static_cast<unsigned char>(s[i]) > ' ') {
      if (s[i] == '"') {
        ++i;
        while (i < s.size() && s[i] != '"') word += s[i++];
        if (i < s.size()) ++i;  // the closing quote
      } else {
        word += s[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string TakeLogSwitch(std::vector<std::string>* params) {
  std::string file;
  for (auto it = params->begin(); it != params->end();) {
    if (it->size() >= 5 && base::SameText(std::string_view(*it).substr(0, 5), "/log=")) {
      file = it->substr(5);
      it = params->erase(it);
    } else {
      ++it;
    }
  }
  return file;
}

void LogSetupDescription(base::RunLog& log, const base::TSetupDescription& d) {
  const std::pair<const char*, std::string> kValues[] = {
      {"Program", d.Program},
      {"Version", d.Version},
      {"DefaultFolder", d.DefaultFolder},
      {"ProgramFolder", d.ProgramFolder},
      {"ProgramFamilyName", d.ProgramFamilyName},
      {"ProgramID", d.ProgramID},
      {"BeforeInstallTextFileName", d.BeforeInstallTextFileName},
      {"CommandLine", d.CommandLine},
      {"ExtendedSetup", d.ExtendedSetup ? "1" : "0"},
      {"RegistryPath", d.RegistryPath},
  };
  for (const auto& [name, value] : kValues) log.Line(std::string("description ") + name + "=" + value);
}

void LogSetupAnswers(base::RunLog& log, const base::TSetupAnswers& a) {
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  const std::pair<const char*, std::string> kValues[] = {
      {"Prepared", flag(a.Prepared)},
      {"CommonPath", a.CommonPath},
      {"InstallCommon", flag(a.InstallCommon)},
      {"InstallUser", flag(a.InstallUser)},
      {"UserPath", a.UserPath},
      {"CreateProgramFolder", flag(a.CreateProgramFolder)},
      {"CreateDesktopShortCut", flag(a.CreateDesktopShortCut)},
      {"UserName", a.UserName},
      {"StoreBasesOnCD", flag(a.StoreBasesOnCD)},
  };
  for (const auto& [name, value] : kValues) log.Line(std::string("answers ") + name + "=" + value);
}

bool IsNoBitmapRun(const std::vector<std::string>& params) {
  return params.size() == 1 && base::SameText(params[0], "/nobitmap");
}

bool IsAutoRun(const std::vector<std::string>& params) {
  return !params.empty() && params[0] == "/auto";
}

std::string Param(const std::vector<std::string>& params, size_t i) {
  return i < params.size() ? params[i] : std::string();
}

std::string PackagePathFor(const std::string& exePath) {
  return base::ExtractFilePath(exePath) + "_setup.dat";
}

std::string TemporaryFolder(base::Env& env) {
  std::string temp = base::IncludeTrailingBackslash(env.TempPath());
  if (temp.empty() && env.DirectoryExists("C:\\Temp")) temp = "C:\\Temp\\";
  return temp;
}

std::string WorkFolderDigits(double x) {
  // The general format with 15 significant digits: fixed notation without
  // trailing zeros from 0.00001 up, scientific below.
  std::string text;
  if (x <= 0) {
    text = "0";
  } else {
    char buf[64];
    if (x >= 1e-5) {
      std::snprintf(buf, sizeof buf, "%.15g", x);
    } else {
      std::snprintf(buf, sizeof buf, "%.14E", x);  // d.ddddddddddddddE-0n
      std::string m = buf;
      size_t e = m.find('E');
      std::string mantissa = m.substr(0, e);
      while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
      if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
      int exp = std::atoi(m.c_str() + e + 1);
      std::snprintf(buf, sizeof buf, "%sE%d", mantissa.c_str(), exp);
    }
    text = buf;
    // The user's decimal separator stands where "." is; it is among the
    // two characters deleted below either way.
  }
  std::string rest = text.size() > 2 ? text.substr(2) : std::string();
  return rest.substr(0, 4);
}

std::string ChooseWorkFolder(base::Env& env, const std::string& temp, int maxTries) {
  std::string candidate;
  for (int i = 0; i < maxTries; ++i) {
    double now = env.NowLocal();
    double fraction = now - std::floor(now);
    candidate = temp + "_TMI" + WorkFolderDigits(fraction) + ".tmp\\";
    uint32_t attrs = 0;
    // Anything of that name (a folder, or a file that would make the
    // creation fail) is passed over.
    if (!env.GetAttributes(base::ExcludeTrailingBackslash(candidate), &attrs)) return candidate;
    // The name changes with the clock (every 8.64 s at four digits): wait
    // a little rather than spin.
    env.SleepMs(10);
  }
  return candidate;
}

std::unique_ptr<base::ReadableFile> PreparePackageAndWorkFolder(base::Env& env,
                                                                const std::string& exePath,
                                                                base::TSetupRun& run) {
  run.PackagePath = PackagePathFor(exePath);
  if (!env.FileExists(run.PackagePath)) {
    throw ELaunchError(
        base::Format("Не найден файл с данными для установки (%s).", {run.PackagePath}));
  }
  std::unique_ptr<base::ReadableFile> package = env.OpenReadDenyWrite(run.PackagePath);
  if (!package) {
    throw ELaunchError(base::Format("Не удается открыть файл %s.", {run.PackagePath}));
  }
  std::string temp = TemporaryFolder(env);
  if (temp.empty()) throw ELaunchError("Нельзя получить сведения о временном каталоге TEMP.");
  std::string candidate = ChooseWorkFolder(env, temp);
  // One level only: the temporary folder itself must exist.
  if (!env.CreateDir(base::ExcludeTrailingBackslash(candidate))) {
    run.WorkFolder.clear();
    throw ELaunchError(base::Format(
        "Ошибка создания временного каталога (%s). Убедитесь в наличии прав на создание "
        "каталогов и прав на запись во временном каталоге.",
        {candidate}));
  }
  run.WorkFolder = candidate;
  return package;
}

void FinishRun(base::Env& env, std::unique_ptr<base::ReadableFile>* package, base::TSetupRun& run) {
  package->reset();
  if (run.WorkFolder.size() > 3) base::DeleteFolderTree(env, run.WorkFolder);
}

std::string NoticeText(int year) {
  return base::Format(
      "Тевра-Софт. Программы для бухгалтерского и таможенного учета. © 1996-%d", {year});
}

int YearOf(double localDateTime) {
  // A DOS date carries the year as an offset from 1980 (good to 2107).
  uint32_t dos = base::FileTimeToDosDateTime(base::DateTimeToFileTime(localDateTime));
  return 1980 + static_cast<int>(dos >> 25);
}

std::string MainCaption(const base::TSetupDescription& d) {
  return base::Format("Установка '%s' [версия %s]", {d.Program, d.Version});
}

std::string ProgramNameCaption(const base::TSetupDescription& d) {
  return base::Format("Установка программы «%s»", {d.Program});
}

}  // namespace launcher
