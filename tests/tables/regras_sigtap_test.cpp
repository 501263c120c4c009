// The SIGTAP import's conversions: mapped codes, CID codes, ages and values as the registers store them.
#include <gtest/gtest.h>

#include "platform/data/errors.h"
#include "tables/u_regras_sigtap.h"

namespace orv {
namespace {

// Each row carries the function to call, so one loop covers four conversions. A code outside a map
// gives an empty string, and the match is on the whole text: financing "01" is known while "1" is
// not. ConverteCID puts the point after the third character and drops a trailing blank, so "A009"
// becomes "A00.9" and "Z51 " becomes "Z51.".
TEST(RegrasSIGTAP, MappedCodes) {
  struct Caso {
    std::string (*mapa)(std::string_view);
    const char* codigo;
    const char* esperado;
  };
  const Caso casos[] = {
      {DescricaoComplexidade, "0", "NAO SE APLICA"},
      {DescricaoComplexidade, "1", "ATENCAO BASICA"},
      {DescricaoComplexidade, "2", "MEDIA"},
      {DescricaoComplexidade, "3", "ALTA"},
      {DescricaoComplexidade, "4", "NAO SE APLICA"},
      {DescricaoComplexidade, "5", ""},
      {DescricaoComplexidade, "", ""},
      {DescricaoFinanciamento, "01", "ATENCAO BASICA (PAB)"},
      {DescricaoFinanciamento, "02", "ASSISTENCIA FARMACEUTICA"},
      {DescricaoFinanciamento, "03", ""},
      {DescricaoFinanciamento, "04", "FUNDO DE ACOES ESTRATEGICAS E COMPENSACOES (FAEC)"},
      {DescricaoFinanciamento, "05", "INCENTIVO - MAC"},
      {DescricaoFinanciamento, "06", "MEDIA E ALTA COMPLEXIDADE (MAC)"},
      {DescricaoFinanciamento, "07", "VIGILANCIA EM SAUDE"},
      {DescricaoFinanciamento, "08", "GESTAO DO SUS"},
      {DescricaoFinanciamento, "1", ""},
      {ConverteSexo, "I", "A"},
      {ConverteSexo, "N", "A"},
      {ConverteSexo, "A", "A"},
      {ConverteSexo, "M", "M"},
      {ConverteSexo, "F", "F"},
      {ConverteSexo, "X", ""},
      {ConverteCID, "A009", "A00.9"},
      {ConverteCID, "Z515", "Z51.5"},
      {ConverteCID, "A00", "A00."},
      {ConverteCID, "Z51 ", "Z51."},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.mapa(c.codigo), c.esperado) << c.codigo;
}

// Unlike ConverteSexo, which returns "A" for "A", SexoCID gives no value for it, as for an empty
// field.
TEST(RegrasSIGTAP, SexOfACidKeepsTheStoredValueForOtherCharacters) {
  EXPECT_EQ(SexoCID("I"), "A");
  EXPECT_EQ(SexoCID("N"), "A");
  EXPECT_EQ(SexoCID("M"), "M");
  EXPECT_EQ(SexoCID("F"), "F");
  EXPECT_EQ(SexoCID("A"), std::nullopt);
  EXPECT_EQ(SexoCID(""), std::nullopt);
}

TEST(RegrasSIGTAP, AgesInMonthsBecomeYearsBetweenTheLimits) {
  struct Caso {
    const char* campo;
    std::optional<int> anos;
  };
  // Months are divided by 12 and the remainder dropped: 11 gives 0, 30 gives 2 and 9998 gives 833.
  // 9999 is passed through undivided, and a blank field gives no age rather than zero.
  const Caso casos[] = {{"0000", 0}, {"0011", 0}, {"0012", 1}, {"0030", 2}, {"0240", 20},
                        {"9998", 833}, {"9999", 9999}, {"    ", std::nullopt}};
  for (const Caso& c : casos) EXPECT_EQ(IdadeSIGTAP(c.campo), c.anos) << c.campo;
  EXPECT_THROW(IdadeSIGTAP("12a4"), data::EConvertError);
}

TEST(RegrasSIGTAP, ValuesInCentsAreExact) {
  struct Caso {
    const char* campo;
    const char* valor;
  };
  // The last two digits are the cents, so 12370 reads as 123.70 and a lone 7 as 0.07. A blank
  // field counts as zero. Comparing the text shows a lost cent even at twelve digits.
  const Caso casos[] = {{"000000000150", "1.50"}, {"000000012370", "123.70"}, {"000000000000", "0.00"},
                        {"            ", "0.00"}, {"999999999999", "9999999999.99"}, {"7", "0.07"}};
  for (const Caso& c : casos) EXPECT_EQ(ValorCentavos(c.campo).ToString(), c.valor) << c.campo;
  // Separators, signs and blanks between digits raise an error, although a field of blanks alone
  // is accepted above.
  for (const char* ruim : {"12,50", "1.50", "-100", "12 3"}) EXPECT_THROW(ValorCentavos(ruim), data::EConvertError) << ruim;
  EXPECT_EQ(NumeroSIGTAP("0088"), 88);
  EXPECT_EQ(NumeroSIGTAP(""), std::nullopt);
  EXPECT_THROW(NumeroSIGTAP("8x"), data::EConvertError);
}

}  // namespace
}  // namespace orv
