// Start-up rules: the command line, the switches, the working folder name,
// the package and folder checks with their messages.
#include "launcher/launch.h"

#include <gtest/gtest.h>

#include <deque>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"

namespace launcher {
namespace {

using testing_support::TempDir;

// Tests the launcher's start-up helpers: splitting the command line, recognising /nobitmap, /auto
// and /log=, naming the working folder from the clock, and preparing the package and working
// folder. The folder tests run over LaunchEnv, whose clock readings come from localTimes and whose
// C:\Temp lives inside the test folder. PrepareTest checks that success fills PackagePath and
// WorkFolder, that FinishRun then releases both, and that each failure leaves neither behind.
TEST(Launch, SplitCommandLine) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"setup.exe", {"setup.exe"}},
      {"  setup.exe  ", {"setup.exe"}},
      {"\"C:\\Program Files\\Дистрибутив\\setup.exe\" /auto \"C:\\Tevra\\\" D:\\User",
       {"C:\\Program Files\\Дистрибутив\\setup.exe", "/auto", "C:\\Tevra\\", "D:\\User"}},
      {"a \t b\r\nc", {"a", "b", "c"}},
      {"setup /auto \"\" D:\\User", {"setup", "/auto", "", "D:\\User"}},  // positions kept
      {"a\"b c\"d", {"ab cd"}},
      {"setup \"C:\\unterminated path", {"setup", "C:\\unterminated path"}},
      {"x \\\"y z\\\"", {"x", "\\y z\\"}},  // no backslash escapes
      {"", {}},
  };
  // Any blank, tab or line break separates words. Quotes group text and are dropped wherever they
  // stand, an unclosed quote runs to the end, and an empty pair keeps an empty word. A backslash
  // is ordinary, so a quote after it still toggles.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// A lone /nobitmap in any case turns the picture off. /auto must come first and be in lower case,
// with or without the paths.
TEST(Launch, Switches) {
  using P = std::vector<std::string>;
  struct Case {
    P params;
    bool noBitmap, autoRun;
  } cases[] = {
      {{}, false, false},
      {{"/nobitmap"}, true, false},
      {{"/NOBITMAP"}, true, false},
      {{"/NoBitmap", "x"}, false, false},  // only as the single parameter
      {{"x", "/nobitmap"}, false, false},
      {{"/auto", "C:\\a", "D:\\b"}, false, true},
      {{"/auto"}, false, true},
      {{"/AUTO", "C:\\a", "D:\\b"}, false, false},  // case-sensitive
      {{"x", "/auto"}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNoBitmapRun(c.params), c.noBitmap) << c.params.size();
    EXPECT_EQ(IsAutoRun(c.params), c.autoRun) << c.params.size();
  }
  EXPECT_EQ(Param({"/auto", "C:\\a"}, 1), "C:\\a");
  EXPECT_EQ(Param({"/auto", "C:\\a"}, 2), "");
}

// The log switch leaves the run's parameters as if it were not given.
TEST(Launch, LogSwitchLeavesTheOtherParameters) {
  using P = std::vector<std::string>;
  struct Case {
    P params;
    std::string file;
    P rest;
    bool noBitmap, autoRun;
  } cases[] = {
      {{"/auto", "C:\\A", "C:\\B", "/log=C:\\x.log"}, "C:\\x.log", {"/auto", "C:\\A", "C:\\B"}, false, true},
      {{"/nobitmap", "/LOG=x.log"}, "x.log", {"/nobitmap"}, true, false},
      {{"/Log=C:\\Журнал установки.log"}, "C:\\Журнал установки.log", {}, false, false},
      {{"/log=a", "/auto", "C:\\A", "C:\\B", "/log=b"}, "b", {"/auto", "C:\\A", "C:\\B"}, false, true},
      {{"/log=", "/nobitmap"}, "", {"/nobitmap"}, true, false},
      {{"/log", "/logfile=x", "-log=x"}, "", {"/log", "/logfile=x", "-log=x"}, false, false},
      {{"/auto", "C:\\A", "C:\\B"}, "", {"/auto", "C:\\A", "C:\\B"}, false, true},
  };
  // TakeLogSwitch removes every /log= parameter in any case and returns the value of the last one,
  // so b wins. An empty /log= is removed too, while /log, /logfile= and -log= stay. The other
  // switches are then recognised as before.
  for (Case& c : cases) {
    SCOPED_TRACE(c.params.front());
    P params = c.params;
    EXPECT_EQ(TakeLogSwitch(&params), c.file);
    EXPECT_EQ(params, c.rest);
    EXPECT_EQ(IsNoBitmapRun(params), c.noBitmap);
    EXPECT_EQ(IsAutoRun(params), c.autoRun);
  }
}

