// The setup description: values, defaults and the message of the first
// missing required value.
#include "launcher/setup_description.h"

#include <gtest/gtest.h>

#include "base/testing/testing.h"

namespace launcher {
namespace {

using testing_support::TempDir;

// Every line ends with "\r\n"; Edit depends on this when it removes line.size() + 2 characters.
const char kComplete[] =
    "[Common]\r\n"
    "Program=Тарнел ВЭД\r\n"
    "Version=7.1\r\n"
    "DefaultFolder=Tevra\r\n"
    "ProgramFolder=Tarnel\r\n"
    "ProgramFamilyName=Тевра\r\n"
    "ProgramID=Zev32\r\n"
    "[Params]\r\n"
    "BeforeInstallTextFileName=readme.txt\r\n"
    "CommandLine=Bin\\tarnel.exe /user\r\n"
    "ExtendedSetup=True\r\n"
    "[Registry]\r\n"
    "RegistryPath=Tevra\\Tarnel\r\n";

// A description with one line replaced (or removed when `by` is empty).
std::string Edit(std::string s, const std::string& line, const std::string& by) {
  // The line must occur in s: with npos, replace throws std::out_of_range. For example,
  // Edit(kComplete, "Version=7.1", "Version=") replaces the 13 characters "Version=7.1\r\n" with
  // "Version=\r\n".
  size_t at = s.find(line);
  return s.replace(at, line.size() + 2, by.empty() ? "" : by + "\r\n");
}
std::string Edit(const std::string& line, const std::string& by) { return Edit(kComplete, line, by); }

// Writes content as setup.ini and gives "" when reading succeeds, or the ESetupDescription message
// otherwise. Any other exception type passes through to the test.
std::string ReadMessage(const TempDir& dir, const std::string& content,
                        base::TSetupDescription* d) {
  dir.Write("setup.ini", content);
  try {
    ReadSetupDescription(dir / "setup.ini", d, base::Env::Default());
    return "";
  } catch (const ESetupDescription& e) {
    return e.Message();
  }
}

TEST(SetupDescription, ReadsEveryValue) {
  TempDir dir;
  base::TSetupDescription d;
  ASSERT_EQ(ReadMessage(dir, kComplete, &d), "");
  EXPECT_EQ(d.Program, "Тарнел ВЭД");
  EXPECT_EQ(d.Version, "7.1");
  EXPECT_EQ(d.DefaultFolder, "Tevra");
  EXPECT_EQ(d.ProgramFolder, "Tarnel");
  EXPECT_EQ(d.ProgramFamilyName, "Тевра");
  EXPECT_EQ(d.ProgramID, "Zev32");
  EXPECT_EQ(d.BeforeInstallTextFileName, "readme.txt");
  EXPECT_EQ(d.CommandLine, "Bin\\tarnel.exe /user");
  EXPECT_TRUE(d.ExtendedSetup);
  EXPECT_EQ(d.RegistryPath, "Tevra\\Tarnel");
  // SetupDescriptionPath keeps the folder of setup.exe and names setup.ini in it, Cyrillic folder
  // names included.
  EXPECT_EQ(SetupDescriptionPath("C:\\Дистрибутив\\setup.exe"), "C:\\Дистрибутив\\setup.ini");
}

// Each case is a setup.ini text and the message expected from reading it; "" means the read must
// succeed.
TEST(SetupDescription, MessagesOfMissingValues) {
  struct Case {
    std::string content;
    std::string message;
  } cases[] = {
      {"", "Не указано наименование программы"},  // no file at all: see below
      {Edit("Program=Тарнел ВЭД", ""), "Не указано наименование программы"},
      {Edit("Version=7.1", "Version="), "Не указана версия программы"},
      {Edit("DefaultFolder=Tevra", ""), "Не указан каталог по умолчанию для программы"},
      {Edit("ProgramFolder=Tarnel", "ProgramFolder=  "), "Не указана папка по умолчанию для программы"},
      {Edit("ProgramID=Zev32", "ProgramID="), "Не указан идентификатор программы"},
      {Edit("CommandLine=Bin\\tarnel.exe /user", ""), "Не указаны параметры запуска программы"},
      // Only the first empty value is reported.
      {Edit(Edit("Version=7.1", ""), "Program=Тарнел ВЭД", ""), "Не указано наименование программы"},
      // Not required.
      {Edit(Edit(Edit("ProgramFamilyName=Тевра", ""), "BeforeInstallTextFileName=readme.txt", ""),
            "RegistryPath=Tevra\\Tarnel", ""),
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    base::TSetupDescription d;
    // Empty content stands for no file at all: the read must throw, with the same message as a
    // missing Program, so it is not written via ReadMessage.
    if (c.content.empty()) {
      try {
        ReadSetupDescription(dir / "missing.ini", &d, base::Env::Default());
        ADD_FAILURE() << "no message without a file";
      } catch (const ESetupDescription& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
      continue;
    }
    // "ProgramFolder=  " counts as missing, so required values are checked after trimming spaces.
    EXPECT_EQ(ReadMessage(dir, c.content, &d), c.message);
  }
}

TEST(SetupDescription, Defaults) {
  TempDir dir;
  base::TSetupDescription d;
  ASSERT_EQ(ReadMessage(dir, Edit(Edit("ProgramID=Zev32", ""), "ProgramFamilyName=Тевра", ""), &d), "");
  EXPECT_EQ(d.ProgramID, "???");  // absent passes with its default
  EXPECT_EQ(d.ProgramFamilyName, "Тарнел ВЭД");
  // Of these values only "True " reads as true: "true", "TRUE", "1" and an empty value all read
  // false, so the comparison is exact and case-sensitive.
  for (const char* value : {"true", "TRUE", "1", "True ", ""}) {
    std::string line = std::string("ExtendedSetup=") + value;
    ASSERT_EQ(ReadMessage(dir, Edit("ExtendedSetup=True", line), &d), "");
    // "True " reads as "True": the value is trimmed before the comparison.
    EXPECT_EQ(d.ExtendedSetup, std::string(value) == "True ") << value;
  }
  // With the line removed entirely, ExtendedSetup reads false, as an empty value does.
  ASSERT_EQ(ReadMessage(dir, Edit("ExtendedSetup=True", ""), &d), "");
  EXPECT_FALSE(d.ExtendedSetup);
}

}  // namespace
}  // namespace launcher
