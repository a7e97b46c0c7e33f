#include "tools/mkdist/mkdist.h"

#include <algorithm>
#include <memory>

#include "base/ini.h"
#include "base/strings.h"
#include "base/text.h"
#include "engine/package/member_path.h"
#include "engine/package/zip_writer.h"
#include "launcher/setup_description.h"

namespace mkdist {
namespace {

using base::Env;

// The reader cuts longer names; a package must not depend on that.
constexpr size_t kMaxMemberName = 259;

const char kPackageName[] = "_setup.dat";

std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class Builder {
 public:
  Builder(const Options& o, Env& env, const Console& c) : o_(o), env_(env), c_(c) {}
  bool Run();

 private:
  void Error(const std::string& text) { c_.err("mkdist: error: " + text + "\n"); }
  void Warn(const std::string& text) { c_.err("mkdist: warning: " + text + "\n"); }

  bool CheckDescription();
  bool FindTrees(std::vector<std::string>* trees, std::string* bases);
  bool CheckName(const std::string& member);
  uint32_t DosTime(base::FileTime modified) const;
  bool PackTree(package::ZipWriter& zip, const std::string& folder, const std::string& memberPrefix);
  bool WritePackage(const std::vector<std::string>& trees);
  bool CopyInto(const std::string& from, const std::string& to);
  bool CopyBases(const std::string& bases);

  const Options& o_;
  Env& env_;
  const Console& c_;
  std::string source_, output_;
  std::string programId_, beforeInstall_;
  size_t files_ = 0, folders_ = 0;
  uint64_t bytes_ = 0;
};

bool Builder::CheckDescription() {
  if (!env_.FileExists(o_.description)) {
    Error("setup description not found: " + o_.description);
    return false;
  }
  std::string bytes;
  if (!base::ReadFileToString(env_, o_.description, &bytes)) {
    Error("cannot read the setup description " + o_.description);
    return false;
  }
  if (base::LooksLikeUtf8(bytes)) {
    Warn(o_.description + " looks like UTF-8 text; the setup program reads it as Windows-1251");
  }
  base::TIniFile ini(o_.description, env_);
  for (const launcher::RequiredValue& k : launcher::kRequiredValues) {
    if (ini.ReadString(k.section, k.key, k.def).empty()) {
      Error(base::Format("%s: [%s] %s is missing or empty; the setup program would stop with \"%s\"",
                         {o_.description, k.section, k.key, k.message}));
      return false;
    }
  }
  programId_ = ini.ReadString("Common", "ProgramID", "???");
  beforeInstall_ = ini.ReadString("Params", "BeforeInstallTextFileName", "");
  return true;
}

bool Builder::FindTrees(std::vector<std::string>* trees, std::string* bases) {
  std::vector<base::DirEntry> entries;
  if (!env_.ListDir(source_, &entries)) {
    Error("cannot list the source folder " + source_);
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const base::DirEntry& a, const base::DirEntry& b) { return a.name < b.name; });
  for (const base::DirEntry& e : entries) {
    const bool dir = (e.attributes & base::kAttrDirectory) != 0;
    if (dir && (base::SameText(e.name, "Common") || base::SameText(e.name, "User"))) {
      for (const std::string& t : *trees) {
        if (base::SameText(t, e.name)) {
          Error("the source folder " + source_ + " has both " + t + "\\ and " + e.name +
                "\\; keep one");
          return false;
        }
      }
      trees->push_back(e.name);
    } else if (dir && base::SameText(e.name, "Bases")) {
      if (!o_.bases.empty() || o_.noBases) {
        Warn(source_ + e.name + "\\ is not used (" +
             (o_.noBases ? std::string("--no-bases") : "--bases " + o_.bases) + ")");
      } else {
        *bases = source_ + e.name;
      }
    } else {
      Warn(source_ + e.name + (dir ? "\\" : "") +
           " is left out: only Common\\ and User\\ go into the package");
    }
  }
  if (trees->empty()) {
    Error("the source folder " + source_ + " has neither Common\\ nor User\\: nothing to install");
    return false;
  }
  // Common first: the copy run goes through the members in package order.
  std::sort(trees->begin(), trees->end(), [](const std::string& a, const std::string& b) {
    return base::SameText(a, "Common") && !base::SameText(b, "Common");
  });
  return true;
}

bool Builder::CheckName(const std::string& member) {
  const std::string shown = member;
  for (char ch : member) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || std::string_view(":*?\"<>|").find(ch) != std::string_view::npos) {
      Error(shown + ": a file name with a character that Windows does not allow");
      return false;
    }
  }
  if (!package::IsSafeMemberPath(member)) {
    Error(shown + ": a name Windows reserves for a device (CON, NUL, COM1 ...) or made of dots only");
    return false;
  }
  if (base::OemToAnsi(base::AnsiToOem(member)) != member) {
    Error(shown + ": the name has a character that code page 866 lacks (package names are stored in it)");
    return false;
  }
  if (member.size() > kMaxMemberName) {
    Error(base::Format("%s: the member name is longer than %d characters", {shown, int(kMaxMemberName)}));
    return false;
  }
  return true;
}

