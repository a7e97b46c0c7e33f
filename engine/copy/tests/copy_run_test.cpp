// The copy run over packages built at test time: preparation failures,
// the sections and totals, members outside both sections, the override
// rules on a reinstall, the quarterly databases, failures while copying,
// CloseConfirmed and the progress values.
#include "engine/copy/copy_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "engine/copy/tests/copy_test_support.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing_copy::Dos;
using testing_copy::Layout;
using testing_copy::Item;
using testing_copy::RecordingView;
using testing_support::FaultEnv;
using testing_support::Op;

const char kSuffix[] = " Продолжение работы невозможно.";

// A package with both sections, a member outside them and descriptors.
const std::vector<Item> kPackage = {
    {"Common\\_setup.dir", "[Directory]\r\nDescription=Общий раздел\r\n"},
    {"Common\\a.txt", "common a"},
    {"Common\\Справочники\\b.txt", "common b, a little longer"},
    {"User\\c.txt", "user c"},
    {"User\\Bin\\", ""},
    {"Other\\d.txt", "outside"},
    {"User\\Bin\\_setup.dir", "[Directory]\r\nDescription=Программы\r\n"},
};

// The package with the CRC-32 of one member wrong in both its records (the
// local header: 30 bytes before its name, the CRC at 14; the central one:
// 46 bytes, at 16), so that its structure holds and the member fails only
// when it is decoded.
std::string WithDamagedMember(std::string zip, const std::string& name) {
  const size_t local = zip.find(name), central = zip.rfind(name);
  zip[local - 30 + 14] ^= 0x55;
  zip[central - 46 + 16] ^= 0x55;
  return zip;
}

// Every run of this fixture goes both ways: on the window thread alone,
// and with the members decoded ahead on a second thread.
// Runs the copy run; the message of the fatal stop it ends with, or
// empty. *finished: what Run returned (false after a stop).
std::string FatalMessageOf(TCopyRun& copy, bool* finished = nullptr) {
  if (finished) *finished = false;
  try {
    const bool done = copy.Run();
    if (finished) *finished = done;
  } catch (const ECopyFatal& e) {
    return e.Message();
  }
  return {};
}

class CopyRunTest : public ::testing::TestWithParam<bool> {
 protected:
  CopyRunTest() : env_(base::Env::Default()), reader_(env_) {}

  // Prepares and runs; the fatal message, or "" when the run went through.
  std::string PrepareAndRun(bool* finished = nullptr) {
    copy_ = std::make_unique<TCopyRun>(l_.run, env_, reader_, view_, log_);
    copy_->SetPrefetch(GetParam());
    view_.run = copy_.get();
    try {
      copy_->Prepare();
      const bool done = copy_->Run();
      if (finished) *finished = done;
    } catch (const base::EError& e) {
      return e.Message();
    }
    return "";
  }

  Layout l_;
  FaultEnv env_;
  package::PackageReader reader_;
  RecordingView view_;
  testing_support::RecordingLog log_;
  std::unique_ptr<TCopyRun> copy_;
};

