/*
 * Tests for the string helpers: Format's substitution rules, trailing-backslash handling, trimming
 * and integer conversion, and splitting paths into folder, name and extension.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// Each %s or %d takes the next argument in order, and %% gives %. A spec with no argument left
// becomes empty. An unknown spec such as %x, or a lone %, stays as written.
TEST(Strings, Format) {
  EXPECT_EQ(Format("Установка '%s' [версия %s]", {"Тарнел", "1.2"}), "Установка 'Тарнел' [версия 1.2]");
  EXPECT_EQ(Format("%d%% из %d", {42, 100}), "42% из 100");
  EXPECT_EQ(Format("%s и %s", {"один"}), "один и ");
  EXPECT_EQ(Format("50%x", {}), "50%x");
  EXPECT_EQ(Format("%", {}), "%");
  EXPECT_EQ(Format("%d", {-7}), "-7");
}

// A backslash is added only when one is missing, and never to an empty string. Exclude removes
// only one backslash.
TEST(Strings, Backslashes) {
  EXPECT_EQ(IncludeTrailingBackslash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(IncludeTrailingBackslash(""), "");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\a\\\\"), "C:\\a\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\a"), "C:\\a");
}

// StrToIntDef trims spaces and accepts a sign. Any other character, or an empty string, gives the
// default. IntToStr takes 64-bit values.
TEST(Strings, TrimAndIntegers) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(StrToIntDef(" 42 ", -1), 42);
  EXPECT_EQ(StrToIntDef("+7", -1), 7);
  EXPECT_EQ(StrToIntDef("-7", 0), -7);
  EXPECT_EQ(StrToIntDef("4x", -1), -1);
  EXPECT_EQ(StrToIntDef("", -1), -1);
  EXPECT_EQ(IntToStr(-9000000000LL), "-9000000000");
}

// "\\" and "/" both end a folder, ":" a drive; the extension is the name's.
TEST(Strings, PathPieces) {
  // The last ':', '\\' or '/' ends the folder. The extension starts at the name's last dot, so a
  // leading-dot name is all extension. ChangeFileExt replaces only that part, or appends when
  // there is none.
  struct Case {
    const char* path;
    const char* folder;  // ExtractFilePath
    const char* name;    // ExtractFileName
    const char* ext;     // ExtractFileExt
    const char* bkp;     // ChangeFileExt(path, ".bkp")
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "b.txt", ".txt", "C:\\a\\b.bkp"},
      {"C:b.txt", "C:", "b.txt", ".txt", "C:b.bkp"},
      {"C:\\a.d\\b", "C:\\a.d\\", "b", "", "C:\\a.d\\b.bkp"},
      {"b.tar.gz", "", "b.tar.gz", ".gz", "b.tar.bkp"},
      {"C:\\x\\", "C:\\x\\", "", "", "C:\\x\\.bkp"},
      {"d.dir/reg", "d.dir/", "reg", "", "d.dir/reg.bkp"},
      {"/tmp/x.y/profile.prx", "/tmp/x.y/", "profile.prx", ".prx", "/tmp/x.y/profile.bkp"},
      {"C:\\a.b/c", "C:\\a.b/", "c", "", "C:\\a.b/c.bkp"},
      {"C:/a.b\\c", "C:/a.b\\", "c", "", "C:/a.b\\c.bkp"},
      {"\\\\srv\\share.1/.hidden", "\\\\srv\\share.1/", ".hidden", ".hidden", "\\\\srv\\share.1/.bkp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".bkp"), c.bkp) << c.path;
  }
  EXPECT_EQ(ChangeFileExt("C:\\x\\setup.exe", ".ini"), "C:\\x\\setup.ini");
  EXPECT_EQ(ChangeFileExt("setup.exe", ""), "setup");
}

}  // namespace
}  // namespace base
