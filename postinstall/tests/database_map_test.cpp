// The database map created and updated on real files: the parameter file,
// the installation image, the map read back as registry text.
#include "postinstall/database_map.h"

#include <gtest/gtest.h>

#include "base/ini.h"
#include "base/setup_state.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "postinstall/profile_list_lock.h"
#include "postinstall/tests/test_support.h"
#include "registry/share_registry.h"

namespace postinstall {
namespace {

using testing_support::TempDir;

const char kImage[] =
    "[Тевра-Софт\\Каталоги]\r\n"
    "\"Журналы\"=S:Journals\\\r\n"
    "[Тевра-Софт\\%Версия%]\r\n"
    "\"Zev32\"=S:1.0\r\n";

class DatabaseMap : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("Общая\\Profiles\\Profiles.~mp", kImage); }

  void Params(const std::string& text) const { dir.Write("Общая\\Profiles\\Profiles.err", text); }
  std::string Result(const std::string& key) const {
    return base::TIniFile(err, env).ReadString("Map", key, "<none>");
  }
  // The map as registry text.
  std::string MapText() const {
    registry::TShareRegistry reg(map, registry::TShareRegistry::kDefaultSize, env);
    return reg.Tree().ExportText();
  }

  TempDir dir;
  std::string common = dir / "Общая\\";
  std::string err = common + "Profiles\\Profiles.err";
  std::string map = common + "Profiles\\Profiles.map";
  base::Env& env = base::Env::Default();
};

TEST_F(DatabaseMap, CreatedWithImageAndVersions) {
  Params("[Dirs]\r\nRoot=" + dir / "Общая" +
         "\r\n[Map]\r\nError=-1\r\nMessage=old\r\n"
         "[Abc32]\r\nVer=3.1\r\n[NoVersion]\r\nVer=\r\n[Other]\r\nX=1\r\n[Zev32]\r\nVer=2.5.1\r\n");
  EXPECT_EQ(CreateDatabaseMap(err, env), 0);
  EXPECT_EQ(Result("Error"), "0");
  EXPECT_EQ(Result("Message"), "Нет ошибок");
  std::string text = MapText();
  EXPECT_NE(text.find("\"Журналы\"=S:\"Journals\\\""), std::string::npos) << text;
  size_t versions = text.find("[Тевра-Софт\\%Версия%]");
  ASSERT_NE(versions, std::string::npos) << text;
  EXPECT_NE(text.find("\"Zev32\"=S:\"2.5.1\"", versions), std::string::npos) << text;
  EXPECT_NE(text.find("\"Abc32\"=S:\"3.1\"", versions), std::string::npos) << text;
  EXPECT_EQ(text.find("NoVersion"), std::string::npos);
  EXPECT_EQ(text.find("Other"), std::string::npos);

  // Run again on the existing map: other keys stay, versions are replaced.
  {
    registry::TShareRegistry reg(map, registry::TShareRegistry::kDefaultSize, env);
    reg.OpenKey("Тевра-Софт\\Свой");
    reg.WriteString("Ключ", "значение");
    ASSERT_TRUE(reg.FlushNow());
  }
  Params("[Dirs]\r\nRoot=" + common + "\r\n[Zev32]\r\nVer=2.6\r\n");
  EXPECT_EQ(CreateDatabaseMap(err, env), 0);
  text = MapText();
  EXPECT_NE(text.find("\"Ключ\"=S:\"значение\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Zev32\"=S:\"2.6\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Abc32\"=S:\"3.1\""), std::string::npos) << text;
}

TEST_F(DatabaseMap, OnlyDirsAndMap) {
  Params("[dirs]\r\nRoot=" + common + "\r\n[MAP]\r\nVer=9\r\n");
  EXPECT_EQ(CreateDatabaseMap(err, env), 0);
  std::string text = MapText();
  EXPECT_NE(text.find("\"Zev32\"=S:\"1.0\""), std::string::npos) << text;  // from the image only
  EXPECT_EQ(text.find("MAP"), std::string::npos) << text;
}

