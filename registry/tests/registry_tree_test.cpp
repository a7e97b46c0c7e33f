// Key paths, names, values, the text import and sibling order, through the
// registry object on a file of its own.
#include <gtest/gtest.h>

#include <memory>

#include "base/app_messages.h"
#include "base/testing/testing.h"
#include "registry/share_registry.h"
#include "registry/tests/registry_test_util.h"

namespace registry {
namespace {

using testing_util::ChildNames;
using testing_util::PathOf;

// Each test gets a temporary folder of its own and a registry object on "tree.prx" there, sized 1
// MiB (1 << 20).
class RegistryTreeTest : public ::testing::Test {
 protected:
  RegistryTreeTest()
      : reg(std::make_unique<TShareRegistry>(dir / "tree.prx", 1 << 20, base::Env::Default())) {}
  TRegistryTree& Tree() { return reg->Tree(); }
  // The current key's path from the root, joined by backslashes, so that an expected key can be
  // written as text such as "Тевра-Софт\A\B".
  std::string Current() { return PathOf(Tree(), Tree().CurrentKey()); }
  // Moves the current key as a side effect; OpenKeyPaths shows that OpenKey creates missing keys,
  // so this also makes the node it returns.
  int32_t Node(const std::string& path) {
    reg->OpenKey(path);
    return Tree().CurrentKey();
  }