uint32_t Builder::DosTime(base::FileTime modified) const {
  if (o_.fixedTime) return o_.time;
  // DOS times are local times.
  return base::FileTimeToDosDateTime(env_.UtcToLocal(modified));
}

bool Builder::PackTree(package::ZipWriter& zip, const std::string& folder,
                       const std::string& memberPrefix) {
  std::vector<base::DirEntry> entries;
  if (!env_.ListDir(folder, &entries)) {
    Error("cannot list the folder " + folder);
    return false;
  }
  // Files first, then subfolders, each in name order: the files of a folder
  // are installed together.
  std::sort(entries.begin(), entries.end(), [](const base::DirEntry& a, const base::DirEntry& b) {
    const bool da = a.attributes & base::kAttrDirectory, db = b.attributes & base::kAttrDirectory;
    if (da != db) return db;
    const std::string ua = base::AnsiUpperCase(a.name), ub = base::AnsiUpperCase(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  for (size_t i = 1; i < entries.size(); ++i) {
    if (base::AnsiUpperCase(entries[i - 1].name) == base::AnsiUpperCase(entries[i].name)) {
      Error(folder + ": " + entries[i - 1].name + " and " + entries[i].name +
            " differ only in letter case; on Windows one would overwrite the other");
      return false;
    }
  }
  if (entries.empty()) {
    // Only empty folders get a member of their own: the reader creates the
    // folders of every file anyway, and each member counts as one file in
    // the copy run's progress.
    const std::string member = memberPrefix;  // ends in "\"
    if (!CheckName(member)) return false;
    base::FileTime t = 0;
    env_.GetModifiedTime(folder, &t);
    package::ZipMember m{base::AnsiToOem(member), DosTime(t), base::kAttrDirectory, 0};
    if (!zip.AddFolder(m)) {
      Error(folder + ": " + zip.Error());
      return false;
    }
    if (o_.verbose) c_.out("  " + member + "\n");
    ++folders_;
    return true;
  }
  for (const base::DirEntry& e : entries) {
    const std::string path = folder + "\\" + e.name;
    const std::string member = memberPrefix + e.name;
    if (e.attributes & base::kAttrDirectory) {
      if (!PackTree(zip, path, member + "\\")) return false;
      continue;
    }
    if (!CheckName(member)) return false;
    auto file = env_.OpenRead(path);
    if (!file) {
      Error("cannot open " + path);
      return false;
    }
    // The archive bit is always set: the setup program applies a member's
    // time only to files whose attribute byte is exactly "archive".
    const uint32_t attrs = (e.attributes & (base::kAttrReadOnly | base::kAttrHidden |
                                            base::kAttrSystem)) | base::kAttrArchive;
    package::ZipMember m{base::AnsiToOem(member), DosTime(e.modified), attrs, 0};
    if (!zip.AddFile(m, *file)) {
      Error(path + ": " + zip.Error());
      return false;
    }
    if (o_.verbose) c_.out("  " + member + "\n");
    ++files_;
    bytes_ += file->Size();
  }
  return true;
}

bool Builder::WritePackage(const std::vector<std::string>& trees) {
  const std::string target = output_ + kPackageName;
  const std::string temp = target + ".tmp";
  auto out = env_.OpenWrite(temp);
  if (!out) {
    Error("cannot create " + temp);
    return false;
  }
  package::ZipWriter zip(*out, o_.level);
  bool ok = true;
  for (const std::string& tree : trees) {
    if (!(ok = PackTree(zip, source_ + tree, tree + "\\"))) break;
  }
  if (ok && !zip.Finish()) {
    Error(target + ": " + zip.Error());
    ok = false;
  }
  const uint64_t packed = zip.BytesWritten();
  if (!out->Close() && ok) {
    Error("cannot write " + temp + " (disk full?)");
    ok = false;
  }
  out.reset();
  // The package is replaced only by a complete one.
  if (ok && env_.FileExists(target) && !env_.RemoveFile(target)) {
    Error("cannot replace " + target);
    ok = false;
  }
  if (ok && !env_.RenameFile(temp, target)) {
    Error("cannot rename " + temp + " to " + target);
    ok = false;
  }
  if (!ok) {
    env_.RemoveFile(temp);
    return false;
  }
  if (!o_.quiet) {
    c_.out(base::Format("mkdist: %s: %d files, %d empty folders, %s bytes packed into %s\n",
                        {target, int(files_), int(folders_), base::IntToStr(int64_t(bytes_)),
                         base::IntToStr(int64_t(packed))}));
  }
  return true;
}

bool Builder::CopyInto(const std::string& from, const std::string& to) {
  if (!base::ForceDirectories(env_, base::ExtractFilePath(to)) || !env_.CopyFileTo(from, to)) {
    Error("cannot copy " + from + " to " + to);
    return false;
  }
  if (o_.verbose) c_.out("  " + to + "\n");
  return true;
}

bool Builder::CopyBases(const std::string& bases) {
  std::vector<base::DirEntry> entries;
  if (!env_.ListDir(bases, &entries)) {
    Error("cannot list the databases folder " + bases);
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const base::DirEntry& a, const base::DirEntry& b) { return a.name < b.name; });
  const std::string target = output_ + "Bases\\";
  if (!base::ForceDirectories(env_, target)) {
    Error("cannot create " + target);
    return false;
  }
  size_t copied = 0;
  for (const base::DirEntry& e : entries) {
    if (e.attributes & base::kAttrDirectory) {
      Warn(bases + "\\" + e.name + "\\ is left out: the setup program copies only the files of Bases\\");
      continue;
    }
    if (!CopyInto(bases + "\\" + e.name, target + e.name)) return false;
    ++copied;
  }
  // Files of an earlier build that are no longer in the source would be
  // installed too.
  std::vector<base::DirEntry> present;
  env_.ListDir(target, &present);
  for (const base::DirEntry& p : present) {
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const base::DirEntry& e) { return e.name == p.name; });
    if (!known) Warn(target + p.name + " is not in " + bases + " but stays in the distribution");
  }
  if (!base::SameText(programId_, "Zev32")) {
    Warn("the setup program copies Bases\\ only for ProgramID Zev32 (this description has " +
         programId_ + ")");
  }
  if (!o_.quiet) c_.out(base::Format("mkdist: %s: %d files\n", {target, int(copied)}));
  return true;
}

