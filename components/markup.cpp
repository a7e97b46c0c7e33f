#include "components/markup.h"

#include <algorithm>

namespace components {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// A recognised tag's effect, or nothing for text that is simply dropped.
bool RecogniseTag(std::string_view tag, TTagInfo& info) {
  struct StyleTag {
    std::string_view text;
    std::uint8_t isClose;
    TFontStyles style;
  };
  static constexpr StyleTag kStyleTags[] = {
      {"<b>", 0, fsBold},      {"</b>", 1, fsBold},      {"<i>", 0, fsItalic},
      {"</i>", 1, fsItalic},   {"<u>", 0, fsUnderline},  {"</u>", 1, fsUnderline},
  };
  for (const StyleTag& s : kStyleTags) {
    if (tag == s.text) {
      info.IsClose = s.isClose;
      info.Color = clNone;
      info.Style = s.style;
      return true;
    }
  }
  if (tag == "</color>") {
    info.IsClose = 1;
    info.Color = clDefault;
    return true;
  }
  constexpr std::string_view kColorOpen = "<color=";
  if (tag.size() > kColorOpen.size() && tag.substr(0, kColorOpen.size()) == kColorOpen &&
      tag.back() == '>') {
    std::string_view value = tag.substr(kColorOpen.size(), tag.size() - kColorOpen.size() - 1);
    std::optional<TColor> c = ParseColor(value);
    // clNone marks style tags, so a colour tag naming it draws in the base colour.
    info.Color = c && *c != clNone ? *c : clDefault;
    return true;
  }
  return false;
}

}  // namespace

TMarkup ParseMarkup(std::string_view text) {
  TMarkup m;
  m.Plain.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '<') {
      std::size_t close = text.find('>', i);
      std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
      TTagInfo info;
      if (RecogniseTag(text.substr(i, end - i), info)) {
        info.Position = m.Plain.size();
        m.Tags.push_back(info);
      }
      i = end;
      continue;
    }
    if (c == kLf) {
      if (m.Plain.empty() || m.Plain.back() != kCr) m.Plain.push_back(kCr);
    } else {
      m.Plain.push_back(c);
    }
    ++i;
  }
  return m;
}

std::string StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i);
      if (close == std::string_view::npos) break;
      i = close + 1;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

void ApplyTag(const TTagInfo& tag, TFontStyles& style, TColor& color) {
  if (tag.Color != clNone) {
    color = tag.Color;
  } else if (tag.IsClose) {
    style = static_cast<TFontStyles>(style & ~tag.Style);
  } else {
    style = static_cast<TFontStyles>(style | tag.Style);
  }
}

std::vector<int> MarkupCharWidths(const TMarkup& markup, TFontStyles baseStyle,
                                  const MeasureCharFn& measure) {
  std::vector<int> widths(markup.Plain.size());
  TFontStyles style = baseStyle;
  TColor color = clDefault;
  std::size_t t = 0;
  for (std::size_t i = 0; i < markup.Plain.size(); ++i) {
    for (; t < markup.Tags.size() && markup.Tags[t].Position <= i; ++t) ApplyTag(markup.Tags[t], style, color);
    unsigned char ch = static_cast<unsigned char>(markup.Plain[i]);
    widths[i] = std::max(0, measure(ch == kCr ? ' ' : ch, style));
  }
  return widths;
}

std::vector<std::size_t> BreakMarkupLines(std::string_view plain, const std::vector<int>& widths,
                                          int maxWidth, bool wordWrap) {
  std::vector<std::size_t> starts{0};
  if (!wordWrap) return starts;
  std::size_t lineStart = 0;
  long long lineWidth = 0;
  std::size_t i = 0;
  while (i < plain.size()) {
    if (plain[i] == kCr) {
      starts.push_back(i + 1);
      lineStart = i + 1;
      lineWidth = 0;
      ++i;
      continue;
    }
    lineWidth += i < widths.size() ? widths[i] : 0;
    if (lineWidth <= maxWidth) {
      ++i;
      continue;
    }
    // The line overflows at i: break after the last space in it.
    std::size_t space = i;
    while (space > lineStart && plain[space] != ' ') --space;
    std::size_t next;
    if (space > lineStart) {
      next = space + 1;
    } else if (i >= lineStart + 2) {
      next = i;
    } else {
      // Not even two characters fit: breaking would cut after every one.
      return {0};
    }
    starts.push_back(next);
    lineStart = next;
    lineWidth = 0;
    i = next;
  }
  // A CR as the very last character leaves no text for a further line.
  if (starts.size() > 1 && starts.back() >= plain.size()) starts.pop_back();
  return starts;
}

std::vector<TMarkupRun> LayoutMarkupRuns(const TMarkup& markup, const std::vector<int>& widths,
                                         const std::vector<std::size_t>& lineStarts,
                                         TFontStyles baseStyle) {
  std::vector<TMarkupRun> runs;
  TFontStyles style = baseStyle;
  TColor color = clDefault;
  std::size_t tag = 0, nextLine = 1;
  TMarkupRun run{0, 0, 0, 0, {}, style, color};
  const std::size_t n = markup.Plain.size();
  for (std::size_t i = 0; i <= n; ++i) {
    bool newLine = nextLine < lineStarts.size() && lineStarts[nextLine] == i;
    bool hasTag = tag < markup.Tags.size() && markup.Tags[tag].Position <= i;
    if (newLine || hasTag || i == n) {
      std::size_t line = run.Line;
      int x = run.X + run.Width;
      if (!run.Text.empty()) runs.push_back(std::move(run));
      if (i == n) break;
      if (newLine) {
        ++line;
        ++nextLine;
        x = 0;
      }
      for (; tag < markup.Tags.size() && markup.Tags[tag].Position <= i; ++tag) {
        ApplyTag(markup.Tags[tag], style, color);
      }
      run = TMarkupRun{line, i, x, 0, {}, style, color};
    }
    char c = markup.Plain[i];
    run.Text.push_back(c == kCr ? ' ' : c);
    run.Width += i < widths.size() ? widths[i] : 0;
  }
  return runs;
}

}  // namespace components
