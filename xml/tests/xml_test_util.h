// Helpers shared by the XML library's tests, fuzz target and benchmark.
#pragma once

#include <string>
#include <string_view>

#include "xml/entities.h"
#include "xml/xml.h"

namespace xml::testing {

// Entity decoding done the slow, obvious way: for each row, find the
// leftmost written form from the start of the text, replace it, search
// again from the start. The library's linear decoder must agree with it.
inline std::string DecodeEntitiesByRestart(std::string_view text) {
  std::string s(text);
  for (const EntityRow& row : kEntityTable) {
    const std::string form = EntityWrittenForm(row);
    for (size_t at; (at = s.find(form)) != std::string::npos;) s.replace(at, form.size(), 1, row.character);
  }
  return s;
}

// Appends a child with this name and text (stored entity-decoded).
inline TXMLElement* Add(TXMLElement& parent, const char* name, const char* text = "") {
  TXMLElement* e = parent.AddChild();
  e->SetName(name);
  e->SetText(text);
  return e;
}

// A compact picture of a subtree for comparisons:
//   name[attr=value;...]/'text'(child,child)
// with "[...]" only when there are attributes, "/" only when SelfClosing,
// "'text'" only when there is text, "(...)" only when there are children.
inline std::string Dump(const TXMLElement& e) {
  std::string out = e.Name();
  if (e.Attributes().Count() > 0) {
    out += '[';
    for (int i = 0; i < e.Attributes().Count(); ++i) {
      if (i) out += ';';
      out += e.Attributes().Item(i)->Name() + "=" + e.Attributes().Item(i)->Value();
    }
    out += ']';
  }
  if (e.SelfClosing()) out += '/';
  if (!e.Text().empty()) out += "'" + e.Text() + "'";
  if (e.ChildCount() > 0) {
    out += '(';
    for (int i = 0; i < e.ChildCount(); ++i) {
      if (i) out += ',';
      out += Dump(*e.Child(i));
    }
    out += ')';
  }
  return out;
}

// UTF-8 bytes of a u8 literal (narrow literals are recoded to
// Windows-1251 by the compiler).
inline std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace xml::testing
