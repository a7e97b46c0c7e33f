// setuptool: the post-install routines that other programs of the family
// call with one file, run from the command line.
//
//   setuptool addnewuser REQUEST.ini   registers the user the request names
//   setuptool dbmap PARAMS.err         creates or updates the database map
//   setuptool link FOLDER LINKNAME TARGET [ARGS [WORKDIR]]
//                                      writes a shell link; FOLDER is
//                                      Programs or Desktop
//
// The exit code is the routine's result: 0 for success, 1 for failure, 2
// for a command line it does not understand.
#include "base/win/winapi.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "base/win/wide.h"
#include "postinstall/database_map.h"
#include "postinstall/profile_list.h"
#include "shell/shell_link.h"

namespace {

int Usage() {
  std::fputs(
      "usage: setuptool addnewuser REQUEST.ini\n"
      "       setuptool dbmap PARAMS.err\n"
      "       setuptool link Programs|Desktop LINKNAME TARGET [ARGS [WORKDIR]]\n",
      stderr);
  return 2;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  const std::string& command = args[1];
  if (base::SameText(command, "addnewuser") && args.size() == 3) {
    return postinstall::AddNewUser(args[2]) == 0 ? 0 : 1;
  }
  if (base::SameText(command, "dbmap") && args.size() == 3) {
    return postinstall::CreateDatabaseMap(args[2]) == 0 ? 0 : 1;
  }
  if (base::SameText(command, "link") && args.size() >= 5 && args.size() <= 7) {
    shell::TLinkInfo info;
    if (base::SameText(args[2], "Programs")) {
      info.ShellFolder = shell::TShellFolder::sfPrograms;
    } else if (base::SameText(args[2], "Desktop")) {
      info.ShellFolder = shell::TShellFolder::sfDesktop;
    } else {
      return Usage();
    }
    info.LinkName = args[3];
    info.Target = args[4];
    if (args.size() > 5) info.Arguments = args[5];
    if (args.size() > 6) info.WorkingDir = args[6];
    return shell::CreateShellLink(info) ? 0 : 1;
  }
  return Usage();
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; argv && i < argc; ++i) args.push_back(base::Narrow(argv[i]));
  ::LocalFree(argv);
  try {
    return Run(args);
  } catch (const base::EError& e) {
    std::fprintf(stderr, "setuptool: %s\n", base::AnsiToUtf8(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "setuptool: %s\n", e.what());
  }
  return 1;
}
