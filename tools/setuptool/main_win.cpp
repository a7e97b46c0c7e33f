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
#include <string>
#include <vector>

#include "base/env.h"
#include "base/errors.h"
#include "base/text.h"
#include "postinstall/database_map.h"
#include "postinstall/profile_list.h"
#include "shell/shell_link.h"
#include "tools/common/tool_console.h"

namespace {

int Usage() {
  tools::Err(
      "usage: setuptool addnewuser REQUEST.ini\n"
      "       setuptool dbmap PARAMS.err\n"
      "       setuptool link Programs|Desktop LINKNAME TARGET [ARGS [WORKDIR]]\n");
  return 2;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  base::Env& env = base::Env::Default();
  const std::string& command = args[0];
  if (base::SameText(command, "addnewuser") && args.size() == 2) {
    return postinstall::AddNewUser(args[1], env, postinstall::Machine::Default()) == 0 ? 0 : 1;
  }
  if (base::SameText(command, "dbmap") && args.size() == 2) {
    return postinstall::CreateDatabaseMap(args[1], env) == 0 ? 0 : 1;
  }
  if (base::SameText(command, "link") && args.size() >= 4 && args.size() <= 6) {
    shell::TLinkInfo info;
    if (base::SameText(args[1], "Programs")) {
      info.ShellFolder = shell::TShellFolder::sfPrograms;
    } else if (base::SameText(args[1], "Desktop")) {
      info.ShellFolder = shell::TShellFolder::sfDesktop;
    } else {
      return Usage();
    }
    info.LinkName = args[2];
    info.Target = args[3];
    if (args.size() > 4) info.Arguments = args[4];
    if (args.size() > 5) info.WorkingDir = args[5];
    return shell::CreateShellLink(info, env, *shell::MakeSystemShell(env)) ? 0 : 1;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(tools::Arguments(argc, argv));
  } catch (const base::EError& e) {
    tools::Err("setuptool: " + e.Message() + "\n");
  } catch (const std::exception& e) {
    tools::Err(std::string("setuptool: ") + e.what() + "\n");
  }
  return 1;
}
