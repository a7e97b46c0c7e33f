// main() of every test executable.
#include <gtest/gtest.h>

#ifdef _WIN32
#include "base/win/winapi.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // No "program stopped working" boxes: a crash must end the test run.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
