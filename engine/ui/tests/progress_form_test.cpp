// The progress window under Wine: its layout, the progress command from
// the reader, the refusal to close before the run has finished, and a run
// through the window's own message path.
#include "engine/ui/progress_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "components/ui/wait_form.h"
#include "engine/copy/tests/copy_test_support.h"

namespace engine {
namespace {

using testing_copy::Layout;
using testing_copy::Item;
using testing_support::PumpMessages;

ui::Rect BoundsOf(const ui::Window& w) { return w.Bounds(); }

// Notes every progress command the window receives.
class RecordingForm : public TProgressForm {
 public:
  using TProgressForm::TProgressForm;
  std::vector<LPARAM> percents;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_COMMAND && wp == kProgressCommand) percents.push_back(lp);
    return TProgressForm::HandleMessage(msg, wp, lp);
  }
};

class ProgressFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i * 7919 % 100003) + ";";
    l_.WritePackage({{"Common\\_setup.dir", "[Directory]\r\nDescription=Общий раздел\r\n"},
                     {"Common\\a.txt", "a"},
                     {"Common\\big.bin", big},
                     {"User\\Bin\\b.exe", "b"}});
    form_ = std::make_unique<RecordingForm>(l_.run, env_, messages_, log_, nullptr);
  }

  Layout l_;
  base::Env& env_ = base::Env::Default();
  testing_support::ScriptedMessages messages_;
  base::NullRunLog log_;
  std::unique_ptr<RecordingForm> form_;
};

TEST_F(ProgressFormTest, Layout) {
  TProgressForm& f = *form_;
  EXPECT_EQ(f.Text(), "Копирование файлов...");
  EXPECT_EQ(f.ClientWidth(), 409);
  EXPECT_EQ(f.ClientHeight(), 221);
  const LONG style = ::GetWindowLongW(f.Handle(), GWL_STYLE);
  EXPECT_FALSE(style & WS_SYSMENU);  // no border icons
  EXPECT_TRUE(style & WS_DLGFRAME);
  EXPECT_EQ(f.GroupBox->Caption(), "Копирование файлов программы");
  EXPECT_TRUE(f.GroupBox->RoundedFrame());
  EXPECT_EQ(BoundsOf(*f.GroupBox), (ui::Rect{8, 8, 393, 201}));
  const struct {
    ui::Window* w;
    int y, height;
  } kRows[] = {{f.Label2.get(), 24, 13},
               {f.CurrentGroupNameLabel.get(), 40, 26},
               {f.Label1.get(), 72, 13},
               {f.CurrentFileNameLabel.get(), 88, 13},
               {f.CurrentFileProgressBar.get(), 104, 16},
               {f.TotalProgressLabel.get(), 136, 13},
               {f.TotalProgressBar.get(), 152, 25}};
  for (const auto& r : kRows) EXPECT_EQ(BoundsOf(*r.w), (ui::Rect{16, r.y, 361, r.height}));
  EXPECT_EQ(f.Label2->Text(), "Идет установка раздела");
  EXPECT_EQ(f.Label1->Text(), "Сейчас устанавливается файл");
  EXPECT_TRUE(f.TotalProgressBar->Smooth());
  EXPECT_FALSE(f.CurrentFileProgressBar->Smooth());
  EXPECT_EQ(f.TotalProgressBar->Max(), 100);
}

TEST_F(ProgressFormTest, ProgressCommandAndTheRun) {
  RecordingForm& f = *form_;
  f.Prepare();
  // The wait window came and went with the preparation.
  EXPECT_EQ(components::TTevraWaitSmallForm::WindowHandle(), nullptr);
  EXPECT_EQ(components::TTevraWaitSmallForm::ShowCount(), 0);
  f.ShowForm();

  // The reader's command: the answer never stops it.
  // The screen follows within the repaint interval.
  EXPECT_EQ(::SendMessageW(f.Handle(), WM_COMMAND, kProgressCommand, 55), 0);
  PumpMessages(TProgressForm::kRepaintMs + 50);
  EXPECT_EQ(f.CurrentFileProgressBar->Position(), 55);
  ::SendMessageW(f.Handle(), WM_COMMAND, kProgressCommand, 101);
  PumpMessages(TProgressForm::kRepaintMs + 50);
  EXPECT_EQ(f.CurrentFileProgressBar->Position(), 0);

  // Not finished: a close request is refused.
  ::PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
  PumpMessages();
  ASSERT_TRUE(::IsWindow(f.Handle()));

  f.percents.clear();
  ASSERT_TRUE(f.Run());
  // The reader reported the big member's progress to the window.
  EXPECT_GT(std::count_if(f.percents.begin(), f.percents.end(),
                          [](LPARAM p) { return p > 0 && p < 100; }),
            3);
  EXPECT_EQ(f.percents.back(), 100);
  EXPECT_TRUE(f.Finished());
  EXPECT_EQ(f.TotalProgressLabel->Text(), "Всего установлено файлов 3");
  EXPECT_EQ(f.TotalProgressBar->Position(), 100);
  EXPECT_EQ(f.CurrentFileProgressBar->Position(), 100);
  EXPECT_EQ(f.CurrentGroupNameLabel->Text(), "Общий раздел");
  EXPECT_EQ(f.CurrentFileNameLabel->Text(), l_.User() + "Bin\\b.exe");
  EXPECT_EQ(l_.Read(l_.User() + "Bin\\b.exe"), "b");

  // Finished: it closes and is gone.
  f.Close();
  PumpMessages();
  EXPECT_FALSE(f.Exists());
}

TEST_F(ProgressFormTest, AFailedPreparationLeavesNoWaitWindow) {
  l_.run.WorkFolder = l_.dir / "missing\\";
  EXPECT_THROW(form_->Prepare(), ECopyFatal);
  EXPECT_EQ(components::TTevraWaitSmallForm::WindowHandle(), nullptr);
  EXPECT_EQ(components::TTevraWaitSmallForm::SuspendCount(), 0);
}

}  // namespace
}  // namespace engine