TEST_F(DatabaseMap, Failures) {
  // No root: nothing written.
  std::string noRoot = "[Zev32]\r\nVer=1\r\n";
  Params(noRoot);
  EXPECT_EQ(CreateDatabaseMap(err, env), -1);
  EXPECT_EQ(dir.Read("Общая\\Profiles\\Profiles.err"), noRoot);

  // No image: reported with its full path, no map made.
  env.RemoveFile(common + "Profiles\\Profiles.~mp");
  Params("[Dirs]\r\nRoot=" + common + "\r\n");
  EXPECT_EQ(CreateDatabaseMap(err, env), -1);
  EXPECT_EQ(Result("Error"), "-1");
  EXPECT_EQ(Result("Message"), "Не найден файл с инсталяционным образом карты БД " + common +
                                   "Profiles\\Profiles.~mp");
  EXPECT_FALSE(env.FileExists(map));

  // The map cannot be created (a folder holds its name).
  dir.Write("Общая\\Profiles\\Profiles.~mp", kImage);
  env.CreateDir(map);
  EXPECT_EQ(CreateDatabaseMap(err, env), -1);
  // The message is stored whole; the profile rules end a line at the CR,
  // so a reader sees its first sentence.
  EXPECT_NE(dir.Read("Общая\\Profiles\\Profiles.err")
                .find("Message=Не удалось произвести запись данных файл " + map +
                      ".\rУбедитесь в наличии прав на создание файлов и запись в них на "
                      "заданном устройстве, а так же в наличии свободного места\r\n"),
            std::string::npos);
  EXPECT_EQ(Result("Message"), "Не удалось произвести запись данных файл " + map + ".");
  env.RemoveDir(map);

  // An image that names keys outside the registry cannot be applied.
  dir.Write("Общая\\Profiles\\Profiles.~mp", "[Чужой\\Ключ]\r\n\"a\"=S:1\r\n");
  EXPECT_EQ(CreateDatabaseMap(err, env), -1);
  EXPECT_EQ(Result("Error"), "-1");
  EXPECT_EQ(Result("Message"), "Не удалось произвести импорт данных из инсталяционного образца " +
                                   common + "Profiles\\Profiles.~mp в карту БД");

  // A map that is not a registry file is an error for the caller.
  dir.Write("Общая\\Profiles\\Profiles.~mp", kImage);
  dir.Write("Общая\\Profiles\\Profiles.map", "not a registry");
  EXPECT_ANY_THROW(CreateDatabaseMap(err, env));
  EXPECT_EQ(dir.Read("Общая\\Profiles\\Profiles.map"), "not a registry");
}

TEST_F(DatabaseMap, MapProfileNeedsTheFile) {
  try {
    TMapProfile profile(map, registry::TShareRegistry::kDefaultSize, env);
    ADD_FAILURE() << "opened a missing map";
  } catch (const EMapProfile& e) {
    EXPECT_EQ(e.Message(), "Не найден файл с картой каталогов '" + map + "'.");
  }
}

TEST_F(DatabaseMap, CallerSide) {
  testing_support::ScriptedMessages boxes;
  base::TSetupRun run;
  run.SetupAnswers.CommonPath = dir / "Общая";
  run.SetupDescription.ProgramID = "Zev32";
  run.SetupDescription.Version = "2.5.1";
  Params("[Old]\r\nVer=0.1\r\n");  // a parameter file left from before goes
  BuildDatabaseMap(run, env, boxes);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(dir.Read("Общая\\Profiles\\Profiles.err"),
            "[Dirs]\r\nRoot=" + common + "\r\n[Zev32]\r\nVer=2.5.1\r\n"
            "[Map]\r\nError=0\r\nMessage=Нет ошибок\r\n");
  EXPECT_NE(MapText().find("\"Zev32\"=S:\"2.5.1\""), std::string::npos);

  env.RemoveFile(common + "Profiles\\Profiles.~mp");
  BuildDatabaseMap(run, env, boxes);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не найден файл с инсталяционным образом "
                                                    "карты БД " +
                                                    common + "Profiles\\Profiles.~mp"});
  EXPECT_EQ(boxes.Boxes()[0].caption, "Ошибка");

  // A damaged map: dropped without a message.
  dir.Write("Общая\\Profiles\\Profiles.~mp", kImage);
  dir.Write("Общая\\Profiles\\Profiles.map", "not a registry");
  BuildDatabaseMap(run, env, boxes);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// The map is built under the profile list's lock: while another installer
// holds it, nothing is written, and after the wait the box says why.
TEST_F(DatabaseMap, CallerWaitsForTheProfileListLock) {
  base::TSetupRun run;
  run.SetupAnswers.CommonPath = dir / "Общая";
  run.SetupDescription.ProgramID = "Zev32";
  run.SetupDescription.Version = "2.5.1";
  dir.Write("Общая\\Profiles\\Profiles.ini", "[Settings]\r\n");
  Params("[Old]\r\n");
  testing_support::FaultEnv waiting(env);
  waiting.skipSleeps = true;
  testing_support::ScriptedMessages boxes;
  {
    LockedProfileList other(env, common + "Profiles\\Profiles.ini");
    EXPECT_FALSE(BuildDatabaseMap(run, waiting, boxes));
  }
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Список пользователей (" + common +
                                                    "Profiles\\Profiles.ini) занят другой "
                                                    "программой установки. Повторите попытку позже."});
  EXPECT_EQ(dir.Read("Общая\\Profiles\\Profiles.err"), "[Old]\r\n");
  EXPECT_FALSE(waiting.sleeps.empty());
  EXPECT_TRUE(BuildDatabaseMap(run, waiting, boxes));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
}  // namespace postinstall
