// Rules on member paths that both the reader and the distribution builder
// apply: what may be written under a destination folder on Windows.
#pragma once

#include <string>
#include <string_view>

namespace package {

// True when a relative member path ("\"-separated, Windows-1251), put under
// a folder, names a file or folder inside it that Windows can create: no
// ".." element (nor one of only dots and spaces, which Windows reads the
// same way), no leading "\" (root or network path), no ":" (drive or
// stream), no empty element, no character a file name cannot hold (control
// characters 0x00-0x1F, "*", "?", """, "<", ">", "|"; a UTF-8 name
// outside Windows-1251 is read with "?"), and no DOS device name (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, with any extension), which would write to
// a device. A folder's path may end in "\"; the empty path is the folder
// itself.
bool IsSafeMemberPath(std::string_view rel);

// A member's path under its section's folder, as the "..\" extraction
// writes it: the name without its first element ("Common\Bin\a.exe" ->
// "Bin\a.exe"); a name without "\", or one that begins with it, stays whole.
std::string_view WithoutFirstLevel(std::string_view name);

// True for CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1..COM9, LPT1..LPT9,
// letter case ignored,
// with or without an extension or trailing spaces.
bool IsDeviceName(std::string_view element);

// The file a member path names on Windows, as a key: two paths with the
// same key are one file. Letter case is folded by the Windows-1251 rules
// (the file system ignores it, Cyrillic included), the dots and blanks
// that end an element are dropped (Windows drops them), and so is a
// trailing "\" (a folder and a file of one name cannot both exist).
std::string WindowsNameKey(std::string_view rel);

}  // namespace package
