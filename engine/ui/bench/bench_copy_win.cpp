// bench_copy: the copy run of a distribution into two folders, with the
// progress window on the screen, and where its time goes.
//   bench_copy DIST_FOLDER COMMON USER
// Prints the wall time of the preparation and of the run, split into the
// reader's extraction (decoding and writing, its message dispatching
// included), the work after each member (file times, total bar), the label
// texts, the transaction's own work (its journal, moving old files aside,
// the commit), and the window's own parts: painting, message dispatching
// and the progress command. BENCH_NO_JOURNAL=1 runs it without a journal.
// Used by engine/copy/bench/bench-install.
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/env.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/ui/ui.h"
#include "base/text.h"
#include "base/wide_win.h"
#include "engine/ui/progress_form.h"

namespace {

double Ms(int64_t ticks) { return double(ticks) / 10000.0; }

// The time of each kind of file call, and how many there were.
struct Figure {
  int64_t ticks = 0;
  int64_t calls = 0;
};
std::map<std::string, Figure> gFigures;
std::mutex g_figuresMutex;  // the copy run's second thread times its calls too

class Clock {
 public:
  Clock(base::Env& env, const char* what) : env_(env), what_(what), start_(env.NowUtc()) {}
  ~Clock() {
    std::lock_guard<std::mutex> lock(g_figuresMutex);
    Figure& f = gFigures[what_];
    f.ticks += env_.NowUtc() - start_;
    ++f.calls;
  }

 private:
  base::Env& env_;
  const char* what_;
  int64_t start_;
};

class TimedWritable : public base::WritableFile {
 public:
  TimedWritable(base::Env& clock, std::unique_ptr<base::WritableFile> f) : clock_(clock), f_(std::move(f)) {}
  bool Write(const void* data, size_t n) override {
    Clock c(clock_, "Write");
    return f_->Write(data, n);
  }
  bool SetModifiedTime(base::FileTime time) override {
    Clock c(clock_, "SetModifiedTime (open file)");
    return f_->SetModifiedTime(time);
  }
  bool Close() override {
    Clock c(clock_, "Close");
    return f_->Close();
  }
  ~TimedWritable() override {
    Clock c(clock_, "Close (destructor)");
    f_.reset();
  }

 private:
  base::Env& clock_;
  std::unique_ptr<base::WritableFile> f_;
};

class TimedReadable : public base::ReadableFile {
 public:
  TimedReadable(base::Env& clock, std::unique_ptr<base::ReadableFile> f) : clock_(clock), f_(std::move(f)) {}
  uint64_t Size() const override { return f_->Size(); }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    Clock c(clock_, "ReadAt");
    return f_->ReadAt(offset, buf, n, got);
  }
  ~TimedReadable() override {
    Clock c(clock_, "Close read");
    f_.reset();
  }

 private:
  base::Env& clock_;
  std::unique_ptr<base::ReadableFile> f_;
};

