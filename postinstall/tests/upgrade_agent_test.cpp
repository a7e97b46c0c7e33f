#include "postinstall/upgrade_agent.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/ini.h"
#include "base/setup_state.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "postinstall/tests/test_support.h"

namespace postinstall {
namespace {

using testing_support::TempDir;

class UpgradeAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    run.SetupAnswers.CommonPath = dir / "Общая";
    run.SetupAnswers.UserPath = dir / "Пользователь";
    run.SetupDescription.ProgramID = "Zev32";
    dir.Write("Пользователь\\Bin\\Courier.exe", "exe");
  }

  std::string Ini() const { return dir.Read("Пользователь\\Bin\\Courier.ini"); }
  std::string Bin() const { return dir / "Пользователь\\Bin\\"; }

  TempDir dir;
  base::Env& env = base::Env::Default();
  base::TSetupRun run;
};

TEST_F(UpgradeAgent, FreshSettings) {
  UpdateUpgradeAgentSettings(run, env);
  // The answers keep the backslashes added for later steps.
  EXPECT_EQ(run.SetupAnswers.CommonPath, dir / "Общая\\");
  EXPECT_EQ(run.SetupAnswers.UserPath, dir / "Пользователь\\");
  EXPECT_TRUE(env.DirectoryExists(dir / "Общая\\Upgrade\\Files"));
  EXPECT_EQ(Ini(),
            "[Common]\r\nUpgradeFilesDir=" + dir / "Общая\\Upgrade\\Files" +
                "\r\n[Program1]\r\nProgramID=Zev32\r\nUpgradeExe=" + Bin() + "\r\nExeDir=" + Bin() +
                "\r\n[General]\r\nActiveProgramCount=1\r\n");

  // Installed again into the same folder: nothing changes.
  std::string before = Ini();
  run.SetupDescription.ProgramID = "ZEV32";
  UpdateUpgradeAgentSettings(run, env);
  EXPECT_EQ(Ini(), before);

  // The same program for a second user folder gets a section of its own.
  dir.Write("Второй\\Bin\\Courier.exe", "exe");
  run.SetupAnswers.UserPath = dir / "Второй\\";
  dir.Write("Второй\\Bin\\Courier.ini", before);
  UpdateUpgradeAgentSettings(run, env);
  base::TIniFile second(dir / "Второй\\Bin\\Courier.ini", env);
  EXPECT_EQ(second.ReadString("Program2", "ExeDir", ""), dir / "Второй\\Bin\\");
  EXPECT_EQ(second.ReadInteger("General", "ActiveProgramCount", 0), 2);
}

TEST_F(UpgradeAgent, NoAgentNoFile) {
  env.RemoveFile(Bin() + "Courier.exe");
  UpdateUpgradeAgentSettings(run, env);
  EXPECT_FALSE(env.FileExists(Bin() + "Courier.ini"));
  EXPECT_FALSE(env.DirectoryExists(dir / "Общая\\Upgrade"));
}

TEST_F(UpgradeAgent, ExistingFolderAndList) {
  std::string programs =
      "[Common]\r\nUpgradeFilesDir=D:\\Upd\r\n"
      "[General]\r\nActiveProgramCount=3\r\n"
      "[Program1]\r\nProgramID=Other\r\nUpgradeExe={B}\r\nExeDir={B}\r\n"
      "[Program2]\r\nProgramID=zev32\r\nUpgradeExe={B}\r\nExeDir={b}\r\n"
      "[Program3]\r\nProgramID=Zev32\r\nUpgradeExe=C:\\old\\Bin\\\r\nExeDir=C:\\old\\Bin\\\r\n";
  auto fill = [&](std::string text) {
    for (size_t p; (p = text.find("{B}")) != std::string::npos;) text.replace(p, 3, Bin());
    for (size_t p; (p = text.find("{b}")) != std::string::npos;) {
      text.replace(p, 3, base::AnsiLowerCase(Bin()));
    }
    return text;
  };
  dir.Write("Пользователь\\Bin\\Courier.ini", fill(programs));
  UpdateUpgradeAgentSettings(run, env);
  EXPECT_EQ(Ini(), fill(programs));  // listed in Program2 (letter case aside)
  EXPECT_FALSE(env.DirectoryExists(dir / "Общая\\Upgrade"));

  // Without the match the program is appended as Program4.
  std::string noMatch = programs;
  noMatch.replace(noMatch.find("ProgramID=zev32"), 15, "ProgramID=Abc32");
  dir.Write("Пользователь\\Bin\\Courier.ini", fill(noMatch));
  UpdateUpgradeAgentSettings(run, env);
  base::TIniFile ini(Bin() + "Courier.ini", env);
  EXPECT_EQ(ini.ReadInteger("General", "ActiveProgramCount", 0), 4);
  EXPECT_EQ(ini.ReadString("Program4", "ProgramID", ""), "Zev32");
  EXPECT_EQ(ini.ReadString("Program4", "UpgradeExe", ""), Bin());

  // A count below the sections present: the next section is overwritten.
  dir.Write("Пользователь\\Bin\\Courier.ini",
            "[General]\r\nActiveProgramCount=1\r\n[Program1]\r\nProgramID=A\r\n"
            "[Program2]\r\nProgramID=B\r\nUpgradeExe=x\r\nExeDir=x\r\n");
  UpdateUpgradeAgentSettings(run, env);
  EXPECT_EQ(ini.ReadString("Program2", "ProgramID", ""), "Zev32");
  EXPECT_EQ(ini.ReadString("Program2", "ExeDir", ""), Bin());
  EXPECT_EQ(ini.ReadInteger("General", "ActiveProgramCount", 0), 2);
  EXPECT_EQ(ini.ReadString("Common", "UpgradeFilesDir", ""), dir / "Общая\\Upgrade\\Files");
}

TEST_F(UpgradeAgent, NoProgramIdAndDamagedCount) {
  run.SetupDescription.ProgramID = "";
  UpdateUpgradeAgentSettings(run, env);
  EXPECT_EQ(Ini(), "[Common]\r\nUpgradeFilesDir=" + dir / "Общая\\Upgrade\\Files" + "\r\n");

  // A huge count is no reason to stall: only the sections present count.
  run.SetupDescription.ProgramID = "Zev32";
  dir.Write("Пользователь\\Bin\\Courier.ini", "[General]\r\nActiveProgramCount=2000000000\r\n");
  UpdateUpgradeAgentSettings(run, env);
  base::TIniFile ini(Bin() + "Courier.ini", env);
  EXPECT_EQ(ini.ReadString("Program2000000001", "ProgramID", ""), "Zev32");
}

TEST_F(UpgradeAgent, UnwritableSettingsEscape) {
  testing_support::FaultEnv failing(env);
  failing.Fail(testing_support::Op::kOpenWrite, "Courier.ini")
      .Fail(testing_support::Op::kOpenShared, "Courier.ini");
  try {
    UpdateUpgradeAgentSettings(run, failing);
    ADD_FAILURE() << "no error";
  } catch (const base::EInOutError& e) {
    EXPECT_EQ(e.Message(), "Нельзя произвести запись в  " + Bin() + "Courier.ini");
  }
}

}  // namespace
}  // namespace postinstall