TEST_P(CopyRunTest, PreparationFailures) {
  const std::string zip = testing_copy::BuildPackage(kPackage);
  const struct {
    const char* name;
    std::function<void(Layout&)> setUp;
    std::string message;  // with "%s": the layout's package, or its working folder
    bool waitShown;
    std::string logged = {};  // a line the log must hold
  } kCases[] = {
      {"not prepared",
       [&](Layout& l) {
         l.WritePackage(kPackage);
         l.run.SetupAnswers.Prepared = false;
       },
       "Не подготовлены инсталляционные данные.", false},
      {"no package", [](Layout&) {}, "Не найден файл '%s' из комплекта инсталляции.", false},
      {"not a package", [](Layout& l) { l.dir.Write("dist\\_setup.dat", "Просто текст"); },
       "Файл '%s' испорчен или поврежден.", true},
      {"damaged directory",
       [&](Layout& l) { l.dir.Write("dist\\_setup.dat", zip.substr(0, zip.size() - 30)); },
       "Файл '%s' испорчен или поврежден.", true},
      // Found by the structure check before anything is written: the
      // last member's local header disagrees with the directory; two
      // members would write one file.
      {"damaged local header",
       [&](Layout& l) {
         std::string damaged = zip;
         damaged[damaged.find("User\\Bin\\_setup.dir") - 30 + 14] ^= 0x55;  // its local CRC-32
         l.dir.Write("dist\\_setup.dat", damaged);
       },
       "Файл '%s' испорчен или поврежден.", true, "package check failed: User\\Bin\\_setup.dir: damaged local header"},
      {"one file twice",
       [](Layout& l) { l.WritePackage({{"Common\\a.txt", "a"}, {"User\\c.txt", "c"}, {"COMMON\\A.TXT", "A"}}); },
       "Файл '%s' испорчен или поврежден.", true, "package check failed: COMMON\\A.TXT: damaged archive"},
      {"only descriptors",
       [](Layout& l) { l.WritePackage({{"Common\\_setup.dir", "[Directory]\r\n"}}); },
       "Файл '%s' испорчен или поврежден [недоступен список файлов установки].", true},
      {"only a user tree, full method",
       [](Layout& l) { l.WritePackage({{"User\\c.txt", "c"}, {"Other\\d.txt", "d"}}); },
       "Среди установочных файлов не найдены данные для общего раздела.", true},
      {"only a common tree, full method",
       [](Layout& l) { l.WritePackage({{"Common\\a.txt", "a"}}); },
       "Среди установочных файлов не найдены данные для пользовательcкого раздела.", true},
      {"no working folder",
       [](Layout& l) {
         l.WritePackage(kPackage);
         l.run.WorkFolder = l.dir / "missing\\";
       },
       "Не найден временный каталог (%s).", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    c.setUp(l);
    RecordingView view;
    package::PackageReader reader(env_);
    TCopyRun copy(l.run, env_, reader, view, log_);
    std::string message;
    try {
      copy.Prepare();
    } catch (const ECopyFatal& e) {
      message = e.Message();
    }
    const std::string arg =
        c.message.find("каталог") != std::string::npos ? l.run.WorkFolder : l.run.PackagePath;
    EXPECT_EQ(message, base::Format(c.message, {arg}) + kSuffix);
    if (!c.logged.empty()) {
      EXPECT_THAT(log_.lines, testing::Contains(c.logged));
    }
    if (c.waitShown) {
      // Suspended before the box, hidden on the way out.
      EXPECT_THAT(view.wait,
                  ElementsAre("show Идет подготовка к копированию файлов...", "suspend", "hide"));
    } else {
      EXPECT_TRUE(view.wait.empty());
    }
    EXPECT_EQ(l.Files(l.Common()).size() + l.Files(l.User()).size(), 0u);
  }
}

TEST_P(CopyRunTest, SectionsListsAndTotals) {
  const struct {
    bool common, user;
    std::vector<std::string> members, commonFiles, userFiles;
    int64_t bytes;
  } kCases[] = {
      {true, true,
       {"Common\\a.txt", "Common\\Справочники\\b.txt", "User\\c.txt", "User\\Bin\\", "Other\\d.txt"},
       {"a.txt", "Справочники\\b.txt"}, {"c.txt"}, 8 + 25 + 6 + 7},
      {true, false, {"Common\\a.txt", "Common\\Справочники\\b.txt", "Other\\d.txt"},
       {"a.txt", "Справочники\\b.txt"}, {}, 8 + 25 + 7},
      {false, true, {"User\\c.txt", "User\\Bin\\", "Other\\d.txt"}, {}, {"c.txt"}, 6 + 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.common) + std::to_string(c.user));
    Layout l;
    l.WritePackage(kPackage);
    l.run.SetupAnswers.InstallCommon = c.common;
    l.run.SetupAnswers.InstallUser = c.user;
    RecordingView view;
    package::PackageReader reader(env_);
    TCopyRun copy(l.run, env_, reader, view, log_);
    view.run = &copy;
    copy.Prepare();
    std::vector<std::string> names;
    for (int i = 0; i < copy.Members().Count(); ++i) names.push_back(copy.Members().Items(i)->FileName);
    EXPECT_EQ(names, c.members);
    EXPECT_EQ(copy.Descriptors().Count(), 2);
    // The descriptors are in the working folder under their member paths.
    EXPECT_EQ(l.Read(l.run.WorkFolder + "User\\Bin\\_setup.dir"),
              "[Directory]\r\nDescription=Программы\r\n");

    ASSERT_TRUE(copy.Run());
    EXPECT_TRUE(copy.Finished());
    EXPECT_EQ(copy.BytesTotal(), c.bytes);
    EXPECT_EQ(copy.Total(), static_cast<int>(c.members.size()));
    // The member outside both sections is counted but never written.
    EXPECT_EQ(copy.Done(), copy.Total() - 1);
    EXPECT_EQ(l.Files(l.Common()), c.commonFiles);
    EXPECT_EQ(l.Files(l.User()), c.userFiles);
    EXPECT_EQ(l.Files(l.dir / "dist\\"), std::vector<std::string>{"_setup.dat"});
    EXPECT_EQ(view.total, "Всего установлено файлов " + std::to_string(copy.Total()));
    EXPECT_EQ(view.totalPercent, 100);
  }
  // The labels as the last member of the full run left them.
  Layout l;
  l.WritePackage(kPackage);
  RecordingView view;
  package::PackageReader reader(env_);
  TCopyRun copy(l.run, env_, reader, view, log_);
  copy.Prepare();
  copy.Run();
  EXPECT_EQ(view.group, "Программы");
  EXPECT_EQ(view.file, l.User() + "Bin\\");
  EXPECT_EQ(view.files.front(), "");  // cleared by the preparation
  EXPECT_EQ(view.files[1], l.Common() + "a.txt");
}

