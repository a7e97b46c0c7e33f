#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "xml/tests/xml_test_util.h"
#include "xml/xml.h"

namespace xml {
namespace {

using testing::Add;
using testing::Dump;

TEST(Model, NewDocumentAndElementLinks) {
  TXML doc(base::Env::Default());
  EXPECT_FALSE(doc.CaseSensitive || doc.RawText || doc.KeepTrailingSpaces || doc.EmptyIndentUnit ||
               doc.NoIndent || doc.ReadOnly || doc.Utf8 || doc.IndentWithTabs);
  EXPECT_EQ(doc.Root().Document(), &doc);
  EXPECT_EQ(doc.Prolog().Document(), &doc);
  EXPECT_TRUE(doc.Prolog().IsProlog());
  EXPECT_FALSE(doc.Root().IsProlog());
  EXPECT_EQ(doc.Root().SourcePos(), -1);

  TXMLElement* a = Add(doc.Root(), "a");
  TXMLElement* b = Add(*a, "b");
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(b->Document(), nullptr);  // only Root and Prolog carry it
  EXPECT_EQ(b->GetDocument(), &doc);
  EXPECT_EQ(b->Level(), 2);
  EXPECT_EQ(doc.Root().Level(), 0);
  EXPECT_EQ(a->Child(0), b);
  EXPECT_EQ(a->Child(1), nullptr);
  EXPECT_EQ(a->Child(-1), nullptr);

  TXMLElement loose;
  EXPECT_EQ(Add(loose, "c")->GetDocument(), nullptr);

  a->DeleteChild(0);
  EXPECT_EQ(a->ChildCount(), 0);
}

TEST(Model, FindChildAndChildByName) {
  struct Case {
    bool caseSensitive;
    const char* name;
    int found;  // index into the children "DIRS", "\xCF\xE0\xEF\xEA\xE0" ("Папка"), "Dirs"; -1 none
  } cases[] = {
      {false, "Dirs", 0},  {false, "dirs", 0},  {true, "Dirs", 2},  {true, "dirs", -1},
      {false, "\xEF\xC0\xCF\xCA\xC0", 1},  // "пАПКА": Cyrillic letters fold too
      {true, "\xEF\xC0\xCF\xCA\xC0", -1},  {false, "", -1},        {false, "Dir", -1},
  };
  for (const Case& c : cases) {
    TXML doc(base::Env::Default());
    doc.CaseSensitive = c.caseSensitive;
    TXMLElement* kids[] = {Add(doc.Root(), "DIRS"), Add(doc.Root(), "\xCF\xE0\xEF\xEA\xE0"),
                           Add(doc.Root(), "Dirs")};
    EXPECT_EQ(doc.Root().FindChild(c.name), c.found < 0 ? nullptr : kids[c.found])
        << c.name << " " << c.caseSensitive;
  }
  // Below a document-less top element names always fold.
  TXMLElement loose;
  TXMLElement* x = Add(loose, "X");
  EXPECT_EQ(loose.FindChild("x"), x);

  TXML doc(base::Env::Default());
  Add(doc.Root(), "a");
  TXMLElement* made = doc.Root().ChildByName("Dirs");
  EXPECT_EQ(doc.Root().ChildCount(), 2);
  EXPECT_EQ(doc.Root().Child(1), made);  // appended at the end
  EXPECT_EQ(made->Name(), "Dirs");
  EXPECT_EQ(doc.Root().ChildByName("DIRS"), made);
  EXPECT_EQ(doc.Root().ChildCount(), 2);
}

TEST(Model, SetTextDecodesAndClearsSelfClosing) {
  TXMLElement e;
  e.SetSelfClosing(true);
  e.SetText("");
  EXPECT_TRUE(e.SelfClosing());  // empty text keeps it
  e.SetText("a &lt;b&gt; &#60;c&#62;");
  EXPECT_EQ(e.Text(), "a \xAB" "b\xBB <c>");
  EXPECT_FALSE(e.SelfClosing());

  TXMLAttribute a;
  a.SetValue("&#34;x&#34;");
  EXPECT_EQ(a.Value(), "\"x\"");
  TXMLAttribute b;
  b.Assign(a);
  EXPECT_EQ(b.Value(), "\"x\"");
}

TEST(Model, SetIndex) {
  struct Case {
    int from, to;
    const char* order;
  } cases[] = {
      {0, 2, "b,c,a,d"}, {3, 0, "d,a,b,c"}, {1, 1, "a,b,c,d"},
      {1, 4, "a,b,c,d"}, {1, -1, "a,b,c,d"},  // outside: ignored
  };
  for (const Case& c : cases) {
    TXMLElement p;
    for (const char* n : {"a", "b", "c", "d"}) Add(p, n);
    p.Child(c.from)->SetIndex(c.to);
    std::string order;
    for (int i = 0; i < p.ChildCount(); ++i) order += (i ? "," : "") + p.Child(i)->Name();
    EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
  }
  TXMLElement root;
  root.SetIndex(0);  // no parent: nothing happens
}

struct Note : TXMLPersistent {
  std::string text;
  void Assign(const TXMLPersistent& source) override {
    text = static_cast<const Note&>(source).text;
  }
};

TEST(Model, ClearKeepsPlaceAndData) {
  TXML doc(base::Env::Default());
  Add(doc.Root(), "a");
  TXMLElement* b = Add(doc.Root(), "b", "t");
  b->Attributes().Add("k", "v");
  Add(*b, "c");
  b->SetSelfClosing(true);
  b->SetSourcePos(7);
  b->SetData(std::make_unique<Note>());
  TXMLPersistent* data = b->Data();
  Add(doc.Root(), "d");
  b->Clear();
  EXPECT_EQ(Dump(doc.Root()), "(a,,d)");
  EXPECT_EQ(doc.Root().Child(1), b);
  EXPECT_EQ(b->Data(), data);
  EXPECT_EQ(b->SourcePos(), 7);
  doc.Prolog().Clear();
  EXPECT_TRUE(doc.Prolog().IsProlog());
}

TEST(Model, AssignMakesADeepCopy) {
  TXML doc(base::Env::Default());
  TXMLElement& src = doc.Root();
  src.SetName("r");
  src.SetText("&#38;#38;");  // stored as "&"; the copy must not decode again
  src.SetSourcePos(5);
  src.Attributes().Add("k", "&#38;#38;");
  TXMLElement* a = Add(src, "a", "x");
  a->SetSelfClosing(true);
  auto note = std::make_unique<Note>();
  note->text = "n";
  a->SetData(std::move(note));
  a->SetDataClass(&PersistentClassOf<Note>);
  TXMLElement* plain = Add(*a, "b");
  plain->SetData(std::make_unique<Note>());  // no DataClass: the copy gets the base class

  TXMLElement copy;
  TXMLElement* stale = Add(copy, "stale");
  (void)stale;
  copy.Assign(&src);
  EXPECT_EQ(Dump(copy), "r[k=&]'&'(a/'x'(b))");
  EXPECT_EQ(copy.SourcePos(), 5);
  EXPECT_EQ(copy.GetDocument(), nullptr);  // Document is not copied
  const TXMLElement* ca = copy.Child(0);
  ASSERT_NE(ca->Data(), a->Data());
  ASSERT_NE(dynamic_cast<Note*>(ca->Data()), nullptr);
  EXPECT_EQ(static_cast<Note*>(ca->Data())->text, "n");
  EXPECT_EQ(ca->DataClass(), &PersistentClassOf<Note>);
  const TXMLPersistent* cb = ca->Child(0)->Data();
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(dynamic_cast<const Note*>(cb), nullptr);

  copy.Assign(nullptr);
  EXPECT_EQ(Dump(copy), "r[k=&]'&'(a/'x'(b))");
}

// Copying an element onto itself, onto its ancestor or its descendant must
// copy what the source held before, not lose or endlessly grow the tree.
TEST(Model, AssignBetweenRelatedElements) {
  auto build = [](TXMLElement& r) {
    r.SetName("r");
    TXMLElement* a = Add(r, "a", "1");
    Add(*a, "b", "2");
  };
  {
    TXMLElement r;
    build(r);
    r.Assign(&r);
    EXPECT_EQ(Dump(r), "r(a'1'(b'2'))");
  }
  {
    TXMLElement r;
    build(r);
    r.Assign(r.Child(0));  // descendant onto ancestor
    EXPECT_EQ(Dump(r), "a'1'(b'2')");
  }
  {
    TXMLElement r;
    build(r);
    r.Child(0)->Child(0)->Assign(&r);  // ancestor onto descendant
    EXPECT_EQ(Dump(r), "r(a'1'(r(a'1'(b'2'))))");
  }
}

TEST(Model, Attributes) {
  TXMLAttributes list;
  EXPECT_EQ(list.AsString(), "");
  list.Add("Id", "1");
  list.Add("path", "C:\\a/b \xAB\xF2\xE5\xEA\xF1\xF2\xBB <&>");
  list.Add("id", "2");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find("ID"), list.Item(0));  // first match, case folded
  EXPECT_EQ(list.Find("none"), nullptr);
  EXPECT_EQ(list.Item(3), nullptr);
  const std::string written =
      " Id=\"1\" path=\"C:\\a&#47;b &lt;\xF2\xE5\xEA\xF1\xF2&gt; &#60;&#38;&#62;\" id=\"2\"";
  EXPECT_EQ(list.AsString(), written);
  TXMLAttributes copy;
  copy.Add("old", "x");
  copy.Assign(list);
  EXPECT_EQ(copy.AsString(), written);
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 3);
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
}

