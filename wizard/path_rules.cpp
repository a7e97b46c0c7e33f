/*
 * Exit checks for the wizard's path pages, each returning the first failing message.
 * CheckCommonPath and CheckUserPath follow the same sequence: the character rule,
 * CreateFolderChain with its record, an existence test, then SpaceMessage. SpaceMessage gets its
 * figures from HasEnoughSpace, which uses DriveRoot and RequiredSpace, and formats them with
 * FormatSize. A caller can undo what a pass created by handing the record to RemoveCreatedFolders.
 * Disk and file access goes only through base::Env.
 */
#include "wizard/path_rules.h"

#include <algorithm>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "engine/package/package_reader.h"
#include "wizard/path_chars.h"

namespace wizard {
namespace {

// The largest positive 32-bit count: the range the product's programs
// lock in their profile file.
constexpr uint64_t kWholeFileLock = 2147483647;

// The arguments, in order: the folder as shown, the free space and the required space, both
// already formatted.
const char kNotEnoughSpace[] =
    "На указанном диске (%s) не хватает места для установки. Свободно %s, необходимо: %s.";

// The text up to and including the last "\" or ":" (empty when none).
std::string ParentOf(const std::string& folder) {
  // Both separators count, so "C:\a" gives "C:\" and "C:" gives "C:". A string with neither
  // separator gives an empty parent, and the walk in CreateFolderChain then ends on the size
  // floor.
  const size_t pos = folder.find_last_of("\\:");
  return pos == std::string::npos ? std::string() : folder.substr(0, pos + 1);
}

std::string SpaceMessage(const PathCheckContext& c, const std::string& shown,
                         const std::string& path) {
  uint64_t freeBytes = 0, required = 0;
  // An empty message means there is enough space; the figures are formatted only when there is
  // not.
  if (HasEnoughSpace(c.env, c.packagePath, path, &freeBytes, &required)) return {};
  return base::Format(kNotEnoughSpace, {shown, FormatSize(freeBytes, c.decimalSeparator),
                                        FormatSize(required, c.decimalSeparator)});
}

}  // namespace

std::string DriveRoot(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return path.substr(0, 2) + "\\";
  }
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // "\\server\share": up to the "\" after the share name (or the end).
    const size_t server = path.find('\\', 2);
    // A bare "\\srv" has no share, so the whole text becomes the root: "\\srv\".
    if (server == std::string::npos) return base::IncludeTrailingBackslash(path);
    const size_t share = path.find('\\', server + 1);
    // Example: in "\\srv\share\x" the server's "\" is at 5 and the share's at 11, which gives
    // "\\srv\share\". With no "\" after the share, substr takes the rest of the text.
    return base::IncludeTrailingBackslash(path.substr(0, share));
  }
  return {};
}

void CreateFolderChain(base::Env& env, const std::string& path, FolderRecord* record) {
  if (path.empty()) throw base::EError("Не указан каталог, который необходимо создать");
  if (record) record->clear();
  // From the folder outwards to the first one that exists (or a drive),
  // then created from the outermost in.
  std::vector<std::string> missing;
  // Adding and then removing the backslash leaves exactly none, so recorded names have no trailing
  // backslash.
  std::string folder = base::ExcludeTrailingBackslash(base::IncludeTrailingBackslash(path));
  // Example: for "C:\a\b" where only "C:\" exists, missing becomes "C:\a\b" and then "C:\a", and
  // the walk stops at "C:", which is too short.
  while (folder.size() >= 3 && !env.DirectoryExists(folder)) {
    missing.push_back(folder);
    std::string parent = base::ExcludeTrailingBackslash(ParentOf(folder));
    // A colon inside the path ("C:\a:" is its own parent) names no folder
    // that could be made: nothing is created, and the caller's existence
    // check reports the failure.
    if (parent.size() >= folder.size()) return;
    folder = std::move(parent);
  }
  // Creation goes outermost first, since a folder can only be made inside an existing one. Each
  // attempted folder is recorded whatever CreateDir did.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    env.CreateDir(*it);
    if (record) record->push_back(*it);
  }
}

void RemoveCreatedFolders(base::Env& env, FolderRecord* record) {
  // Reverse order removes inner folders before their parents, which could not be removed while
  // they still held them.
  for (auto it = record->rbegin(); it != record->rend(); ++it) env.RemoveDir(*it);
  record->clear();
}

uint64_t RequiredSpace(base::Env& env, const std::string& packagePath) {
  package::PackageReader reader(env);
  int64_t packed = 0;
  // Only the total is used; the packed size is dropped. A total of zero or less gives 0.
  const int64_t total = reader.PackageTotals(packagePath, &packed);
  return total > 0 ? static_cast<uint64_t>(total) : 0;
}

bool HasEnoughSpace(base::Env& env, const std::string& packagePath, const std::string& path,
                    uint64_t* freeBytes, uint64_t* requiredBytes) {
  *freeBytes = 0;
  *requiredBytes = 0;
  const std::string root = DriveRoot(base::IncludeTrailingBackslash(path));
  // An empty root would be taken by the system for the current drive.
  uint64_t available = 0;
  // A root the volume query rejects leaves both outputs at 0.
  if (root.empty() || !env.FreeSpace(root, &available)) return false;
  *freeBytes = available;
  *requiredBytes = RequiredSpace(env, packagePath);
  // The comparison is strict: with 100 bytes free and 100 needed, the check fails.
  return *requiredBytes < *freeBytes;
}