TEST_P(CopyRunTest, ReinstallFollowsTheRules) {
  const uint32_t t = Dos("2021-06-01 12:00:00");
  l_.WritePackage({
      {"Common\\_setup.dir", "[Directory]\r\nOverride=Always\r\n"},
      {"Common\\Keep\\_setup.dir", "[Directory]\r\nOverride=Never\r\n"},
      {"Common\\Nsi\\_setup.dir", "[Directory]\r\nForceDirectory=1\r\nOverride=Older\r\n"},
      {"Common\\a.txt", "new a", t},
      {"Common\\ro.txt", "new ro", t, 0x21},
      {"Common\\Keep\\k.dbf", "new k", t},
      {"Common\\Nsi\\Cur\\newer.dbf", "new newer", t},
      {"Common\\Nsi\\Cur\\older.dbf", "new older", t},
      {"Common\\Nsi\\Cur\\same.dbf", "new same", t},
      {"User\\u.txt", "u"},
  });
  auto existing = [&](const std::string& rel, const std::string& data, const char* when) {
    l_.dir.Write("common\\" + rel, data);
    if (when) {
      env_.SetModifiedTime(l_.Common() + rel,
                           env_.LocalToUtc(base::DosDateTimeToFileTime(Dos(when))));
    }
  };
  existing("a.txt", "old a", "2030-01-01 00:00:00");  // "Always": replaced whatever its age
  existing("Keep\\k.dbf", "old k", nullptr);
  existing("Keep\\k.nsx", "index", nullptr);
  existing("Nsi\\Cur\\newer.dbf", "old newer", "2021-06-01 12:00:02");
  existing("Nsi\\Cur\\newer.ia", "index", nullptr);
  existing("Nsi\\Cur\\older.dbf", "old older", "2021-06-01 11:59:58");
  existing("Nsi\\Cur\\older.nsx", "index", nullptr);
  existing("Nsi\\Cur\\older.ia", "index", nullptr);
  existing("Nsi\\Cur\\same.dbf", "old same", "2021-06-01 12:00:00");

  bool finished = false;
  ASSERT_EQ(PrepareAndRun(&finished), "");
  EXPECT_TRUE(finished);
  const struct {
    const char* rel;
    const char* content;
  } kExpected[] = {
      {"a.txt", "new a"},
      {"ro.txt", "new ro"},
      {"Keep\\k.dbf", "old k"},
      {"Keep\\k.nsx", "index"},  // a kept file keeps its index
      {"Nsi\\Cur\\newer.dbf", "old newer"},
      {"Nsi\\Cur\\newer.ia", "index"},
      {"Nsi\\Cur\\older.dbf", "new older"},
      {"Nsi\\Cur\\older.nsx", "<missing>"},
      {"Nsi\\Cur\\older.ia", "<missing>"},
      {"Nsi\\Cur\\same.dbf", "new same"},
  };
  for (const auto& e : kExpected) EXPECT_EQ(l_.Read(l_.Common() + e.rel), e.content) << e.rel;
  EXPECT_EQ(l_.Files(l_.Common()).size(), 8u);  // nothing else, no temporary files

  // The log names what happened to each member.
  const std::string c = l_.Common(), u = l_.User();
  EXPECT_THAT(log_.lines,
              ElementsAre("package check ok: 10 members", "replaced " + c + "a.txt", "written " + c + "ro.txt",
                          "kept " + c + "Keep\\k.dbf", "kept " + c + "Nsi\\Cur\\newer.dbf",
                          "replaced " + c + "Nsi\\Cur\\older.dbf", "replaced " + c + "Nsi\\Cur\\same.dbf",
                          "written " + u + "u.txt"));

  // Kept members count as done, with their bytes.
  EXPECT_EQ(copy_->Done(), 7);
  EXPECT_EQ(copy_->BytesDone(), copy_->BytesTotal());

  // Written plain files take the member's time; a kept file and a file
  // with other attributes do not.
  auto dosOf = [&](const std::string& rel) {
    base::FileTime ft = 0;
    env_.GetModifiedTime(l_.Common() + rel, &ft);
    return base::FileTimeToDosDateTime(env_.UtcToLocal(ft));
  };
  EXPECT_EQ(dosOf("a.txt"), t);
  EXPECT_EQ(dosOf("Nsi\\Cur\\older.dbf"), t);
  EXPECT_EQ(dosOf("Nsi\\Cur\\newer.dbf"), Dos("2021-06-01 12:00:02"));
  EXPECT_NE(dosOf("ro.txt"), t);
}

