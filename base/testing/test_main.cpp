// main() of every test executable.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include "base/winapi_win.h"
#endif

namespace {

// Ends the process when one test runs far too long (a modal box nobody
// answers, a loop waiting for a window that never comes), so that the
// stuck test is named at once rather than the whole run timing out.
class Watchdog {
 public:
  static constexpr int kLimitSeconds = 180;
  // A DISABLED_ test runs only when asked for by name (the heavy cases of
  // `make robust`, helper modes of process tests) and may take long.
  static constexpr int kDisabledLimitSeconds = 3600;

  void Start(const testing::TestInfo& info) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    limit_ = std::string_view(info.name()).starts_with("DISABLED_") ? kDisabledLimitSeconds
                                                                    : kLimitSeconds;
    // A longer run asked for by name (`make robust`'s many kill rounds).
    if (const char* seconds = std::getenv("TEST_WATCHDOG_SECONDS"); seconds && std::atoi(seconds) > 0) {
      limit_ = std::atoi(seconds);
    }
    start_ = std::chrono::steady_clock::now();
    running_ = true;
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  void Watch() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      std::lock_guard<std::mutex> lock(mutex_);
      if (running_ && std::chrono::steady_clock::now() - start_ > std::chrono::seconds(limit_)) {
        std::fprintf(stderr, "\nwatchdog: %s has run for more than %d s; stopping the tests\n",
                     name_.c_str(), limit_);
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

 private:
  std::mutex mutex_;
  std::string name_;
  std::chrono::steady_clock::time_point start_;
  int limit_ = kLimitSeconds;
  bool running_ = false;
};

// Tells the watchdog (which lives for the whole process, as its thread
// does) about each test; gtest owns and deletes this forwarder.
class WatchdogListener : public testing::EmptyTestEventListener {
 public:
  explicit WatchdogListener(Watchdog* w) : w_(w) {}
  void OnTestStart(const testing::TestInfo& info) override { w_->Start(info); }
  void OnTestEnd(const testing::TestInfo&) override { w_->End(); }

 private:
  Watchdog* w_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // No "program stopped working" boxes: a crash must end the test run.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
  testing::InitGoogleTest(&argc, argv);
  static Watchdog* watchdog = new Watchdog;  // never deleted: its thread outlives main
  testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener(watchdog));
  std::thread([] { watchdog->Watch(); }).detach();
  return RUN_ALL_TESTS();
}
