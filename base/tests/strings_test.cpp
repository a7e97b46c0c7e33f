#include "base/strings.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Strings, Format) {
  EXPECT_EQ(Format("Установка '%s' [версия %s]", {"Тарнел", "1.2"}), "Установка 'Тарнел' [версия 1.2]");
  EXPECT_EQ(Format("%d%% из %d", {42, 100}), "42% из 100");
  EXPECT_EQ(Format("%s и %s", {"один"}), "один и ");
  EXPECT_EQ(Format("50%x", {}), "50%x");
  EXPECT_EQ(Format("%", {}), "%");
  EXPECT_EQ(Format("%d", {-7}), "-7");
}

TEST(Strings, Backslashes) {
  EXPECT_EQ(IncludeTrailingBackslash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(IncludeTrailingBackslash(""), "");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\a\\\\"), "C:\\a\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\a"), "C:\\a");
}

TEST(Strings, TrimAndIntegers) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(StrToIntDef(" 42 ", -1), 42);
  EXPECT_EQ(StrToIntDef("+7", -1), 7);
  EXPECT_EQ(StrToIntDef("-7", 0), -7);
  EXPECT_EQ(StrToIntDef("4x", -1), -1);
  EXPECT_EQ(StrToIntDef("", -1), -1);
  EXPECT_EQ(IntToStr(-9000000000LL), "-9000000000");
}

TEST(Strings, PathPieces) {
  EXPECT_EQ(ExtractFilePath("C:\\a\\b.txt"), "C:\\a\\");
  EXPECT_EQ(ExtractFilePath("C:b.txt"), "C:");
  EXPECT_EQ(ExtractFileName("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileExt("C:\\a.d\\b"), "");
  EXPECT_EQ(ExtractFileExt("b.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("C:\\x\\setup.exe", ".ini"), "C:\\x\\setup.ini");
  EXPECT_EQ(ChangeFileExt("C:\\x.y\\setup", ".ini"), "C:\\x.y\\setup.ini");
}

}  // namespace
}  // namespace base
