// INI files with the rules of the Windows profile API
// (GetPrivateProfileString / WritePrivateProfileString), implemented on the
// file's Windows-1251 bytes so that behaviour does not depend on the system:
// section and key names compare without regard to letter case (Russian ANSI
// rules), names and values are trimmed, one pair of matching quotes around a
// value is removed, the first of duplicate sections or keys wins, a missing
// key yields the caller's default and a key with nothing after "=" yields
// the empty string. Writing keeps every other line of the file as it was and
// creates the file, the section and the key as needed. Lines end in CR LF.
//
// Every call reads the file afresh (as the profile API does), so two
// TIniFile objects on one file see each other's writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/env.h"

namespace base {

class TIniFile {
 public:
  explicit TIniFile(std::string path, Env& env = Env::Default());

  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Decimal text (also "0x" hexadecimal, as the VCL reads it) or `def`.
  int64_t ReadInteger(const std::string& section, const std::string& key, int64_t def) const;
  // A value is true when it reads as a non-zero integer.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Throw EInOutError "Нельзя произвести запись в  <file>" (two spaces, as
  // the profile-file writer words it) when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int64_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Section names in file order (duplicates included, as the file has them).
  std::vector<std::string> ReadSections() const;
  // Key names of the first section of that name, in file order.
  std::vector<std::string> ReadSection(const std::string& section) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;

  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  std::string path_;
  Env* env_;
};

}  // namespace base
