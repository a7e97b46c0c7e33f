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

#include "base/errors.h"
#include "base/text.h"
#include "tools/xmltool/args.h"
#include "xml/xml.h"

namespace {

void PrintLine(std::FILE* to, const std::string& ansi) {
  const std::string utf8 = base::AnsiToUtf8(ansi) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), to);
  std::fflush(to);
}

int Usage() {
  PrintLine(stderr, "usage: xmltool resave IN OUT");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = ToolArguments(argc, argv);
  if (args.size() != 3 || args[0] != "resave") return Usage();
  try {
    xml::TTevraXML doc;
    doc.LoadFromFile(args[1]);
    doc.SaveToFile(args[2]);
  } catch (const base::EError& e) {
    PrintLine(stderr, e.Message());
    return 1;
  } catch (const std::exception& e) {
    PrintLine(stderr, e.what());
    return 1;
  }
  return 0;
}
