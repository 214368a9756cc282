/*
 * Checks the conversion between code page 1252 and UTF-8, and the parsing and padding of integers.
 */
#include <gtest/gtest.h>

#include "core/text/bytes.h"

namespace lumtor {
namespace {

TEST(Cp1252Test, RoundTripsEveryByteThroughUtf8) {
  // The counter is an int because a char could never reach 256. The range includes the bytes that
  // code page 1252 leaves undefined, which must survive too.
  for (int b = 0; b < 256; ++b) {
    Bytes one(1, static_cast<char>(b));
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(one)), one) << b;
  }
  EXPECT_EQ("ç"_cp, "\xE7");
  EXPECT_EQ(cp1252ToUtf8("\x80"), "€");
}

struct IntegerCase {
  const char* text;
  bool ok;
  long long value;
};

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, LenientIntegerRules) {
  long long value = 12345;
  EXPECT_EQ(parseInteger(GetParam().text, value), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_EQ(value, GetParam().value) << GetParam().text;
  }
}

// $, x and 0X introduce hexadecimal, so $1F is 1 * 16 + 15 = 31. Leading spaces pass, a trailing
// one fails, and 99999999999 fails although a long long could hold it.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntegerTest,
                         ::testing::Values(IntegerCase{"10", true, 10}, IntegerCase{"  -5", true, -5},
                                           IntegerCase{"+7", true, 7}, IntegerCase{"$1F", true, 31},
                                           IntegerCase{"x10", true, 16}, IntegerCase{"0X10", true, 16},
                                           IntegerCase{"", false, 0}, IntegerCase{"true", false, 0},
                                           IntegerCase{"5 ", false, 0}, IntegerCase{"-", false, 0},
                                           IntegerCase{"99999999999", false, 0}));

TEST(ZeroPaddedTest, PadsToAtLeastTheDigitsAsked) {
  EXPECT_EQ(zeroPadded(3, 2), "03");
  EXPECT_EQ(zeroPadded(100, 2), "100");
  EXPECT_EQ(zeroPadded(7, 3), "007");
  // The sign is not counted as a digit.
  EXPECT_EQ(zeroPadded(-3, 2), "-03");
}

}  // namespace
}  // namespace lumtor
