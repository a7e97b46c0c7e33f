// The product family's own XML library: a document is a tree of elements,
// each with a name, one text, an ordered attribute list and ordered child
// elements (mixed content is not represented). Texts and attribute values
// are held decoded (entities replaced by characters, see entities.h);
// encoding happens only on output.
//
// The library is platform-free: files are reached only through base::Env.
// Text is Windows-1251; a document marked Utf8 is converted on input and
// output only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "base/errors.h"

namespace xml {

class TXML;
class TXMLElement;

// A failure of loading, parsing or saving a document. Message() is the
// product's text; Offset() is the data offset at which the parser stopped
// (-1 for failures that are not about a position in the data).
class EXMLError : public base::EError {
 public:
  explicit EXMLError(std::string message, int64_t offset = -1)
      : EError(std::move(message)), offset_(offset) {}
  int64_t Offset() const { return offset_; }

 private:
  int64_t offset_;
};

// Optional user data attached to an element and copied with it. Derive,
// override Assign, and record the class in the element's DataClass so that
// copies of the element get an object of the same class.
class TXMLPersistent {
 public:
  virtual ~TXMLPersistent() = default;
  // Copies source into this object; the base copies nothing.
  virtual void Assign(const TXMLPersistent& source);
};

// The class of a Data object: makes a new object of that class (the virtual
// constructor). PersistentClassOf<T> is the one for class T.
using TXMLPersistentClass = std::unique_ptr<TXMLPersistent> (*)();
template <class T>
std::unique_ptr<TXMLPersistent> PersistentClassOf() {
  return std::make_unique<T>();
}

// One attribute: a name and a decoded value.
class TXMLAttribute {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  const std::string& Value() const { return value_; }
  // Stores the entity-decoded value.
  void SetValue(std::string_view value);
  // Copies Name and Value as stored (the value is not decoded again).
  void Assign(const TXMLAttribute& source);

 private:
  std::string name_;
  std::string value_;
};

// The ordered attribute list of one element; owns its items.
class TXMLAttributes {
 public:
  TXMLAttributes() = default;
  TXMLAttributes(const TXMLAttributes&) = delete;
  TXMLAttributes& operator=(const TXMLAttributes&) = delete;

  // Appends a new, empty attribute and returns it.
  TXMLAttribute* Add();
  // Appends an attribute with this name and the entity-decoded value.
  TXMLAttribute* Add(std::string_view name, std::string_view value);
  int Count() const { return static_cast<int>(items_.size()); }
  // The attribute at a 0-based index; nullptr outside 0 .. Count-1.
  TXMLAttribute* Item(int index) const;
  // The first attribute whose name equals `name` without regard to case
  // (Windows-1251 letters included), or nullptr.
  TXMLAttribute* Find(std::string_view name) const;
  void Clear() { items_.clear(); }
  // Clears the list, then copies every attribute of source in order.
  void Assign(const TXMLAttributes& source);
  // name="value" items (values entity-encoded) separated by one space, with
  // one space in front when there is any; empty for an empty list.
  std::string AsString() const;

 private:
  std::vector<std::unique_ptr<TXMLAttribute>> items_;
};

// One element. An element owns its attributes, its children and its Data.
// Children are made only by AddChild (or ChildByName) and destroyed by
// their parent (DeleteChild, Clear, or the parent's own destruction), so an
// element is always in its parent's Children list.
class TXMLElement {
 public:
  // A free-standing element without parent or document.
  TXMLElement();
  // Destroys the children first (without deep recursion), then the rest.
  ~TXMLElement();
  TXMLElement(const TXMLElement&) = delete;
  TXMLElement& operator=(const TXMLElement&) = delete;

  TXMLAttributes& Attributes() { return attributes_; }
  const TXMLAttributes& Attributes() const { return attributes_; }

  int ChildCount() const { return static_cast<int>(children_.size()); }
  // The child at a 0-based index; nullptr outside 0 .. ChildCount-1.
  TXMLElement* Child(int index) const;
  // Appends a new, empty child and returns it.
  TXMLElement* AddChild();
  // Destroys the child at index (ignored outside 0 .. ChildCount-1).
  void DeleteChild(int index);

  // The first child named `name`: compared exactly when the owning document
  // is CaseSensitive, otherwise without regard to case (also when there is
  // no document). An empty name finds nothing.
  TXMLElement* FindChild(std::string_view name) const;
  // FindChild, or else a new child of that name appended at the end.
  TXMLElement* ChildByName(std::string_view name);

  const std::string& Text() const { return text_; }
  // Stores the entity-decoded value; a non-empty Text clears SelfClosing.
  void SetText(std::string_view value);

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  bool IsProlog() const { return isProlog_; }
  TXMLElement* Parent() const { return parent_; }
  // Set only on a document's Root and Prolog.
  TXML* Document() const { return document_; }
  // Offset in the parsed data where the element's tag began; -1 for
  // elements made in code.
  int64_t SourcePos() const { return sourcePos_; }
  void SetSourcePos(int64_t pos) { sourcePos_ = pos; }
  bool SelfClosing() const { return selfClosing_; }
  void SetSelfClosing(bool value) { selfClosing_ = value; }

