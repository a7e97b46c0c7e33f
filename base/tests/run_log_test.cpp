// The install log's file: lines with their local time in UTF-8, each on
// disk as soon as it is written, appended to what the file held; a file
// that cannot be opened writes nothing and stops nothing. The box
// decorator: every box and its answer, the answer passed on.
#include "base/run_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"

namespace base {
namespace {

using testing_support::FaultEnv;
using testing_support::TempDir;

// 2026-03-07 14:05:09 as a TDateTime.
constexpr double kTime = 46088.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0;

TEST(RunLog, TimesOfLines) {
  const struct {
    double t;
    const char* text;
  } kCases[] = {
      {kTime, "2026-03-07 14:05:09.000"},
      {kTime + 0.25 / 86400.0, "2026-03-07 14:05:09.250"},
      {0.0, "1899-12-30 00:00:00.000"},
      {36950.0 + 0.5, "2001-02-28 12:00:00.000"},
      {36950.0 + 1.0, "2001-03-01 00:00:00.000"},
      {36950.0 + 86399.9996 / 86400.0, "2001-03-01 00:00:00.000"},  // rounded up: the next day
      {36950.0 + 86399.9994 / 86400.0, "2001-02-28 23:59:59.999"},
      {45351.0, "2024-02-29 00:00:00.000"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FormatLogTime(c.t), c.text) << c.t;
}

TEST(RunLog, LinesAreOnDiskAsTheyComeAndAppended) {
  TempDir dir;
  dir.Write("setup.log", "earlier run\r\n");
  FaultEnv env(Env::Default());
  env.nowLocal = kTime;
  FileRunLog log(env, dir / "setup.log");
  ASSERT_TRUE(log.Opened());
  // "Файл" in Windows-1251 (UTF-8 in the file), and a line break inside
  // a text.
  log.Line("box \xD4\xE0\xE9\xEB: one\r\ntwo");
  // Read while the log is open: a killed run leaves this.
  const std::string first = "2026-03-07 14:05:09.000 box \xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB: one  two\r\n";
  EXPECT_EQ(dir.Read("setup.log"), "earlier run\r\n" + first);
  log.Line("exit 0");
  EXPECT_EQ(dir.Read("setup.log"), "earlier run\r\n" + first + "2026-03-07 14:05:09.000 exit 0\r\n");
}

TEST(RunLog, AFileThatCannotBeOpenedWritesNothing) {
  TempDir dir;
  FaultEnv env(Env::Default());
  for (const std::string& path : {dir / "missing\\folder\\setup.log", dir.Path()}) {
    FileRunLog log(env, path);
    EXPECT_FALSE(log.Opened()) << path;
    log.Line("nothing");
  }
  EXPECT_FALSE(env.FileExists(dir / "missing\\folder\\setup.log"));
  env.Fail(testing_support::Op::kOpenShared, "refused");
  FileRunLog refused(env, dir / "refused.log");
  EXPECT_FALSE(refused.Opened());
  refused.Line("nothing");
  EXPECT_FALSE(env.FileExists(dir / "refused.log"));
}

TEST(RunLog, BoxesAndTheirAnswers) {
  testing_support::ScriptedMessages inner;
  testing_support::RecordingLog log;
  LoggedMessages messages(inner, log);
  inner.Answer(MsgResult::kYes);
  EXPECT_TRUE(AskYesNo(messages, "Обновить?"));
  ShowError(messages, "Нет места.");
  EXPECT_FALSE(AskYesNo(messages, "Ещё?"));  // the script's default: No
  EXPECT_THAT(log.lines, testing::ElementsAre("box Вопрос: Обновить?", "answer Yes", "box Ошибка: Нет места.",
                                              "answer OK", "box Вопрос: Ещё?", "answer No"));
  EXPECT_EQ(inner.Texts().size(), 3u);
}

}  // namespace
}  // namespace base
