// The writer: one line per start tag and one per end tag, indented by
// depth, joined with CR LF; UTF-8 documents get every line in UTF-8.
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/text.h"
#include "xml/entities.h"
#include "xml/xml.h"

namespace xml {

std::string TXMLAttributes::AsString() const {
  std::string out;
  for (const auto& a : items_) {
    out += ' ';
    out += base::Format("%s=\"%s\"", {a->Name(), EncodeEntities(a->Value())});
  }
  return out;
}

namespace {

struct LineStyle {
  std::string unit;  // indentation unit; empty when nothing is indented
  bool rawText = false;
  bool utf8 = false;
};

LineStyle StyleOf(const TXMLElement& element) {
  LineStyle s;
  const TXML* doc = element.GetDocument();
  if (!doc) return s;
  if (!doc->NoIndent && !doc->EmptyIndentUnit) s.unit = doc->IndentWithTabs ? "\t" : "  ";
  s.rawText = doc->RawText;
  s.utf8 = doc->Utf8;
  return s;
}

void Put(const LineStyle& style, int level, std::string line, std::vector<std::string>* lines) {
  std::string indent;
  indent.reserve(style.unit.size() * level);
  for (int i = 0; i < level && !style.unit.empty(); ++i) indent += style.unit;
  line.insert(0, indent);
  lines->push_back(style.utf8 ? base::AnsiToUtf8(line) : std::move(line));
}

// Whether an end tag follows the element's children.
bool HasEndLine(const TXMLElement& e) {
  return !e.IsProlog() && !e.SelfClosing() && e.ChildCount() > 0;
}

void PutStart(const LineStyle& style, int level, const TXMLElement& e,
              std::vector<std::string>* lines) {
  const std::string attrs = e.Attributes().AsString();
  std::string line;
  if (e.IsProlog()) {
    line = base::Format("<?%s%s?>", {e.Name(), attrs});
  } else if (e.SelfClosing()) {
    line = base::Format("<%s%s/>", {e.Name(), attrs});
  } else {
    const std::string text = style.rawText ? e.Text() : EncodeEntities(e.Text());
    line = "<" + e.Name() + attrs + ">" + text;
    if (e.ChildCount() == 0) line += "</" + e.Name() + ">";
  }
  Put(style, level, std::move(line), lines);
}

}  // namespace

void WriteElement(const TXMLElement* element, std::vector<std::string>* lines) {
  if (!lines || !element) return;
  const LineStyle style = StyleOf(*element);
  // Depth-first with an explicit stack (no recursion on deep trees); the
  // level grows by one per step down, so it is counted once at the top.
  struct Frame {
    const TXMLElement* e;
    int level;
    int nextChild;
  };
  std::vector<Frame> stack{{element, element->Level(), 0}};
  PutStart(style, stack.back().level, *element, lines);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.nextChild < f.e->ChildCount()) {
      const TXMLElement* child = f.e->Child(f.nextChild++);
      const int level = f.level + 1;
      PutStart(style, level, *child, lines);
      stack.push_back({child, level, 0});
      continue;
    }
    if (HasEndLine(*f.e)) Put(style, f.level, base::Format("</%s>", {f.e->Name()}), lines);
    stack.pop_back();
  }
}

void TXML::SaveToFile(const std::string& fileName) {
  if (ReadOnly) {
    throw EXMLError(
        base::Format("Ошибка сохранения в файл %s. Документ только для чтения", {fileName}));
  }
  TXMLElement& prolog = Prolog();
  prolog.Clear();
  prolog.SetName("xml");
  prolog.Attributes().Add("version", "1.0");
  prolog.Attributes().Add("encoding", Utf8 ? "UTF-8" : "windows-1251");
  InitStructure();

  std::vector<std::string> lines;
  WriteElement(&Prolog(), &lines);
  WriteElement(&Root(), &lines);
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  // The whole text is made before the file is touched, then written into
  // the existing file from its start and cut there (no remains of a longer
  // one stay behind; a hidden or system file is written as any other). A
  // failed write leaves the file as it was.
  if (!base::RewriteFile(env_, fileName, bytes)) {
    throw base::EInOutError(base::Format("Не удалось записать файл %s.", {fileName}));
  }
}

}  // namespace xml
