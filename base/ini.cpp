#include "base/ini.h"

#include <string_view>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace base {
namespace {

// One line of the file as it stands, with what the profile rules see in it.
struct Line {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string text;   // the raw line without its end-of-line bytes
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed (quotes still on)
};

std::vector<Line> Parse(const std::string& data) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    // Lines end at LF (CR LF in files the program writes); a CR elsewhere
    // belongs to the value, as the profile API keeps it, so a two-line
    // message stored under one key reads back whole.
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    Line line;
    line.text = data.substr(pos, end - pos);
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    std::string t = Trim(line.text);
    if (!t.empty() && t[0] == '[') {
      line.kind = Line::kSection;
      size_t close = t.find(']');
      line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (!t.empty() && t[0] != ';') {
      line.kind = Line::kKey;
      size_t eq = t.find('=');
      line.name = Trim(t.substr(0, eq));
      if (eq != std::string::npos) line.value = Trim(t.substr(eq + 1));
    }
    lines.push_back(std::move(line));
    pos = end < data.size() ? end + 1 : end;
  }
  return lines;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Index of the first section line of that name, or npos.
size_t FindSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::kSection && AnsiSameText(lines[i].name, section)) return i;
  }
  return std::string::npos;
}

// End (exclusive) of the section that starts at line s.
size_t SectionEnd(const std::vector<Line>& lines, size_t s) {
  size_t i = s + 1;
  while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
  return i;
}

size_t FindKey(const std::vector<Line>& lines, size_t s, const std::string& key) {
  size_t end = SectionEnd(lines, s);
  for (size_t i = s + 1; i < end; ++i) {
    if (lines[i].kind == Line::kKey && AnsiSameText(lines[i].name, key)) return i;
  }
  return std::string::npos;
}

}  // namespace

TIniFile::TIniFile(std::string path, Env& env) : path_(std::move(path)), env_(&env) {}

namespace {
std::vector<Line> Load(Env& env, const std::string& path) {
  std::string data;
  if (!ReadFileToString(env, path, &data)) return {};
  return Parse(data);
}

void Save(Env& env, const std::string& path, const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    out += l.text;
    out += "\r\n";
  }
  if (!WriteStringToFile(env, path, out)) {
    throw EInOutError(Format("Нельзя произвести запись в  %s", {path}));
  }
}
}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  std::vector<Line> lines = Load(*env_, path_);
  size_t s = FindSection(lines, section);
  if (s == std::string::npos) return def;
  size_t k = FindKey(lines, s, key);
  if (k == std::string::npos) return def;
  return Unquote(lines[k].value);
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

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  std::vector<Line> lines = Load(*env_, path_);
  Line kv;
  kv.kind = Line::kKey;
  kv.name = key;
  kv.value = value;
  kv.text = key + "=" + value;
  size_t s = FindSection(lines, section);
  if (s == std::string::npos) {
    Line sec;
    sec.kind = Line::kSection;
    sec.name = section;
    sec.text = "[" + section + "]";
    lines.push_back(sec);
    lines.push_back(kv);
  } else {
    size_t k = FindKey(lines, s, key);
    if (k != std::string::npos) {
      kv.text = lines[k].name + "=" + value;
      lines[k] = kv;
    } else {
      // After the section's last non-blank line.
      size_t at = SectionEnd(lines, s);
      while (at > s + 1 && Trim(lines[at - 1].text).empty()) --at;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), kv);
    }
  }
  Save(*env_, path_, lines);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> out;
  for (const Line& l : Load(*env_, path_)) {
    if (l.kind == Line::kSection) out.push_back(l.name);
  }
  return out;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<Line> lines = Load(*env_, path_);
  std::vector<std::string> out;
  size_t s = FindSection(lines, section);
  if (s == std::string::npos) return out;
  size_t end = SectionEnd(lines, s);
  for (size_t i = s + 1; i < end; ++i) {
    if (lines[i].kind == Line::kKey) out.push_back(lines[i].name);
  }
  return out;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(Load(*env_, path_), section) != std::string::npos;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  std::vector<Line> lines = Load(*env_, path_);
  size_t s = FindSection(lines, section);
  return s != std::string::npos && FindKey(lines, s, key) != std::string::npos;
}

void TIniFile::EraseSection(const std::string& section) {
  std::vector<Line> lines = Load(*env_, path_);
  size_t s = FindSection(lines, section);
  if (s == std::string::npos) return;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s),
              lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, s)));
  Save(*env_, path_, lines);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  std::vector<Line> lines = Load(*env_, path_);
  size_t s = FindSection(lines, section);
  if (s == std::string::npos) return;
  size_t k = FindKey(lines, s, key);
  if (k == std::string::npos) return;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
  Save(*env_, path_, lines);
}

}  // namespace base
