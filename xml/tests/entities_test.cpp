#include "xml/entities.h"

#include <gtest/gtest.h>

#include <random>

#include "xml/tests/xml_test_util.h"

namespace xml {
namespace {

TEST(Entities, DecodeTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"&lt;&gt;", "\xAB\xBB"},  // the named pair stands for guillemets
      {"&#60;a&#62;", "<a>"},
      {"&#39;&#34;&#47;", "'\"/"},
      {"&#171;&#187;", "\xAB\xBB"},
      {"a &#38; b", "a & b"},
      {"&#38;#38;", "&"},          // rebuilt forms are decoded again
      {"&#38;#38;#38;#38;", "&"},
      {"&&#38;#38;;", "&&;"},
      {"&#38;#171;", "\xAB"},      // row 7 before row 8: decoded twice
      {"&#38;#60;", "&#60;"},      // row 3 came before row 7: stays
      {"&#38;lt;", "&lt;"},
      {"&amp; &quot; &#038; &#x3C; &LT;", "&amp; &quot; &#038; &#x3C; &LT;"},
      {"&#38;#38", "&#38"},        // no ";" to finish a second one
      {"&#38;&#38;", "&&"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
    EXPECT_EQ(testing::DecodeEntitiesByRestart(c.in), c.out) << c.in;
  }
}

// The linear decoder gives what restarting the search after every
// replacement gives, on texts dense with pieces of written forms.
TEST(Entities, DecodeAgreesWithRestartingSearch) {
  const char* pieces[] = {"&", "#", "38", ";", "#38;", "&#38;", "lt", "gt", "60", "171",
                          "&#", "3", "8", "x", "&lt;", "#47;", "6", "0"};
  std::mt19937 rng(12345);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), len(0, 24);
  for (int n = 0; n < 20000; ++n) {
    std::string s;
    for (size_t k = len(rng); k > 0; --k) s += pieces[pick(rng)];
    ASSERT_EQ(DecodeEntities(s), testing::DecodeEntitiesByRestart(s)) << s;
  }
}

TEST(Entities, EncodeTable) {
  EXPECT_EQ(EncodeEntities(""), "");
  EXPECT_EQ(EncodeEntities("\xAB\xBB<>'\"&/"),
            "&lt;&gt;&#60;&#62;&#39;&#34;&#38;&#47;");
  EXPECT_EQ(EncodeEntities("C:\\Journals\\Zev32\\ \xCF\xF3\xF2\xFC"),
            "C:\\Journals\\Zev32\\ \xCF\xF3\xF2\xFC");  // backslash and Cyrillic stay
  // Decoding undoes encoding for every byte.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(DecodeEntities(EncodeEntities(all)), all);
}

}  // namespace
}  // namespace xml