// A member that fails in the middle of a reinstall (damaged data, a full
// disk): the run stops with its message, the file the member was to
// replace stays as it was, nothing is left beside it, and what follows is
// not touched.
TEST_P(CopyRunTest, AFailingMemberNeverCostsTheFileItReplaces) {
  const std::string big(200000, 'n');
  const struct {
    const char* name;
    bool damaged;
    uint64_t diskBudget;
  } kCases[] = {{"damaged member", true, 0}, {"disk full", false, 100000}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    std::string zip = testing_copy::BuildPackage(
        {{"Common\\a.txt", "new a"}, {"Common\\Bin\\b.dll", big}, {"User\\c.txt", "new c"}});
    if (c.damaged) zip = WithDamagedMember(zip, "Common\\Bin\\b.dll");
    l.dir.Write("dist\\_setup.dat", zip);
    l.dir.Write("common\\Bin\\b.dll", "old b");
    l.dir.Write("user\\c.txt", "old c");
    FaultEnv env(base::Env::Default());
    if (c.diskBudget) env.DiskFull(c.diskBudget, "Bin");
    RecordingView view;
    package::PackageReader reader(env);
    TCopyRun copy(l.run, env, reader, view, log_);
    copy.SetPrefetch(GetParam());
    copy.Prepare();
    const std::string message = FatalMessageOf(copy);
    EXPECT_EQ(message, "Ошибка при копировании файла (Common\\Bin\\b.dll)." + std::string(kSuffix));
    EXPECT_EQ(l.Read(l.Common() + "Bin\\b.dll"), "old b");
    EXPECT_EQ(l.Files(l.Common()), (std::vector<std::string>{"Bin\\b.dll", "a.txt"}));
    EXPECT_EQ(l.Read(l.User() + "c.txt"), "old c");
    EXPECT_FALSE(copy.Finished());
  }
}

