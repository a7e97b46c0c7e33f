#include "postinstall/profile_list.h"

#include <array>
#include <bitset>
#include <climits>
#include <vector>

#include "base/errors.h"
#include "base/ini.h"
#include "base/strings.h"
#include "base/text.h"
#include "postinstall/profile_list_lock.h"

namespace postinstall {
namespace {

// A user section is named by the 19-digit user identifier.
constexpr size_t kUserIdLength = 19;
constexpr int kLastNumber = 100;
// Fresh identifiers tried when the one drawn is taken.
constexpr int kIdAttempts = 100;

const char kNewUser[] = "NewUser";
const char kResults[] = "Results";

class EAddUser : public base::EError {
 public:
  using EError::EError;
};

std::string TwoDigits(int64_t v) {
  std::string s = base::IntToStr(v);
  return s.size() < 2 ? "0" + s : s;
}

// Latin initials of the upper-case letters 0xC0 ("А") .. 0xDF ("Я"); 0 keeps
// the letter (Ъ, Ы, Ь have no initial of their own).
constexpr std::array<char, 32> kInitials = {
    'A', 'B', 'V', 'G', 'D', 'E', 'Z', 'Z', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'R', 'S', 'T', 'U', 'F', 'H', 'T', 'T', 'S', 'S', 0,   0,   0,   'E', 'Y', 'J'};
constexpr unsigned char kCapitalIo = 0xA8;  // "Ё"

bool ReadableFile(base::Env& env, const std::string& path) {
  if (!env.FileExists(path)) return false;
  return env.OpenRead(path) != nullptr;
}

// Steps 3-9: finds or adds the user; returns the identifier.
std::string RegisterUser(base::TIniFile& request, base::Env& env, Machine& machine) {
  bool hasNewUser = false;
  for (const std::string& s : request.ReadSections()) {
    if (base::AnsiSameText(s, kNewUser)) hasNewUser = true;
  }
  if (!hasNewUser) throw EAddUser("Отсутствуют данные о новом пользователе");

  std::string commonPath = request.ReadString(kNewUser, "CommonPath", "");
  if (commonPath.empty()) throw EAddUser("Не указан путь к программам");
  if (!env.DirectoryExists(commonPath)) {
    throw EAddUser("Указанный путь к программам не существует");
  }
  std::string userPath = request.ReadString(kNewUser, "UserPath", "");
  if (userPath.empty()) {
    throw EAddUser("Не указан путь к создаваемому пользовательскому каталогу");
  }
  if (!env.DirectoryExists(userPath)) {
    throw EAddUser("Указанный путь к создаваемому пользовательскому каталогу не существует");
  }

  std::string path = NormaliseUserFolder(userPath, env, machine);
  // A folder reached over the network is the same folder from any
  // computer, so it pairs with no computer name.
  std::string computer = path.rfind("\\\\", 0) == 0 ? std::string() : GetComputerNameUpper(machine);

  std::string name = request.ReadString(kNewUser, "Name", "");
  if (name.empty()) throw EAddUser("Не указано имя создаваемого пользователя");

  std::string listFile = base::IncludeTrailingBackslash(commonPath) + "Profiles\\Profiles.ini";
  if (!env.FileExists(listFile)) {
    throw EAddUser("По указанному пути к программам отсутствует файл списка пользователей");
  }

  // Everything from the scan to the new section happens under the list's
  // lock, on the copy read under it, and reaches the file in one rewrite.
  LockedProfileList locked(env, listFile);
  base::TIniFile list(listFile, locked.View());
  std::vector<std::string> sections = list.ReadSections();
  for (const std::string& s : sections) {
    if (s.size() != kUserIdLength) continue;
    std::string knownPath = base::IncludeTrailingBackslash(list.ReadString(s, "Path", ""));
    std::string knownComputer = list.ReadString(s, "Computer", "");
    if (base::AnsiSameText(path, knownPath) && base::AnsiSameText(computer, knownComputer)) {
      return s;
    }
  }

  // Numbers in use, as bytes: the position among all sections stands in
  // for a missing or unreadable "Number".
  std::bitset<256> used;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].size() != kUserIdLength) continue;
    int64_t pos = static_cast<int64_t>(i);
    int64_t n = base::StrToIntDef(list.ReadString(sections[i], "Number", TwoDigits(pos)), pos);
    if (n < INT_MIN || n > INT_MAX) n = pos;
    used.set(static_cast<uint8_t>(n));
  }
  int number = 1;
  while (number < kLastNumber && used.test(number)) ++number;

  // Two computers (or two processes of one) can read the same clock and
  // tick counter: an identifier already in the list is drawn again.
  std::string id = MakeUserID(env, machine);
  for (int attempt = 0; list.SectionExists(id); ++attempt) {
    if (attempt == kIdAttempts) throw EAddUser("Не удалось подобрать идентификатор пользователя");
    id = MakeUserID(env, machine);
  }
  list.WriteString(id, "Name", name);
  list.WriteString(id, "Number", TwoDigits(number));
  list.WriteString(id, "Login", MakeLogin(name));
  list.WriteString(id, "Password", "");
  list.WriteString(id, "LoginDate", "");
  list.WriteString(id, "LoginTime", "");
  list.WriteString(id, "Path", path);
  list.WriteString(id, "Enabled", "1");
  list.WriteString(id, "Computer", computer);
  locked.Save();
  return id;
}

}  // namespace

