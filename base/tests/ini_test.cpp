#include "base/ini.h"

#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "base/text.h"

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

TEST(Ini, KeyWithoutEqualsIsNeitherReadNorListed) {
  TempDir dir;
  dir.Write("k.ini", "[S]\r\nBare\r\n;Note=1\r\nSet=\r\n");
  TIniFile ini(dir / "k.ini");
  EXPECT_EQ(ini.ReadString("S", "Bare", "def"), "def");
  EXPECT_EQ(ini.ReadString("S", ";Note", "def"), "1");  // readable by name
  EXPECT_EQ(ini.ReadString("S", "Set", "def"), "");
  EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>{"Set"});
  EXPECT_FALSE(ini.ValueExists("S", "Bare"));
  EXPECT_TRUE(ini.ValueExists("s", " SET "));
}

// Files saved by editors as Unicode keep their form; lines the writer does
// not touch keep characters Windows-1251 lacks.
TEST(Ini, UnicodeFilesWithByteOrderMark) {
  struct Case {
    const char* what;
    std::string mark;
    std::string (*encode)(const std::string& utf8);
  } cases[] = {
      {"UTF-8", "\xEF\xBB\xBF", [](const std::string& u) { return u; }},
      {"UTF-16LE", "\xFF\xFE",
       [](const std::string& u) {
         std::string out;
         for (char16_t c : Utf8ToUtf16(u)) {
           out += static_cast<char>(c & 0xFF);
           out += static_cast<char>(c >> 8);
         }
         return out;
       }},
      {"UTF-16BE", "\xFE\xFF",
       [](const std::string& u) {
         std::string out;
         for (char16_t c : Utf8ToUtf16(u)) {
           out += static_cast<char>(c >> 8);
           out += static_cast<char>(c & 0xFF);
         }
         return out;
       }},
  };
  // "Программа", a Japanese word and a Greek letter (not in Windows-1251).
  const std::string before =
      "[Common]\r\nProgram=\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC"
      "\xD0\xB0\r\nNote=\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("u.ini", c.mark + c.encode(before));
    TIniFile ini(dir / "u.ini");
    EXPECT_EQ(ini.ReadString("COMMON", "program", ""), "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0") << c.what;
    ini.WriteString("Common", "Version", "\xE2\xE5\xF0\xF1\xE8\xFF 7");  // "версия 7"
    EXPECT_EQ(dir.Read("u.ini"),
              c.mark + c.encode(before.substr(0, before.find("Note")) +
                                "Note=\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9\r\n"
                                "Version=\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F 7\r\n"))
        << c.what;
  }
}

TEST(Ini, DuplicatesAndErasing) {
  TempDir dir;
  dir.Write("d.ini", "[A]\r\nK=1\r\n[B]\r\nX=0\r\n[a]\r\nK=2\r\nL=3\r\n");
  TIniFile ini(dir / "d.ini");
  EXPECT_EQ(ini.ReadString("A", "L", "none"), "none");  // only the first [A] is read
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B", "a"}));
  ini.DeleteKey("A", "L");  // found in the second [A]
  EXPECT_EQ(dir.Read("d.ini"), "[A]\r\nK=1\r\n[B]\r\nX=0\r\n[a]\r\nK=2\r\n");
  ini.EraseSection("a");
  EXPECT_EQ(dir.Read("d.ini"), "[B]\r\nX=0\r\n[a]\r\nK=2\r\n");
  EXPECT_EQ(ini.ReadString("A", "K", ""), "2");
}

}  // namespace
}  // namespace base