  TXMLPersistent* Data() const { return data_.get(); }
  void SetData(std::unique_ptr<TXMLPersistent> data) { data_ = std::move(data); }
  TXMLPersistentClass DataClass() const { return dataClass_; }
  void SetDataClass(TXMLPersistentClass cls) { dataClass_ = cls; }

  // Moves this element to `index` in its parent's Children; ignored without
  // a parent or outside 0 .. ChildCount-1.
  void SetIndex(int index);
  // The number of ancestors (0 for a root).
  int Level() const;
  // The Document of the top element reached through Parent, or nullptr.
  TXML* GetDocument() const;

  // Destroys the children, empties the attributes, Name and Text, clears
  // SelfClosing. IsProlog, Parent, Document, SourcePos and Data stay.
  void Clear();
  // Makes this element a deep copy of source (Name, Text as stored,
  // SelfClosing, SourcePos, attributes, Data by DataClass, children).
  // IsProlog, Parent and Document are not copied. nullptr does nothing.
  // Source may be this element, an ancestor or a descendant of it.
  void Assign(const TXMLElement* source);

 private:
  friend class TXML;

  // Copies everything but the children.
  void AssignOwn(const TXMLElement& source);
  void DestroyChildren();

  TXMLAttributes attributes_;
  std::vector<std::unique_ptr<TXMLElement>> children_;
  std::string text_;
  bool isProlog_ = false;
  std::string name_;
  TXMLElement* parent_ = nullptr;
  TXML* document_ = nullptr;
  int64_t sourcePos_ = -1;
  bool selfClosing_ = false;
  std::unique_ptr<TXMLPersistent> data_;
  TXMLPersistentClass dataClass_ = nullptr;
};

// An XML document: Root and Prolog plus the options below. The options are
// plain settings; all are false at creation.
class TXML {
 public:
  // Files are reached through `env`, which must outlive the document.
  explicit TXML(base::Env& env);
  virtual ~TXML();
  TXML(const TXML&) = delete;
  TXML& operator=(const TXML&) = delete;

  // Child lookup by name compares exactly (else without regard to case).
  bool CaseSensitive = false;
  TXMLElement& Root() { return *root_; }
  const TXMLElement& Root() const { return *root_; }
  // Element texts are written as stored, without entity encoding.
  bool RawText = false;
  // The parser keeps trailing spaces of element texts.
  bool KeepTrailingSpaces = false;
  // The indentation unit is empty (wins over IndentWithTabs).
  bool EmptyIndentUnit = false;
  // No indentation is written.
  bool NoIndent = false;
  TXMLElement& Prolog() { return *prolog_; }
  const TXMLElement& Prolog() const { return *prolog_; }
  // SaveToFile refuses to save.
  bool ReadOnly = false;
  // The file encoding is UTF-8 (otherwise Windows-1251); set by parsing.
  bool Utf8 = false;
  // The indentation unit is a tab instead of two spaces.
  bool IndentWithTabs = false;

  // Brings the document into the shape its type requires; called before
  // every save. The base type makes the "message" document.
  virtual void InitStructure();
  // Deep-copies Root and Prolog of source; the options are not copied.
  virtual void Assign(const TXML& source);
  // Reads the whole file and parses it. Throws EXMLError.
  virtual void LoadFromFile(const std::string& fileName);
  // Fills the document from a byte buffer (see ParseXml). Throws EXMLError.
  void Parse(const char* data, int64_t length);
  // Writes the document to a file, replacing its contents in place (the
  // same file, its attributes kept). Throws EXMLError for a ReadOnly
  // document, base::EInOutError when the file cannot be written; the file
  // is then as it was.
  void SaveToFile(const std::string& fileName);

  base::Env& GetEnv() const { return env_; }

 private:
  base::Env& env_;
  std::unique_ptr<TXMLElement> root_;
  std::unique_ptr<TXMLElement> prolog_;
};

// A document bound to a file name, with a root named "body".
class TTevraXML : public TXML {
 public:
  using TXML::TXML;

  std::string FileName;

  // Names an unnamed Root "body"; changes nothing else.
  void InitStructure() override;
  // TXML::Assign, and FileName when source is a TTevraXML.
  void Assign(const TXML& source) override;
  // Stores fileName in FileName, then loads.
  void LoadFromFile(const std::string& fileName) override;

  // Loads FileName when it names an existing file; every failure is
  // swallowed (the document then holds what the failed parse left).
  void Load();
  // Saves to FileName when it is not empty and its folder exists; every
  // failure is swallowed.
  void Save();
};

// The parser: fills document's Prolog and Root from data[0 .. length).
// Throws EXMLError with the product's message; after a failure the document
// holds what was built so far.
void ParseXml(TXML* document, const char* data, int64_t length);

// Appends element and its subtree to lines, one line per start tag and one
// per end tag, indented by depth; nothing when lines is nullptr.
void WriteElement(const TXMLElement* element, std::vector<std::string>* lines);

}  // namespace xml
