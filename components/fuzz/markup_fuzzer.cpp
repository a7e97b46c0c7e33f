// Mark-up parsing, line breaking and run layout on arbitrary text: the
// first byte picks the line width, every character is 1..8 pixels wide.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "components/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int maxWidth = static_cast<int>(data[0]) - 16;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  components::TMarkup m = components::ParseMarkup(text);
  auto measure = [](unsigned char ch, components::TFontStyles style) { return 1 + (ch + style) % 8; };
  std::vector<int> widths = components::MarkupCharWidths(m, 0, measure);
  for (bool wrap : {false, true}) {
    std::vector<std::size_t> starts = components::BreakMarkupLines(m.Plain, widths, maxWidth, wrap);
    std::size_t total = 0;
    for (const components::TMarkupRun& r : components::LayoutMarkupRuns(m, widths, starts, 0)) {
      total += r.Text.size();
      if (r.Line >= starts.size() || r.Start + r.Text.size() > m.Plain.size()) __builtin_trap();
    }
    if (total != m.Plain.size()) __builtin_trap();
  }
  (void)components::StripTags(text);
  return 0;
}
