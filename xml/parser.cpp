// The parser of the product family's XML dialect, and loading a file.
//
// The data is read as items: the text of one tag, from its "<" to the first
// ">", followed by the content up to the next "<". CDATA sections and
// comments are taken whole inside content. Every item becomes a scratch
// element that is copied into the tree. There is no recovery: the first
// failure ends the parse with the product's message.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "base/text.h"
#include "xml/xml.h"

namespace xml {

namespace {

const char kBadChar[] = "xml.parse: документ поврежден [в содержимом обнаружен недопустимый символ #0]";
const char kNoProlog[] = "xml.parse: документ не является документом xml [не найдено начало пролога]";
const char kDataAfterProlog[] =
    "xml.parse: пролог документа xml не является корректным [между прологом и корневым "
    "элементов записаны данные]";
const char kBadPrologTag[] =
    "xml.parse: ошибка извлечения параметров пролога документа xml [не допустимый формат]";
const char kBadProlog[] =
    "xml.parse: пролог документа xml не является корректным [пролог записан в некорректном виде]";
const char kNoElement[] =
    "xml.parse: очередной элемент документа xml не найден [документ не является корректным]";
const char kBadTag[] =
    "xml.parse: ошибка извлечения параметров элемента в документе xml [не допустимый формат]";
const char kClosingWithAttributes[] =
    "xml.parse: ошибка в закрывающем тэге [закрывающий тэг xml не может иметь атрибутов]";
const char kClosingSelfClosing[] =
    "xml.parse: ошибка в закрывающем тэге [закрывающий тэг xml не может пустым]";
const char kLostTag[] = "xml.parse: ошибка в xml документе [потерянная связь тэга %s]";
const char kHierarchy[] = "xml.parse: ошибка в xml документе [нарушение иерархии]";

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Parses the text of one tag ("<...>") into element (cleared by the
// caller): name, attributes, SelfClosing. False when the tag has no valid
// form. For the prolog the name must be "?xml" and is stored as "xml".
bool ParseTag(std::string_view tag, bool prolog, TXMLElement* element) {
  if (tag.size() < 3 || tag.front() != '<' || tag.back() != '>') return false;
  std::string_view inner = tag.substr(1, tag.size() - 2);
  // A tab does not end the name: the dialect's writers never put one there.
  const size_t end = inner.find_first_of("\n\r ");
  std::string name(inner.substr(0, end));
  std::string_view rest = end == std::string_view::npos ? std::string_view() : inner.substr(end + 1);
  if (prolog) {
    if (!base::SameText(name, "?xml")) return false;
    name.erase(0, 1);
    if (rest.empty() || rest.back() != '?') return false;
    rest.remove_suffix(1);
  }
  if (name.empty()) return false;
  const std::string attrs = base::Trim(rest);
  if (attrs.empty() && name.back() == '/') {
    name.pop_back();
    element->SetSelfClosing(true);
  }
  element->SetName(name);

  enum { kName, kBeforeValue, kValue } state = kName;
  char quote = 0;
  std::string attrName, value, skipped;
  for (char c : attrs) {
    switch (state) {
      case kName:
        if (c == '=') {
          state = kBeforeValue;
          skipped.clear();
        } else {
          attrName += c;
        }
        break;
      case kBeforeValue:
        if (c == '"' || c == '\'') {
          quote = c;
          state = kValue;
        } else {
          skipped += c;
        }
        break;
      case kValue:
        if (c == quote) {
          element->Attributes().Add(base::Trim(attrName), value);
          attrName.clear();
          value.clear();
          state = kName;
        } else {
          value += c;
        }
        break;
    }
  }
  // Only a value opened by its quote and never closed breaks the tag. After
  // "=" everything up to a quote is passed over: an unquoted value ("b=c",
  // or "b=" with nothing) drops its attribute. When what was passed over
  // ends the tag with "/" ("<a b=c/>"), the tag is an empty-element tag as
  // its writer meant; read as an open element it would fail the document at
  // its parent's closing tag, and a settings file would lose everything.
  if (state == kValue) return false;
  if (state == kBeforeValue) {
    const std::string tail = base::Trim(skipped);
    if (!tail.empty() && tail.back() == '/') element->SetSelfClosing(true);
  }
  const std::string left = state == kName ? base::Trim(attrName) : std::string();
  if (left == "/") {
    element->SetSelfClosing(true);
  } else if (!left.empty()) {
    return false;
  }
  return true;
}

// The prolog is accepted with version "1.0" and a known encoding; the
// encoding decides how the rest of the data is read.
bool CheckProlog(const TXMLElement& prolog, bool* utf8) {
  if (prolog.Name() != "xml") return false;
  const TXMLAttribute* version = prolog.Attributes().Find("version");
  if (!version || !base::AnsiSameText(version->Value(), "1.0")) return false;
  const TXMLAttribute* encoding = prolog.Attributes().Find("encoding");
  if (!encoding) return false;
  if (base::AnsiSameText(encoding->Value(), "windows-1251")) {
    *utf8 = false;
  } else if (base::AnsiSameText(encoding->Value(), "utf-8")) {
    *utf8 = true;
  } else {
    return false;
  }
  return true;
}

// One 16-bit character in Windows-1251 ('?' when the code page lacks it),
// from a table made on first use.
char WideToAnsi(char16_t wide) {
  static const std::array<char, 65536> table = [] {
    std::array<char, 65536> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      const char16_t one = static_cast<char16_t>(i);
      t[i] = base::Utf16ToAnsi(std::u16string_view(&one, 1))[0];
    }
    return t;
  }();
  return table[wide];
}

class Parser {
 public:
  Parser(TXML& doc, const unsigned char* data, size_t length)
      : doc_(doc), data_(data), len_(length) {}

