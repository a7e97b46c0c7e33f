// Fuzz target: any bytes given to the parser end in a tree or a failure
// message, never a crash, a hang or a read out of bounds. Whatever was
// built is written out and parsed again, and on short inputs the linear
// entity decoder is checked against the restarting search it replaces.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "xml/entities.h"
#include "xml/tests/xml_test_util.h"
#include "xml/xml.h"

namespace {

void ParseQuietly(xml::TXML& doc, const std::string& data) {
  try {
    doc.Parse(data.data(), static_cast<int64_t>(data.size()));
  } catch (const xml::EXMLError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Parsing reads no file; the Env is the one the documents take.
  base::Env& env = base::Env::Default();
  xml::TXML doc(env);
  doc.KeepTrailingSpaces = size % 2 == 1;
  ParseQuietly(doc, input);

  std::vector<std::string> lines;
  xml::WriteElement(&doc.Prolog(), &lines);
  xml::WriteElement(&doc.Root(), &lines);
  std::string written;
  for (const std::string& line : lines) written += line + "\r\n";
  xml::TXML again(env);
  ParseQuietly(again, written);

  if (size <= 512 && xml::DecodeEntities(input) != xml::testing::DecodeEntitiesByRestart(input)) {
    std::abort();
  }
  return 0;
}