  // dir must stay declared before reg: members are built in declaration order, and reg's
  // initializer reads dir's path.
  testing_support::TempDir dir;
  std::unique_ptr<TShareRegistry> reg;
};

// The cases run in order on one registry, so keys made by earlier cases stay. Empty parts from
// leading, trailing or doubled backslashes are dropped, and the first part "Экспо-Софт" leads to
// the same root as "Тевра-Софт".
TEST_F(RegistryTreeTest, OpenKeyPaths) {
  struct Case {
    const char* path;
    const char* current;  // nullptr: refused with `error`
    const char* error;
  } cases[] = {
      {"Тевра-Софт", "Тевра-Софт", nullptr},
      {"\\Тевра-Софт\\\\A\\B\\", "Тевра-Софт\\A\\B", nullptr},
      {"Тевра-Софт\\A\\\\\\C", "Тевра-Софт\\A\\C", nullptr},
      {"Экспо-Софт\\A", "Тевра-Софт\\A", nullptr},
      {"Экспо-Софт", "Тевра-Софт", nullptr},
      {"Тевра-Софт\\№ 5 (копия)\\x_y~z", "Тевра-Софт\\№ 5 (копия)\\x_y~z", nullptr},
      {"", nullptr, "Реестр: Недопустимый ключ реестра ''."},
      {"\\\\", nullptr, "Реестр: Недопустимый ключ реестра '\\\\'."},
      {"Другой\\A", nullptr, "Реестр: Недопустимый ключ реестра 'Другой\\A'."},
      {"Тевра-Соф", nullptr, "Реестр: Недопустимый ключ реестра 'Тевра-Соф'."},
      {"Тевра-СофтX\\A", nullptr, "Реестр: Недопустимый ключ реестра 'Тевра-СофтX\\A'."},
      {"Тевра-Софт\\A#", nullptr, "Реестр: Недопустимые символы в имени ключа 'Тевра-Софт\\A#'."},
      {"Тевра-Софт\\Ёлка", nullptr,
       "Реестр: Недопустимые символы в имени ключа 'Тевра-Софт\\Ёлка'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.current) {
      reg->OpenKey(c.path);
      EXPECT_EQ(Current(), c.current);
    } else {
      // A refused path must throw ERegistryError; any other exception propagates out of the test
      // and fails it.
      try {
        reg->OpenKey(c.path);
        ADD_FAILURE() << "accepted";
      } catch (const ERegistryError& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    }
  }
  // Only two children are left under the root: B, C and x_y~z sit below them, and no refused path,
  // such as "Тевра-Софт\Ёлка", left a node.
  EXPECT_EQ(ChildNames(Tree(), Tree().Root()),
            (std::vector<std::string>{"A", "№ 5 (копия)"}));
}

// An empty name has a message of its own; a tab, "ё", "#" and a 1025-character name each get the
// message that quotes the name.
TEST_F(RegistryTreeTest, NamesAreChecked) {
  int32_t root = Tree().Root();
  try {
    Tree().CreateChild(root, "", false);
    ADD_FAILURE();
  } catch (const ERegistryError& e) {
    EXPECT_EQ(e.Message(), "Реестр: Попытка создания раздела с пустым именем");
  }
  for (const std::string& bad : {std::string("a\tb"), std::string("ё"), std::string("a#"),
                                  std::string(1025, 'x')}) {
    try {
      Tree().CreateChild(root, bad, false);
      ADD_FAILURE() << bad;
    } catch (const ERegistryError& e) {
      EXPECT_EQ(e.Message(), "Реестр: Недопустимое имя раздела '" + bad + "'.");
    }
  }
  // None of the refused names left a child behind.
  EXPECT_EQ(Tree().ChildCount(root), 0);
}

TEST_F(RegistryTreeTest, WriteStringAndTheDefaultValue) {
  // The literal name is made here as an ordinary key, so the writes below find it with type
  // kRegKey.
  reg->OpenKey("Тевра-Софт\\K\\(По умолчанию)");  // a key: type 0
  int32_t def = Tree().CurrentKey();
  reg->OpenKey("Тевра-Софт\\K");
  reg->WriteString("(По умолчанию)", "v1");
  EXPECT_EQ(Tree().Value(def), "v1");
  EXPECT_EQ(Tree().Type(def), kRegKey) << "the literal name leaves the type alone";
  reg->WriteString("", "v2");
  EXPECT_EQ(Tree().Value(def), "v2");
  EXPECT_EQ(Tree().Type(def), kRegString) << "an empty name makes it a string";
  // Both the literal name and the empty name reached one node; no second child was made.
  EXPECT_EQ(ChildNames(Tree(), Tree().CurrentKey()), std::vector<std::string>{"(По умолчанию)"});

  // A value node with children keeps its type.
  reg->OpenKey("Тевра-Софт\\K\\P\\Q");
  reg->OpenKey("Тевра-Софт\\K");
  // P already has the child Q, so writing a value into it sets the value and leaves its type
  // kRegKey.
  reg->WriteString("P", "x");
  EXPECT_EQ(Tree().Type(Tree().FindChild(Tree().CurrentKey(), "P")), kRegKey);
  // Values longer than the file can hold are refused.
  EXPECT_THROW(reg->WriteString("long", std::string(1025, 'v')), ERegistryError);
  // 1024 characters is the longest value accepted, one fewer than the refused 1025.
  reg->WriteString("long", std::string(1024, 'v'));
}

TEST_F(RegistryTreeTest, ChangesMarkTheRegistryModified) {
  reg->OpenKey("Тевра-Софт\\K");
  reg->WriteString("a", "1");
  EXPECT_TRUE(Tree().Modified());
  Tree().SetModified(false);
  // Neither reopening an existing key nor writing an equal value may set the flag; the check below
  // covers both.
  reg->OpenKey("Тевра-Софт\\K");
  reg->WriteString("a", "1");
  EXPECT_FALSE(Tree().Modified()) << "an equal value changes nothing";
  reg->WriteString("a", "2");
  EXPECT_TRUE(Tree().Modified());
}

// Lines before the first section are skipped. A header may have spaces around it. Lines end in
// "\r\n", "\n" or a bare "\r". Lines with no quoted name, an empty name, no colon or the unknown
// type X are dropped. Type letters may be lower case, with spaces around "=" and ":". Outer quotes
// of an S value are stripped and inner ones kept. A repeated section name is ignored.
TEST_F(RegistryTreeTest, ImportLineShapes) {
  reg->ImportTextData(
      "\"before\"=S:ignored\r\n"
      "  [Тевра-Софт\\Imp]  \r\n"
      "\"s\"=S:\"quoted \"inner\"\"\n"
      "no quotes=S:x\n"
      "\"\"=S:too short\n"
      "\"nocolon\"=S x\n"
      "\"badtype\"=X:1\n"
      "\"lower\" = s : \"str\"\n"
      "\"i\"=I:42\n"
      "\"b\"=B:True\n"
      "\"d\"=D:01.02.2003 04:05:06\n"
      "\"f\"=F:1,5\n"
      "\"\"\"=S:quote\n"
      "\n"
      "[Тевра-Софт\\Other]\r"
      "\"x\"=S:1\r"
      "[Тевра-Софт\\Imp]\n"
      "\"second\"=S:ignored, the first section of a name counts\n");
  int32_t imp = Node("Тевра-Софт\\Imp");
  EXPECT_EQ(Tree().Type(imp), kRegKey);
  // Listed in the order the tree keeps siblings, so the comparison after the loop also proves that
  // no dropped line left a node.
  struct Want {
    const char* name;
    uint8_t type;
    const char* value;
  } want[] = {
      {"\"", kRegString, "quote"}, {"b", kRegBoolean, "True"},
      {"d", kRegDateTime, "01.02.2003 04:05:06"}, {"f", kRegFloat, "1,5"},
      {"i", kRegInteger, "42"}, {"lower", kRegString, "str"},
      {"s", kRegString, "quoted \"inner\""},
  };
  std::vector<std::string> names;
  for (const Want& w : want) {
    SCOPED_TRACE(w.name);
    int32_t child = Tree().FindChild(imp, w.name);
    ASSERT_NE(child, -1);
    EXPECT_EQ(Tree().Type(child), w.type);
    EXPECT_EQ(Tree().Value(child), w.value);
    names.push_back(w.name);
  }
  EXPECT_EQ(ChildNames(Tree(), imp), names);
  EXPECT_EQ(ChildNames(Tree(), Node("Тевра-Софт\\Other")), std::vector<std::string>{"x"});
  // Imp and Other are the only children; the repeated Imp section made no second node.
  EXPECT_EQ(Tree().ChildCount(Tree().Root()), 2);

  // Text without sections changes nothing but still counts as a change.
  Tree().SetModified(false);
  reg->ImportTextData("\"a\"=S:1\n");
  EXPECT_TRUE(Tree().Modified());
  EXPECT_EQ(Tree().ChildCount(Tree().Root()), 2);
  // A section that is no key path stops the import with the key's error.
  EXPECT_THROW(reg->ImportTextData("[Elsewhere]\n\"a\"=S:1\n"), ERegistryError);
}

// Children come back sorted, not in the order they were made: b, a, c give a, b, c.
TEST_F(RegistryTreeTest, SiblingOrder) {
  int32_t root = Tree().Root();
  for (const char* name : {"b", "a", "c"}) reg->OpenKey(std::string("Тевра-Софт\\") + name);
  EXPECT_EQ(ChildNames(Tree(), root), (std::vector<std::string>{"a", "b", "c"}));
  int32_t k = Node("Тевра-Софт\\K");
  for (const char* name : {"я", "Б", "б", "z", "A", "a-b", "ab", "10", "9", "a b", "№", "N",
                           "o", "_x", " "}) {
    Tree().CreateChild(k, name, false);
  }
  // "10" before "9" shows that names compare character by character, not as numbers; "б" ahead of
  // "Б" and "N" ahead of "№" follow from the same comparison.
  EXPECT_EQ(ChildNames(Tree(), k),
            (std::vector<std::string>{" ", "_x", "10", "9", "A", "a b", "ab", "a-b", "N", "№",
                                      "o", "z", "б", "Б", "я"}));
}

TEST_F(RegistryTreeTest, ExportedTextImportsToTheSameTree) {
  reg->ImportTextData(
      "[Тевра-Софт\\A]\n\"s\"=S:\"x y\"\n\"n\"=I:5\n"
      "[Тевра-Софт\\A\\Empty]\n"
      "[Тевра-Софт\\B\\C]\n\"flag\"=B:True\n\"when\"=D:01.01.2020\n\"f\"=F:0,5\n");
  // Making a key under the value "flag" gives that value node a child.
  reg->OpenKey("Тевра-Софт\\B\\C\\flag\\under a value");
  std::string text = Tree().ExportText();
  TShareRegistry other(dir / "other.prx", 1 << 20, base::Env::Default());
  other.ImportTextData(text);
  // The value node that has children comes back as a key.
  other.OpenKey("Тевра-Софт\\B\\C");
  // The import brings "flag" back as a key, since it has a child, so its type is set back before
  // the two saved files are compared.
  other.Tree().SetType(other.Tree().FindChild(other.Tree().CurrentKey(), "flag"), kRegBoolean);
  EXPECT_EQ(SaveTree(other.Tree()), SaveTree(Tree()));
}

// Another registry object on the same file shares the tree; a change of a
// watched value reaches the watcher through the message loop.
TEST_F(RegistryTreeTest, WatchedValuesAreNotified) {
  // Drains messages left from before, so the call counts start at zero.
  base::ProcessPendingMessages();
  reg->OpenKey("Тевра-Софт\\Watch");
  std::string text;
  int64_t number = 0;
  int calls = 0;
  reg->WatchVariable("s", &text);
  reg->WatchVariable("n", &number);
  reg->Watch("s", [&](const TRegistryValue&) { ++calls; });
  {
    // A second object on the same file attaches to the shared tree, so its changes land in the
    // tree reg watches.
    TShareRegistry other(dir / "tree.prx", 1 << 20, base::Env::Default());
    EXPECT_EQ(other.AttachCount(), 2);
    other.ImportTextData("[Тевра-Софт\\Watch]\n\"s\"=S:hello\n\"n\"=I:42\n");
    // Watched variables and callbacks change only while posted messages are processed, not at the
    // moment of the write.
    base::ProcessPendingMessages();
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(number, 42);
    EXPECT_EQ(calls, 1);
    other.OpenKey("Тевра-Софт\\Watch");
    other.WriteString("s", "hello");  // equal: nothing is posted
    base::ProcessPendingMessages();
    EXPECT_EQ(calls, 1);
    other.WriteString("s", "again");
  }
  base::ProcessPendingMessages();
  EXPECT_EQ(text, "again");
  EXPECT_EQ(calls, 2);
  int32_t node = Tree().FindChild(Tree().CurrentKey(), "s");
  // The watched node keeps a subscriber list; -1 would mean that no one watches it.
  EXPECT_NE(Tree().Subscribers(node), -1);
  reg.reset();  // removes this object's subscriber entries
  TShareRegistry reopened(dir / "tree.prx", 1 << 20, base::Env::Default());
  // An attach count of 1 shows that reg and other both detached from the region.
  EXPECT_EQ(reopened.AttachCount(), 1);
}

TEST(RegistryValueTest, Conversions) {
  EXPECT_EQ((TRegistryValue{"42", kRegInteger}).AsInteger(), 42);
  // Text that is not a number reads as 0.
  EXPECT_EQ((TRegistryValue{"x", kRegInteger}).AsInteger(), 0);
  EXPECT_TRUE((TRegistryValue{"True", kRegBoolean}).AsBoolean());
  // Only the exact spelling "True" reads as true.
  EXPECT_FALSE((TRegistryValue{"true", kRegBoolean}).AsBoolean());
  // A comma and a dot are both taken as the decimal separator.
  EXPECT_DOUBLE_EQ((TRegistryValue{"1,5", kRegFloat}).AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ((TRegistryValue{"2.25", kRegFloat}).AsFloat(), 2.25);
  // Dates count days from 30.12.1899: noon on the next day is 1.5, and 01.01.2000 is day 36526.
  EXPECT_DOUBLE_EQ((TRegistryValue{"31.12.1899 12:00", kRegDateTime}).AsDateTime(), 1.5);
  EXPECT_DOUBLE_EQ((TRegistryValue{"01.01.2000", kRegDateTime}).AsDateTime(), 36526);
  // An impossible date, day 32, reads as 0.
  EXPECT_DOUBLE_EQ((TRegistryValue{"32.01.2000", kRegDateTime}).AsDateTime(), 0);
}

}  // namespace
}  // namespace registry