TEST(Launch, WorkFolderDigits) {
  struct Case {
    double x;
    const char* digits;
  } cases[] = {
      {0.5, "5"},                 // an exact fraction: one digit
      {0.0, ""},                  // midnight: none
      {0.123456789, "1234"},
      {0.05, "05"},
      {0.25, "25"},
      {0.000123, "0001"},
      {0.999999999999999, "9999"},
      {0.0000015, "5E-6"},        // below 0.00001 the format is scientific
  };
  // The digits are at most four characters after the decimal point of x as formatted, cut and not
  // rounded: 0.123456789 gives 1234, 0.0 has no point and gives nothing, and 1.5E-6 gives 5E-6.
  for (const Case& c : cases) EXPECT_EQ(WorkFolderDigits(c.x), c.digits) << c.x;
}

// The test's clock, temporary folder and "C:\\Temp" (a folder of the test,
// missing until a test makes it).
class LaunchEnv : public testing_support::FaultEnv {
 public:
  // C:\Temp is mapped to ctemp in the test folder, so a test can create it there. Sleeps are
  // skipped.
  explicit LaunchEnv(const TempDir& dir) : FaultEnv(base::Env::Default()) {
    redirect["C:\\Temp"] = dir / "ctemp";
    skipSleeps = true;
  }
};

TEST(Launch, ChooseWorkFolderSkipsWhatExists) {
  TempDir dir;
  LaunchEnv env(dir);
  dir.Write("_TMI5.tmp\\x", "");  // a folder
  dir.Write("_TMI25.tmp", "");    // a file of that name would fail the creation
  // One clock reading per try: 0.5 twice meets the folder _TMI5.tmp, 0.25 meets the file
  // _TMI25.tmp, and 0.125 gives the free _TMI125.tmp under the given folder.
  env.localTimes = {45000.5, 45000.5, 45000.25, 45000.125};
  EXPECT_EQ(ChooseWorkFolder(env, dir.Path()), dir.Path() + "_TMI125.tmp\\");
  env.localTimes = {45001.0};
  EXPECT_EQ(ChooseWorkFolder(env, dir.Path()), dir.Path() + "_TMI.tmp\\");
  // A clock that never moves past taken names: bounded.
  env.localTimes = {45000.5};
  // The last reading repeats, so every try names the taken _TMI5.tmp. The third argument caps the
  // tries, and that name is returned.
  EXPECT_EQ(ChooseWorkFolder(env, dir.Path(), 50), dir.Path() + "_TMI5.tmp\\");
}

// The package _setup.dat sits beside the setup.exe path and the clock stands at half a day, so the
// working folder is temp\_TMI5.tmp.
class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.tempPath = dir_ / "temp\\";
    env_.CreateDir(dir_ / "temp");
    dir_.Write("dist\\_setup.dat", "PK");
    env_.localTimes = {45000.5};
  }
  std::string Exe() { return dir_ / "dist\\setup.exe"; }
  // The message of the failure, or "" when it went through.
  std::string Prepare() {
    try {
      package_ = PreparePackageAndWorkFolder(env_, Exe(), run_);
      return "";
    } catch (const ELaunchError& e) {
      return e.Message();
    }
  }
  TempDir dir_;
  LaunchEnv env_{dir_};
  base::TSetupRun run_;
  std::unique_ptr<base::ReadableFile> package_;
};

