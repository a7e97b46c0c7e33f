#include "base/ini.h"

#include <gtest/gtest.h>

#include "base/testing/testing.h"

namespace base {
namespace {

using testing_support::TempDir;

TEST(Ini, ReadRules) {
  TempDir dir;
  dir.Write("a.ini",
            "[Common]\r\n"
            "  Program = \xD2\xE0\xF0\xED\xE5\xEB  \r\n"
            "Empty=\r\n"
            "Quoted=\"  x  \"\r\n"
            "Dup=first\r\n"
            "dup=second\r\n"
            "[common]\r\n"
            "Other=1\r\n"
            "[\xD0\xE0\xE7\xE4\xE5\xEB]\n"
            "Key=v\n");
  TIniFile ini(dir / "a.ini");
  EXPECT_EQ(ini.ReadString("COMMON", "program", "-"), "\xD2\xE0\xF0\xED\xE5\xEB");
  EXPECT_EQ(ini.ReadString("Common", "Empty", "default"), "");
  EXPECT_EQ(ini.ReadString("Common", "Missing", "default"), "default");
  EXPECT_EQ(ini.ReadString("Common", "Quoted", ""), "  x  ");
  EXPECT_EQ(ini.ReadString("Common", "DUP", ""), "first");
  EXPECT_EQ(ini.ReadString("Common", "Other", "none"), "none");  // first section wins
  EXPECT_EQ(ini.ReadString("\xF0\xE0\xE7\xE4\xE5\xEB", "key", ""), "v");  // Cyrillic case folding
  EXPECT_EQ(ini.ReadSections().size(), 3u);
  EXPECT_EQ(ini.ReadSection("Common").size(), 5u);
  EXPECT_EQ(TIniFile(dir / "missing.ini").ReadString("a", "b", "d"), "d");
}

TEST(Ini, WriteCreatesAndKeepsOtherLines) {
  TempDir dir;
  TIniFile ini(dir / "w.ini");
  ini.WriteString("S", "A", "1");
  ini.WriteInteger("S", "B", 2);
  ini.WriteString("T", "C", "3");
  ini.WriteString("s", "a", "one");
  EXPECT_EQ(dir.Read("w.ini"), "[S]\r\nA=one\r\nB=2\r\n[T]\r\nC=3\r\n");
  EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
  ini.DeleteKey("S", "A");
  ini.EraseSection("T");
  EXPECT_EQ(dir.Read("w.ini"), "[S]\r\nB=2\r\n");
}

TEST(Ini, CarriageReturnInsideAValue) {
  TempDir dir;
  TIniFile ini(dir / "m.ini");
  ini.WriteString("Map", "Message", "First.\rSecond");
  ini.WriteString("Map", "Error", "-1");
  EXPECT_EQ(dir.Read("m.ini"), "[Map]\r\nMessage=First.\rSecond\r\nError=-1\r\n");
  EXPECT_EQ(ini.ReadString("Map", "Message", ""), "First.\rSecond");
  EXPECT_EQ(ini.ReadString("Map", "Error", ""), "-1");
}

}  // namespace
}  // namespace base
