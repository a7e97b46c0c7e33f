/*
 * Tests ChooseFolder against DrivesEnv, a FaultEnv whose drive kinds are set by root and which
 * records every root it is asked about. The table test runs every node under both values of
 * localOnly: the user part's column is expected for true and the common part's for false. The
 * second test checks that only a plain folder with a drive letter reaches DriveType, and that its
 * root arrives upper-cased.
 */
#include "wizard/folder_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/fault_env.h"

namespace wizard {
namespace {

using base::DriveKind;
using namespace components;

// Drive kinds by root (others: no such drive); every root asked is recorded.
class DrivesEnv : public testing_support::FaultEnv {
 public:
  DrivesEnv() : FaultEnv(base::Env::Default()) {
    driveKinds = {
        {"C:\\", DriveKind::kFixed},     {"N:\\", DriveKind::kRemote},  {"D:\\", DriveKind::kCdRom},
        {"A:\\", DriveKind::kRemovable}, {"R:\\", DriveKind::kRamDisk}, {"U:\\", DriveKind::kUnknown},
        {"Q:\\", DriveKind::kNoRootDir},
    };
  }
  DriveKind DriveType(const std::string& root) override {
    asked.push_back(root);
    // Only the recording is added here; the answer comes from FaultEnv.
    return FaultEnv::DriveType(root);
  }
  std::vector<std::string> asked;
};

TEST(FolderChoice, RuleForEveryKindOfNodeAndDrive) {
  const std::string myComputer = "\xCC\xEE\xE9 \xEA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0";  // "Мой компьютер"
  struct Case {
    ChosenNode node;
    bool userPartOk;    // LocalOnly: the user's part
    bool commonPartOk;  // not LocalOnly: the common part
    const char* text;
  } cases[] = {
      {{nkFolder, "C:\\", "C:"}, true, true, "C:\\"},
      {{nkFolder, "c:\\Data", "Data"}, true, true, "c:\\Data"},  // the root is upper-cased
      {{nkFolder, "N:\\Shared\\Tarnel", "Tarnel"}, false, true, "N:\\Shared\\Tarnel"},
      {{nkFolder, "\\\\srv\\share\\x", "x"}, false, true, "\\\\srv\\share\\x"},
      {{nkFolder, "D:\\", "CD"}, false, false, "D:\\"},
      {{nkFolder, "D:\\Bases", "Bases"}, false, false, "D:\\Bases"},
      {{nkFolder, "A:\\", "A"}, false, false, "A:\\"},
      {{nkFolder, "R:\\", "R"}, false, false, "R:\\"},
      {{nkFolder, "U:\\", "U"}, false, false, "U:\\"},
      {{nkFolder, "Q:\\", "Q"}, false, false, "Q:\\"},  // no such drive
      {{nkFolder, "Folder", "Folder"}, false, false, "Folder"},  // no drive in the path
      {{nkDesktop, "C:\\Users\\Me\\Desktop", "Desktop"}, false, false, "Desktop"},
      {{nkMyComputer, "", myComputer}, false, false, myComputer.c_str()},
      {{nkNetwork, "", "Network"}, false, false, "Network"},
      {{nkNetworkComputer, "", "SRV"}, false, false, "SRV"},
      {{nkRecycleBin, "", "Bin"}, false, false, "Bin"},
      {{nkNone, "C:\\", "C:"}, false, false, ""},
  };
  // A fresh DrivesEnv for each run keeps the cases independent.
  for (const Case& c : cases) {
    // Example: the folder on N: is remote, so it is refused with localOnly true and accepted with
    // it false.
    for (bool localOnly : {true, false}) {
      DrivesEnv env;
      FolderChoice choice = ChooseFolder(env, localOnly, c.node);
      EXPECT_EQ(choice.acceptable, localOnly ? c.userPartOk : c.commonPartOk)
          << c.node.path << " localOnly=" << localOnly;
      EXPECT_EQ(choice.text, c.text) << c.node.path;
    }
  }
}

TEST(FolderChoice, AsksForTheDriveOnlyOfAPlainFolderOnADrive) {
  DrivesEnv env;
  ChooseFolder(env, true, {nkFolder, "c:\\data\\x", "x"});
  // The network path is judged without any DriveType call, and the desktop and empty nodes never
  // reach the drive test. So only "C:\", from the lower-case "c:", is recorded.
  ChooseFolder(env, true, {nkFolder, "\\\\srv\\share", "share"});
  ChooseFolder(env, true, {nkDesktop, "C:\\Users\\Me\\Desktop", "Desktop"});
  ChooseFolder(env, true, {nkNone, "", ""});
  EXPECT_EQ(env.asked, std::vector<std::string>{"C:\\"});
}

}  // namespace
}  // namespace wizard