TEST_F(PrepareTest, Success) {
  EXPECT_EQ(Prepare(), "");
  EXPECT_EQ(run_.PackagePath, dir_ / "dist\\_setup.dat");
  EXPECT_EQ(run_.WorkFolder, dir_ / "temp\\_TMI5.tmp\\");
  EXPECT_TRUE(env_.DirectoryExists(run_.WorkFolder));
  dir_.Write("temp\\_TMI5.tmp\\inner\\file.txt", "x");
  // FinishRun resets the package pointer and removes the working folder together with its nested
  // content.
  FinishRun(env_, &package_, run_);
  EXPECT_FALSE(package_);
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "temp\\_TMI5.tmp"));
}

// The checks go package, then temporary folder, then working folder creation; the first case
// breaks all three and still names the package. Every failure must leave WorkFolder empty and
// nothing in temp.
TEST_F(PrepareTest, FailuresInTheirOrder) {
  struct Case {
    const char* what;
    bool package, temp, creatable;
    std::string message;
  } cases[] = {
      {"package missing", false, false, false,
       "Не найден файл с данными для установки (" + (dir_ / "dist\\_setup.dat") + ")."},
      {"no temporary folder", true, false, true,
       "Нельзя получить сведения о временном каталоге TEMP."},
      {"working folder not creatable", true, true, false,
       "Ошибка создания временного каталога (" + (dir_ / "temp\\_TMI5.tmp\\") +
           "). Убедитесь в наличии прав на создание каталогов и прав на запись во временном "
           "каталоге."},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh run with no faults, and the package is written again at the
    // end for the next case.
    run_ = base::TSetupRun();
    env_.ClearFaults();
    if (!c.package) env_.RemoveFile(dir_ / "dist\\_setup.dat");
    env_.tempPath = c.temp ? dir_ / "temp\\" : "";
    if (!c.creatable) env_.Fail(testing_support::Op::kCreateDir);
    EXPECT_EQ(Prepare(), c.message) << c.what;
    EXPECT_EQ(run_.WorkFolder, "") << c.what;
    std::vector<base::DirEntry> left;
    env_.ListDir(dir_ / "temp", &left);
    EXPECT_TRUE(left.empty()) << c.what;
    dir_.Write("dist\\_setup.dat", "PK");
  }
}

TEST_F(PrepareTest, TemporaryFolderFallsBackToCTemp) {
  env_.tempPath = "C:\\Users\\x\\Temp";
  EXPECT_EQ(TemporaryFolder(env_), "C:\\Users\\x\\Temp\\");
  // The system names none: "C:\\Temp" when it exists, else nothing.
  env_.tempPath = "";
  EXPECT_EQ(TemporaryFolder(env_), "");
  EXPECT_EQ(Prepare(), "Нельзя получить сведения о временном каталоге TEMP.");
  ASSERT_TRUE(env_.CreateDir("C:\\Temp"));
  EXPECT_EQ(TemporaryFolder(env_), "C:\\Temp\\");
  EXPECT_EQ(Prepare(), "");
  EXPECT_EQ(run_.WorkFolder, "C:\\Temp\\_TMI5.tmp\\");
  EXPECT_TRUE(env_.DirectoryExists(dir_ / "ctemp\\_TMI5.tmp"));
}

// NoticeText ends with the span from 1996 to the year given. YearOf keeps only the year of a day
// number, whatever its fraction.
TEST(Launch, TitlesAndNotice) {
  base::TSetupDescription d;
  d.Program = "Тарнел ВЭД";
  d.Version = "7.1";
  EXPECT_EQ(MainCaption(d), "Установка 'Тарнел ВЭД' [версия 7.1]");
  EXPECT_EQ(ProgramNameCaption(d), "Установка программы «Тарнел ВЭД»");
  std::string notice = NoticeText(2031);
  EXPECT_EQ(notice.substr(notice.size() - 9), "1996-2031");
  EXPECT_EQ(YearOf(45759.55), 2025);  // 2025-04-12
  EXPECT_EQ(YearOf(36526.0), 2000);
}

}  // namespace
}  // namespace launcher