TEST(Model, DocumentAssignCopiesTreesNotOptions) {
  TTevraXML src(base::Env::Default());
  src.FileName = "C:\\a.xml";
  src.Utf8 = true;
  src.Root().SetName("body");
  Add(src.Root(), "Dirs");
  src.Prolog().SetName("xml");

  TTevraXML tevra(base::Env::Default());
  tevra.Assign(src);
  EXPECT_EQ(Dump(tevra.Root()), "body(Dirs)");
  EXPECT_EQ(tevra.Prolog().Name(), "xml");
  EXPECT_TRUE(tevra.Prolog().IsProlog());
  EXPECT_EQ(tevra.Root().Document(), &tevra);
  EXPECT_EQ(tevra.FileName, "C:\\a.xml");
  EXPECT_FALSE(tevra.Utf8);

  TXML plain(base::Env::Default());
  plain.Assign(src);
  EXPECT_EQ(Dump(plain.Root()), "body(Dirs)");
  TTevraXML fromPlain(base::Env::Default());
  fromPlain.FileName = "keep";
  fromPlain.Assign(plain);
  EXPECT_EQ(fromPlain.FileName, "keep");
}

TEST(Model, InitStructure) {
  const char* kMessage =
      "message[version=1]("
      "datatypes[id=public-gnivc:wxp]("
      "datatype[id=D;mask=dmy;separator=.]/,"
      "datatype[id=F;format=fixed;separator=.]/,"
      "datatype[id=N;format=decimal]/),"
      "formal(control-rule(standard/))";
  TXML empty(base::Env::Default());
  empty.InitStructure();
  EXPECT_EQ(Dump(empty.Root()), std::string(kMessage) + ")");

  // Existing sections are found (case folded), cleared and put first;
  // other children follow in their order.
  TXML doc(base::Env::Default());
  doc.Root().SetName("old");
  doc.Root().Attributes().Add("a", "b");
  Add(doc.Root(), "x");
  Add(doc.Root(), "FORMAL", "junk")->AddChild();
  Add(doc.Root(), "y");
  Add(doc.Root(), "DataTypes", "junk");
  doc.InitStructure();
  EXPECT_EQ(Dump(doc.Root()), std::string(kMessage) + ",x,y)");

  TTevraXML tevra(base::Env::Default());
  tevra.InitStructure();
  EXPECT_EQ(Dump(tevra.Root()), "body");
  tevra.Root().SetName("conf");
  tevra.InitStructure();
  EXPECT_EQ(Dump(tevra.Root()), "conf");
}

