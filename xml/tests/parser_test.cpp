#include <gtest/gtest.h>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "xml/tests/xml_test_util.h"
#include "xml/xml.h"

namespace xml {
namespace {

using testing::Dump;
using testing::U8;

const std::string kProlog = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
const std::string kUtf8Prolog = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Parses data into doc; returns the failure message or "".
std::string ParseInto(TXML& doc, const std::string& data) {
  try {
    doc.Parse(data.data(), static_cast<int64_t>(data.size()));
  } catch (const EXMLError& e) {
    return e.Message();
  }
  return "";
}

struct TreeCase {
  std::string data;
  std::string tree;  // Dump of Root
};

TEST(Parser, Trees) {
  const TreeCase cases[] = {
      {kProlog + "<a/>", "a/"},
      {kProlog + "\r\n<body>\r\n  <Dirs>\r\n    <Dictionary>C:\\J\\</Dictionary>\r\n  </Dirs>\r\n</body>\r\n",
       "body(Dirs(Dictionary'C:\\J\\'))"},
      // Mixed content: text after a child is lost.
      {kProlog + "<a>x<b>y</b>z</a>", "a'x'(b'y')"},
      // Comments between prolog and root and inside content are dropped;
      // CDATA content is kept as text, then entity-decoded like any text.
      {kProlog + "<!-- c --> <a>1<!-- <b> -->2<![CDATA[<&#60;>]]>3</a>", "a'12<<>3'"},
      {kProlog + "<a><!--1--><!--2--><![cdata[x]]><!---->y</a>", "a'xy'"},
      {kProlog + "<a>t<!-- to the end -->", "a't'"},
      {kProlog + "<a><!-->x</a>", "a'x'"},  // the terminator may reuse the opener's dashes
      // Entities in texts and attribute values; lt and gt are guillemets.
      {kProlog + "<a k=\"&lt;&#60;&#38;#38;\">&gt;&#62;</a>", "a[k=\xAB<&]'\xBB>'"},
      // Quotes of the other kind inside values; blanks around names.
      {kProlog + "<a one='say \"hi\"'  two = \"it's\" three=x'3'/>",
       "a[one=say \"hi\";two=it's;three=3]/"},
      {kProlog + "<a k=\"v\" />", "a[k=v]/"},
      {kProlog + "<a\r\nk=\"v\"\r\n/>", "a[k=v]/"},
      // A tab does not end the name.
      {kProlog + "<a\tk=\"v\"/>", "a\tk=\"v\"/"},
      // Trailing spaces go only at the very end, before the line break.
      {kProlog + "<r><a>  abc  \r\n</a><b>x \t </b><c>y\r\n  </c></r>", "r(a'  abc  ',b'x \t',c'y')"},
      // The root's own text keeps its trailing blanks.
      {kProlog + "<r>x \r\n<a/></r>", "r'x \r\n'(a/)"},
      // Data after the root is ignored; an open root is accepted.
      {kProlog + "<a>1</a><b>junk</c> & <<<", "a'1'"},
      {kProlog + "<a><b><c>t", "a(b(c't'))"},
      // Text after an empty-element tag makes it an ordinary open element.
      {kProlog + "<r><a/>t<b/></a></r>", "r(a't'(b/))"},
      // Prolog: case of encoding and attribute names is free, extra
      // attributes are ignored, blanks before the root are allowed.
      {"<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" standalone=\"yes\"?> \r\n\t<a/>", "a/"},
      {"<?xml ENCODING='Utf-8' Version='1.0' ?><a/>", "a/"},
      // Windows-1251 bytes are characters as they are.
      {kProlog + "<\xE0 \xEA=\"\xFF\">\xC0\xB8</\xE0>", "\xE0[\xEA=\xFF]'\xC0\xB8'"},
  };
  for (const TreeCase& c : cases) {
    TXML doc(base::Env::Default());
    EXPECT_EQ(ParseInto(doc, c.data), "") << c.data;
    EXPECT_EQ(Dump(doc.Root()), c.tree) << c.data;
  }
}

TEST(Parser, KeepTrailingSpaces) {
  TXML doc(base::Env::Default());
  doc.KeepTrailingSpaces = true;
  ASSERT_EQ(ParseInto(doc, kProlog + "<r><a>abc  \r\n</a><b>x  </b></r>"), "");
  EXPECT_EQ(Dump(doc.Root()), "r(a'abc  ',b'x  ')");
}

TEST(Parser, PrologAndPositions) {
  TXML doc(base::Env::Default());
  doc.Utf8 = true;
  ASSERT_EQ(ParseInto(doc, kProlog + "\r\n<r>\r\n <a/></r>"), "");
  EXPECT_FALSE(doc.Utf8);
  EXPECT_EQ(Dump(doc.Prolog()), "xml[version=1.0;encoding=windows-1251]");
  EXPECT_TRUE(doc.Prolog().IsProlog());
  EXPECT_EQ(doc.Prolog().SourcePos(), 0);
  EXPECT_EQ(doc.Root().SourcePos(), int64_t(kProlog.size() + 2));
  EXPECT_EQ(doc.Root().Child(0)->SourcePos(), int64_t(kProlog.size() + 8));
  EXPECT_EQ(doc.Root().Document(), &doc);
}

TEST(Parser, Utf8Documents) {
  const TreeCase cases[] = {
      // Cyrillic letters become the same letters in Windows-1251.
      {kUtf8Prolog + U8(u8"<корень имя=\"Привет\">ёЁ «»</корень>"),
       "\xEA\xEE\xF0\xE5\xED\xFC[\xE8\xEC\xFF=\xCF\xF0\xE8\xE2\xE5\xF2]'\xB8\xA8 \xAB\xBB'"},
      // A character Windows-1251 lacks becomes "?".
      {kUtf8Prolog + U8(u8"<a>€ ∑</a>"), "a'\x88 ?'"},
      {kUtf8Prolog + U8(u8"<a><![CDATA[я]]><!--ж--></a>"), "a'\xFF'"},
  };
  for (const TreeCase& c : cases) {
    TXML doc(base::Env::Default());
    EXPECT_EQ(ParseInto(doc, c.data), "") << c.data;
    EXPECT_TRUE(doc.Utf8);
    EXPECT_EQ(Dump(doc.Root()), c.tree) << c.data;
  }
}

TEST(Parser, FailureMessages) {
  const std::string badChar =
      "xml.parse: документ поврежден [в содержимом обнаружен недопустимый символ #0]";
  const std::string noProlog =
      "xml.parse: документ не является документом xml [не найдено начало пролога]";
  const std::string between =
      "xml.parse: пролог документа xml не является корректным [между прологом и корневым "
      "элементов записаны данные]";
  const std::string prologFormat =
      "xml.parse: ошибка извлечения параметров пролога документа xml [не допустимый формат]";
  const std::string prologBad =
      "xml.parse: пролог документа xml не является корректным [пролог записан в некорректном виде]";
  const std::string noElement =
      "xml.parse: очередной элемент документа xml не найден [документ не является корректным]";
  const std::string tagFormat =
      "xml.parse: ошибка извлечения параметров элемента в документе xml [не допустимый формат]";
  const std::string closingAttrs =
      "xml.parse: ошибка в закрывающем тэге [закрывающий тэг xml не может иметь атрибутов]";
  const std::string closingEmpty =
      "xml.parse: ошибка в закрывающем тэге [закрывающий тэг xml не может пустым]";
  const std::string lost = "xml.parse: ошибка в xml документе [потерянная связь тэга ";

  struct Case {
    std::string data, message;
  } cases[] = {
      {kProlog + std::string("<a>x\0y</a>", 10), badChar},
      {std::string("\0", 1), badChar},
      {kUtf8Prolog + "<a>\xD0</a>", badChar},        // broken sequence
      {kUtf8Prolog + "<a>\xD0", badChar},            // cut off by the end
      {kUtf8Prolog + "<a>\xE2\x82</a>", badChar},
      {kUtf8Prolog + "<a>\xC0\x80</a>", badChar},    // decodes to 0
      {kUtf8Prolog + "<a><!--\xFF--></a>", badChar},
      {"<?xml version", noProlog},
      {"no tag at all", noProlog},
      {kProlog + "x<a/>", between},
      {kProlog + "<![CDATA[x]]><a/>", between},
      {" " + kProlog + "<a/>", prologFormat},
      {"\xEF\xBB\xBF" + kUtf8Prolog + "<a/>", prologFormat},
      {"<!-- c -->" + kProlog + "<a/>", prologFormat},
      {"<?xml?><a/>", prologFormat},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"><a/>", prologFormat},  // no "?"
      // The value closes at the encoding's quote: utf-8" is a name without "=".
      {"<?xml version=\"1.0 encoding=\"utf-8\"?><a/>", prologFormat},
      {"<?xml version=\"1.0\"?><a/>", prologBad},
      {"<?xml version=\"1.1\" encoding=\"utf-8\"?><a/>", prologBad},
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><a/>", prologBad},
      {"<?XML version=\"1.0\" encoding=\"utf-8\"?><a/>", prologBad},
      {kProlog, noElement},
      {kProlog + "  \r\n", noElement},
      {kProlog + "<a", noElement},
      {kProlog + "<a><b", noElement},
      {kProlog + "<a><!-- ", noElement},  // an unclosed comment is read as a tag
      {kProlog + "< a/>", tagFormat},
      {kProlog + "<a k=\"v>x</a>", tagFormat},  // a raw ">" in a value ends the tag
      {kProlog + "<a k=\"v\" junk>x</a>", tagFormat},
      {kProlog + "<a<b>", tagFormat},
      {kProlog + "<a><b k=\"1></b></a>", tagFormat},
      {kProlog + "<a></a k=\"1\">", closingAttrs},
      {kProlog + "<a></a/>", closingEmpty},
      {kProlog + "<a></a />", closingEmpty},
      {kProlog + "<a><b></a>", lost + "/a]"},
      {kProlog + "<a></A>", lost + "/A]"},
      {kProlog + "<a\tk=\"v\"></a>", lost + "/a]"},
  };
  for (const Case& c : cases) {
    TXML doc(base::Env::Default());
    EXPECT_EQ(ParseInto(doc, c.data), c.message) << c.data;
  }

