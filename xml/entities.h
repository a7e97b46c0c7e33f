// The dialect's entity table and the two conversions over it.
//
// The table has ten rows, searched in order; each is a character and an
// optional entity name. A named row is written "&name;", an unnamed one
// "&#code;" with the character's Windows-1251 code. The named entities lt
// and gt stand for the guillemets 0xAB and 0xBB (not for < and >); the
// writer writes < and > as numeric entities, so reader and writer agree.
#pragma once

#include <string>
#include <string_view>

namespace xml {

struct EntityRow {
  char character;
  const char* name;  // nullptr for a numeric row
};

inline constexpr int kEntityRowCount = 10;
extern const EntityRow kEntityTable[kEntityRowCount];

// The written form of a row: "&lt;" or "&#60;".
std::string EntityWrittenForm(const EntityRow& row);

// For each row in order, replaces every occurrence of its written form by
// its character, as if the search restarted from the start of the text
// after each replacement (so "&#38;#38;" becomes "&"). Runs in one scan,
// in time linear in the text.
std::string DecodeEntities(std::string_view text);

// Replaces each character found in the table by the written form of the
// first row holding it: 0xAB -> "&lt;", 0xBB -> "&gt;", < > ' " & / ->
// "&#60;" "&#62;" "&#39;" "&#34;" "&#38;" "&#47;".
std::string EncodeEntities(std::string_view text);

}  // namespace xml
