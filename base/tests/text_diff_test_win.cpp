// Windows-1251 casing against the system's CharUpperBuffA / CharLowerBuffA
// (code page 1251), and the OEM-to-ANSI conversion of package member names
// against OemToCharBuffA (code page 866 to 1251), byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "base/winapi_win.h"

// <windows.h> still defines the 16-bit era names OemToAnsi and AnsiToOem as
// macros for OemToCharA and CharToOemA.
#undef OemToAnsi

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

TEST(TextDifferential, OemToAnsiAsTheSystemDoes) {
  ASSERT_EQ(::GetOEMCP(), 866u);
  ASSERT_EQ(::GetACP(), 1251u);
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string system(all.size(), '\0');
  ASSERT_TRUE(::OemToCharBuffA(all.data(), system.data(), static_cast<DWORD>(all.size())));
  const std::string ours = OemToAnsi(all);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(ours[i]), static_cast<unsigned char>(system[i]))
        << "OEM byte 0x" << std::hex << i;
  }
}

}  // namespace
}  // namespace base
