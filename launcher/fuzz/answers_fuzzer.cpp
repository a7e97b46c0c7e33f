// Answer files as they come: any bytes through the parser. A file it
// accepts, written back, must read back to the same answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  launcher::SetupAnswerFile answers;
  try {
    answers = launcher::ParseAnswerFile(bytes, "answers.ini");
  } catch (const launcher::EAnswerFile&) {
    return 0;
  }
  const std::string text = launcher::FormatAnswerFile(answers);
  try {
    if (launcher::FormatAnswerFile(launcher::ParseAnswerFile(text, "answers.ini")) != text) std::abort();
  } catch (const launcher::EAnswerFile&) {
    std::abort();
  }
  return 0;
}