// The system's Env with every file call timed.
class TimedEnv : public base::EnvWrapper {
 public:
  explicit TimedEnv(base::Env& target) : EnvWrapper(target) {}
  base::Env& clock() { return Target(); }
  bool FileExists(const std::string& p) override {
    Clock c(clock(), "FileExists");
    return Target().FileExists(p);
  }
  bool DirectoryExists(const std::string& p) override {
    Clock c(clock(), "DirectoryExists");
    return Target().DirectoryExists(p);
  }
  bool GetAttributes(const std::string& p, uint32_t* a) override {
    Clock c(clock(), "GetAttributes");
    return Target().GetAttributes(p, a);
  }
  bool GetModifiedTime(const std::string& p, base::FileTime* t) override {
    Clock c(clock(), "GetModifiedTime");
    return Target().GetModifiedTime(p, t);
  }
  bool SetModifiedTime(const std::string& p, base::FileTime t) override {
    Clock c(clock(), "SetModifiedTime");
    return Target().SetModifiedTime(p, t);
  }
  bool CreateDir(const std::string& p) override {
    Clock c(clock(), "CreateDir");
    return Target().CreateDir(p);
  }
  bool RemoveFile(const std::string& p) override {
    Clock c(clock(), "RemoveFile");
    return Target().RemoveFile(p);
  }
  bool MoveOver(const std::string& f, const std::string& t) override {
    Clock c(clock(), "MoveOver");
    return Target().MoveOver(f, t);
  }
  std::unique_ptr<base::ReadableFile> OpenRead(const std::string& p) override {
    std::unique_ptr<base::ReadableFile> f;
    {
      Clock c(clock(), "OpenRead");
      f = Target().OpenRead(p);
    }
    return f ? std::make_unique<TimedReadable>(clock(), std::move(f)) : nullptr;
  }
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override {
    std::unique_ptr<base::WritableFile> f;
    {
      Clock c(clock(), "OpenWrite");
      f = Target().OpenWrite(p);
    }
    return f ? std::make_unique<TimedWritable>(clock(), std::move(f)) : nullptr;
  }
  std::unique_ptr<base::WritableFile> CreateNew(const std::string& p) override {
    std::unique_ptr<base::WritableFile> f;
    {
      Clock c(clock(), "CreateNew");
      f = Target().CreateNew(p);
    }
    return f ? std::make_unique<TimedWritable>(clock(), std::move(f)) : nullptr;
  }
  bool RenameFile(const std::string& f, const std::string& t) override {
    Clock c(clock(), "RenameFile");
    return Target().RenameFile(f, t);
  }
  bool ListDir(const std::string& p, std::vector<base::DirEntry>* e) override {
    Clock c(clock(), "ListDir");
    return Target().ListDir(p, e);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_copy DIST_FOLDER COMMON USER\n");
    return 2;
  }
  ui::InitApplication("bench_copy");
  TimedEnv env(base::Env::Default());
  base::ConsoleMessages messages;
  base::TSetupRun run;
  run.PackagePath = base::IncludeTrailingBackslash(base::Narrow(argv[1])) + "_setup.dat";
  run.WorkFolder = env.TempPath() + "bench_copy.tmp\\";
  base::DeleteFolderTree(env, run.WorkFolder);
  env.CreateDir(run.WorkFolder);
  run.SetupDescription.ProgramID = "Payload";
  base::TSetupAnswers& a = run.SetupAnswers;
  a.Prepared = a.InstallCommon = a.InstallUser = true;
  a.CommonPath = base::IncludeTrailingBackslash(base::Narrow(argv[2]));
  a.UserPath = base::IncludeTrailingBackslash(base::Narrow(argv[3]));

  engine::CopyTimes copyTimes;
  engine::TProgressForm::Times windowTimes;
  int status = 0;
  {
    base::NullRunLog log;
    engine::TProgressForm form(run, env, messages, log, nullptr);
    form.Copy().SetTimes(&copyTimes);
    // BENCH_NO_PREFETCH=1: everything on the window thread, for comparison.
    form.Copy().SetPrefetch(_wgetenv(L"BENCH_NO_PREFETCH") == nullptr);
    // BENCH_NO_JOURNAL=1: a plain run that keeps no journal, for comparison.
    if (_wgetenv(L"BENCH_NO_JOURNAL") == nullptr) form.Copy().SetJournalFolder(engine::JournalFolder(env));
    form.SetTimes(&windowTimes);
    const int64_t t0 = env.NowUtc();
    try {
      form.Prepare();
      const int64_t t1 = env.NowUtc();
      form.ShowForm();
      form.Run();
      const int64_t t2 = env.NowUtc();
      std::printf("members %d, bytes %lld\n", form.Copy().Total(),
                  static_cast<long long>(form.Copy().BytesTotal()));
      std::printf("preparation %8.0f ms\n", Ms(t1 - t0));
      std::printf("  package check       %8.0f ms\n", Ms(copyTimes.check));
      std::printf("run         %8.0f ms\n", Ms(t2 - t1));
      std::printf("  extraction          %8.0f ms (in the reader, dispatching included)\n",
                  Ms(copyTimes.extract));
      std::printf("  after each member   %8.0f ms (bytes done, total bar)\n", Ms(copyTimes.settle));
      std::printf("  labels              %8.0f ms\n", Ms(copyTimes.labels));
      std::printf("  databases           %8.0f ms\n", Ms(copyTimes.bases));
      std::printf("  transaction         %8.0f ms (planning, journal, moving aside, commit)\n",
                  Ms(copyTimes.journal));
      std::printf("  window: painting    %8.0f ms\n", Ms(windowTimes.paint));
      std::printf("  window: dispatching %8.0f ms\n", Ms(windowTimes.dispatch));
      std::printf("  window: progress    %8.0f ms\n", Ms(windowTimes.progress));
      std::printf("file calls:\n");
      for (const auto& [what, f] : gFigures) {
        std::printf("  %-20s %8.0f ms %7lld calls\n", what.c_str(), Ms(f.ticks),
                    static_cast<long long>(f.calls));
      }
    } catch (const base::EError& e) {
      std::fprintf(stderr, "bench_copy: %s\n", base::AnsiToUtf8(e.Message()).c_str());
      status = 1;
    }
  }
  base::DeleteFolderTree(env, run.WorkFolder);
  return status;
}
