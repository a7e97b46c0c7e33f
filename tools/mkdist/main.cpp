// mkdist: see mkdist.h and `mkdist --help`.
#include "tools/common/tool_console.h"
#include "tools/mkdist/mkdist.h"

int main(int argc, char** argv) {
  mkdist::Console console{tools::Out, tools::Err};
  return mkdist::Main(tools::Arguments(argc, argv), base::Env::Default(), console);
}
