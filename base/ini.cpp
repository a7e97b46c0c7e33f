#include "base/ini.h"

#include <optional>
#include <string_view>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace base {
namespace {

// How the file's bytes are stored. A file that starts with a byte-order
// mark is text in that Unicode form (as a Notepad-saved file may be) and is
// written back in it; anything else is Windows-1251.
enum class Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be };

// The blanks the profile rules trim around names, values and lines: space,
// tab, line ends, vertical tab, form feed and the DOS end-of-file byte 0x1A
// (not the no-break space 0xA0, nor other control bytes).
bool IsBlank(char c) {
  switch (static_cast<unsigned char>(c)) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case 0x1A:
      return true;
    default:
      return false;
  }
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimBlanksLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// One line of the file with what the profile rules see in it.
struct Line {
  enum Kind { kBlank, kSection, kKey } kind = kBlank;
  std::string raw;    // the line as stored (ANSI, or UTF-8 for Unicode files), no line end
  std::string end = "\r\n";  // its line end as stored ("" for a last line without one)
  std::string name;   // section: between "[" and the last "]"; key: before "="; trimmed, Windows-1251
  std::string value;  // key: trimmed value, quotes still on
  bool hasValue = false;  // key: the line has an "="
};

struct Document {
  Encoding encoding = Encoding::kAnsi;
  std::vector<Line> lines;
};

Line ParseLine(std::string raw, Encoding enc) {
  Line line;
  std::string text = enc == Encoding::kAnsi ? raw : Utf8ToAnsi(raw);
  line.raw = std::move(raw);
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return line;
  size_t close = t.rfind(']');
  if (t[0] == '[' && close != std::string_view::npos && close > 0) {
    line.kind = Line::kSection;
    line.name = std::string(TrimBlanks(t.substr(1, close - 1)));
    return line;
  }
  line.kind = Line::kKey;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    line.name = std::string(t);
    return line;
  }
  line.name = std::string(TrimBlanks(t.substr(0, eq)));
  line.value = std::string(TrimBlanksLeft(t.substr(eq + 1)));
  line.hasValue = true;
  return line;
}

// UTF-16 bytes (after the mark) to UTF-8, two bytes at a time.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string u;
  u.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    u.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  return Utf16ToUtf8(u);
}

std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian) {
  std::u16string u = Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(u.size() * 2);
  for (char16_t c : u) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

Document ParseDocument(std::string_view data) {
  Document doc;
  std::string text;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.encoding = Encoding::kUtf8;
    text = std::string(data.substr(3));
  } else if (data.substr(0, 2) == "\xFF\xFE") {
    doc.encoding = Encoding::kUtf16Le;
    text = Utf16BytesToUtf8(data.substr(2), false);
  } else if (data.substr(0, 2) == "\xFE\xFF") {
    doc.encoding = Encoding::kUtf16Be;
    text = Utf16BytesToUtf8(data.substr(2), true);
  } else {
    text = std::string(data);
  }
  // A line ends at CR LF, LF or a lone CR; each keeps its own end.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    doc.lines.push_back(ParseLine(text.substr(pos, end - pos), doc.encoding));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    doc.lines.back().end = text.substr(end, pos - end);
  }
  return doc;
}

EInOutError WriteError(const std::string& path) {
  return EInOutError(Format("Нельзя произвести запись в  %s", {path}));
}

std::optional<Document> Load(Env& env, const std::string& path) {
  std::string data;
  if (!ReadFileToString(env, path, &data)) return std::nullopt;
  return ParseDocument(data);
}

Document LoadOrEmpty(Env& env, const std::string& path) {
  std::optional<Document> doc = Load(env, path);
  return doc ? std::move(*doc) : Document();
}

// The document a write starts from: a missing file is an empty one, but a
// file that exists and cannot be read is never replaced by the few lines of
// one write.
Document LoadForWrite(Env& env, const std::string& path) {
  if (std::optional<Document> doc = Load(env, path)) return std::move(*doc);
  if (env.FileExists(path)) throw WriteError(path);
  return Document();
}

// A line made by the writer, from Windows-1251 text.
Line MakeLine(const std::string& text, Encoding enc) {
  return ParseLine(enc == Encoding::kAnsi ? text : AnsiToUtf8(text), enc);
}

// The file's bytes are replaced in place (RewriteFile): a hidden or system
// file is written as any other, and a failed write leaves it as it was.
void Save(Env& env, const std::string& path, const Document& doc) {
  std::string text;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& l = doc.lines[i];
    text += l.raw;
    // A last line without an end gets one when the writer put a line after it.
    text += l.end.empty() && i + 1 < doc.lines.size() ? "\r\n" : l.end;
  }
  std::string out;
  switch (doc.encoding) {
    case Encoding::kAnsi: out = std::move(text); break;
    case Encoding::kUtf8: out = "\xEF\xBB\xBF" + text; break;
    case Encoding::kUtf16Le: out = "\xFF\xFE" + Utf8ToUtf16Bytes(text, false); break;
    case Encoding::kUtf16Be: out = "\xFE\xFF" + Utf8ToUtf16Bytes(text, true); break;
  }
  if (!RewriteFile(env, path, out)) throw WriteError(path);
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// The lines [begin, end) of one section's body. The lines before the first
// section header form a section with the empty name.
struct SectionRange {
  size_t header;  // npos for the leading nameless section
  size_t begin, end;
};

size_t BodyEnd(const std::vector<Line>& lines, size_t from) {
  while (from < lines.size() && lines[from].kind != Line::kSection) ++from;
  return from;
}

