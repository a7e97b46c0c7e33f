#include "wizard/path_chars.h"

#include <gtest/gtest.h>

namespace wizard {
namespace {

TEST(PathChars, AllowedCharacters) {
  struct Case {
    const char* path;
    bool valid;
  } cases[] = {
      {"C:\\Data", true},
      {"c:\\my data\\new_1.2", true},
      {"abc", true},  // no drive needed
      {"\\\\srv\\share", true},
      {"C:\\-_. 09AZaz", true},
      {"C:", false},  // too short
      {"", false},
      {"C:\\\xCF\xE0\xEF\xEA\xE0", false},  // "C:\Папка"
      {"C:\\a+b", false},
      {"C:/a", false},
      {"C:\\a\tb", false},
      {"C:\\a,b", false},
      {"C:\\\xE9", false},  // a Latin-1 letter is not A..Z
      // A colon only after the drive letter.
      {"d:\\x", true},
      {"C:\\Tevra:", false},
      {"C:\\a:b", false},
      {"C:\\x\\D:\\y", false},  // a path pasted twice
      {":\\x", false},
      {"C::\\x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathCharsValid(c.path), c.valid) << c.path;
}

TEST(PathChars, NetworkForm) {
  struct Case {
    const char* path;
    bool network;
  } cases[] = {
      {"\\\\server\\share", true},
      {"\\\\s\\", true},
      {"\\\\server", false},  // no "\" after the server name
      {"\\\\\\share", false},  // empty server name
      {"\\\\:x\\share", false},
      {"\\\\", false},
      {"\\x\\share", false},
      {"C:\\Data", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNetworkPath(c.path), c.network) << c.path;
}

}  // namespace
}  // namespace wizard
