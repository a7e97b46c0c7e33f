// Many parties registering users on one common part at once: a machine
// whose tick counter moves on with every reading (as the system's does),
// the request each party writes, and the check of the profile list they
// leave.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ini.h"
#include "base/strings.h"
#include "postinstall/tests/test_support.h"

namespace postinstall {

class TickingMachine : public TestMachine {
 public:
  uint32_t TickCount() override { return ticks_++; }

 private:
  std::atomic<uint32_t> ticks_{1};
};

// Writes a request for `user` (a folder under `root` that it makes).
inline std::string WriteRequest(base::Env& env, const std::string& root,
                                const std::string& common, const std::string& user) {
  const std::string folder = root + user + "\\";
  base::ForceDirectories(env, folder);
  const std::string request = root + "req-" + user + ".ini";
  base::TIniFile ini(request, env);
  ini.WriteString("NewUser", "CommonPath", common);
  ini.WriteString("NewUser", "UserPath", folder);
  ini.WriteString("NewUser", "Name", "Сотрудник " + user);
  return request;
}

// Checks the list: every folder of `registered` exactly once, none of
// `refused`, identifiers and numbers all different, every user section
// whole. Returns the number of user sections.
inline size_t ExpectWholeList(const std::string& list, const std::set<std::string>& registered,
                              const std::set<std::string>& refused) {
  base::TIniFile ini(list, base::Env::Default());
  std::map<std::string, int> byPath;
  std::set<std::string> ids, numbers;
  size_t users = 0;
  for (const std::string& s : ini.ReadSections()) {
    if (s.size() != 19) continue;
    ++users;
    EXPECT_TRUE(ids.insert(s).second) << "identifier twice: " << s;
    const std::string number = ini.ReadString(s, "Number", "");
    EXPECT_TRUE(numbers.insert(number).second) << "number twice: " << number;
    EXPECT_EQ(ini.ReadSection(s).size(), 9u) << s;
    EXPECT_EQ(ini.ReadString(s, "Enabled", ""), "1") << s;
    ++byPath[base::ExcludeTrailingBackslash(ini.ReadString(s, "Path", ""))];
  }
  for (const std::string& p : registered) EXPECT_EQ(byPath[p], 1) << p;
  for (const std::string& p : refused) EXPECT_EQ(byPath.count(p), 0u) << p;
  return users;
}

}  // namespace postinstall
