/*
 * Checks how amounts of money are spelled in Portuguese words. A table of values runs through one
 * speller object; the tests after it cover sign, the upper limit and the texts kept by the
 * setters. An amount outside the range that can be spelled is expected as an empty string, not as
 * an exception.
 */
#include "reporting/eextenso.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TEvExtenso, SpellsAmounts) {
  struct Case {
    double value;
    const char* words;
  } cases[] = {
      {1, "um real"},
      {2.50, "dois reais e cinquenta centavos"},
      {0.01, "um centavo"},
      {0.50, "cinquenta centavos"},
      {1.50, "um real e cinquenta centavos"},
      {100, "cem reais"},
      {110, "cento e dez reais"},
      {115, "cento e quinze reais"},
      {21, "vinte e um reais"},
      {1000, "um mil reais"},
      {1234.56, "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
      {1000000, "um milhão de reais"},
      {2500000, "dois milhões e quinhentos mil reais"},
      {1001000, "um milhão e um mil reais"},
      {1000000000, "um bilhão de reais"},
      {2000100, "dois milhões e cem reais"},
      {100200300, "cem milhões, duzentos mil e trezentos reais"},
      {999999999999.99, "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e "
                        "noventa e nove mil, novecentos e noventa e nove reais e noventa e nove centavos"},
      {0, ""},
      {1000000000000, ""},
      {1e13, ""},
      {0.004, ""},
  };
  // "de" stands before the currency when the amount ends in whole millions or billions: 1000000
  // gives "um milhão de reais", but 2500000 has thousands after the millions and goes without it.
  // 0.004 rounds to no centavos, so it is empty like 0.
  TEvExtenso e;
  for (const auto& c : cases) EXPECT_EQ(e.GetExtenso(c.value), c.words) << c.value;
}

TEST(TEvExtenso, NegativeAmountsAreSpelledWithoutSign) {
  TEvExtenso e;
  EXPECT_EQ(e.GetExtenso(-1234.56), e.GetExtenso(1234.56));
  EXPECT_EQ(e.GetExtenso(-0.5), "cinquenta centavos");
  // The limit applies to the magnitude, so minus 1e12 is as empty as 1e12.
  EXPECT_EQ(e.GetExtenso(-1e12), "");
}

TEST(TEvExtenso, AmountThatRoundsUpToTheLimitIsEmpty) {
  // At two decimals 999999999999.999 becomes 1000000000000.00, which is past the range, while the
  // table's 999999999999.99 is still spelled.
  EXPECT_EQ(TEvExtenso().GetExtenso(999999999999.999), "");
}

TEST(TEvExtenso, ValueAndCurrencyRecomputeTheText) {
  TEvExtenso e;
  EXPECT_EQ(e.Text(), "");
  e.SetValue(2);
  EXPECT_EQ(e.Text(), "dois reais");
  e.SetCurrency({"dólar", "dólares"});
  // With two names given, the centavo names in slots 2 and 3 stay as they were.
  EXPECT_EQ(e.Currency()[2], "centavo");
  EXPECT_EQ(e.Currency()[3], "centavos");
  // The value 2 set earlier is spelled again with the new names, without another SetValue.
  EXPECT_EQ(e.Text(), "dois dólares");
  e.SetValue(1.01);
  EXPECT_EQ(e.Text(), "um dólar e um centavo");
  e.SetCurrency({"real", "reais", "centavo", "centavos", "ignorada"});
  EXPECT_EQ(e.Currency().size(), 4u);
  EXPECT_EQ(e.GetExtensoFmt(3.02, "peso", "pesos", "cêntimo", "cêntimos"), "três pesos e dois cêntimos");
  EXPECT_EQ(e.GetExtensoFmt(*Decimal::Parse("1234.56"), "real", "reais", "centavo", "centavos"),
            e.GetExtenso(1234.56));
}

}  // namespace
}  // namespace orv
