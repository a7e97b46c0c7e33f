// The files layer's Win32 side: attributes as the system keeps them and the
// recursive folder deletion rule that depends on them.
#include <gtest/gtest.h>

#include "base/env.h"
#include "base/testing/testing.h"

namespace base {
namespace {

using testing_support::TempDir;

TEST(EnvWin, AttributesAndTheFolderDeletionRule) {
  TempDir dir;
  Env& env = Env::Default();
  dir.Write("t\\plain\\f.txt", "1");
  dir.Write("t\\hidden\\g.txt", "2");
  dir.Write("t\\h.txt", "3");
  dir.Write("t\\plain\\r.txt", "4");
  ASSERT_TRUE(env.SetAttributes(dir / "t\\hidden", kAttrDirectory | kAttrHidden));
  ASSERT_TRUE(env.SetAttributes(dir / "t\\plain\\r.txt", kAttrReadOnly));
  ASSERT_TRUE(env.SetAttributes(dir / "t\\h.txt", kAttrHidden | kAttrArchive));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(env.ListDir(dir / "t", &entries));
  ASSERT_EQ(entries.size(), 3u);
  for (const DirEntry& e : entries) {
    uint32_t want = e.name == "plain" ? kAttrDirectory
                    : e.name == "hidden" ? (kAttrDirectory | kAttrHidden)
                                         : (kAttrHidden | kAttrArchive);
    EXPECT_EQ(e.attributes, want) << e.name;
  }
  // Only an entry whose attribute set is exactly "directory" is descended
  // into; the hidden folder is tried as a file, stays, and keeps its parent.
  // A read-only file goes with its folder.
  DeleteFolderTree(env, dir / "t\\");
  EXPECT_FALSE(env.DirectoryExists(dir / "t\\plain"));
  EXPECT_FALSE(env.FileExists(dir / "t\\h.txt"));
  EXPECT_TRUE(env.FileExists(dir / "t\\hidden\\g.txt"));
  EXPECT_TRUE(env.DirectoryExists(dir / "t"));
  env.SetAttributes(dir / "t\\hidden", kAttrDirectory);  // let TempDir clean up
}

}  // namespace
}  // namespace base