bool Builder::Run() {
  source_ = base::IncludeTrailingBackslash(Slashes(o_.source));
  output_ = base::IncludeTrailingBackslash(Slashes(o_.output));
  if (!env_.DirectoryExists(source_)) {
    Error("source folder not found: " + o_.source);
    return false;
  }
  if (!CheckDescription()) return false;
  std::vector<std::string> trees;
  std::string bases = o_.noBases ? std::string() : Slashes(o_.bases);
  if (!bases.empty() && !env_.DirectoryExists(bases)) {
    Error("databases folder not found: " + o_.bases);
    return false;
  }
  if (!FindTrees(&trees, &bases)) return false;
  if (!o_.setupExe.empty() && !env_.FileExists(o_.setupExe)) {
    Error("setup program not found: " + o_.setupExe);
    return false;
  }
  if (env_.FileExists(base::ExcludeTrailingBackslash(output_))) {
    Error("the output " + o_.output + " is a file, not a folder");
    return false;
  }
  if (!base::ForceDirectories(env_, output_)) {
    Error("cannot create the output folder " + o_.output);
    return false;
  }
  if (!WritePackage(trees)) return false;

  std::string name = o_.name;
  if (!o_.setupExe.empty()) {
    const std::string exe = base::ExtractFileName(Slashes(o_.setupExe));
    name = base::ChangeFileExt(exe, "");
    if (!CopyInto(o_.setupExe, output_ + exe)) return false;
  }
  if (!CopyInto(o_.description, output_ + name + ".ini")) return false;
  if (!beforeInstall_.empty()) {
    const std::string text = base::ExtractFilePath(Slashes(o_.description)) + beforeInstall_;
    if (env_.FileExists(text)) {
      if (!CopyInto(text, output_ + beforeInstall_)) return false;
    } else {
      Warn("BeforeInstallTextFileName names " + beforeInstall_ + ", which is not beside " +
           o_.description + ": the wizard will pass over its page");
    }
  }
  if (!bases.empty() && !CopyBases(bases)) return false;
  return true;
}

}  // namespace

