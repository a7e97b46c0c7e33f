// Entity decoding benchmark: time per MB of a text dense with entities at
// several sizes. A linear decoder keeps the same time per MB at every size.
// Two references are measured in the same run: a plain copy of the text
// with a count of its "&" bytes (the floor any decoder stands on), and the
// restarting search the decoder replaces, whose time per MB grows with the
// size (it is quadratic), so it runs only on small sizes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "xml/entities.h"
#include "xml/tests/xml_test_util.h"

namespace {

// Every written form of the table, and nested ampersands that decode again.
const char kPattern[] = "&lt;a&gt;&#60;b&#62;&#39;&#34;&#38;#38;#38;&#171;&#187;&#47;c ";

std::string DenseText(size_t size) {
  std::string s;
  s.reserve(size + sizeof kPattern);
  while (s.size() < size) s += kPattern;
  s.resize(size);
  return s;
}

volatile size_t sink;

// Best time of several runs, in milliseconds per MB of input.
template <class F>
double MsPerMb(const std::string& text, F f) {
  using clock = std::chrono::steady_clock;
  double best = 1e300;
  const auto stop = clock::now() + std::chrono::milliseconds(1000);
  for (int run = 0; run < 5 || (clock::now() < stop && run < 1000); ++run) {
    const auto t0 = clock::now();
    sink = f(text);
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    best = std::min(best, ms);
  }
  return best / (static_cast<double>(text.size()) / (1 << 20));
}

size_t Decode(const std::string& s) { return xml::DecodeEntities(s).size(); }
size_t Restart(const std::string& s) { return xml::testing::DecodeEntitiesByRestart(s).size(); }
size_t CopyAndCount(const std::string& s) {
  std::string copy(s);
  return copy.size() + static_cast<size_t>(std::count(copy.begin(), copy.end(), '&'));
}

}  // namespace

int main() {
  std::printf("entity decoding, text dense with entities (ms per MB, best of runs)\n");
  std::printf("%10s %12s %14s %8s\n", "size", "decoder", "copy+count", "ratio");
  for (size_t kb : {64, 256, 1024, 4096, 16384}) {
    const std::string text = DenseText(kb << 10);
    if (xml::DecodeEntities(text.substr(0, 4096)) !=
        xml::testing::DecodeEntitiesByRestart(text.substr(0, 4096))) {
      std::printf("decoder disagrees with the restarting search\n");
      return 1;
    }
    const double decode = MsPerMb(text, Decode);
    const double copy = MsPerMb(text, CopyAndCount);
    std::printf("%8zuKB %12.2f %14.2f %8.1f\n", kb, decode, copy, decode / copy);
  }
  std::printf("\nthe restarting search it replaces (ms per MB)\n");
  std::printf("%10s %12s %14s\n", "size", "restart", "decoder");
  for (size_t kb : {16, 32, 64, 128}) {
    const std::string text = DenseText(kb << 10);
    std::printf("%8zuKB %12.2f %14.2f\n", kb, MsPerMb(text, Restart), MsPerMb(text, Decode));
  }
  return 0;
}
