#include "xml/entities.h"

#include <array>

#include "base/strings.h"

namespace xml {

const EntityRow kEntityTable[kEntityRowCount] = {
    {'\xAB', "lt"}, {'\xBB', "gt"}, {'<', nullptr},    {'>', nullptr},    {'\'', nullptr},
    {'"', nullptr}, {'&', nullptr}, {'\xAB', nullptr}, {'\xBB', nullptr}, {'/', nullptr},
};

std::string EntityWrittenForm(const EntityRow& row) {
  if (row.name) return base::Format("&%s;", {row.name});
  return base::Format("&#%d;", {static_cast<int>(static_cast<unsigned char>(row.character))});
}

namespace {

struct Forms {
  std::array<std::string, kEntityRowCount> written;
  // For each byte, the written form of the first row holding it, or empty.
  std::array<std::string, 256> encoded;

  Forms() {
    for (int i = 0; i < kEntityRowCount; ++i) {
      written[i] = EntityWrittenForm(kEntityTable[i]);
      std::string& slot = encoded[static_cast<unsigned char>(kEntityTable[i].character)];
      if (slot.empty()) slot = written[i];
    }
  }
};

const Forms& TheForms() {
  static const Forms forms;
  return forms;
}

// The first row whose written form begins text at `at`, or -1.
int RowAt(std::string_view text, size_t at) {
  const Forms& forms = TheForms();
  const std::string_view rest = text.substr(at);
  for (int row = 0; row < kEntityRowCount; ++row) {
    if (rest.starts_with(forms.written[row])) return row;
  }
  return -1;
}

}  // namespace

// Decoding row by row, each time searching again from the start after a
// replacement, gives the same as this one scan because of what the table
// is like:
// - Every written form starts with "&" and holds no other "&" and no
//   character of the table, and none is the start of another. So the forms
//   in the text never overlap, each "&" starts at most one, and a
//   replacement can never join text into a new form: only a "&" it puts in
//   can start one.
// - Only row 7 ("&#38;") puts in a "&". Its own search would find the new
//   "&" again at once when "#38;" follows, so every directly following
//   "#38;" folds into that one "&". The rows before 7 have had their turn by
//   then; the rows after it still come, so the "&" that is left may start a
//   form of rows 8 to 10 with what follows it.
// The scan thus never steps back: it looks only ahead of the "&" it is at.
std::string DecodeEntities(std::string_view text) {
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  const Forms& forms = TheForms();
  constexpr int kAmpRow = 6;  // "&#38;"
  const std::string_view ampRest = std::string_view(forms.written[kAmpRow]).substr(1);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  while (amp != std::string_view::npos) {
    out.append(text, from, amp - from);
    int row = RowAt(text, amp);
    if (row < 0) {
      out += '&';
      from = amp + 1;
    } else {
      from = amp + forms.written[row].size();
      if (row == kAmpRow) {
        while (text.substr(from).starts_with(ampRest)) from += ampRest.size();
        // The "&" and what follows, as the later rows see it.
        for (int later = kAmpRow + 1; later < kEntityRowCount; ++later) {
          const std::string_view laterRest = std::string_view(forms.written[later]).substr(1);
          if (text.substr(from).starts_with(laterRest)) {
            row = later;
            from += laterRest.size();
            break;
          }
        }
      }
      out += kEntityTable[row].character;
    }
    amp = text.find('&', from);
  }
  out.append(text, from, std::string_view::npos);
  return out;
}

std::string EncodeEntities(std::string_view text) {
  const Forms& forms = TheForms();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const std::string& form = forms.encoded[static_cast<unsigned char>(c)];
    if (form.empty()) {
      out += c;
    } else {
      out += form;
    }
  }
  return out;
}

}  // namespace xml