  TXML doc(base::Env::Default());
  const char data[] = "x";
  auto message = [](auto call) {
    try {
      call();
    } catch (const EXMLError& e) {
      return e.Message();
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { ParseXml(nullptr, data, 1); }), "xml.parse: не указан компонент xml.");
  EXPECT_EQ(message([&] { doc.Parse(nullptr, 1); }), "xml.parse: указатель на данные пуст.");
  EXPECT_EQ(message([&] { doc.Parse(data, 0); }), "xml.parse: данные xml пусты.");
  EXPECT_EQ(message([&] { doc.Parse(data, -1); }), "xml.parse: данные xml пусты.");
}

// After "=" everything up to the first quote is passed over and that quote
// opens the value: an unquoted value drops its attribute (or hands the next
// quoted value to it), and the document loads.
TEST(Parser, AttributeValuesWithoutQuotes) {
  const TreeCase loads[] = {
      {kProlog + "<a b=c>x</a>", "a'x'"},
      {kProlog + "<a k=>x</a>", "a'x'"},
      {kProlog + "<a k= >x</a>", "a'x'"},
      {kProlog + "<a b=c d=\"e\">x</a>", "a[b=e]'x'"},
      {kProlog + "<a b=c d='e' f=\"g\">x</a>", "a[b=e;f=g]'x'"},
      {kProlog + "<a b=c d>x</a>", "a'x'"},  // "d" is passed over as well
      {kProlog + "<r><a b=c>1</a><b x=1 y=\"2\"/></r>", "r(a'1',b[x=2]/)"},
      // A "/" that ends what was passed over makes an empty-element tag,
      // which text after it opens again, as it does "<a/>t".
      {kProlog + "<r><a b=c/></r>", "r(a/)"},
      {kProlog + "<r><a b=c /><c/></r>", "r(a/,c/)"},
      {kProlog + "<r><a b=c/>t</a></r>", "r(a't')"},
      // A closing tag whose only attribute is dropped has none.
      {kProlog + "<a>x</a k=v>", "a'x'"},
      {kProlog + "<body>\r\n  <Dirs kind=local>\r\n    <Bases>D:\\B\\</Bases>\r\n  </Dirs>\r\n</body>\r\n",
       "body(Dirs(Bases'D:\\B\\'))"},
  };
  for (const TreeCase& c : loads) {
    TXML doc(base::Env::Default());
    EXPECT_EQ(ParseInto(doc, c.data), "") << c.data;
    EXPECT_EQ(Dump(doc.Root()), c.tree) << c.data;
  }

  const std::string tagFormat =
      "xml.parse: ошибка извлечения параметров элемента в документе xml [не допустимый формат]";
  const std::string prologBad =
      "xml.parse: пролог документа xml не является корректным [пролог записан в некорректном виде]";
  struct Case {
    std::string data, message;
  } fails[] = {
      // The quote after the skip opens a value the tag's end leaves open.
      {kProlog + "<a b=c d=\"e>x</a>", tagFormat},
      // The prolog's version takes the encoding's value; then it has none.
      {"<?xml version=1.0 encoding=\"utf-8\"?><a/>", prologBad},
      {"<?xml version=\"1.0\" encoding=utf-8?><a/>", prologBad},
  };
  for (const Case& c : fails) {
    TXML doc(base::Env::Default());
    EXPECT_EQ(ParseInto(doc, c.data), c.message) << c.data;
  }
}

TEST(Parser, FailureKeepsWhatWasBuilt) {
  TXML doc(base::Env::Default());
  doc.Root().SetName("old");
  ASSERT_NE(ParseInto(doc, kUtf8Prolog + "<a k=\"1\"><b>t</b><c>\xFF"), "");
  EXPECT_EQ(Dump(doc.Root()), "a[k=1](b't')");
  EXPECT_TRUE(doc.Utf8);
  // A failed prolog leaves both emptied.
  ASSERT_NE(ParseInto(doc, "<?xml?><a/>"), "");
  EXPECT_EQ(Dump(doc.Root()), "");
  EXPECT_EQ(Dump(doc.Prolog()), "");
  EXPECT_FALSE(doc.Utf8);
}

// Documents made to make a careless parser search the rest of the data
// again and again finish in linear time.
TEST(Parser, UnclosedSectionsStayLinear) {
  for (const char* piece : {"<!-- >", "<![CDATA[ >"}) {
    std::string data = kProlog + "<r>";
    while (data.size() < (1u << 19)) data += piece;
    TXML doc(base::Env::Default());
    EXPECT_EQ(ParseInto(doc, data), "");
    EXPECT_GT(doc.Root().ChildCount(), 0);
  }
}

TEST(Parser, LoadFromFile) {
  testing_support::TempDir dir;
  dir.Write("empty.xml", "");
  dir.Write("ok.xml", kProlog + "<a>1</a>");
  dir.Write("\xF4\xE0\xE9\xEB.xml", kProlog + "<b/>");  // "файл.xml"
  auto load = [](TXML& doc, const std::string& path) {
    try {
      doc.LoadFromFile(path);
    } catch (const EXMLError& e) {
      return e.Message();
    }
    return std::string();
  };
  TXML doc(base::Env::Default());
  const std::string missing = dir / "missing.xml";
  EXPECT_EQ(load(doc, missing), "XML: файл " + missing + " не найден. Загрузка документа прервана.");
  EXPECT_EQ(load(doc, dir / "empty.xml"),
            "XML: файл " + (dir / "empty.xml") + " пуст. Загрузка документа прервана.");
  EXPECT_EQ(load(doc, dir / "ok.xml"), "");
  EXPECT_EQ(Dump(doc.Root()), "a'1'");
  EXPECT_EQ(load(doc, dir / "\xF4\xE0\xE9\xEB.xml"), "");
  EXPECT_EQ(Dump(doc.Root()), "b/");

  // The file ends early under the reader.
  testing_support::FaultEnv shortEnv(base::Env::Default());
  shortEnv.ShortReads(4);
  TXML cut(shortEnv);
  EXPECT_EQ(load(cut, dir / "ok.xml"),
            "XML: ошибка чтения из файла " + (dir / "ok.xml") + ". Размер файла " +
                std::to_string(kProlog.size() + 8) +
                ", прочитано 4 байт. Вероятно, файл поврежден. Загрузка документа прервана.");

  TTevraXML tevra(base::Env::Default());
  EXPECT_EQ(load(tevra, dir / "ok.xml"), "");
  EXPECT_EQ(tevra.FileName, dir / "ok.xml");
  EXPECT_NE(load(tevra, missing), "");
  EXPECT_EQ(tevra.FileName, missing);  // stored before loading
}

}  // namespace
}  // namespace xml
