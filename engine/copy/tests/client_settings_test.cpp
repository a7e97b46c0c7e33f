// The final window's client settings: when they are written, tevra.cmn,
// and the first free slot of Bin\CurClnt.ini.
#include "engine/copy/client_settings.h"

#include <gtest/gtest.h>

#include "base/ini.h"
#include "base/testing/testing.h"

namespace engine {
namespace {

using testing_support::TempDir;

// Runs WriteClientSettings against a temporary user folder; the common path is a fixed text and no
// file is written under it.
class ClientSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing a placeholder file creates the Bin folder, which CurClnt.ini is written into.
    dir_.Write("user\\Bin\\.keep", "");
    run_.SetupDescription.CommandLine = "Bin\\tarnel.exe";
    run_.SetupDescription.RegistryPath = "Tevra\\Tarnel";
    run_.SetupAnswers.InstallUser = true;
    run_.SetupAnswers.CommonPath = "C:\\Tevra\\";
    // Left without a trailing backslash so the tests can check whether the call appends one.
    run_.SetupAnswers.UserPath = dir_ / "user";  // as typed: no backslash
  }
  // Yields "<missing>" when the file cannot be read, so absence compares as plain text.
  std::string Read(const char* file) {
    std::string data;
    return base::ReadFileToString(base::Env::Default(), dir_ / "user\\" + file, &data) ? data
                                                                                       : "<missing>";
  }
  TempDir dir_;
  base::TSetupRun run_;
  testing_support::RecordingLog log_;
};

TEST_F(ClientSettingsTest, BothFilesAndTheFirstFreeSlot) {
  dir_.Write("user\\tevra.cmn", "[Other]\r\nKey=1\r\n");
  // Slots 1 and 2 have paths, Path3 and Path5 are empty and Count says 7; the first empty PathN,
  // slot 3, is expected to be taken.
  dir_.Write("user\\Bin\\CurClnt.ini",
             "[Database]\r\nCount=7\r\nName1=А\r\nPath1=C:\\A\\\r\nName2=Б\r\nPath2=C:\\Б\\\r\n"
             "Path3=\r\nPath5=\r\n");
  WriteClientSettings(run_, base::Env::Default(), log_);
  EXPECT_EQ(run_.SetupAnswers.UserPath, dir_ / "user\\");
  EXPECT_EQ(Read("tevra.cmn"),
            "[Other]\r\nKey=1\r\n[Tarnel]\r\nPath=C:\\Tevra\\profiles\\profiles.ini\r\n");
  base::TIniFile ini(dir_ / "user\\Bin\\CurClnt.ini", base::Env::Default());
  EXPECT_EQ(ini.ReadString("Database", "Name3", ""), "Тарнел ВЭД");
  EXPECT_EQ(ini.ReadString("Database", "Path3", ""), "C:\\Tevra\\nsi\\currency\\k_cours.dbf");
  // Count is expected to become the slot used, 3, not keep 7.
  EXPECT_EQ(ini.ReadString("Database", "Count", ""), "3");
  // The later empty slot stays as it was and gets no name.
  EXPECT_EQ(ini.ReadString("Database", "Path5", "x"), "");
  EXPECT_EQ(ini.ReadString("Database", "Name5", "none"), "none");
  EXPECT_EQ(ini.ReadString("Database", "Path1", ""), "C:\\A\\");
  EXPECT_EQ(log_.lines, (std::vector<std::string>{
                            "client settings " + (dir_ / "user\\tevra.cmn") + ": ok",
                            "client settings " + (dir_ / "user\\Bin\\CurClnt.ini") + ": slot 3"}));
}

TEST_F(ClientSettingsTest, AFreshFileTakesSlotOne) {
  WriteClientSettings(run_, base::Env::Default(), log_);
  // With no file at all, slot 1 is written, followed by Count=1.
  EXPECT_EQ(Read("Bin\\CurClnt.ini"),
            "[Database]\r\nName1=Тарнел ВЭД\r\nPath1=C:\\Tevra\\nsi\\currency\\k_cours.dbf\r\n"
            "Count=1\r\n");
}

TEST_F(ClientSettingsTest, AllSlotsTaken) {
  std::string full = "[Database]\r\n";
  // Every slot from 1 to kClientSlots holds a non-empty path, so none is free.
  for (int i = 1; i <= kClientSlots; ++i) full += "Path" + std::to_string(i) + "=x\r\n";
  dir_.Write("user\\Bin\\CurClnt.ini", full);
  WriteClientSettings(run_, base::Env::Default(), log_);
  // The file is expected to stay byte for byte as it was, while tevra.cmn is still written.
  EXPECT_EQ(Read("Bin\\CurClnt.ini"), full);
  EXPECT_NE(Read("tevra.cmn"), "<missing>");
  EXPECT_EQ(log_.lines.back(), "client settings " + (dir_ / "user\\Bin\\CurClnt.ini") + ": no free slot");
}

TEST_F(ClientSettingsTest, NothingWritten) {
  const struct {
    const char* name;
    std::function<void(base::TSetupRun&)> change;
  } kCases[] = {
      {"no RegistryPath", [](base::TSetupRun& r) { r.SetupDescription.RegistryPath.clear(); }},
      {"no CommandLine", [](base::TSetupRun& r) { r.SetupDescription.CommandLine.clear(); }},
      {"common only", [](base::TSetupRun& r) { r.SetupAnswers.InstallUser = false; }},
      {"abandoned", [](base::TSetupRun& r) { r.CloseConfirmed = true; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy, so one case's change does not carry into the next.
    base::TSetupRun run = run_;
    c.change(run);
    WriteClientSettings(run, base::Env::Default(), log_);
    EXPECT_EQ(Read("tevra.cmn"), "<missing>");
    EXPECT_EQ(Read("Bin\\CurClnt.ini"), "<missing>");
    // With nothing written, UserPath keeps its missing backslash.
    EXPECT_EQ(run.SetupAnswers.UserPath, dir_ / "user");
    EXPECT_TRUE(log_.lines.empty());
  }
}

TEST_F(ClientSettingsTest, AMissingBinFolderIsNotReported) {
  // Without Bin, CurClnt.ini cannot be created; the failure only shows in the log, and tevra.cmn
  // is still written.
  base::DeleteFolderTree(base::Env::Default(), dir_ / "user\\Bin\\");
  WriteClientSettings(run_, base::Env::Default(), log_);
  EXPECT_NE(Read("tevra.cmn"), "<missing>");
  EXPECT_EQ(Read("Bin\\CurClnt.ini"), "<missing>");
  EXPECT_EQ(log_.lines.back(), "client settings " + (dir_ / "user\\Bin\\CurClnt.ini") + ": failed");
}

}  // namespace
}  // namespace engine