// The index companions of a table go only once the new table is in place,
// never the member's own file, and never a companion this run installed.
TEST_P(CopyRunTest, CompanionsGoOnlyWithTheirReplacedTable) {
  const struct {
    const char* name;
    std::vector<Item> members;
    const char* damaged;  // a member whose decoding fails, or null
    std::vector<std::pair<const char*, const char*>> expected;  // file, content
  } kCases[] = {
      {"an index member that fails keeps its own old file",
       {{"Common\\t.nsx", "new index"}, {"User\\u.txt", "u"}}, "Common\\t.nsx",
       {{"t.dbf", "old table"}, {"t.nsx", "old index"}, {"t.ia", "old ia"}}},
      {"a table that fails keeps its companions",
       {{"Common\\t.dbf", "new table"}, {"User\\u.txt", "u"}}, "Common\\t.dbf",
       {{"t.dbf", "old table"}, {"t.nsx", "old index"}, {"t.ia", "old ia"}}},
      {"an index installed before its table stays",
       {{"Common\\t.nsx", "new index"}, {"Common\\t.dbf", "new table"}, {"User\\u.txt", "u"}}, nullptr,
       {{"t.dbf", "new table"}, {"t.nsx", "new index"}, {"t.ia", "<missing>"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    std::string zip = testing_copy::BuildPackage(c.members);
    if (c.damaged) zip = WithDamagedMember(zip, c.damaged);
    l.dir.Write("dist\\_setup.dat", zip);
    l.dir.Write("common\\t.dbf", "old table");
    l.dir.Write("common\\t.nsx", "old index");
    l.dir.Write("common\\t.ia", "old ia");
    RecordingView view;
    package::PackageReader reader(env_);
    TCopyRun copy(l.run, env_, reader, view, log_);
    copy.SetPrefetch(GetParam());
    copy.Prepare();
    const std::string message = FatalMessageOf(copy);
    EXPECT_EQ(message, c.damaged ? base::Format("Ошибка при копировании файла (%s).", {c.damaged}) + kSuffix
                                 : std::string());
    for (const auto& [file, content] : c.expected) EXPECT_EQ(l.Read(l.Common() + file), content) << file;
  }
}

// The common and the user folder are one (or one lies in the other): two
// members name one file. The run applies them in its order, each by its
// own rules, whether or not members are decoded ahead.
TEST_P(CopyRunTest, TwoMembersOfOneFileAreAppliedInOrder) {
  const struct {
    const char* name;
    const char* userFolder;  // under the common folder ("" = the same)
    std::vector<Item> members;
    const char* expected;
  } kCases[] = {
      {"one folder", "",
       {{"Common\\a.txt", "common a"}, {"Common\\b.txt", "b"}, {"User\\a.txt", "user a"}}, "user a"},
      {"one folder, the user's member kept",
       "",
       {{"Common\\a.txt", "common a"}, {"Common\\b.txt", "b"}, {"User\\_setup.dir", "[a.txt]\r\nOverride=Never\r\n"},
        {"User\\a.txt", "user a"}},
       "common a"},
      {"the user folder inside the common one", "Usr\\",
       {{"Common\\Usr\\a.txt", "common a"}, {"Common\\b.txt", "b"}, {"User\\a.txt", "user a"}}, "user a"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    l.WritePackage(c.members);
    l.run.SetupAnswers.UserPath = l.Common() + c.userFolder;
    const std::string file = l.run.SetupAnswers.UserPath + "a.txt";
    // The folders exist, so that members may be decoded ahead from the
    // start.
    l.dir.Write(std::string("common\\") + c.userFolder + "keep.txt", "k");
    RecordingView view;
    package::PackageReader reader(env_);
    TCopyRun copy(l.run, env_, reader, view, log_);
    copy.SetPrefetch(GetParam());
    copy.Prepare();
    bool finished = false;
    const std::string message = FatalMessageOf(copy, &finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(message, "");
    EXPECT_EQ(l.Read(file), c.expected);
    EXPECT_EQ(l.Files(l.Common()).size(), 3u);  // a.txt, b.txt, keep.txt: nothing beside them
  }
}

// Files of the user's that happen to be named like scratch files beside a
// file the run replaces, in the package's folders and the databases' one,
// are never touched.
TEST_P(CopyRunTest, FilesNamedLikeScratchFilesAreNotTheRuns) {
  l_.WritePackage({{"Common\\tarnel.exe", "new exe"}, {"User\\c.txt", "new c"}});
  l_.dir.Write("dist\\Bases\\2024.dbf", "base");
  const std::vector<std::string> own = {"common\\tarnel.exe.~0", "common\\tarnel.exe.~1",
                                        "common\\tarnel.exe.~st0",
                                        "common\\Journals\\Zev32\\Bases\\2024.dbf.~0"};
  for (const std::string& f : own) l_.dir.Write(f, "the user's " + f);
  l_.dir.Write("common\\tarnel.exe", "old exe");
  l_.dir.Write("common\\Journals\\Zev32\\Bases\\2024.dbf", "old base");
  ASSERT_EQ(PrepareAndRun(), "");
  EXPECT_EQ(l_.Read(l_.Common() + "tarnel.exe"), "new exe");
  EXPECT_EQ(l_.Read(l_.Common() + "Journals\\Zev32\\Bases\\2024.dbf"), "base");
  for (const std::string& f : own) EXPECT_EQ(l_.Read(l_.dir / f), "the user's " + f);
  EXPECT_EQ(l_.Files(l_.Common()).size(), 6u);
}

TEST_P(CopyRunTest, QuarterlyDatabases) {
  const std::string big(300000, 'q');  // three blocks
  const struct {
    const char* name;
    bool storeOnCd, common, user;
    const char* programId;
    bool copied;
  } kCases[] = {
      {"copied", false, true, true, "ZEV32", true},
      {"common only", false, true, false, "Zev32", true},
      {"left on the CD", true, true, true, "Zev32", false},
      {"user only", false, false, true, "Zev32", false},
      {"another program", false, true, true, "Zev", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    l.WritePackage({{"Common\\a.txt", "a"}, {"User\\b.txt", "b"}});
    l.dir.Write("dist\\Bases\\2024_4кв.dbf", big);
    l.dir.Write("dist\\Bases\\small.dbf", "s");
    l.dir.Write("dist\\Bases\\Sub\\not.dbf", "never");
    l.dir.Write("common\\Journals\\Zev32\\Bases\\small.dbf", "old small");
    l.run.SetupAnswers.StoreBasesOnCD = c.storeOnCd;
    l.run.SetupAnswers.InstallCommon = c.common;
    l.run.SetupAnswers.InstallUser = c.user;
    l.run.SetupDescription.ProgramID = c.programId;
    RecordingView view;
    package::PackageReader reader(env_);
    TCopyRun copy(l.run, env_, reader, view, log_);
    copy.Prepare();
    ASSERT_TRUE(copy.Run());
    const std::string bases = l.Common() + "Journals\\Zev32\\Bases\\";
    if (c.copied) {
      EXPECT_EQ(l.Read(bases + "2024_4кв.dbf"), big);
      EXPECT_EQ(l.Read(bases + "small.dbf"), "s");
      EXPECT_EQ(l.Files(bases), (std::vector<std::string>{"2024_4кв.dbf", "small.dbf"}));
      EXPECT_EQ(copy.Total(), copy.Members().Count() + 2);
      EXPECT_EQ(copy.BytesTotal(), copy.BytesDone());
      EXPECT_EQ(view.group, "Квартальные базы данных «Тарнел Зевран»");
    } else {
      EXPECT_EQ(l.Read(bases + "2024_4кв.dbf"), "<missing>");
      EXPECT_EQ(copy.Total(), copy.Members().Count());
    }
    EXPECT_EQ(copy.Done(), copy.Total());
    EXPECT_EQ(view.totalPercent, 100);
  }
}

TEST_P(CopyRunTest, DatabaseCopyFailuresKeepTheOldFile) {
  const std::string big(300000, 'q');
  const struct {
    const char* name;
    std::function<void(FaultEnv&)> fault;
    std::string message;  // "%s": source or destination
    bool aboutSource;
  } kCases[] = {
      {"read", [](FaultEnv& e) { e.Fail(Op::kRead, "Bases\\2024", 1); },
       "Ошибка чтения файла %s. Вероятно файл поврежден.", true},
      {"disk full", [](FaultEnv& e) { e.DiskFull(200000, "Journals"); },
       "Ошибка записи в файл %s.", false},
      {"create", [](FaultEnv& e) { e.Fail(Op::kOpenWrite, "Journals"); },
       "Ошибка записи в файл %s.", false},
      {"replace", [](FaultEnv& e) { e.Fail(Op::kRename, "Journals"); },
       "Ошибка записи в файл %s.", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Layout l;
    l.WritePackage({{"Common\\a.txt", "a"}, {"User\\b.txt", "b"}});
    l.dir.Write("dist\\Bases\\2024.dbf", big);
    l.dir.Write("common\\Journals\\Zev32\\Bases\\2024.dbf", "old");
    FaultEnv env(base::Env::Default());
    c.fault(env);
    RecordingView view;
    package::PackageReader reader(env);
    TCopyRun copy(l.run, env, reader, view, log_);
    copy.SetPrefetch(GetParam());
    copy.Prepare();
    std::string message;
    try {
      copy.Run();
    } catch (const base::EInOutError& e) {
      message = e.Message();
    }
    const std::string bases = l.Common() + "Journals\\Zev32\\Bases\\";
    EXPECT_EQ(message, base::Format(c.message, {c.aboutSource ? l.Dist() + "Bases\\2024.dbf"
                                                              : bases + "2024.dbf"}));
    EXPECT_FALSE(copy.Finished());
    EXPECT_EQ(l.Read(bases + "2024.dbf"), "old");
    EXPECT_EQ(l.Files(bases), std::vector<std::string>{"2024.dbf"});
  }
}

TEST_P(CopyRunTest, CloseConfirmedStopsAfterTheCurrentMember) {
  l_.WritePackage({{"Common\\a.txt", "a"}, {"Common\\b.txt", "b"}, {"User\\c.txt", "c"}});
  l_.dir.Write("dist\\Bases\\2024.dbf", "base");
  // The close arrives while the first member is being extracted.
  view_.onDispatch = [&] {
    if (view_.files.size() == 2) l_.run.CloseConfirmed = true;
  };
  bool finished = true;
  ASSERT_EQ(PrepareAndRun(&finished), "");
  EXPECT_FALSE(finished);
  EXPECT_FALSE(copy_->Finished());
  EXPECT_EQ(l_.Files(l_.Common()), std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(l_.Files(l_.User()).empty());
  EXPECT_EQ(copy_->Done(), 1);
}

// A close confirmed while the run waits for the worker to finish the next
// member: the run stops there, without waiting for that member or
// installing it.
TEST_P(CopyRunTest, CloseConfirmedWhileWaitingForAMemberDecodedAhead) {
  if (!GetParam()) GTEST_SKIP() << "members decoded ahead only";
  // b.bin does not pack: its decoding polls often, and writes ten blocks.
  std::string b(320000, '\0');
  uint32_t x = 1;
  for (char& c : b) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  l_.WritePackage({{"Common\\a.txt", "a"}, {"Common\\b.bin", b}, {"User\\c.txt", "c"}});
  l_.dir.Write("common\\keep.txt", "k");  // a folder that exists: b.bin is decoded ahead
  // The worker is held at its first block of b.bin until the close is
  // confirmed, then writes slowly; the run writes a.txt only once the
  // worker is held (each wait a few seconds at most).
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false, closed = false;
  int blocks = 0;
  env_.onCall = [&](Op op, const std::string& path) {
    if (op != Op::kWrite) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (path.find("b.bin") != std::string::npos) {
      ++blocks;
      held = true;
      changed.notify_all();
      if (!changed.wait_for(lock, std::chrono::seconds(5), [&] { return closed; })) return;
      lock.unlock();
      if (blocks > 1) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } else if (path.find("a.txt") != std::string::npos) {
      changed.wait_for(lock, std::chrono::seconds(5), [&] { return held; });
    }
  };
  // The close arrives once a.txt is in and the run waits for b.bin.
  view_.onDispatch = [&] {
    if (log_.lines.size() < 2 || l_.run.CloseConfirmed) return;
    l_.run.CloseConfirmed = true;
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    changed.notify_all();
  };
  bool finished = true;
  ASSERT_EQ(PrepareAndRun(&finished), "");
  env_.onCall = nullptr;
  EXPECT_FALSE(finished);
  EXPECT_EQ(l_.Files(l_.Common()), (std::vector<std::string>{"a.txt", "keep.txt"}));
  EXPECT_EQ(copy_->Done(), 1);
  // The run did not wait for b.bin: its decoding was given up.
  EXPECT_LT(blocks, 5);
}

TEST_P(CopyRunTest, ProgressValues) {
  std::string big;
  for (int i = 0; big.size() < 400000; ++i) big += std::to_string(i * 7919 % 100003) + ";";
  l_.WritePackage({{"Common\\a.txt", std::string(1000, 'a')}, {"Common\\big.bin", big},
                   {"User\\c.txt", "c"}});
  std::vector<int> filePercents;
  view_.onDispatch = [&] { filePercents.push_back(view_.filePercent); };
  ASSERT_EQ(PrepareAndRun(), "");
  // The total bar never goes back and ends full; the file bar moved
  // through the big member (decoded on the window thread; decoded ahead,
  // it may be ready before the run reaches it).
  EXPECT_TRUE(std::is_sorted(view_.totals.begin(), view_.totals.end()));
  EXPECT_EQ(view_.totals.back(), 100);
  if (!GetParam()) {
    EXPECT_GT(std::count_if(filePercents.begin(), filePercents.end(),
                            [](int p) { return p > 0 && p < 100; }),
              3);
  }
  // Outside 0..100 the file bar goes to 0; with no current file only the
  // bytes done count.
  copy_->Progress(101);
  EXPECT_EQ(view_.filePercent, 0);
  copy_->Progress(40);
  EXPECT_EQ(view_.filePercent, 40);
  EXPECT_EQ(view_.totalPercent, 100);

  // Nothing to copy: the total is 100 at once.
  Layout empty;
  empty.WritePackage({{"Common\\e.txt", ""}, {"User\\f.txt", ""}});
  RecordingView view;
  package::PackageReader reader(env_);
  TCopyRun copy(empty.run, env_, reader, view, log_);
  view.run = &copy;
  copy.Prepare();
  copy.Run();
  EXPECT_EQ(copy.BytesTotal(), 0);
  EXPECT_EQ(std::count(view.totals.begin(), view.totals.end(), 100),
            static_cast<long>(view.totals.size()) - 1);  // all but the first 0
}

INSTANTIATE_TEST_SUITE_P(Ways, CopyRunTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "DecodedAhead" : "WindowThreadOnly";
                         });

}  // namespace
}  // namespace engine
