// Answer files and the switches of runs nobody watches: the parser's table
// of good and bad files, the round trip of a recorded run, the switches.
#include "launcher/answers.h"

#include <gtest/gtest.h>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/text.h"
#include "launcher/quiet_messages.h"
#include "launcher/run_switches.h"

namespace launcher {
namespace {

using testing_support::TempDir;

// Checks the answer-file parser, the write and read-back of answers recorded from a run, the
// unattended-run switches and the quiet message service against tables of inputs and results. Bad
// files are judged by catching EAnswerFile and comparing its message exactly. The round trip
// writes answers built by AnswersOfRun into a temporary folder and reads them back. The switch
// cases take switches out of a list with TakeRunSwitches and judge them with CheckRunSwitches.
TEST(Answers, GoodFiles) {
  // Every key, letter case and blanks of every kind, comments, no line end.
  SetupAnswerFile a = ParseAnswerFile(
      "; комментарий\r\n\r\n [ setup ] \r\n"
      " method = user \r\nCOMMONPATH=\\\\srv\\tevra\\\n"
      "UserPath=C:\\Tevra\\Users\\Бухгалтер\r"
      "UserName=Главный Бухгалтер\r\nOrganization=ООО Ромашка\r\n"
      "ProgramFolder=Тарнел ВЭД\r\nProgramsShortcuts=0\r\nDesktopShortcut=1\r\n"
      "Bases=disk\r\nOverwrite=1",
      "a.ini");
  // Keys and values match in any letter case, with blanks around the equals sign and the section
  // name, so method = user gives the user-only method.
  EXPECT_EQ(a.method, AnswerMethod::kUserOnly);
  EXPECT_EQ(a.commonPath, "\\\\srv\\tevra\\");
  EXPECT_EQ(a.userPath, "C:\\Tevra\\Users\\Бухгалтер");
  EXPECT_EQ(a.userName, "Главный Бухгалтер");
  EXPECT_EQ(a.organization, "ООО Ромашка");
  EXPECT_EQ(a.programFolder, "Тарнел ВЭД");
  // The flags are optional: comparing with false passes only when a value is held and is false, so
  // a 0 is told apart from a key left out.
  EXPECT_EQ(a.programsShortcuts, false);
  EXPECT_EQ(a.desktopShortcut, true);
  EXPECT_EQ(a.basesOnDisk, true);
  EXPECT_TRUE(a.overwrite);

  // The fewest keys: the rest keep the wizard's defaults; UTF-8 with its
  // mark comes in as Windows-1251.
  SetupAnswerFile b = ParseAnswerFile(
      "\xEF\xBB\xBF[Setup]\nMethod=Common\nCommonPath=" + base::AnsiToUtf8("C:\\Общая") + "\n",
      "b.ini");
  // Common gives the common-only method. After the byte order mark the text is converted back, so
  // the path equals the literal in the source.
  EXPECT_EQ(b.method, AnswerMethod::kCommonOnly);
  EXPECT_EQ(b.commonPath, "C:\\Общая");
  EXPECT_FALSE(b.userName || b.programFolder || b.programsShortcuts || b.desktopShortcut ||
               b.basesOnDisk);
  EXPECT_FALSE(b.overwrite);
}

// Each case must throw EAnswerFile carrying exactly the expected message, and every message quotes
// the file name f.ini given to the parser.
TEST(Answers, BadFilesNameWhatIsWrong) {
  // A valid four-line file for the full method. A case appends one bad line to it, so only that
  // line causes the error.
  const std::string ok = "[Setup]\r\nMethod=Full\r\nCommonPath=C:\\T\r\nUserPath=C:\\U\r\n";
  struct {
    std::string text, message;
  } cases[] = {
      {"", "В файле ответов f.ini нет раздела [Setup]."},
      {"; только комментарий\r\n", "В файле ответов f.ini нет раздела [Setup]."},
      {ok + "Colour=red\r\n", "Неизвестный параметр Colour в файле ответов f.ini."},
      {ok + "[Other]\r\n", "Неизвестный раздел [Other] в файле ответов f.ini."},
      {ok + "[Setup]\r\n", "Раздел [Setup] указан в файле ответов f.ini дважды."},
      {ok + "commonpath=C:\\X\r\n", "Параметр commonpath указан в файле ответов f.ini дважды."},
      {"Method=Full\r\n[Setup]\r\n",
       "Строка 1 файла ответов f.ini не является параметром раздела [Setup]: 'Method=Full'."},
      {ok + "Overwrite\r\n",
       "Строка 5 файла ответов f.ini не является параметром раздела [Setup]: 'Overwrite'."},
      {"[Setup]\r\nMethod=Полная\r\n",
       "Недопустимое значение параметра Method в файле ответов f.ini: 'Полная'."},
      {ok + "Overwrite=yes\r\n",
       "Недопустимое значение параметра Overwrite в файле ответов f.ini: 'yes'."},
      {ok + "DesktopShortcut=\r\n",
       "Недопустимое значение параметра DesktopShortcut в файле ответов f.ini: ''."},
      {ok + "Bases=HDD\r\n", "Недопустимое значение параметра Bases в файле ответов f.ini: 'HDD'."},
      {"[Setup]\r\nCommonPath=C:\\T\r\nUserPath=C:\\U\r\n",
       "В файле ответов f.ini не указан параметр Method."},
      {"[Setup]\r\nMethod=Full\r\nUserPath=C:\\U\r\n",
       "В файле ответов f.ini не указан параметр CommonPath."},
      {"[Setup]\r\nMethod=User\r\nCommonPath=C:\\T\r\nUserPath=\r\n",
       "В файле ответов f.ini не указан параметр UserPath."},
      {"\xFF\xFE[\0S\0", "Файл ответов f.ini записан в неподдерживаемой кодировке: нужна "
                         "Windows-1251 или UTF-8 с меткой порядка байтов."},
  };
  for (const auto& c : cases) {
    try {
      ParseAnswerFile(c.text, "f.ini");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EAnswerFile& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
  // A common-only file needs no user folder.
  EXPECT_NO_THROW(ParseAnswerFile("[Setup]\r\nMethod=Common\r\nCommonPath=C:\\T\r\n", "f.ini"));
}

// Each method combination goes from a run to answers, to a file and back. Equal formatted text
// shows nothing was lost on the way.
TEST(Answers, RecordedRunReadsBackTheSame) {
  struct {
    bool common, user;
  } methods[] = {{true, true}, {true, false}, {false, true}};
  for (const auto& m : methods) {
    base::TSetupRun run;
    run.SetupDescription.ProgramFamilyName = "Тевра-Софт\\Тарнел";
    base::TSetupAnswers& s = run.SetupAnswers;
    s.InstallCommon = m.common;
    s.InstallUser = m.user;
    s.CommonPath = "C:\\Tevra\\";
    s.UserPath = m.user ? "C:\\Tevra\\Users\\NewUser" : "";
    s.UserName = "Главный Бухгалтер";
    s.CreateProgramFolder = true;
    s.CreateDesktopShortCut = false;
    s.StoreBasesOnCD = false;
    // The answers depend on what the run installs: a user name is recorded only with the user
    // part, and the bases choice only with the common part.
    const SetupAnswerFile a = AnswersOfRun(run, m.common);
    TempDir dir;
    WriteAnswerFile(base::Env::Default(), dir / "a.ini", a);
    const SetupAnswerFile b = ReadAnswerFile(base::Env::Default(), dir / "a.ini");
    EXPECT_EQ(FormatAnswerFile(b), FormatAnswerFile(a));
    // No user part gives common-only, a user part without the common one gives user-only, and both
    // give the full method.
    EXPECT_EQ(b.method, !m.user ? AnswerMethod::kCommonOnly
                        : !m.common ? AnswerMethod::kUserOnly : AnswerMethod::kFull);
    EXPECT_EQ(b.userName.has_value(), m.user);
    EXPECT_EQ(b.basesOnDisk.has_value(), m.common);
  }
  // A path that cannot be read raises EAnswerFile whose message quotes the path as given.
  try {
    ReadAnswerFile(base::Env::Default(), "C:\\no\\such\\answers.ini");
    ADD_FAILURE();
  } catch (const EAnswerFile& e) {
    EXPECT_EQ(e.Message(), "Не удалось прочитать файл ответов C:\\no\\such\\answers.ini.");
  }
}

// Each case gives the parameters, what is left after TakeRunSwitches removes its switches, the
// switches found, and the complaint of CheckRunSwitches, empty when there is none.
TEST(Answers, Switches) {
  struct {
    std::vector<std::string> params;
    std::vector<std::string> rest;
    bool quiet;
    std::string answers, save, problem;
  } cases[] = {
      {{"/auto", "A", "B", "/QUIET"}, {"/auto", "A", "B"}, true, "", "", ""},
      {{"/Answers=a.ini", "/quiet"}, {}, true, "a.ini", "", ""},
      {{"/answers=x", "/answers=C:\\My answers.ini"}, {}, false, "C:\\My answers.ini", "", ""},
      {{"/saveanswers=s.ini", "/nobitmap"}, {"/nobitmap"}, false, "", "s.ini", ""},
      {{"/quiet"}, {}, true, "", "", "Ключ /quiet задается только вместе с /auto или /answers=."},
      {{"/quiet", "/AUTO", "A", "B"}, {"/AUTO", "A", "B"}, true, "", "",
       "Ключ /quiet задается только вместе с /auto или /answers=."},
      {{"/auto", "A", "B", "/answers=a.ini"}, {"/auto", "A", "B"}, false, "a.ini", "",
       "Ключи /auto и /answers= нельзя задавать вместе."},
      {{"/answers="}, {}, false, "", "", "Не указан файл ответов в ключе /answers=."},
      {{"/saveanswers="}, {}, false, "", "",
       "Не указан файл для записи ответов в ключе /saveanswers=."},
      {{"/quietly", "/answersfile"}, {"/quietly", "/answersfile"}, false, "", "", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> params = c.params;
    RunSwitches s = TakeRunSwitches(&params);
    EXPECT_EQ(params, c.rest);
    EXPECT_EQ(s.quiet, c.quiet);
    EXPECT_EQ(s.answersFile, c.answers);
    EXPECT_EQ(s.saveAnswersFile, c.save);
    // The check also reads the remaining list for /auto, which counts only in lower case, so with
    // /AUTO the quiet switch is refused. A later /answers= replaces an earlier one, and lookalikes
    // such as /quietly stay in the list.
    EXPECT_EQ(CheckRunSwitches(s, params), c.problem);
  }
}

// QuietMessages shows nothing and answers each box with its default button: OK for an OK or
// OK/Cancel box, and Yes for a Yes/No box, whatever the icon.
TEST(Answers, QuietBoxesTakeTheirDefaultButton) {
  QuietMessages quiet;
  EXPECT_EQ(quiet.Show("x", "Ошибка", base::MsgIcon::kError, base::MsgButtons::kOk),
            base::MsgResult::kOk);
  EXPECT_EQ(quiet.Show("x", "Вопрос", base::MsgIcon::kQuestion, base::MsgButtons::kYesNo),
            base::MsgResult::kYes);
  EXPECT_EQ(quiet.Show("x", "", base::MsgIcon::kNone, base::MsgButtons::kOkCancel),
            base::MsgResult::kOk);
}

}  // namespace
}  // namespace launcher
