/*
 * Tests for TIniFile, which reads and rewrites INI files through an Env. Reads match section and
 * key names without regard to case, including high bytes of the code page. A read uses only the
 * first matching section and the first matching key in it. Writes change only the lines they
 * concern, keep each other line's bytes, line end, byte order mark and encoding, and never leave a
 * file half written. FaultEnv injects failures and records which file operations were done.
 */
#include "base/ini.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/text.h"

namespace base {
namespace {

using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::TempDir;

// Names are padded, differ in case or repeat on purpose. Lines ending in LF alone are read the
// same way as CR LF lines.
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
  TIniFile ini(dir / "a.ini", Env::Default());
  // Both the asked names differ in case from the file, and the spaces around the stored value are
  // trimmed.
  EXPECT_EQ(ini.ReadString("COMMON", "program", "-"), "\xD2\xE0\xF0\xED\xE5\xEB");
  EXPECT_EQ(ini.ReadString("Common", "Empty", "default"), "");
  EXPECT_EQ(ini.ReadString("Common", "Missing", "default"), "default");
  // Quotes are stripped but the spaces inside them stay.
  EXPECT_EQ(ini.ReadString("Common", "Quoted", ""), "  x  ");
  // "Dup" and "dup" are one key, so the first line wins.
  EXPECT_EQ(ini.ReadString("Common", "DUP", ""), "first");
  // "Other" exists only in the second [common], and a read looks no further than the first
  // matching section.
  EXPECT_EQ(ini.ReadString("Common", "Other", "none"), "none");  // first section wins
  EXPECT_EQ(ini.ReadString("\xF0\xE0\xE7\xE4\xE5\xEB", "key", ""), "v");  // Cyrillic case folding
  // The duplicate [common] header is still listed, so sections are counted as they appear.
  EXPECT_EQ(ini.ReadSections().size(), 3u);
  // Both Dup and dup are listed, so ReadSection returns every keyed line in the first section,
  // duplicates included.
  EXPECT_EQ(ini.ReadSection("Common").size(), 5u);
  // A file that does not exist is not an error: every read gives its default.
  EXPECT_EQ(TIniFile(dir / "missing.ini", Env::Default()).ReadString("a", "b", "d"), "d");
}

// The file does not exist before the first write, and every line a write adds ends in CR LF.
TEST(Ini, WriteCreatesAndKeepsOtherLines) {
  TempDir dir;
  TIniFile ini(dir / "w.ini", Env::Default());
  ini.WriteString("S", "A", "1");
  ini.WriteInteger("S", "B", 2);
  ini.WriteString("T", "C", "3");
  ini.WriteString("s", "a", "one");
  // A new key goes at the end of its section and a new section at the end of the file. The write
  // to "s"/"a" replaced A's value but kept the stored spelling "A".
  EXPECT_EQ(dir.Read("w.ini"), "[S]\r\nA=one\r\nB=2\r\n[T]\r\nC=3\r\n");
  EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
  // DeleteKey removes one line, and EraseSection removes the header together with its keys.
  ini.DeleteKey("S", "A");
  ini.EraseSection("T");
  EXPECT_EQ(dir.Read("w.ini"), "[S]\r\nB=2\r\n");
}

// A line without '=' is not a key. A line starting with ';' can still be read by its full name but
// is left out of the listing.
TEST(Ini, KeyWithoutEqualsIsNeitherReadNorListed) {
  TempDir dir;
  dir.Write("k.ini", "[S]\r\nBare\r\n;Note=1\r\nSet=\r\n");
  TIniFile ini(dir / "k.ini", Env::Default());
  EXPECT_EQ(ini.ReadString("S", "Bare", "def"), "def");
  EXPECT_EQ(ini.ReadString("S", ";Note", "def"), "1");  // readable by name
  EXPECT_EQ(ini.ReadString("S", "Set", "def"), "");
  EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>{"Set"});
  EXPECT_FALSE(ini.ValueExists("S", "Bare"));
  // Both the section name and the trimmed key name are matched without case.
  EXPECT_TRUE(ini.ValueExists("s", " SET "));
}

