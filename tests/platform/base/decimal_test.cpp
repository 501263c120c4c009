/*
 * Checks decimal numbers held as a whole number with a count of decimals, so that money is added
 * and multiplied without binary fractions. Text goes in through Parse or ParseBR, arithmetic keeps
 * the decimals it needs, and rounding happens where a number of decimals is asked for.
 */
#include "platform/base/decimal.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Dereferences the result unchecked, so it is only for texts known to parse; refusals are tested
// on Parse itself.
Decimal D(const char* text) { return *Decimal::Parse(text); }

struct RoundCase {
  const char* value;
  int decimals;
  Rounding mode;
  const char* expected;
};

TEST(Decimal, RoundsAsAsked) {
  const RoundCase cases[] = {
      {"5.36025", 4, Rounding::HalfEven, "5.3602"},
      {"5.36035", 4, Rounding::HalfEven, "5.3604"},
      {"5.360251", 4, Rounding::HalfEven, "5.3603"},
      {"2.345", 2, Rounding::HalfAwayFromZero, "2.35"},
      {"-2.345", 2, Rounding::HalfAwayFromZero, "-2.35"},
      {"-2.345", 2, Rounding::HalfEven, "-2.34"},
      {"2.349", 2, Rounding::TowardZero, "2.34"},
      {"-2.349", 2, Rounding::TowardZero, "-2.34"},
      {"0.005", 2, Rounding::HalfAwayFromZero, "0.01"},
      {"7", 2, Rounding::HalfEven, "7.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.value).Round(c.decimals, c.mode).ToString(), c.expected) << c.value;
  }
}

TEST(Decimal, ParsesPlainAndBrazilianForms) {
  EXPECT_EQ(D("1234.56").Unscaled(), 123456);
  EXPECT_EQ(D("-0.5").ToString(), "-0.5");
  EXPECT_EQ(D("+3").ToString(), "3");
  EXPECT_EQ(Decimal::ParseBR("1.234,56")->ToString(), "1234.56");
  EXPECT_EQ(Decimal::ParseBR(" -0,05 ")->ToString(), "-0.05");
  for (const char* bad : {"", "-", ".", "1e2", "1.2.3", "abc", "12a", "1,5"}) {
    EXPECT_FALSE(Decimal::Parse(bad).has_value()) << bad;
  }
  EXPECT_FALSE(Decimal::ParseBR("1,2,3").has_value());
  // The limit is on digits: this value would fit a signed 64-bit integer and is still refused.
  EXPECT_FALSE(Decimal::Parse("1234567890123456789").has_value()) << "19 digits do not fit";
}

TEST(Decimal, ArithmeticIsExact) {
  Decimal sum;
  // Ten additions of 0.1 in binary doubles miss 1; here they must equal it.
  for (int i = 0; i < 10; ++i) sum += D("0.1");
  EXPECT_EQ(sum, D("1"));
  EXPECT_EQ((D("19.99") * D("3")).ToString(), "59.97");
  // Unscaled values multiply and decimals add: 15 times 3333 is 49995, with 1 + 4 = 5 decimals.
  EXPECT_EQ((D("1.5") * D("0.3333")).ToString(), "0.49995");
  EXPECT_EQ((D("10") - D("0.01")).ToString(), "9.99");
  EXPECT_EQ(D("10").Divide(D("3"), 4).ToString(), "3.3333");
  EXPECT_EQ(D("2").Divide(D("3"), 2).ToString(), "0.67");
  EXPECT_EQ(D("-2").Divide(D("3"), 2).ToString(), "-0.67");
  EXPECT_THROW(D("1").Divide(D("0"), 2), std::domain_error);
  EXPECT_TRUE(D("1.50") == D("1.5"));
  EXPECT_TRUE(D("-0.01") < D("0"));
}

TEST(Decimal, FormatsForScreensAndFiles) {
  EXPECT_EQ(D("1234.56").FormatBR(), "1.234,56");
  EXPECT_EQ(D("1234567.5").FormatBR(), "1.234.567,50");
  EXPECT_EQ(D("-1234.5").FormatBR(), "-1.234,50");
  EXPECT_EQ(D("0.5").FormatBR(), "0,50");
  // Rounding comes before grouping, so the carry to 1000 still gets its point.
  EXPECT_EQ(D("999.999").FormatBR(2), "1.000,00");
  EXPECT_EQ(D("1234.56").FormatBR(2, false), "1234,56");
  EXPECT_EQ(D("1234.56").FormatCurrencyBR(), "R$ 1.234,56");
  EXPECT_EQ(D("-3").FormatCurrencyBR(), "-R$ 3,00");
  EXPECT_EQ(D("0.05").ToString(), "0.05");
  EXPECT_EQ(Decimal::FromUnscaled(-5, 3).ToString(), "-0.005");
}

// The double 2.675 is stored slightly below that value, so rounding the stored value would give
// 2.67; rounding its shortest text gives 2.68. A tiny negative becomes zero without its sign.
TEST(Decimal, FromDoubleUsesTheShortestText) {
  EXPECT_EQ(Decimal::FromDouble(0.1, 2).ToString(), "0.10");
  EXPECT_EQ(Decimal::FromDouble(2.675, 2).ToString(), "2.68") << "2.675 is typed, not 2.67499999";
  EXPECT_EQ(Decimal::FromDouble(1234.5, 2).ToString(), "1234.50");
  EXPECT_EQ(Decimal::FromDouble(-1e-7, 4).ToString(), "0.0000");
}

}  // namespace
}  // namespace orv