  void Run();

 private:
  struct Item {
    std::string tag, text;
  };

  [[noreturn]] void Fail(const std::string& message) const {
    throw EXMLError(message, static_cast<int64_t>(pos_));
  }

  // Reads the character at p. False for no character: a 0 byte, or in a
  // UTF-8 document a sequence that is broken, cut off by the end of the
  // data, or decodes to 0. Otherwise *c is the character in Windows-1251
  // and *next the offset behind its bytes.
  bool ReadChar(size_t p, char* c, size_t* next) const;
  // Reads one item at pos_. False when there is none: the data ends inside
  // a tag, or (except for the first item of the data) the tag is blank.
  bool ReadItem(Item* item);
  // At a "<!" in content: takes a CDATA section (its content goes to text)
  // or a comment (dropped) and moves pos_ behind it. False when it is
  // neither or its terminator never comes; then nothing is taken.
  bool TakeMarkup(std::string* text);
  // Reads an item into the cleared scratch element; SourcePos is where the
  // item began.
  void ReadElement(Item* item);

  TXML& doc_;
  const unsigned char* data_;
  size_t len_;
  size_t pos_ = 0;
  bool utf8_ = false;
  TXMLElement scratch_;
  // Where a search for a CDATA or comment terminator already ran to the
  // end of the data without finding one: later searches from further on
  // cannot find one either, so a hostile document of many unclosed
  // sections is not searched again and again.
  size_t noCdataCloseFrom_ = SIZE_MAX;
  size_t noCommentCloseFrom_ = SIZE_MAX;
};

bool Parser::ReadChar(size_t p, char* c, size_t* next) const {
  if (p >= len_) return false;
  const unsigned char b = data_[p];
  if (b == 0) return false;
  if (!utf8_ || b < 0x80) {
    *c = static_cast<char>(b);
    *next = p + 1;
    return true;
  }
  // Two bytes, or three when bit 0x20 of the first is set; the first byte
  // gives its low six bits. Four-byte sequences are not supported.
  const size_t n = (b & 0x20) ? 3 : 2;
  if (n > len_ - p) return false;
  uint32_t u = b & 0x3F;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char t = data_[p + k];
    if ((t & 0xC0) != 0x80) return false;
    u = (u << 6) | (t & 0x3F);
  }
  const char16_t wide = static_cast<char16_t>(u & 0xFFFF);
  if (wide == 0) return false;
  *c = WideToAnsi(wide);
  *next = p + n;
  return true;
}

bool Parser::TakeMarkup(std::string* text) {
  const std::string_view rest(reinterpret_cast<const char*>(data_) + pos_, len_ - pos_);
  const bool cdata = rest.size() >= kCdataOpen.size() &&
                     base::SameText(rest.substr(0, kCdataOpen.size()), kCdataOpen);
  if (!cdata && rest.substr(0, kCommentOpen.size()) != kCommentOpen) return false;
  const std::string_view close = cdata ? kCdataClose : kCommentClose;
  size_t& noneFrom = cdata ? noCdataCloseFrom_ : noCommentCloseFrom_;
  if (pos_ >= noneFrom) return false;
  // The terminator is matched on what was read so far, the opener
  // included, so "<!-->" is a whole comment. Terminators are ASCII, and
  // ASCII bytes are whole characters in either encoding, so a byte search
  // finds the same place. The characters up to it must all be readable.
  const size_t skip = cdata ? kCdataOpen.size() : 2;
  const size_t at = rest.find(close, skip);
  if (at == std::string_view::npos) {
    noneFrom = pos_;
    return false;
  }
  const size_t end = pos_ + at + close.size();
  std::string content;
  char c;
  for (size_t p = pos_, next; p < end; p = next) {
    if (!ReadChar(p, &c, &next)) {
      pos_ = p;
      Fail(kBadChar);
    }
    content += c;
  }
  if (cdata) text->append(content, kCdataOpen.size(), content.size() - kCdataOpen.size() - close.size());
  pos_ = end;
  return true;
}

bool Parser::ReadItem(Item* item) {
  item->tag.clear();
  item->text.clear();
  const bool firstOfData = pos_ == 0;
  bool inContent = false;
  bool firstChar = true;
  while (pos_ < len_) {
    char c;
    size_t next;
    if (!ReadChar(pos_, &c, &next)) Fail(kBadChar);
    const char after = next < len_ ? static_cast<char>(data_[next]) : '\0';
    // After a section is taken the step starts over at the new position,
    // so sections may follow each other and may end the data.
    if (inContent && c == '<' && after == '!' && TakeMarkup(&item->text)) continue;
    pos_ = next;
    if (!firstChar && c == '<') {
      --pos_;  // the "<" begins the next item
      if (IsBlank(item->text)) item->text.clear();
      return firstOfData || !IsBlank(item->tag);
    }
    firstChar = false;
    if (inContent) {
      item->text += c;
    } else {
      item->tag += c;
      if (c == '>') inContent = true;
    }
  }
  if (!inContent) return false;
  if (IsBlank(item->text)) item->text.clear();
  return true;
}

void Parser::ReadElement(Item* item) {
  scratch_.Clear();
  scratch_.SetSourcePos(static_cast<int64_t>(pos_));
  if (!ReadItem(item)) Fail(kNoElement);
  if (!ParseTag(item->tag, false, &scratch_)) Fail(kBadTag);
}

void Parser::Run() {
  doc_.Utf8 = false;
  doc_.Prolog().Clear();
  doc_.Root().Clear();
  pos_ = 0;

  Item item;
  if (!ReadItem(&item)) Fail(kNoProlog);
  item.tag = base::Trim(item.tag);
  if (!item.text.empty()) Fail(kDataAfterProlog);
  scratch_.Clear();
  if (!ParseTag(item.tag, true, &scratch_)) Fail(kBadPrologTag);
  if (!CheckProlog(scratch_, &utf8_)) Fail(kBadProlog);
  doc_.Utf8 = utf8_;
  doc_.Prolog().Assign(&scratch_);
  doc_.Prolog().SetSourcePos(0);

  ReadElement(&item);
  scratch_.SetText(item.text);
  doc_.Root().Assign(&scratch_);
  TXMLElement* current = &doc_.Root();

  while (pos_ < len_) {
    ReadElement(&item);
    std::string& text = item.text;
    if (!doc_.KeepTrailingSpaces) {
      text.erase(text.find_last_not_of(' ') + 1);
    }
    text.erase(text.find_last_not_of("\r\n") + 1);
    scratch_.SetText(text);

    const std::string& name = scratch_.Name();
    if (!name.empty() && name[0] == '/') {
      if (scratch_.Attributes().Count() > 0) Fail(kClosingWithAttributes);
      if (scratch_.SelfClosing()) Fail(kClosingSelfClosing);
      if (std::string_view(name).substr(1) != current->Name()) {
        Fail(base::Format(kLostTag, {name}));
      }
      // Whatever follows the root's end is not looked at.
      if (current == &doc_.Root()) return;
      current = current->Parent();
    } else {
      TXMLElement* child = current->AddChild();
      child->Assign(&scratch_);
      if (!child->SelfClosing()) current = child;
    }
    if (!current) Fail(kHierarchy);
  }
}

}  // namespace

