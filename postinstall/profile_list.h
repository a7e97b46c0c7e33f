// The product's list of users, `Profiles\Profiles.ini` under the common
// folder, and AddNewUser, which registers the person who ran the setup
// there. AddNewUser takes one request file that carries its inputs
// ("NewUser": CommonPath, UserPath, Name) and receives its outcome
// ("Results": Result, UserID, ErrorStr), so other programs of the family can
// call it with nothing but a file name.
//
// The logic is platform-free; what only the system knows (the computer's
// name, the network form of a mapped drive, the tick counter, an owner-less
// system message box) comes through a Machine (postinstall/machine.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/env.h"
#include "postinstall/machine.h"

namespace postinstall {

// Processes the request file. 0 on success, -1 when the registration
// failed (the reason is in "Results"/"ErrorStr"). A request file that does
// not exist or cannot be read gets a system box and the result 0, so the
// caller does not report it again. Throws only when "Results" cannot be
// written.
int AddNewUser(const std::string& requestFile, base::Env& env, Machine& machine);

// 19 digits: local year, month, day, hour, minute, second, then digits from
// the tick counter.
std::string MakeUserID(base::Env& env, Machine& machine);
// The initials of the name's words through TransliterateInitial.
std::string MakeLogin(const std::string& name);
// An upper-case Cyrillic letter (Windows-1251) as its Latin initial; every
// other byte unchanged.
char TransliterateInitial(char c);
// The computer's name upper-cased ("я" first made "Я"); empty on failure.
std::string GetComputerNameUpper(Machine& machine);
// The full path, a mapped network drive in its network form, with a
// trailing backslash.
std::string NormaliseUserFolder(const std::string& path, base::Env& env, Machine& machine);

// The local calendar reading of a Windows FILETIME.
struct CalendarTime {
  int year, month, day, hour, minute, second;
};
CalendarTime DecodeFileTime(base::FileTime t);

}  // namespace postinstall
