// Windows-1251 casing against the system's CharUpperBuffA / CharLowerBuffA
// (code page 1251), byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "base/win/winapi.h"

namespace base {
namespace {

TEST(TextDifferential, AnsiCaseAsTheSystemDoes) {
  ASSERT_EQ(::GetACP(), 1251u);
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string upper = all, lower = all;
  ::CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
  ::CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
  std::string ourUpper = AnsiUpperCase(all), ourLower = AnsiLowerCase(all);
  for (size_t i = 0; i < all.size(); ++i) {
    unsigned byte = static_cast<unsigned char>(all[i]);
    EXPECT_EQ(static_cast<unsigned char>(ourUpper[i]), static_cast<unsigned char>(upper[i]))
        << "upper of 0x" << std::hex << byte;
    EXPECT_EQ(static_cast<unsigned char>(ourLower[i]), static_cast<unsigned char>(lower[i]))
        << "lower of 0x" << std::hex << byte;
  }
}

}  // namespace
}  // namespace base
