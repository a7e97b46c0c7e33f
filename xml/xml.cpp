// The document model: elements, attributes, documents and the two document
// types' shapes.
#include "xml/xml.h"

#include <algorithm>
#include <utility>

#include "base/strings.h"
#include "base/text.h"
#include "xml/entities.h"

namespace xml {

// The base class has no state to copy; AssignOwn relies on it as the fallback object when an
// element's Data has no DataClass or the factory returns nullptr.
void TXMLPersistent::Assign(const TXMLPersistent&) {}

// ---- attributes

void TXMLAttribute::SetValue(std::string_view value) { value_ = DecodeEntities(value); }

void TXMLAttribute::Assign(const TXMLAttribute& source) {
  name_ = source.name_;
  value_ = source.value_;
}

TXMLAttribute* TXMLAttributes::Add() {
  items_.push_back(std::make_unique<TXMLAttribute>());
  return items_.back().get();
}

TXMLAttribute* TXMLAttributes::Add(std::string_view name, std::string_view value) {
  TXMLAttribute* a = Add();
  a->SetName(name);
  a->SetValue(value);
  return a;
}

TXMLAttribute* TXMLAttributes::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[index].get();
}

// A linear scan, so with duplicate names the earliest attribute wins.
TXMLAttribute* TXMLAttributes::Find(std::string_view name) const {
  for (const auto& a : items_) {
    if (base::AnsiSameText(a->Name(), name)) return a.get();
  }
  return nullptr;
}

void TXMLAttributes::Assign(const TXMLAttributes& source) {
  // Without this guard, Clear would empty the source before its items were copied, leaving an
  // empty list.
  if (&source == this) return;
  Clear();
  for (const auto& a : source.items_) Add()->Assign(*a);
}

// ---- elements

TXMLElement::TXMLElement() = default;

TXMLElement::~TXMLElement() { DestroyChildren(); }

// Destroys the subtree with a work list instead of recursion, so that a
// deeply nested document cannot exhaust the stack.
void TXMLElement::DestroyChildren() {
  std::vector<std::unique_ptr<TXMLElement>> pending;
  pending.swap(children_);
  while (!pending.empty()) {
    // Each popped element's children are moved to the work list before the element is destroyed at
    // the end of the iteration, so its own destructor finds children_ empty and never recurses.
    std::unique_ptr<TXMLElement> e = std::move(pending.back());
    pending.pop_back();
    for (auto& c : e->children_) pending.push_back(std::move(c));
    e->children_.clear();
  }
}

TXMLElement* TXMLElement::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[index].get();
}