std::string FormatSize(uint64_t bytes, char decimalSeparator) {
  constexpr uint64_t kKb = 1024, kMb = 1048576;
  if (bytes < kKb) return base::IntToStr(static_cast<int64_t>(bytes)) + " b";
  // Example: 1536 bytes gives (1536 + 512) / 1024 = 2, shown as "2 Kb".
  if (bytes < kMb) return base::IntToStr(static_cast<int64_t>((bytes + kKb / 2) / kKb)) + " Kb";
  // Hundredths of a megabyte, without overflow for any 64-bit count.
  const uint64_t hundredths = bytes / kMb * 100 + (bytes % kMb * 100 + kMb / 2) / kMb;
  const int cents = static_cast<int>(hundredths % 100);
  std::string text = base::IntToStr(static_cast<int64_t>(hundredths / 100));
  text.push_back(decimalSeparator);
  // The two digits are written one by one, so 5 hundredths shows as "05" and not "5".
  text.push_back(static_cast<char>('0' + cents / 10));
  text.push_back(static_cast<char>('0' + cents % 10));
  text.append(" Mb");
  return text;
}

bool ExistingInstallation(base::Env& env, const std::string& commonPath,
                          const std::string& programID) {
  // No separator is added, so commonPath must already end in "\".
  return env.DirectoryExists(commonPath + "Journals\\" + programID);
}

bool CommonPartInUse(base::Env& env, const std::string& path) {
  const std::string file = base::IncludeTrailingBackslash(path) + "Profiles\\Profiles.dia";
  if (!env.FileExists(file)) return false;
  std::unique_ptr<base::SharedFile> f = env.OpenShared(file, true);
  // A file that exists but cannot be opened this way counts as held by running programs.
  if (!f) return true;
  if (!f->TryLock(0, kWholeFileLock)) return true;
  // The lock is only a probe and is released at once.
  f->Unlock(0, kWholeFileLock);
  return false;
}

std::string CheckCommonPath(const PathCheckContext& c, const std::string& commonPathText,
                            FolderRecord* created) {
  // The backslash is added before every step, so the character check, the created folder and the
  // messages all see it.
  const std::string p = base::IncludeTrailingBackslash(commonPathText);
  if (!PathCharsValid(p)) {
    return base::Format("Путь к общему разделу (%s) содержит недопустимые символы.", {p});
  }
  CreateFolderChain(c.env, p, created);
  if (!c.env.DirectoryExists(p)) {
    return base::Format(
        "Ошибка создания пути к общему разделу (%s). Убедитесь в наличии необходимых прав на "
        "запись и создание каталогов в выбранной папке.",
        {p});
  }
  // The space check gets the text as typed, while the message shows it with the backslash.
  return SpaceMessage(c, p, commonPathText);
}

std::string CheckExistingCommonPath(base::Env& env, const std::string& text) {
  const std::string s = base::IncludeTrailingBackslash(text);
  if (s.empty()) return "Не указан путь к общему разделу.";
  // Each check returns on its own failure, so only the first missing piece is reported.
  if (!env.DirectoryExists(s)) return "Не найден каталог с общим разделом.";
  if (!env.FileExists(s + "profiles\\profiles.ini")) {
    return "По указанному пути общий раздел не найден.";
  }
  return {};
}

bool ExistingCommonPart(base::Env& env, const std::string& folder) {
  // Any message means no.
  return CheckExistingCommonPath(env, folder).empty();
}

std::string CheckUserPath(const PathCheckContext& c, const std::string& userPathText,
                          FolderRecord* created) {
  const std::string& u = userPathText;
  if (!PathCharsValid(u)) {
    return base::Format("Путь к пользовательскому разделу (%s) содержит недопустимые символы.",
                        {u});
  }
  // Network shares, mapped network drives, removable and CD drives are all
  // refused; a path without a drive root has no disk to lie on.
  const std::string root = base::AnsiUpperCase(DriveRoot(base::IncludeTrailingBackslash(u)));
  // DriveRoot keeps the letter's case, so the root is upper-cased before the lookup. Only kFixed
  // passes, so a "\\server\share\" root is refused like any remote drive.
  if (root.empty() || c.env.DriveType(root) != base::DriveKind::kFixed) {
    return "Ошибка выбора пути к пользовательскому разделу. Пользовательский раздел должен "
           "располагаться только на локальном диске.";
  }
  // Unlike the common path, the user path is created, tested and shown as typed, with no added
  // backslash.
  CreateFolderChain(c.env, u, created);
  if (!c.env.DirectoryExists(u)) {
    return base::Format(
        "Ошибка создания пути к пользовательскому разделу (%s). Убедитесь в наличии необходимых "
        "прав на запись и создание каталогов в выбранной папке.",
        {u});
  }
  return SpaceMessage(c, u, u);
}

std::string CheckCommonPartNotInUse(base::Env& env, const std::string& commonPathText) {
  // The path is passed as typed; CommonPartInUse adds the backslash itself.
  if (!CommonPartInUse(env, commonPathText)) return {};
  return base::Format(
      "Нельзя выполнить установку общего раздела в %s, т.к. его используют запущенные программы "
      "«Тарнел ВЭД». Завершите их работу и повторите попытку.",
      {commonPathText});
}

}  // namespace wizard