std::string HelpText() {
  return
      "Usage: mkdist [OPTIONS] SOURCE SETUP_INI OUTPUT\n"
      "\n"
      "Builds a distribution folder of the setup program.\n"
      "\n"
      "  SOURCE     the product tree. Its Common\\ and User\\ folders go into the\n"
      "             package (Common\\ first); a Bases\\ folder holds the quarterly\n"
      "             databases. Anything else is left out, with a warning.\n"
      "  SETUP_INI  the setup description. It is checked for the values the setup\n"
      "             program requires and copied into OUTPUT as NAME.ini, with the\n"
      "             before-install text file it names (looked for beside it).\n"
      "  OUTPUT     the distribution folder, created when missing. It receives\n"
      "             _setup.dat (replaced only by a complete package), NAME.ini,\n"
      "             the setup program if given, and Bases\\.\n"
      "\n"
      "The package is a ZIP archive: names in code page 866 with \"\\\" separators,\n"
      "DOS times (local time), the DOS attribute byte (host MS-DOS, archive bit\n"
      "set), members deflated or stored when deflating does not make them smaller.\n"
      "Empty folders get a member of their own.\n"
      "\n"
      "Options:\n"
      "  --setup-exe FILE  copy the setup program into OUTPUT; NAME is its name\n"
      "  --name NAME       the setup program's name without .exe (default setup)\n"
      "  --bases DIR       take the quarterly databases from DIR\n"
      "  --no-bases        leave the quarterly databases out\n"
      "  --level N         deflate level 1-9 (default 9); 0 stores every member\n"
      "  --time TIME       give every member this local time, \"YYYY-MM-DD HH:MM:SS\"\n"
      "                    or \"YYYY-MM-DD\" (reproducible packages)\n"
      "  -v, --verbose     list every member and copied file\n"
      "  -q, --quiet       print errors and warnings only\n"
      "  -h, --help        show this text\n"
      "\n"
      "Exit status: 0 built, 1 the build failed, 2 wrong command line.\n";
}

Parsed ParseArguments(const std::vector<std::string>& args, Options* o, std::string* error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help" || a == "/?") {
      return Parsed::kHelp;
    } else if (a == "--setup-exe") {
      if (!value(&o->setupExe)) return Parsed::kError;
    } else if (a == "--name") {
      if (!value(&o->name)) return Parsed::kError;
      if (o->name.empty() || o->name.find_first_of("\\/:") != std::string::npos) {
        *error = "--name takes a file name without folder";
        return Parsed::kError;
      }
    } else if (a == "--bases") {
      if (!value(&o->bases)) return Parsed::kError;
    } else if (a == "--no-bases") {
      o->noBases = true;
    } else if (a == "--level") {
      if (!value(&v)) return Parsed::kError;
      o->level = static_cast<int>(base::StrToIntDef(v, -1));
      if (o->level < 0 || o->level > 9) {
        *error = "--level takes 0 to 9";
        return Parsed::kError;
      }
    } else if (a == "--time") {
      if (!value(&v)) return Parsed::kError;
      if (!package::ParseDosDateTime(v, &o->time)) {
        *error = "--time takes \"YYYY-MM-DD HH:MM:SS\" or \"YYYY-MM-DD\" between 1980 and 2107";
        return Parsed::kError;
      }
      o->fixedTime = true;
    } else if (a == "-v" || a == "--verbose") {
      o->verbose = true;
    } else if (a == "-q" || a == "--quiet") {
      o->quiet = true;
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return Parsed::kError;
    } else {
      positional.push_back(a);
    }
  }
  if (o->noBases && !o->bases.empty()) {
    *error = "--bases and --no-bases exclude each other";
    return Parsed::kError;
  }
  if (positional.size() != 3) {
    *error = "expected SOURCE, SETUP_INI and OUTPUT";
    return Parsed::kError;
  }
  o->source = positional[0];
  o->description = positional[1];
  o->output = positional[2];
  return Parsed::kRun;
}

bool Build(const Options& options, base::Env& env, const Console& console) {
  return Builder(options, env, console).Run();
}

int Main(const std::vector<std::string>& args, base::Env& env, const Console& console) {
  Options o;
  std::string error;
  switch (ParseArguments(args, &o, &error)) {
    case Parsed::kHelp:
      console.out(HelpText());
      return 0;
    case Parsed::kError:
      console.err("mkdist: " + error + "\nTry 'mkdist --help'.\n");
      return 2;
    case Parsed::kRun:
      break;
  }
  return Build(o, env, console) ? 0 : 1;
}

}  // namespace mkdist