TXMLElement* TXMLElement::AddChild() {
  auto child = std::make_unique<TXMLElement>();
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

void TXMLElement::DeleteChild(int index) {
  if (index < 0 || index >= ChildCount()) return;
  // The child is moved out before the erase and destroyed when `gone` leaves scope, so the vector
  // is already consistent while the child's subtree is torn down.
  std::unique_ptr<TXMLElement> gone = std::move(children_[index]);
  children_.erase(children_.begin() + index);
}

TXMLElement* TXMLElement::FindChild(std::string_view name) const {
  if (name.empty()) return nullptr;
  const TXML* doc = GetDocument();
  // A tree with no document above it, such as a free-standing scratch element, falls back to
  // case-insensitive matching.
  const bool exact = doc && doc->CaseSensitive;
  for (const auto& c : children_) {
    if (exact ? c->name_ == name : base::AnsiSameText(c->name_, name)) return c.get();
  }
  return nullptr;
}

TXMLElement* TXMLElement::ChildByName(std::string_view name) {
  TXMLElement* c = FindChild(name);
  if (!c) {
    c = AddChild();
    c->SetName(name);
  }
  return c;
}

void TXMLElement::SetText(std::string_view value) {
  text_ = DecodeEntities(value);
  // An empty text leaves SelfClosing as it was.
  if (!text_.empty()) selfClosing_ = false;
}

void TXMLElement::SetIndex(int index) {
  if (!parent_ || index < 0 || index >= parent_->ChildCount()) return;
  auto& list = parent_->children_;
  auto here = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
  auto there = list.begin() + index;
  // Example with children [A,B,C,D]: B.SetIndex(3) rotates B to the end, giving [A,C,D,B];
  // C.SetIndex(0) rotates C to the front, giving [C,A,B,D].
  if (here < there) {
    std::rotate(here, here + 1, there + 1);
  } else if (there < here) {
    std::rotate(there, here, here + 1);
  }
}

int TXMLElement::Level() const {
  int level = 0;
  for (const TXMLElement* e = parent_; e; e = e->parent_) ++level;
  return level;
}

// Only Root and Prolog carry document_, so any descendant reaches its document by climbing to the
// top element.
TXML* TXMLElement::GetDocument() const {
  const TXMLElement* top = this;
  while (top->parent_) top = top->parent_;
  return top->document_;
}

void TXMLElement::Clear() {
  DestroyChildren();
  attributes_.Clear();
  name_.clear();
  text_.clear();
  selfClosing_ = false;
}

void TXMLElement::AssignOwn(const TXMLElement& source) {
  name_ = source.name_;
  text_ = source.text_;
  selfClosing_ = source.selfClosing_;
  sourcePos_ = source.sourcePos_;
  attributes_.Assign(source.attributes_);
  // Data is dropped even when source has none; DataClass is then left as it was.
  data_.reset();
  if (source.data_) {
    dataClass_ = source.dataClass_;
    // A Data object of the source's class is made first, so its overridden Assign receives an
    // object of the class it expects.
    if (dataClass_) data_ = dataClass_();
    if (!data_) data_ = std::make_unique<TXMLPersistent>();
    data_->Assign(*source.data_);
  }
}

void TXMLElement::Assign(const TXMLElement* source) {
  if (!source) return;
  // Copying in place from this element, an ancestor or a descendant would
  // destroy or grow the source while it is read: go through a free copy.
  // (An ancestor has children, so a childless source needs no walk up from
  // here; that keeps copying a scratch element into a deep tree cheap.)
  bool related = false;
  for (const TXMLElement* e = source; e && !related; e = e->parent_) related = e == this;
  if (source->ChildCount() > 0) {
    for (const TXMLElement* e = parent_; e && !related; e = e->parent_) related = e == source;
  }
  // The copy has no parent and is not in either tree, so the inner Assign takes the direct path
  // below; the copy is destroyed on return.
  if (related) {
    TXMLElement copy;
    copy.Assign(source);
    Assign(&copy);
    return;
  }
  AssignOwn(*source);
  DestroyChildren();
  // A work list instead of recursion, as in DestroyChildren.
  std::vector<std::pair<TXMLElement*, const TXMLElement*>> work{{this, source}};
  while (!work.empty()) {
    // Pairs are taken last-in-first-out, but each parent's children are appended in one loop in
    // source order, so sibling order is preserved.
    auto [to, from] = work.back();
    work.pop_back();
    for (const auto& c : from->children_) {
      TXMLElement* copy = to->AddChild();
      copy->AssignOwn(*c);
      work.emplace_back(copy, c.get());
    }
  }
}

// ---- documents

TXML::TXML(base::Env& env)
    : env_(env), root_(std::make_unique<TXMLElement>()), prolog_(std::make_unique<TXMLElement>()) {
  // The document pointer on both tops lets FindChild in either tree see CaseSensitive.
  root_->document_ = this;
  prolog_->document_ = this;
  prolog_->isProlog_ = true;
}

TXML::~TXML() {
  prolog_.reset();
  root_.reset();
}

namespace {

// FindChild, cleared when found, otherwise a new child; named and moved to
// position `index`.
TXMLElement* ResetChild(TXMLElement& parent, const char* name, int index) {
  TXMLElement* e = parent.FindChild(name);
  if (e) {
    // A reused element keeps its Data and SourcePos, since Clear leaves them; SetName then
    // restores the exact spelling even when FindChild matched another case.
    e->Clear();
  } else {
    e = parent.AddChild();
  }
  e->SetName(name);
  // For index 1 ("formal") this succeeds because "datatypes" and "formal" both exist by then, so
  // ChildCount is at least 2.
  e->SetIndex(index);
  return e;
}

TXMLElement* AddSelfClosing(TXMLElement& parent, const char* name) {
  TXMLElement* e = parent.AddChild();
  e->SetName(name);
  e->SetSelfClosing(true);
  return e;
}

}  // namespace

// Safe to call before every save: the two sections are cleared and rebuilt at positions 0 and 1
// rather than appended again, and any other root children are left in place after them.
void TXML::InitStructure() {
  TXMLElement& root = Root();
  root.SetName("message");
  // Clearing first keeps repeated calls from accumulating duplicate "version" attributes.
  root.Attributes().Clear();
  root.Attributes().Add("version", "1");

  TXMLElement* types = ResetChild(root, "datatypes", 0);
  types->Attributes().Add("id", "public-gnivc:wxp");
  TXMLAttributes& d = AddSelfClosing(*types, "datatype")->Attributes();
  d.Add("id", "D");
  d.Add("mask", "dmy");
  d.Add("separator", ".");
  TXMLAttributes& f = AddSelfClosing(*types, "datatype")->Attributes();
  f.Add("id", "F");
  f.Add("format", "fixed");
  f.Add("separator", ".");
  TXMLAttributes& n = AddSelfClosing(*types, "datatype")->Attributes();
  n.Add("id", "N");
  n.Add("format", "decimal");

  TXMLElement* formal = ResetChild(root, "formal", 1);
  TXMLElement* rule = formal->AddChild();
  rule->SetName("control-rule");
  AddSelfClosing(*rule, "standard");
}

void TXML::Assign(const TXML& source) {
  // Options such as CaseSensitive or Utf8 stay those of this document.
  root_->Assign(source.root_.get());
  prolog_->Assign(source.prolog_.get());
}

void TXML::Parse(const char* data, int64_t length) { ParseXml(this, data, length); }

void TTevraXML::InitStructure() {
  // A root that already has a name keeps it, whatever it is.
  if (Root().Name().empty()) Root().SetName("body");
}

void TTevraXML::Assign(const TXML& source) {
  TXML::Assign(source);
  // A plain TXML source leaves FileName unchanged.
  if (const auto* t = dynamic_cast<const TTevraXML*>(&source)) FileName = t->FileName;
}

void TTevraXML::LoadFromFile(const std::string& fileName) {
  // FileName is stored before the load, so it is kept even when the load throws.
  FileName = fileName;
  TXML::LoadFromFile(fileName);
}

void TTevraXML::Load() {
  if (FileName.empty() || !GetEnv().FileExists(FileName)) return;
  try {
    LoadFromFile(FileName);
  } catch (const std::exception&) {
    // A settings file that cannot be read leaves the document as the
    // failed parse left it; callers start from there.
  }
}

void TTevraXML::Save() {
  // The folder of FileName is checked through the environment; a missing folder skips saving
  // silently.
  if (FileName.empty() || !GetEnv().DirectoryExists(base::ExtractFilePath(FileName))) return;
  try {
    SaveToFile(FileName);
  } catch (const std::exception&) {
    // Saving is best effort for this document type.
  }
}

}  // namespace xml
