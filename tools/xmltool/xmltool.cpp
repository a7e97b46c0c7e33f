// xmltool: the XML library from the command line.
//
//   xmltool resave IN OUT   load IN into a body document (failures are not
//                           swallowed) and save it to OUT
//
// A failure prints the library's message as UTF-8 and exits with 1; wrong
// usage exits with 2.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/errors.h"
#include "base/text.h"
#include "tools/common/tool_console.h"
#include "xml/xml.h"

namespace {

int Usage() {
  tools::Err("usage: xmltool resave IN OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = tools::Arguments(argc, argv);
  if (args.size() != 3 || args[0] != "resave") return Usage();
  try {
    xml::TTevraXML doc(base::Env::Default());
    doc.LoadFromFile(args[1]);
    doc.SaveToFile(args[2]);
  } catch (const base::EError& e) {
    tools::Err(e.Message() + "\n");
    return 1;
  } catch (const std::exception& e) {
    tools::Err(std::string(e.what()) + "\n");
    return 1;
  }
  return 0;
}