// Every section of that name (trimmed, letter case ignored), in file order.
std::vector<SectionRange> FindSections(const std::vector<Line>& lines, std::string_view section) {
  std::string_view want = TrimBlanks(section);
  std::vector<SectionRange> out;
  if (want.empty()) out.push_back({std::string::npos, 0, BodyEnd(lines, 0)});
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::kSection && AnsiSameText(lines[i].name, want)) {
      out.push_back({i, i + 1, BodyEnd(lines, i + 1)});
    }
  }
  return out;
}

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
  std::vector<SectionRange> all = FindSections(lines, section);
  if (all.empty()) return std::nullopt;
  return all.front();
}

size_t FindKey(const std::vector<Line>& lines, const SectionRange& s, std::string_view key) {
  std::string_view want = TrimBlanks(key);
  for (size_t i = s.begin; i < s.end; ++i) {
    if (lines[i].kind == Line::kKey && AnsiSameText(lines[i].name, want)) return i;
  }
  return std::string::npos;
}

}  // namespace

TIniFile::TIniFile(std::string path, Env& env) : path_(std::move(path)), env_(&env) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  // The default loses its trailing spaces, as the system's does.
  std::string fallback = def;
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  std::optional<Document> doc = Load(*env_, path_);
  if (!doc) return fallback;
  std::optional<SectionRange> s = FindSection(doc->lines, section);
  if (!s) return fallback;
  size_t k = FindKey(doc->lines, *s, key);
  if (k == std::string::npos || !doc->lines[k].hasValue) return fallback;
  return Unquote(doc->lines[k].value);
}

int64_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int64_t def) const {
  std::string v = ReadString(section, key, "");
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    int64_t out = 0;
    for (size_t i = 2; i < v.size(); ++i) {
      char c = v[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0 || out > (INT64_MAX >> 4)) return def;
      out = out * 16 + d;
    }
    return out;
  }
  return StrToIntDef(v, def);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  Document doc = LoadForWrite(*env_, path_);
  std::string name(TrimBlanks(key));
  // Leading blanks of the value are not written (they would not be read).
  std::string v(TrimBlanksLeft(value));
  std::optional<SectionRange> s = FindSection(doc.lines, section);
  if (!s) {
    // Built in steps: g++ 12 -O3 warns falsely (-Wrestrict) on "[" + s + "]".
    std::string header = "[";
    header += TrimBlanks(section);
    header += ']';
    doc.lines.push_back(MakeLine(header, doc.encoding));
    doc.lines.push_back(MakeLine(name + "=" + v, doc.encoding));
  } else {
    size_t k = FindKey(doc.lines, *s, name);
    if (k != std::string::npos) {
      Line& line = doc.lines[k];
      if (line.hasValue && line.value == v) return;  // nothing to change
      // The key keeps its spelling in the file, and the line its end.
      Line changed = MakeLine(line.name + "=" + v, doc.encoding);
      changed.end = line.end;
      line = std::move(changed);
    } else {
      // After the section's last non-blank line.
      size_t at = s->end;
      while (at > s->begin && doc.lines[at - 1].kind == Line::kBlank) --at;
      doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at),
                       MakeLine(name + "=" + v, doc.encoding));
    }
  }
  Save(*env_, path_, doc);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) {
  WriteString(section, key, IntToStr(value));
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> out;
  for (const Line& l : LoadOrEmpty(*env_, path_).lines) {
    if (l.kind == Line::kSection && !l.name.empty()) out.push_back(l.name);
  }
  return out;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  Document doc = LoadOrEmpty(*env_, path_);
  std::vector<std::string> out;
  std::optional<SectionRange> s = FindSection(doc.lines, section);
  if (!s) return out;
  for (size_t i = s->begin; i < s->end; ++i) {
    const Line& l = doc.lines[i];
    // Listed: keys with a name and an "=". Lines starting with ";" are
    // comments: readable by name, never listed.
    if (l.kind == Line::kKey && l.hasValue && !l.name.empty() && l.name[0] != ';') {
      out.push_back(l.name);
    }
  }
  return out;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(LoadOrEmpty(*env_, path_).lines, section).has_value();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  std::string want(TrimBlanks(key));
  for (const std::string& name : ReadSection(section)) {
    if (AnsiSameText(name, want)) return true;
  }
  return false;
}

void TIniFile::EraseSection(const std::string& section) {
  std::optional<Document> doc = Load(*env_, path_);
  if (!doc) return;
  // The first section of that name goes (a duplicate after it stays).
  for (const SectionRange& s : FindSections(doc->lines, section)) {
    if (s.header == std::string::npos) continue;  // the nameless lead stays
    doc->lines.erase(doc->lines.begin() + static_cast<std::ptrdiff_t>(s.header),
                     doc->lines.begin() + static_cast<std::ptrdiff_t>(s.end));
    Save(*env_, path_, *doc);
    return;
  }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  std::optional<Document> doc = Load(*env_, path_);
  if (!doc) return;
  // The first such key of any section of that name.
  for (const SectionRange& s : FindSections(doc->lines, section)) {
    if (s.header == std::string::npos) continue;
    size_t k = FindKey(doc->lines, s, key);
    if (k != std::string::npos) {
      doc->lines.erase(doc->lines.begin() + static_cast<std::ptrdiff_t>(k));
      Save(*env_, path_, *doc);
      return;
    }
  }
}

}  // namespace base
