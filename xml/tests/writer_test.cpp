#include <gtest/gtest.h>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "xml/tests/xml_test_util.h"
#include "xml/xml.h"

namespace xml {
namespace {

using testing::Add;
using testing::Dump;
using testing::U8;

const std::string kProlog = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
const std::string kUtf8Prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string SaveAndRead(TXML& doc, const testing_support::TempDir& dir) {
  doc.SaveToFile(dir / "out.xml");
  return dir.Read("out.xml");
}

TEST(Writer, NewTevraDocument) {
  testing_support::TempDir dir;
  TTevraXML doc(base::Env::Default());
  EXPECT_EQ(SaveAndRead(doc, dir), kProlog + "<body></body>\r\n");
}

// The settings file the installer writes for the quarterly-database module.
TEST(Writer, TevraDocumentWithDirs) {
  testing_support::TempDir dir;
  TTevraXML doc(base::Env::Default());
  doc.FileName = dir / "Zev32.conf";
  doc.Load();  // no file yet: stays empty
  TXMLElement* dirs = doc.Root().ChildByName("Dirs");
  dirs->ChildByName("Dictionary")->SetText("C:\\Tevra\\Journals\\Zev32\\");
  dirs->ChildByName("Bases")->SetText("D:\\\xC1\xE0\xE7\xFB\\");  // "Базы"
  doc.Save();
  const std::string expected = kProlog +
                               "<body>\r\n"
                               "  <Dirs>\r\n"
                               "    <Dictionary>C:\\Tevra\\Journals\\Zev32\\</Dictionary>\r\n"
                               "    <Bases>D:\\\xC1\xE0\xE7\xFB\\</Bases>\r\n"
                               "  </Dirs>\r\n"
                               "</body>\r\n";
  EXPECT_EQ(dir.Read("Zev32.conf"), expected);

  // Loading it again and setting the same values finds the same elements.
  TTevraXML again(base::Env::Default());
  again.FileName = doc.FileName;
  again.Load();
  again.Root().ChildByName("DIRS")->ChildByName("bases")->SetText("E:\\B\\");
  again.Save();
  EXPECT_EQ(dir.Read("Zev32.conf"),
            kProlog + "<body>\r\n  <Dirs>\r\n    <Dictionary>C:\\Tevra\\Journals\\Zev32\\</Dictionary>\r\n"
                      "    <Bases>E:\\B\\</Bases>\r\n  </Dirs>\r\n</body>\r\n");
}

TEST(Writer, PlainDocumentBecomesMessage) {
  testing_support::TempDir dir;
  TXML doc(base::Env::Default());
  doc.Root().SetName("anything");
  Add(doc.Root(), "data", "1");
  EXPECT_EQ(SaveAndRead(doc, dir),
            kProlog +
                "<message version=\"1\">\r\n"
                "  <datatypes id=\"public-gnivc:wxp\">\r\n"
                "    <datatype id=\"D\" mask=\"dmy\" separator=\".\"/>\r\n"
                "    <datatype id=\"F\" format=\"fixed\" separator=\".\"/>\r\n"
                "    <datatype id=\"N\" format=\"decimal\"/>\r\n"
                "  </datatypes>\r\n"
                "  <formal>\r\n"
                "    <control-rule>\r\n"
                "      <standard/>\r\n"
                "    </control-rule>\r\n"
                "  </formal>\r\n"
                "  <data>1</data>\r\n"
                "</message>\r\n");
}

TEST(Writer, Options) {
  struct Case {
    const char* what;
    bool tabs, emptyUnit, noIndent, raw, utf8;
    std::string bytes;
  } cases[] = {
      {"default", false, false, false, false, false,
       kProlog +
           "<body id=\"&#38;1\">\r\n"
           "  <a>&lt;\xFF&gt; &#38; &#47;</a>\r\n"
           "  <b k=\"&#60;\"/>\r\n"        // SelfClosing: no text, no end tag,
           "    <c></c>\r\n"               // its children one level deeper
           "  <d>t\r\n"                    // text right after the start tag
           "    <e></e>\r\n"
           "  </d>\r\n"
           "</body>\r\n"},
      {"tabs", true, false, false, false, false,
       kProlog + "<body id=\"&#38;1\">\r\n\t<a>&lt;\xFF&gt; &#38; &#47;</a>\r\n\t<b k=\"&#60;\"/>\r\n"
                 "\t\t<c></c>\r\n\t<d>t\r\n\t\t<e></e>\r\n\t</d>\r\n</body>\r\n"},
      {"empty unit wins over tabs", true, true, false, false, false,
       kProlog + "<body id=\"&#38;1\">\r\n<a>&lt;\xFF&gt; &#38; &#47;</a>\r\n<b k=\"&#60;\"/>\r\n"
                 "<c></c>\r\n<d>t\r\n<e></e>\r\n</d>\r\n</body>\r\n"},
      {"no indent", false, false, true, false, false,
       kProlog + "<body id=\"&#38;1\">\r\n<a>&lt;\xFF&gt; &#38; &#47;</a>\r\n<b k=\"&#60;\"/>\r\n"
                 "<c></c>\r\n<d>t\r\n<e></e>\r\n</d>\r\n</body>\r\n"},
      {"raw text: values still encoded", false, false, false, true, false,
       kProlog + "<body id=\"&#38;1\">\r\n  <a>\xAB\xFF\xBB & /</a>\r\n  <b k=\"&#60;\"/>\r\n"
                 "    <c></c>\r\n  <d>t\r\n    <e></e>\r\n  </d>\r\n</body>\r\n"},
      {"utf-8", false, false, false, false, true,
       kUtf8Prolog + "<body id=\"&#38;1\">\r\n  <a>&lt;\xD1\x8F&gt; &#38; &#47;</a>\r\n"
                     "  <b k=\"&#60;\"/>\r\n    <c></c>\r\n  <d>t\r\n    <e></e>\r\n  </d>\r\n"
                     "</body>\r\n"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    TTevraXML doc(base::Env::Default());
    doc.IndentWithTabs = c.tabs;
    doc.EmptyIndentUnit = c.emptyUnit;
    doc.NoIndent = c.noIndent;
    doc.RawText = c.raw;
    doc.Utf8 = c.utf8;
    doc.Root().Attributes().Add("id", "&#38;1");
    Add(doc.Root(), "a", "&lt;\xFF&gt; & /");
    TXMLElement* b = Add(doc.Root(), "b");
    b->SetSelfClosing(true);
    b->Attributes().Add("k", "<");
    Add(*b, "c");
    Add(*Add(doc.Root(), "d", "t"), "e");
    EXPECT_EQ(SaveAndRead(doc, dir), c.bytes) << c.what;
  }
}

TEST(Writer, WriteElementOutsideADocument) {
  WriteElement(nullptr, nullptr);
  TXMLElement free;
  free.SetName("f");
  Add(*Add(free, "g", "<"), "h");
  WriteElement(&free, nullptr);  // no list: nothing happens
  std::vector<std::string> lines;
  WriteElement(free.Child(0), &lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"<g>&#60;", "<h></h>", "</g>"}));
}

// Files in canonical form come back byte for byte; other documents come
// back as the same tree, texts without trailing blanks.
TEST(Writer, RoundTrips) {
  const std::string same[] = {
      kProlog + "<body></body>\r\n",
      kProlog + "<body>\r\n  <Dirs>\r\n    <Dictionary>C:\\J\\</Dictionary>\r\n    <Bases/>\r\n"
                "  </Dirs>\r\n</body>\r\n",
      kProlog + "<body a=\"&lt;&#34;&#39;&gt;\" b=\"\">\r\n  <x>x &#38;&#38; &#60;y&#62;\r\n"
                "    <\xEA\xEB\xFE\xF7 \xE8\xEC\xFF=\"\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\">"
                "\xD2\xE5\xEA\xF1\xF2</\xEA\xEB\xFE\xF7>\r\n  </x>\r\n</body>\r\n",
      kUtf8Prolog + U8(u8"<body>\r\n  <ключ имя=\"значение\">Текст &lt;в кавычках&gt; №1</ключ>\r\n"
                       u8"  <пусто/>\r\n</body>\r\n"),
  };
  for (const std::string& file : same) {
    testing_support::TempDir dir;
    dir.Write("in.xml", file);
    TTevraXML doc(base::Env::Default());
    doc.LoadFromFile(dir / "in.xml");
    EXPECT_EQ(SaveAndRead(doc, dir), file);
  }

  struct Case {
    std::string in, tree;
  } trees[] = {
      {"<?xml version='1.0' encoding='utf-8'?><r><a>  x\r\n</a><b k='&#171;'>t<c/>\r\n  </b>lost</r>",
       "r(a'  x',b[k=\xAB]'t'(c/))"},
      {"<?xml version='1.0' encoding='windows-1251'?><r>\r\n\t<a><![CDATA[<&>]]></a><!-- x --></r>",
       "r(a'<&>')"},
  };
  for (const Case& c : trees) {
    testing_support::TempDir dir;
    TTevraXML doc(base::Env::Default());
    doc.Parse(c.in.data(), static_cast<int64_t>(c.in.size()));
    ASSERT_EQ(Dump(doc.Root()), c.tree);
    doc.SaveToFile(dir / "out.xml");
    TTevraXML back(base::Env::Default());
    back.LoadFromFile(dir / "out.xml");
    EXPECT_EQ(Dump(back.Root()), c.tree);
    EXPECT_EQ(back.Utf8, doc.Utf8);
  }
}

TEST(Writer, SaveReplacesLongerFile) {
  testing_support::TempDir dir;
  dir.Write("out.xml", std::string(5000, 'x'));
  TTevraXML doc(base::Env::Default());
  EXPECT_EQ(SaveAndRead(doc, dir), kProlog + "<body></body>\r\n");
}

// Saving writes into the existing file, so a hidden or system settings file
// (which Windows will not create anew over) is saved and keeps its bits;
// a save that fails, swallowed or not, leaves the file as it was.
TEST(Writer, SaveGoesIntoTheFileAndFailsWithoutLoss) {
  using testing_support::Op;
  const std::string old = kProlog +
                          "<body>\r\n  <Dirs>\r\n    <Bases>D:\\B\\</Bases>\r\n    "
                          "<Dictionary>C:\\J\\</Dictionary>\r\n  </Dirs>\r\n</body>\r\n";
  const uint32_t kHiddenSystem = base::kAttrHidden | base::kAttrSystem;
  struct Case {
    const char* what;
    void (*fault)(testing_support::FaultEnv& env);
    bool shorter;  // the new text is shorter than the file
    uint32_t attributes;
  } cases[] = {
      {"disk full", [](testing_support::FaultEnv& e) { e.DiskFull(0); }, false, kHiddenSystem},
      {"write refused", [](testing_support::FaultEnv& e) { e.Fail(Op::kWrite); }, false,
       base::kAttrHidden},
      {"cut refused", [](testing_support::FaultEnv& e) { e.Fail(Op::kTruncate); }, true,
       base::kAttrSystem},
      {"read-only", [](testing_support::FaultEnv&) {}, false,
       base::kAttrReadOnly | base::kAttrHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    testing_support::FaultEnv env(base::Env::Default());
    const std::string path = dir / "Zev32.conf";
    dir.Write("Zev32.conf", old);
    ASSERT_TRUE(env.SetAttributes(path, c.attributes));
    c.fault(env);
    TTevraXML doc(env);
    doc.FileName = path;
    doc.Load();
    TXMLElement* dirs = doc.Root().ChildByName("Dirs");
    if (c.shorter) {
      dirs->Clear();
    } else {
      dirs->ChildByName("Bases")->SetText("E:\\\xC1\xE0\xE7\xFB\\");
    }
    EXPECT_THROW(doc.SaveToFile(path), base::EInOutError);
    doc.Save();  // swallowed
    env.ClearFaults();
    uint32_t attributes = 0;
    ASSERT_TRUE(env.GetAttributes(path, &attributes));
    EXPECT_EQ(attributes & (kHiddenSystem | base::kAttrReadOnly), c.attributes);
    env.SetAttributes(path, base::kAttrArchive);
    EXPECT_EQ(dir.Read("Zev32.conf"), old);
    EXPECT_FALSE(env.Saw(Op::kOpenWrite, "")) << "never emptied by a create";
    EXPECT_FALSE(env.Saw(Op::kRename, "")) << "never replaced by another file";
  }

  testing_support::TempDir dir;
  testing_support::FaultEnv env(base::Env::Default());
  const std::string path = dir / "Zev32.conf";
  dir.Write("Zev32.conf", old);
  ASSERT_TRUE(env.SetAttributes(path, kHiddenSystem));
  TTevraXML doc(env);
  doc.FileName = path;
  doc.Load();
  doc.Root().ChildByName("Dirs")->ChildByName("Bases")->SetText("E:\\");
  doc.Save();
  EXPECT_EQ(dir.Read("Zev32.conf"),
            kProlog + "<body>\r\n  <Dirs>\r\n    <Bases>E:\\</Bases>\r\n    "
                      "<Dictionary>C:\\J\\</Dictionary>\r\n  </Dirs>\r\n</body>\r\n");
  uint32_t attributes = 0;
  ASSERT_TRUE(env.GetAttributes(path, &attributes));
  EXPECT_EQ(attributes & kHiddenSystem, kHiddenSystem);
}

// A hand-typed attribute without quotes costs only that attribute: the
// settings file loads, and saving it keeps every other setting.
TEST(Writer, UnquotedAttributeKeepsTheOtherSettings) {
  testing_support::TempDir dir;
  dir.Write("Zev32.conf", kProlog +
                              "<body>\r\n  <Dirs kind=local>\r\n    <Bases>D:\\B\\</Bases>\r\n"
                              "    <Dictionary>C:\\J\\</Dictionary>\r\n  </Dirs>\r\n</body>\r\n");
  TTevraXML doc(base::Env::Default());
  doc.FileName = dir / "Zev32.conf";
  doc.Load();
  doc.Root().ChildByName("Dirs")->ChildByName("Bases")->SetText("E:\\");
  doc.Save();
  EXPECT_EQ(dir.Read("Zev32.conf"),
            kProlog + "<body>\r\n  <Dirs>\r\n    <Bases>E:\\</Bases>\r\n"
                      "    <Dictionary>C:\\J\\</Dictionary>\r\n  </Dirs>\r\n</body>\r\n");
}

TEST(Writer, Failures) {
  testing_support::TempDir dir;
  dir.Write("ro.xml", "old");
  TTevraXML doc(base::Env::Default());
  doc.ReadOnly = true;
  try {
    doc.SaveToFile(dir / "ro.xml");
    ADD_FAILURE() << "saved a read-only document";
  } catch (const EXMLError& e) {
    EXPECT_EQ(e.Message(),
              "Ошибка сохранения в файл " + (dir / "ro.xml") + ". Документ только для чтения");
  }
  EXPECT_EQ(dir.Read("ro.xml"), "old");

  doc.ReadOnly = false;
  const std::string nowhere = dir / "missing\\out.xml";
  try {
    doc.SaveToFile(nowhere);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const base::EInOutError& e) {
    EXPECT_EQ(e.Message(), "Не удалось записать файл " + nowhere + ".");
  }
}

}  // namespace
}  // namespace xml