CalendarTime DecodeFileTime(base::FileTime t) {
  constexpr int64_t kTicksPerSecond = 10000000;
  constexpr int64_t kDays1601To1970 = 134774;
  int64_t secs = t / kTicksPerSecond;
  int64_t days = secs / 86400;
  int64_t rest = secs % 86400;
  CalendarTime c{};
  unsigned month = 0, day = 0;
  base::CivilFromDays(days - kDays1601To1970, &c.year, &month, &day);
  c.month = static_cast<int>(month);
  c.day = static_cast<int>(day);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

std::string MakeUserID(base::Env& env, Machine& machine) {
  env.SleepMs(1);
  CalendarTime now = DecodeFileTime(base::DateTimeToFileTime(env.NowLocal()));
  std::string id = base::IntToStr(now.year) + TwoDigits(now.month) + TwoDigits(now.day) +
                   TwoDigits(now.hour) + TwoDigits(now.minute) + TwoDigits(now.second);
  while (id.size() < kUserIdLength) {
    uint32_t low = machine.TickCount() & 0xFFFF;
    uint32_t swapped = ((low & 0xFF) << 8) | (low >> 8);
    id += base::IntToStr(swapped);
    env.SleepMs(1);
  }
  id.resize(kUserIdLength);
  return id;
}

char TransliterateInitial(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u == kCapitalIo) return 'E';
  if (u >= 0xC0 && u <= 0xDF && kInitials[u - 0xC0] != 0) return kInitials[u - 0xC0];
  return c;
}

std::string MakeLogin(const std::string& name) {
  if (name.empty()) return std::string();
  std::string login(1, TransliterateInitial(name[0]));
  size_t pos = name.find(' ');
  while (pos != std::string::npos && pos + 1 < name.size()) {
    login += TransliterateInitial(name[pos + 1]);
    pos = name.find(' ', pos + 1);
  }
  return login;
}

std::string GetComputerNameUpper(Machine& machine) {
  return base::UpperCaseRussian(machine.ComputerName());
}

std::string NormaliseUserFolder(const std::string& path, base::Env& env, Machine& machine) {
  std::string full = env.FullPath(path);
  if (full.size() >= 3 && full[1] == ':') {
    char drive = base::AsciiUpperCase(full.substr(0, 1))[0];
    if (drive >= 'A' && drive <= 'Z') {
      std::string unc = machine.UniversalName(full);
      if (!unc.empty()) full = unc;
    }
  }
  return base::IncludeTrailingBackslash(full);
}

int AddNewUser(const std::string& requestFile, base::Env& env, Machine& machine) {
  if (!ReadableFile(env, requestFile)) {
    machine.ShowSystemError("Не удалось произвести запись сведений о пользователе.");
    return 0;
  }
  base::TIniFile request(requestFile, env);
  int result = -1;
  std::string id;
  std::string error;
  try {
    id = RegisterUser(request, env, machine);
    result = 0;
  } catch (const base::EError& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = e.what();
  }
  request.WriteInteger(kResults, "Result", result);
  request.WriteString(kResults, "UserID", id);
  request.WriteString(kResults, "ErrorStr", error);
  return result;
}

}  // namespace postinstall
