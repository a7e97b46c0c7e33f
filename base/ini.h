// INI files with the rules of the Windows profile API
// (GetPrivateProfileString / WritePrivateProfileString), implemented on the
// file's Windows-1251 bytes so that behaviour does not depend on the system
// (a differential test checks it against the system's functions):
//  - a line ends at CR LF, LF or a lone CR; blanks (space, tab, vertical
//    tab, form feed, 0x1A) around lines, names and values are ignored;
//  - "[name]" opens a section (the name runs to the last "]"); any other
//    non-blank line is a key, named by what stands before its first "=";
//    lines before the first section belong to a section with the empty name;
//  - names compare without regard to letter case, Cyrillic included (as
//    Windows does);
//  - the first of duplicate sections is the one read and written, and the
//    first of duplicate keys in it; one pair of matching quotes (" or ')
//    around a value is removed;
//  - a missing key, or a key line without "=", yields the caller's default
//    (with its trailing spaces removed); a key with nothing after "=" yields
//    the empty string;
//  - key lists leave out lines without "=" and comment lines (";...").
// Writing keeps every other line of the file byte for byte with its own
// line end (the system's own writer rewrites the whole file; the values
// read are the same), creates the file, the section (at the end) and the
// key (after the section's last non-blank line) as needed, and drops the
// value's leading blanks. Lines the writer makes end in CR LF. A file that
// starts with a UTF-8 or UTF-16 byte-order mark is read as that text and
// written back in it, untouched lines byte for byte.
// The file is rewritten in place (RewriteFile): hidden and system files are
// written as any other, and a write that fails (a full disk, a read-only
// file, an existing file that cannot be read) leaves the file as it was.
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
  TIniFile(std::string path, Env& env);

  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Decimal text (also "0x" hexadecimal) or `def`.
  int64_t ReadInteger(const std::string& section, const std::string& key, int64_t def) const;

  // Throw EInOutError "Нельзя произвести запись в  <file>" (two spaces, as
  // the profile-file writer words it) when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int64_t value);

  // Section names in file order (duplicates included, as the file has
  // them; empty names left out).
  std::vector<std::string> ReadSections() const;
  // Key names of the first section of that name, in file order.
  std::vector<std::string> ReadSection(const std::string& section) const;
  // A section header of that name is in the file.
  bool SectionExists(const std::string& section) const;
  // ReadSection(section) lists the key.
  bool ValueExists(const std::string& section, const std::string& key) const;

  // Removes the first section of that name with its keys.
  void EraseSection(const std::string& section);
  // Removes the first such key of any section of that name.
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  std::string path_;
  Env* env_;
};

}  // namespace base