void ParseXml(TXML* document, const char* data, int64_t length) {
  if (!document) throw EXMLError("xml.parse: не указан компонент xml.");
  if (!data) throw EXMLError("xml.parse: указатель на данные пуст.");
  if (length <= 0) throw EXMLError("xml.parse: данные xml пусты.");
  Parser parser(*document, reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(length));
  parser.Run();
}

void TXML::LoadFromFile(const std::string& fileName) {
  base::Env& env = env_;
  if (!env.FileExists(fileName)) {
    throw EXMLError(
        base::Format("XML: файл %s не найден. Загрузка документа прервана.", {fileName}));
  }
  std::unique_ptr<base::ReadableFile> file = env.OpenRead(fileName);
  if (!file) {
    throw EXMLError(base::Format(
        "XML: не удалось открыть файл %s. Загрузка документа прервана.", {fileName}));
  }
  const uint64_t size = file->Size();
  if (size == 0) {
    throw EXMLError(base::Format("XML: файл %s пуст. Загрузка документа прервана.", {fileName}));
  }
  // No settings file comes near this; a bigger one is refused as unread
  // rather than exhausting a 32-bit address space.
  constexpr uint64_t kMaxSize = uint64_t(1) << 30;
  std::string data;
  size_t done = 0;
  if (size <= kMaxSize) {
    data.resize(static_cast<size_t>(size));
    while (done < data.size()) {
      size_t got = 0;
      if (!file->ReadAt(done, data.data() + done, data.size() - done, &got) || got == 0) break;
      done += got;
    }
  }
  if (done < size) {
    throw EXMLError(base::Format(
        "XML: ошибка чтения из файла %s. Размер файла %d, прочитано %d байт. Вероятно, файл "
        "поврежден. Загрузка документа прервана.",
        {fileName, static_cast<unsigned long long>(size), static_cast<unsigned long long>(done)}));
  }
  file.reset();
  Parse(data.data(), static_cast<int64_t>(data.size()));
}

}  // namespace xml
