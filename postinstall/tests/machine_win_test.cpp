// The Windows machine as Wine provides it.
#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "postinstall/machine.h"
#include "postinstall/profile_list.h"

namespace postinstall {
namespace {

TEST(MachineWin, NameAndLocalDrives) {
  Machine& m = Machine::Default();
  std::string name = m.ComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 15u);
  testing_support::TempDir dir;
  // A folder on a local drive has no network form and stays as it is.
  EXPECT_EQ(m.UniversalName(dir.Path()), "");
  EXPECT_EQ(NormaliseUserFolder(dir / "Пользователь", base::Env::Default(), m), dir / "Пользователь\\");
  // The counter moves forward; how far depends on the system's tick
  // granularity and load, so only the direction is checked.
  uint32_t a = m.TickCount();
  base::Env::Default().SleepMs(50);
  EXPECT_GT(m.TickCount() - a, 0u);
}

}  // namespace
}  // namespace postinstall
