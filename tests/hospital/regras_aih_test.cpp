// The AIH header rules with values worked by hand (the check-digit vectors of the fixtures' notes).
#include "hospital/u_regras_aih.h"

#include <gtest/gtest.h>

namespace orv::aih {
namespace {

// Exercises the functions behind the AIH header rules with tables of cases, without a form or a
// database. Each test loops over its own table, so a new case is one more row and the tests share
// no state. Dates are written as day/month/year text and turned into Date values by the helper.
Date DRegrasAihTest(const char* texto) { return Date::ParseBR(texto).value(); }

// The valid numbers end in the first twelve digits modulo 11, with a remainder of 10 written as 0:
// 123456789012 leaves 7, and 100000000000 leaves 10. Dots and a dash are tolerated, but a trailing
// space, a letter or a wrong length is not.
TEST(RegrasAih, CheckDigit) {
  const struct {
    const char* aih;
    bool valido;
  } casos[] = {
      {"1234567890127", true},    {"1234567890123", false},    {"1234.5678.9012-7", true},
      {"123456789012", false},    {"1000000000000", true},     {"2612100000015", true},
      {"2612100000016", false},   {"12345678901270", false},   {"12345678901A7", false},
      {"", false},                {"1234567890127 ", false},   {"1000000000001", false},
  };
  for (const auto& k : casos) EXPECT_EQ(DigitoAIHValido(k.aih), k.valido) << k.aih;
}

// The month must come after the discharge month: discharge on 31/03 allows 04/2025, on 01/04 it
// does not. Format is judged first, and without a discharge date it is the only check.
TEST(RegrasAih, PresentationMonthAgainstDischarge) {
  const std::optional<Date> alta = DRegrasAihTest("15/03/2025");
  const struct {
    const char* mes;
    std::optional<Date> alta;
    const char* erro;  // nullptr: accepted
  } casos[] = {
      {"03/2025", alta, kMesAntesDaAlta},
      {"04/2025", alta, nullptr},
      {"13/2025", alta, kMesInvalido},
      {"00/2025", alta, kMesInvalido},
      {"01/2020", std::nullopt, nullptr},
      {"02/2025", alta, kMesAntesDaAlta},
      {"04/25", alta, kMesInvalido},
      {"4/20255", alta, kMesInvalido},
      {"  /    ", alta, kMesInvalido},
      {"/", std::nullopt, kMesInvalido},
      {"04/2025", DRegrasAihTest("31/03/2025"), nullptr},
      {"04/2025", DRegrasAihTest("01/04/2025"), kMesAntesDaAlta},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.mes);
    const std::optional<std::string> erro = ErroMesApresentacao(k.mes, k.alta);
    if (k.erro)
      EXPECT_EQ(erro.value_or("(aceito)"), k.erro);
    else
      EXPECT_FALSE(erro) << *erro;
  }
}

// A missing count weighs as zero, so 2 births against 2 discharges and two blanks agree.
TEST(RegrasAih, ExitsEqualLiveBirths) {
  const struct {
    std::optional<int> vivos, altas, transf, obitos;
    bool conferem;
  } casos[] = {
      {2, 1, 0, 1, true},
      {2, 2, std::nullopt, std::nullopt, true},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
      {1, std::nullopt, std::nullopt, std::nullopt, false},
      {std::nullopt, 1, std::nullopt, std::nullopt, false},
      {3, 1, 1, 0, false},
  };
  for (const auto& k : casos)
    EXPECT_EQ(SaidasConferem(k.vivos, k.altas, k.transf, k.obitos), k.conferem)
        << k.vivos.value_or(-1) << " " << k.altas.value_or(-1);
}

// Days are divided by 365.25 and the fraction is dropped. From 10/03/1964 to 10/03/2025 there are
// 22280 days, or 60.999 years, giving 60; one day more gives 61, the first age here that is asked
// about.
TEST(RegrasAih, AgeAtDischargeIn36525DayYears) {
  const struct {
    const char* nascimento;
    const char* alta;
    int idade;
    bool perguntado;
  } casos[] = {
      {"10/03/1964", "10/03/2025", 60, false},
      {"10/03/1964", "11/03/2025", 61, true},
      // A birthday count would say 1 here; 365 days are less than 365.25.
      {"01/01/2001", "01/01/2002", 0, false},
      {"01/01/2000", "01/01/2001", 1, false},
      {"15/06/2000", "15/06/2000", 0, false},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.nascimento) + " " + k.alta);
    const int idade = IdadeNaAlta(DRegrasAihTest(k.nascimento), DRegrasAihTest(k.alta));
    EXPECT_EQ(idade, k.idade);
    EXPECT_EQ(IdosoNaAlta(idade), k.perguntado);
  }
}

// Each result is the new number of the row at that position. Principals are numbered first and
// both groups keep their order, so rows 2 and 4 of the third case become 1 and 2. Two rows without
// a principal still ask for renumbering; a single one does not.
TEST(RegrasAih, PrincipalFirst) {
  const struct {
    std::vector<bool> principal;
    std::vector<int> numeros;
    bool renumera;
  } casos[] = {
      {{false, true, false}, {2, 1, 3}, true},
      {{true, false, false}, {1, 2, 3}, false},
      {{false, true, false, true}, {3, 1, 4, 2}, true},
      {{false, false}, {1, 2}, true},
      {{false}, {1}, false},
      {{}, {}, false},
  };
  for (const auto& k : casos) {
    EXPECT_EQ(NumeracaoPrincipalPrimeiro(k.principal), k.numeros);
    EXPECT_EQ(PrecisaRenumerar(k.principal), k.renumera);
  }
}

}  // namespace
}  // namespace orv::aih