TEST(Model, TevraLoadAndSaveSwallowFailures) {
  testing_support::TempDir dir;
  TTevraXML doc(base::Env::Default());
  doc.FileName = dir / "missing.xml";
  doc.Load();
  EXPECT_EQ(Dump(doc.Root()), "");

  dir.Write("broken.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a><b></c></a>");
  doc.FileName = dir / "broken.xml";
  doc.Load();  // fails inside; what was built stays
  EXPECT_EQ(Dump(doc.Root()), "a(b)");

  doc.FileName = dir / "no\\such\\folder.xml";
  doc.Save();
  EXPECT_FALSE(base::Env::Default().FileExists(doc.FileName));

  doc.FileName = dir / "ro.xml";
  doc.ReadOnly = true;
  doc.Save();
  EXPECT_FALSE(base::Env::Default().FileExists(doc.FileName));

  doc.ReadOnly = false;
  doc.Save();
  EXPECT_EQ(dir.Read("ro.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<a>\r\n  <b></b>\r\n</a>\r\n");
  TTevraXML back(base::Env::Default());
  back.FileName = doc.FileName;
  back.Load();
  EXPECT_EQ(Dump(back.Root()), "a(b)");
}

// Deep trees are built, copied, written and destroyed without recursion.
TEST(Model, DeepNesting) {
  constexpr int kDepth = 100000;
  std::string data = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  for (int i = 0; i < kDepth; ++i) data += "<a>";
  TXML doc(base::Env::Default());
  doc.NoIndent = true;
  doc.Parse(data.data(), static_cast<int64_t>(data.size()));
  TXMLElement copy;
  copy.Assign(&doc.Root());
  std::vector<std::string> lines;
  WriteElement(&doc.Root(), &lines);
  EXPECT_EQ(lines.size(), size_t(2 * kDepth - 1));
  EXPECT_EQ(lines[kDepth - 1], "<a></a>");
}

}  // namespace
}  // namespace xml
