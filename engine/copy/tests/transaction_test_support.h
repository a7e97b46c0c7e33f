// The transaction tests' upgrade: an installed product and its package,
// the trees compared, and a run with its journal in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "engine/copy/copy_run.h"
#include "engine/copy/tests/copy_test_support.h"
#include "engine/copy/transaction.h"

namespace engine::testing_copy {

using testing_support::FaultEnv;
using testing_support::Op;

using Trees = std::map<std::string, std::string>;

// Every file and folder under the layout's common and user folders:
// path -> bytes, time and read-only bit (folders: "<folder>").
inline Trees TreesOf(base::Env& env, const Layout& l, bool withTimes = true) {
  Trees out;
  std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& root,
                                                                          const std::string& rel) {
    std::vector<base::DirEntry> entries;
    env.ListDir(l.dir / root + rel, &entries);
    for (const base::DirEntry& e : entries) {
      if (e.attributes & base::kAttrDirectory) {
        out[root + rel + e.name + "\\"] = "<folder>";
        walk(root, rel + e.name + "\\");
      } else {
        std::string data;
        base::ReadFileToString(env, l.dir / root + rel + e.name, &data);
        if (withTimes) {
          data += " @" + std::to_string(e.modified) + " r" + std::to_string(e.attributes & base::kAttrReadOnly);
        }
        out[root + rel + e.name] = data;
      }
    }
  };
  for (const char* root : {"common\\", "user\\"}) {
    if (base::Env::Default().DirectoryExists(l.dir / root)) out[root] = "<folder>";
    walk(root, "");
  }
  return out;
}

// An installed product and its upgrade: changed members, a new folder
// chain and an empty folder member, a file kept by "Never", a table whose
// index goes with it, a read-only old file, the user's own file, and the
// quarterly databases (one replaced, one new).
inline void Upgrade(Layout& l, bool damagedNearTheEnd = false) {
  std::string zip = testing_copy::BuildPackage({
      {"Common\\_setup.dir", "[Directory]\r\nDescription=Общий\r\n[keep.ini]\r\nOverride=Never\r\n"},
      {"Common\\a.txt", "new a"},
      {"Common\\keep.ini", "new keep"},
      {"Common\\Nsi\\t.dbf", "new table"},
      {"Common\\Nsi\\n.txt", "new n"},
      {"Common\\Новая\\Папка\\x.txt", "new x"},
      {"Common\\Пустая\\", ""},
      {"User\\u.txt", std::string(100000, 'u')},
      {"User\\Bin\\b.dll", "new b"},
      {"User\\z.txt", "last"},
  });
  if (damagedNearTheEnd) {
    // b.dll's CRC-32 in both its records: it fails only when decoded.
    const size_t local = zip.find("User\\Bin\\b.dll"), central = zip.rfind("User\\Bin\\b.dll");
    zip[local - 30 + 14] ^= 0x55;
    zip[central - 46 + 16] ^= 0x55;
  }
  l.dir.Write("dist\\_setup.dat", zip);
  l.dir.Write("dist\\Bases\\2024.dbf", "new base");
  l.dir.Write("dist\\Bases\\2025.dbf", "another base");
  l.dir.Write("common\\a.txt", "old a");
  l.dir.Write("common\\keep.ini", "old keep");
  l.dir.Write("common\\Nsi\\t.dbf", "old table");
  l.dir.Write("common\\Nsi\\t.nsx", "old index");
  l.dir.Write("common\\mine.txt", "the user's");
  l.dir.Write("common\\Journals\\Zev32\\Bases\\2024.dbf", "old base");
  l.dir.Write("user\\u.txt", "old u");
  l.dir.Write("user\\Bin\\b.dll", "old b");
  base::Env& env = base::Env::Default();
  env.SetModifiedTime(l.Common() + "a.txt", 132000000000000000LL);
  env.SetModifiedTime(l.User() + "u.txt", 131000000000000000LL);
  env.SetAttributes(l.Common() + "mine.txt", base::kAttrReadOnly);
}

// The new trees, without times: what a completed upgrade leaves.
inline const std::vector<std::string> kUpgraded = {
    "common\\", "common\\Journals\\", "common\\Journals\\Zev32\\", "common\\Journals\\Zev32\\Bases\\",
    "common\\Journals\\Zev32\\Bases\\2024.dbf", "common\\Journals\\Zev32\\Bases\\2025.dbf",
    "common\\Nsi\\", "common\\Nsi\\n.txt", "common\\Nsi\\t.dbf", "common\\a.txt", "common\\keep.ini",
    "common\\mine.txt", "common\\Новая\\", "common\\Новая\\Папка\\", "common\\Новая\\Папка\\x.txt",
    "common\\Пустая\\", "user\\", "user\\Bin\\", "user\\Bin\\b.dll", "user\\u.txt", "user\\z.txt"};

inline std::vector<std::string> Names(const Trees& t) {
  std::vector<std::string> out;
  for (const auto& [k, v] : t) out.push_back(k);
  return out;
}

// One upgrade's layout, with the journals in a folder of its own.
struct Case {
  Layout l;
  FaultEnv env{base::Env::Default()};
  testing_support::RecordingLog log;
  RecordingView view;
  Case() { env.localDataPath = l.dir / "data\\"; }
  std::string Journals() { return JournalFolder(env); }
  bool NoJournals() {
    std::vector<base::DirEntry> entries;
    env.ListDir(Journals(), &entries);
    return entries.empty();
  }
  // The copy run with a journal: "" when it completed, "abandoned", or
  // the failure's message.
  std::string Run(bool prefetch) {
    package::PackageReader reader(env);
    TCopyRun copy(l.run, env, reader, view, log);
    view.run = &copy;
    copy.SetPrefetch(prefetch);
    copy.SetJournalFolder(Journals());
    try {
      copy.Prepare();
      return copy.Run() ? "" : "abandoned";
    } catch (const base::EError& e) {
      return e.Message();
    }
  }
};

}  // namespace engine::testing_copy
