#include "xml/entities.h"

#include <array>
#include <cstring>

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

// Replaces every occurrence of `form` in text by `c` with the result of
// replacing the leftmost occurrence again and again until none is left.
// A replacement can make a new occurrence only through the character it
// puts in: every written form starts with "&" and holds no other character
// of the table, so only a "&" can, and only as the start of a new
// occurrence right where it was put. The scan therefore never looks back:
// after putting "&" it just takes every directly following copy of the
// rest of the form ("#38;" for "&#38;"), each of which the restarting
// search would have turned into that same "&" again.
void ReplaceRow(std::string& text, const std::string& form, char c) {
  size_t hit = text.find(form);
  if (hit == std::string::npos) return;
  const std::string_view rest = std::string_view(form).substr(1);
  const bool rebuilds = c == form[0];
  // Replacements only shorten the text, so it is compacted in place: the
  // write position never passes the read position, and the search only
  // reads bytes not yet written over.
  char* const p = text.data();
  size_t read = 0, write = 0;
  while (hit != std::string::npos) {
    std::memmove(p + write, p + read, hit - read);
    write += hit - read;
    p[write++] = c;
    read = hit + form.size();
    if (rebuilds) {
      while (std::string_view(text).substr(read, rest.size()) == rest) read += rest.size();
    }
    hit = text.find(form, read);
  }
  std::memmove(p + write, p + read, text.size() - read);
  text.resize(write + text.size() - read);
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
  std::string out(text);
  if (text.find('&') == std::string_view::npos) return out;
  const Forms& forms = TheForms();
  for (int i = 0; i < kEntityRowCount; ++i) {
    ReplaceRow(out, forms.written[i], kEntityTable[i].character);
  }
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
