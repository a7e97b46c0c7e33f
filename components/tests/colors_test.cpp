#include "components/colors.h"

#include <gtest/gtest.h>

namespace components {
namespace {

TEST(Colors, ParseNamesAndNumbers) {
  struct Case {
    const char* text;
    std::optional<TColor> color;
  } cases[] = {
      {"clRed", clRed},
      {"clred", clRed},  // identifiers ignore letter case
      {"clBtnFace", clBtnFace},
      {"clWindowText", clWindowText},
      {"clNoSuchColour", std::nullopt},
      {"cl", std::nullopt},
      {"255", 255},
      {"-2147483633", clBtnFace},
      {"+10", 10},
      {"$8000000F", clBtnFace},
      {"0xff", 255},
      {"2147483648", std::nullopt},  // beyond 32 bits signed
      {"$123456789", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 5", std::nullopt},
      {"Red", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColor(c.text), c.color) << c.text;
}

TEST(Colors, AdjustTowardsWhiteAndBlack) {
  struct Case {
    TColor rgb;
    int amount;
    TColor expected;
  } cases[] = {
      {RgbColor(100, 150, 200), 128, RgbColor(100, 150, 200)},
      {RgbColor(0, 128, 255), 255, RgbColor(253, 254, 255)},  // c + (255-c)*127/128
      {RgbColor(128, 128, 128), 0xA8, RgbColor(167, 167, 167)},
      {RgbColor(167, 167, 167), 0x99, RgbColor(184, 184, 184)},
      {RgbColor(100, 150, 200), 64, RgbColor(50, 75, 100)},
      {RgbColor(100, 150, 200), 0, RgbColor(0, 0, 0)},
      {RgbColor(100, 150, 200), 127, RgbColor(99, 148, 198)},
      {RgbColor(100, 150, 200), 1000, AdjustRgb(RgbColor(100, 150, 200), 255)},
      {RgbColor(100, 150, 200), -5, RgbColor(0, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustRgb(c.rgb, c.amount), c.expected) << c.amount;
  }
}

TEST(Colors, MixRoundsDown) {
  EXPECT_EQ(MixRgb(RgbColor(192, 192, 192), clWhite), RgbColor(223, 223, 223));
  EXPECT_EQ(MixRgb(RgbColor(1, 2, 3), RgbColor(2, 3, 4)), RgbColor(1, 2, 3));
  EXPECT_EQ(MixRgb(clBlack, clWhite), RgbColor(127, 127, 127));
}

TEST(Colors, LightFaceOfStandardGrey) {
  EXPECT_EQ(LightFaceRgb(RgbColor(192, 192, 192)), RgbColor(215, 215, 215));
  EXPECT_EQ(LightFaceRgb(RgbColor(240, 240, 240)), RgbColor(245, 245, 245));
}

}  // namespace
}  // namespace components