// Files saved by editors as Unicode keep their form; lines the writer does
// not touch keep characters Windows-1251 lacks.
TEST(Ini, UnicodeFilesWithByteOrderMark) {
  // Each encoding is a byte order mark plus a function that turns the UTF-8 test text into the
  // file's bytes.
  struct Case {
    const char* what;
    std::string mark;
    std::string (*encode)(const std::string& utf8);
  } cases[] = {
      {"UTF-8", "\xEF\xBB\xBF", [](const std::string& u) { return u; }},
      {"UTF-16LE", "\xFF\xFE",
       [](const std::string& u) {
         std::string out;
         // Characters outside the Basic Multilingual Plane come back from Utf8ToUtf16 as two
         // units, and each unit is written separately.
         for (char16_t c : Utf8ToUtf16(u)) {
           // Little-endian: low byte first.
           out += static_cast<char>(c & 0xFF);
           out += static_cast<char>(c >> 8);
         }
         return out;
       }},
      {"UTF-16BE", "\xFE\xFF",
       [](const std::string& u) {
         std::string out;
         for (char16_t c : Utf8ToUtf16(u)) {
           // Big-endian: high byte first.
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
  // For each encoding, a read returns the value in the single-byte code page. A write then adds a
  // key given in that code page. The file must keep its mark and encoding, and the Note line keeps
  // characters the code page cannot hold.
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("u.ini", c.mark + c.encode(before));
    TIniFile ini(dir / "u.ini", Env::Default());
    EXPECT_EQ(ini.ReadString("COMMON", "program", ""), "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0") << c.what;
    ini.WriteString("Common", "Version", "\xE2\xE5\xF0\xF1\xE8\xFF 7");  // "версия 7"
    EXPECT_EQ(dir.Read("u.ini"),
              c.mark + c.encode(before.substr(0, before.find("Note")) +
                                "Note=\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9\r\n"
                                "Version=\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F 7\r\n"))
        << c.what;
  }
}

// Covers a section name that appears twice, once as [A] and once as [a].
TEST(Ini, DuplicatesAndErasing) {
  TempDir dir;
  dir.Write("d.ini", "[A]\r\nK=1\r\n[B]\r\nX=0\r\n[a]\r\nK=2\r\nL=3\r\n");
  TIniFile ini(dir / "d.ini", Env::Default());
  EXPECT_EQ(ini.ReadString("A", "L", "none"), "none");  // only the first [A] is read
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B", "a"}));
  // The first [A] has no L, so the delete goes on to the later section with the same name.
  ini.DeleteKey("A", "L");  // found in the second [A]
  EXPECT_EQ(dir.Read("d.ini"), "[A]\r\nK=1\r\n[B]\r\nX=0\r\n[a]\r\nK=2\r\n");
  // Only the first matching section is erased. The later [a] then becomes the first match and is
  // read at 126.
  ini.EraseSection("a");
  EXPECT_EQ(dir.Read("d.ini"), "[B]\r\nX=0\r\n[a]\r\nK=2\r\n");
  EXPECT_EQ(ini.ReadString("A", "K", ""), "2");
}

// Writes change only the lines they are about: every other line keeps its
// bytes and its own line end (CR LF, LF, CR or none at the very end).
TEST(Ini, WritesKeepUntouchedBytes) {
  // One operation to replay against the file.
  struct Write {
    enum { kSet, kDelete, kErase } op;
    const char* section;
    const char* key;
    const char* value;
  };
  // A case gives the file's bytes, then the writes in order, then the exact bytes expected. A
  // rewritten or added line takes the form "key=value" with no spaces. A new key goes after the
  // section's last non-blank line. The trailing 0x1A byte stays last. A write whose value already
  // matches, once trimmed, leaves the file untouched.
  struct Case {
    const char* what;
    std::string before;
    std::vector<Write> writes;
    std::string after;
  } cases[] = {
      {"comments, blank lines, spaced keys; a new key before the trailing blank lines",
       "; \xD1\xEF\xE8\xF1\xEE\xEA\r\n\r\n[Users] \r\n  Count = 2 \r\n; last\r\n"
       "User1 = \xC8\xE2\xE0\xED\xEE\xE2\t\r\n\r\n \t\r\n[Other]\r\nx = \"1\"\r\n",
       {{Write::kSet, "users", "User2", "\xCF\xE5\xF2\xF0\xEE\xE2"},
        {Write::kSet, "Users", "count", "3"}},
       "; \xD1\xEF\xE8\xF1\xEE\xEA\r\n\r\n[Users] \r\nCount=3\r\n; last\r\n"
       "User1 = \xC8\xE2\xE0\xED\xEE\xE2\t\r\nUser2=\xCF\xE5\xF2\xF0\xEE\xE2\r\n\r\n \t\r\n"
       "[Other]\r\nx = \"1\"\r\n"},
      {"lone LF: kept on old lines, a changed line keeps its own",
       "[A]\nk = v\n\n[B]\nx=1\n",
       {{Write::kSet, "A", "n", "1"}, {Write::kSet, "B", "x", "2"}},
       "[A]\nk = v\nn=1\r\n\n[B]\nx=2\n"},
      {"lone CR and mixed ends", "[A]\rk=v\r\n[B]\nx=1\r",
       {{Write::kSet, "B", "y", "2"}},
       "[A]\rk=v\r\n[B]\nx=1\ry=2\r\n"},
      {"a last line without an end gets one only when a line follows",
       "[A]\r\nk=v",
       {{Write::kSet, "A", "k", "w"}},
       "[A]\r\nk=w"},
      {"a key after a last line without an end", "[A]\r\nk=v",
       {{Write::kSet, "A", "n", "1"}},
       "[A]\r\nk=v\r\nn=1\r\n"},
      {"a new section after trailing blank lines", "[A]\r\nk=v\r\n\r\n",
       {{Write::kSet, "B", "x", "1"}},
       "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n"},
      {"the DOS end-of-file byte stays last", "[A]\r\nk=v\r\n\x1A",
       {{Write::kSet, "A", "n", "1"}},
       "[A]\r\nk=v\r\nn=1\r\n\x1A"},
      {"the same value: the file is not written", "[A]\n  k =  v  \n",
       {{Write::kSet, "a", "K", "v"}},
       "[A]\n  k =  v  \n"},
      {"removing a key and a section", "; c\n[A]\nk=1\r\n j = 2\n[B]\nx=1\n[C]\r\n",
       {{Write::kDelete, "A", "k", ""}, {Write::kErase, "B", "", ""}},
       "; c\n[A]\n j = 2\n[C]\r\n"},
  };
  // Each case starts from a fresh file, so no case depends on another.
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("p.ini", c.before);
    TIniFile ini(dir / "p.ini", Env::Default());
    for (const Write& w : c.writes) {
      switch (w.op) {
        case Write::kSet: ini.WriteString(w.section, w.key, w.value); break;
        case Write::kDelete: ini.DeleteKey(w.section, w.key); break;
        case Write::kErase: ini.EraseSection(w.section); break;
      }
    }
    EXPECT_EQ(dir.Read("p.ini"), c.after) << c.what;
  }
}

// A write goes into the file as it is (Windows will not create a file anew
// over a hidden or system one), and a write that fails leaves the file as
// it was: no user list is lost to a full disk.
TEST(Ini, FailedWritesLeaveTheFileAsItWas) {
  // The file under test, which a failed write must leave byte for byte as it is here.
  const std::string list =
      "[Common]\r\nVersion=1\r\n[2020010101010000001]\r\nName=\xC8\xE2\xE0\xED\xEE\xE2\r\n"
      "Number=01\r\n";
  const uint32_t kHiddenSystem = kAttrHidden | kAttrSystem;
  // fault arms a FaultEnv failure before the write. attributes are set on the file beforehand and
  // must still be there after a failure.
  struct Case {
    const char* what;
    void (*fault)(FaultEnv& env);
    bool shorter;  // the write makes the file shorter (removes a key)
    uint32_t attributes;
  } cases[] = {
      {"disk full", [](FaultEnv& env) { env.DiskFull(0); }, false, kHiddenSystem},
      {"disk full after a few bytes", [](FaultEnv& env) { env.DiskFull(3); }, false, kAttrHidden},
      {"write refused", [](FaultEnv& env) { env.Fail(Op::kWrite); }, false, kAttrSystem},
      {"cut refused", [](FaultEnv& env) { env.Fail(Op::kTruncate); }, true, kHiddenSystem},
      {"file unreadable", [](FaultEnv& env) { env.Fail(Op::kRead); }, false, 0},
      {"read-only", [](FaultEnv&) {}, false, kAttrReadOnly | kAttrHidden},
  };
  // In each case the write must throw EInOutError. Afterwards the attributes and the content must
  // be unchanged, and the file must never have been created anew or renamed over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    FaultEnv env(Env::Default());
    const std::string path = dir / "Profiles.ini";
    dir.Write("Profiles.ini", list);
    if (c.attributes) {
      ASSERT_TRUE(env.SetAttributes(path, c.attributes));
    }
    c.fault(env);
    TIniFile ini(path, env);
    try {
      // An empty Version makes the file shorter, so the write needs a truncate; the "cut refused"
      // case fails at that step.
      if (c.shorter) {
        ini.WriteString("Common", "Version", "");
      } else {
        // A new section makes the file longer, so it is the disk and write failures that stop it.
        ini.WriteString("2020010101010000002", "Name", "\xCF\xE5\xF2\xF0\xEE\xE2");
      }
      // The write returned without throwing.
      ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), "Нельзя произвести запись в  " + path);
    }
    env.ClearFaults();
    uint32_t attributes = 0;
    ASSERT_TRUE(env.GetAttributes(path, &attributes));
    // Only the hidden, system and read-only bits are compared; other bits may differ.
    EXPECT_EQ(attributes & (kHiddenSystem | kAttrReadOnly), c.attributes);
    env.SetAttributes(path, kAttrArchive);
    EXPECT_EQ(dir.Read("Profiles.ini"), list);
    EXPECT_FALSE(env.Saw(Op::kOpenWrite, "")) << "never emptied by a create";
    EXPECT_FALSE(env.Saw(Op::kRename, "")) << "never replaced by another file";
  }

  // Hidden and system: written in place, the bits kept.
  TempDir dir;
  FaultEnv env(Env::Default());
  const std::string path = dir / "Profiles.ini";
  dir.Write("Profiles.ini", list);
  ASSERT_TRUE(env.SetAttributes(path, kHiddenSystem));
  TIniFile ini(path, env);
  // "2" is the same length as "1" and "10" is one byte longer, so both an in-place rewrite and a
  // growing write are checked on the hidden system file.
  ini.WriteString("Common", "Version", "2");
  ini.WriteString("Common", "Version", "10");
  uint32_t attributes = 0;
  ASSERT_TRUE(env.GetAttributes(path, &attributes));
  EXPECT_EQ(attributes & kHiddenSystem, kHiddenSystem);
  // The expected text is the new Version line followed by everything in the list from the CR LF
  // before the second section.
  EXPECT_EQ(dir.Read("Profiles.ini"), "[Common]\r\nVersion=10" + list.substr(list.find("\r\n[2")));

  // A new file that cannot be written is not left behind empty.
  env.DiskFull(0);
  // A file that does not exist yet and fails on its first write throws, and no empty file is left
  // behind (263).
  EXPECT_THROW(TIniFile(dir / "new.ini", env).WriteString("S", "K", "V"), EInOutError);
  EXPECT_FALSE(env.FileExists(dir / "new.ini"));
}

}  // namespace
}  // namespace base
