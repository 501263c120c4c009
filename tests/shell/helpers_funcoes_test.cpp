/*
 * Runs the text, list, date, filter and document-number helpers through tables of inputs and
 * expected results, printing the input when a row fails. The helpers take plain values and return
 * new ones, so no test prepares state for another. Bad input is treated in two ways that callers
 * must tell apart: StrToIntSeguro, the age helpers and DuracaoHoras fall back to a zero value,
 * while DataSQLStr and ValidaDigitoMod11 can raise EConvertError.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/data/errors.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// The trimmed length decides which way it goes. If it exceeds tamanho, the first characters of the
// untrimmed text are taken; otherwise the trimmed text is padded. "  ABC  " with 5 is seven
// characters long, yet only three count, so it gets two zeros. A fill of several characters is
// repeated once per missing position, so the result can be longer than tamanho.
TEST(CompletaTexto, CutsAndPadsCountingCharacters) {
  const struct {
    const char* texto;
    const char* fill;
    int tamanho;
    bool esquerda;
    const char* esperado;
  } cases[] = {
      {"ABC", "0", 5, true, "00ABC"},
      {"ABC", " ", 5, false, "ABC  "},
      {"ABC", " ", 2, false, "AB"},
      {" AB", " ", 1, false, " "},          // cut from the text as given
      {"  ABC  ", "0", 5, true, "00ABC"},   // padded from the trimmed text
      {"ABC", "0", 3, true, "ABC"},
      {"  ABC", "0", 3, true, "ABC"},       // equal length: trimmed, nothing added
      {"JOÃO", " ", 6, false, "JOÃO  "},    // four characters, five bytes
      {"AÇÃOX", " ", 3, false, "AÇÃ"},
      {"", "0", 3, true, "000"},
      {"ABC", "", 5, true, "ABC"},
      {"ABC", "xy", 5, false, "ABCxyxy"},   // the fill text is repeated whole
      {"ABC", "0", 0, true, ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(CompletaTexto(k.texto, k.fill, k.tamanho, k.esquerda), k.esperado)
        << "'" << k.texto << "' " << k.tamanho;
  }
  EXPECT_EQ(FormataTamanho("12", "0", 4, true), "0012");
}

// Text that is too long loses its end, not its start: "123456" becomes "1234". Length counts
// characters, so "ção" is three and gets one zero.
TEST(CompletaZeros, Cases) {
  const struct {
    const char* texto;
    int tamanho;
    const char* esperado;
  } cases[] = {{"123456", 4, "1234"}, {"12", 4, "0012"}, {"", 3, "000"}, {"1234", 4, "1234"}, {"ção", 4, "0ção"}};
  for (const auto& k : cases) EXPECT_EQ(CompletaZeros(k.texto, k.tamanho), k.esperado) << k.texto;
}

// Both functions trim and replace accented letters; RemoveAcentosEspeciais also drops the listed
// punctuation. The apostrophe, "#" and "_" are not in that list and survive, as the row with
// "D'Ávila" shows.
TEST(RemoveAcentos, Cases) {
  const struct {
    const char* texto;
    const char* acentos;
    const char* especiais;
  } cases[] = {
      {"  Ação  ", "Acao", "Acao"},
      {"Rua São João, 12-A", "Rua Sao Joao, 12-A", "Rua Sao Joao 12A"},
      {"áâãàäå ÁÂÃÀÄÅ", "aaaaaa AAAAAA", "aaaaaa AAAAAA"},
      {"éêèë ÉÊÈË íîìï ÍÎÌÏ", "eeee EEEE iiii IIII", "eeee EEEE iiii IIII"},
      {"óôõòö ÓÔÕÒÖ úûùü ÚÛÙÜ", "ooooo OOOOO uuuu UUUU", "ooooo OOOOO uuuu UUUU"},
      {"ñÑ ýÿÝ çÇ", "nN yyY cC", "nN yyY cC"},
      {"æ ø ß Ÿ", "æ ø ß Ÿ", "æ ø ß Ÿ"},   // outside the table: kept
      {"/•“\"!@$%¨&*()-+=[{}]?:;.,<>\\|ªº°§¬¢£ƒ‡‰”", "/•“\"!@$%¨&*()-+=[{}]?:;.,<>\\|ªº°§¬¢£ƒ‡‰”", ""},
      {"D'Ávila #3 nº_2", "D'Avila #3 nº_2", "D'Avila #3 n_2"},
      {"", "", ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(RemoveAcentos(k.texto), k.acentos) << k.texto;
    EXPECT_EQ(RemoveAcentosEspeciais(k.texto), k.especiais) << k.texto;
  }
}

TEST(TextHelpers, SmallCases) {
  EXPECT_EQ(SomenteNumeros("123.456.789-09"), "12345678909");
  // The superscript two is no ASCII digit, so it is dropped.
  EXPECT_EQ(ApenasNumeros("a1b²2"), "12");
  EXPECT_EQ(SomenteNumeros("sem"), "");

  // A CR LF pair counts as one break, and each break turns into one space after the blanks before
  // it are removed.
  EXPECT_EQ(RemoveQuebrasLinha("linha 1  \r\nlinha 2\rfim"), "linha 1 linha 2 fim");
  EXPECT_EQ(RemoveQuebrasLinha("a\r\n  b"), "a   b");  // only what comes before a break is trimmed
  // A break at the very end still leaves its space.
  EXPECT_EQ(RemoveQuebrasLinha("a\n"), "a ");
  EXPECT_EQ(RemoveQuebrasLinha("sem quebra  "), "sem quebra  ");

  EXPECT_EQ(PrimeiraPalavra("JOSÉ DA SILVA"), "JOSÉ");
  EXPECT_EQ(PrimeiraPalavra("MARIA"), "MARIA");
  // The word ends at the first blank, so a leading blank gives an empty word rather than skipping
  // to the next.
  EXPECT_EQ(PrimeiraPalavra(" X"), "");

  using Partes = std::vector<std::string>;
  EXPECT_EQ(SeparaLista("DE_CBO, PROFISSAO"), (Partes{"DE_CBO", "PROFISSAO"}));
  EXPECT_EQ(SeparaLista("C.DE_CBO"), (Partes{"C.DE_CBO"}));
  // Empty parts are kept, so positions in the list stay aligned with the text; blanks around a
  // part are trimmed.
  EXPECT_EQ(SeparaLista("A,,B "), (Partes{"A", "", "B"}));
  // Even an empty text gives one part, so the first element can be read without a size check.
  EXPECT_EQ(SeparaLista(""), (Partes{""}));
  EXPECT_EQ(SeparaLista("M;Masculino", ';'), (Partes{"M", "Masculino"}));

  EXPECT_EQ(ConcatenaSeparador("Unidade: 1", "Mês: 03/2024"), "Unidade: 1 | Mês: 03/2024");
  // A blank first text brings no separator with it.
  EXPECT_EQ(ConcatenaSeparador("   ", "Mês"), "Mês");

  EXPECT_EQ(IIf(true, 1, 2), 1);
  EXPECT_EQ(IIf<std::string>(false, "S", "N"), "N");
  EXPECT_EQ(BoolToStrSQL(true), "TRUE");
  EXPECT_EQ(BoolToStrSQL(false), "FALSE");
}

TEST(StrToIntSeguro, Cases) {
  // The whole trimmed text must be a number that fits 32 bits, otherwise the result is 0. A caller
  // therefore cannot tell "0" from unreadable text.
  const struct {
    const char* texto;
    int esperado;
  } cases[] = {{" 42 ", 42}, {"-7", -7}, {"+7", 7}, {"", 0}, {"  ", 0}, {"12a", 0},
               {"1.000", 0}, {"99999999999", 0}, {"2147483647", 2147483647}};
  for (const auto& k : cases) EXPECT_EQ(StrToIntSeguro(k.texto), k.esperado) << k.texto;
}

TEST(ExtraiCampoCEP, ReadsEachFieldTheLastToTheEnd) {
  const std::string resposta = "cep:01001000|logradouro:Praça da Sé|bairro:Sé|ibge:3550308";
  EXPECT_EQ(ExtraiCampoCEP(1, resposta), "01001000");
  // Values come back in capitals and without accents.
  EXPECT_EQ(ExtraiCampoCEP(2, resposta), "PRACA DA SE");
  EXPECT_EQ(ExtraiCampoCEP(3, resposta), "SE");
  EXPECT_EQ(ExtraiCampoCEP(4, resposta), "3550308");   // no "|" after the last field
  EXPECT_EQ(ExtraiCampoCEP(4, resposta + "|"), "3550308");
  // Fields are found by their label, not by position: the first field here is another one, so its
  // value is not returned as field 1.
  EXPECT_EQ(ExtraiCampoCEP(1, "erro:true"), "");
  EXPECT_EQ(ExtraiCampoCEP(3, "cep:01001000|logradouro:X"), "");
  // Numbers outside 1 to 4 name no field and give an empty text.
  EXPECT_EQ(ExtraiCampoCEP(5, resposta), "");
  EXPECT_EQ(ExtraiCampoCEP(0, resposta), "");
}

TEST(ValidaCNS, Cases) {
  // The digits weigh 15 down to 1 and the sum must be divisible by 11: 100000000000007 gives 15 +
  // 7 = 22, while ending in 8 it gives 23. 898000000043208 sums to 396, which is 36 x 11.
  const struct {
    const char* numero;
    bool valido;
  } cases[] = {
      {"898000000043208", true},
      {"100000000000007", true},
      {"700000000000005", true},
      {"100000000000008", false},
      {"000000000000000", false},       // weighted sum 0, but zeros are no card
      {"0000000000000000", false},
      {"777777777777777", false},       // 7 x 120 = 840, not divisible by 11
      {"111111111111111", false},       // 120
      {"555555555555555", false},       // 600
      {"89800000004320", false},        // fourteen digits
      {"89800000004320a", false},
      {"898000000043208 ", true},       // only the first fifteen are read
      {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(ValidaCNS(k.numero), k.valido) << k.numero;
  // Fifteen equal non-zero digits d weigh d x 120, which 11 never divides.
  for (char d = '1'; d <= '9'; ++d) EXPECT_FALSE(ValidaCNS(std::string(15, d)));
}

TEST(ValidaCPF, Cases) {
  // Unlike TEvCheckCPF, this one takes bare digits only, so callers must remove the mask first. In
  // 39053344705 the first nine digits weigh 10 to 2 and sum to 221, remainder 1, digit 0; ten
  // digits weighing 11 to 2 sum to 259, remainder 6, digit 11 - 6 = 5.
  const struct {
    const char* numero;
    bool valido;
  } cases[] = {
      {"39053344705", true},
      {"23100299900", false},
      {"11111111111", false},   // equal digits, though their check digits fit
      {"00000000000", false},
      {"11111111100", false},   // first nine equal
      {"12345678909", true},
      {"12345678900", false},
      {"3905334470", false},    // ten characters
      {"390.533.447-05", false},
      {"3905334470a", false},
      {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(ValidaCPF(k.numero), k.valido) << k.numero;
}

TEST(ValidaDigitoMod11, Cases) {
  // Weights run from the tenth digit leftwards, 2 to 9 and then 2 and 3 again. For 1201161111 that
  // is 3 + 4 + 0 + 8 + 7 + 36 + 5 + 4 + 3 + 2 = 72. Remainders 0 and 1 would give 11 and 10, which
  // are no single digit, so both map to 0.
  const struct {
    const char* numero;
    bool valido;
  } cases[] = {
      {"12011611115", true},    // weighted sum 72, 72 mod 11 = 6, digit 11 - 6
      {"12011611118", false},
      {"10000000008", true},    // the first digit weighs 3 (the weights start again after 9)
      {"01000000009", true},    // the second weighs 2
      {"00000000060", true},    // sum 12, remainder 1: digit 0
      {"00000000061", false},
      {"00000000000", true},    // remainder 0: digit 0
      {"", false},
      {"   ", false},
      {"1201161111", false},    // no 11th character
      {"1201161111 ", false},   // a blank 11th character
  };
  for (const auto& k : cases) EXPECT_EQ(ValidaDigitoMod11(k.numero), k.valido) << k.numero;
  // A missing or blank check digit is merely invalid, but a character that is no digit raises,
  // whether in the check position or, like the letter O below, among the first ten.
  EXPECT_THROW(ValidaDigitoMod11("1201161111X"), data::EConvertError);
  EXPECT_THROW(ValidaDigitoMod11("12O11611115"), data::EConvertError);
}

TEST(ValidaEmail, Cases) {
  const struct {
    const char* texto;
    bool valido;
  } cases[] = {
      {"a@b.c", true},          {"nome@saude.gov.br", true}, {"@b.c", false}, {"ab.c", false},
      {"a@.c", false},          {"a@bc.", false},            {"a@bc", false}, {"a@b.c.", true},
      {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(ValidaEmail(k.texto), k.valido) << k.texto;
}

TEST(DateHelpers, SqlAndTimeTexts) {
  // Day and month differ, so swapping them would show: the SQL form puts the month first.
  const Date d = Date::FromYMD(2024, 3, 5);
  EXPECT_EQ(DataSQL(d), "'03/05/2024'");
  EXPECT_EQ(DataSQLAspas(d), "'03/05/2024'");
  EXPECT_EQ(DataSQLSemAspas(d), "03/05/2024");
  // The typed text has the day first, and the result has the month first.
  EXPECT_EQ(DataSQLStr("05/03/2024"), "'03/05/2024'");
  EXPECT_EQ(DataSQLStr(" 5/3/2024 "), "'03/05/2024'");
  // A date that does not exist raises instead of rolling over into March.
  EXPECT_THROW(DataSQLStr("31/02/2024"), data::EConvertError);
  EXPECT_THROW(DataSQLStr(""), data::EConvertError);
  EXPECT_THROW(DataSQLStr("ontem"), data::EConvertError);
  const Time t = Time::FromHMS(14, 5, 9);
  EXPECT_EQ(HoraSQL(t), "'14:05:09'");
  EXPECT_EQ(HoraStr(t), "14:05:09");
}

TEST(DataVazia, Cases) {
  // The text must match one of a few empty forms. 30 December 1899 counts as empty in either day
  // and month order, but the next day is a real date. "//" and the two-blank form match, while "/
  // /" with one blank does not.
  const struct {
    const char* texto;
    bool vazia;
  } cases[] = {
      {"", true},           {"  /  /  ", true},   {"/  /", true},       {"//", true},
      {"30.12.1899", true}, {"12.30.1899", true}, {"30/12/1899", true}, {"12/30/1899", true},
      {"30121899", true},   {"12301899", true},   {"00/00/0000", true}, {"00.00.0000", true},
      {"00000000", true},   {" 00000000 ", true}, {"01/01/2024", false}, {"/ /", false},
      {"31/12/1899", false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(DataVazia(k.texto), k.vazia) << "'" << k.texto << "'";
    // The two functions must stay exact opposites.
    EXPECT_EQ(DataPreenchida(k.texto), !k.vazia) << "'" << k.texto << "'";
  }
}

TEST(IdadeAnos, Cases) {
  // The reference date comes first and the birth date second. A year counts only once the
  // anniversary is reached: one day before it, 24 becomes 23. Someone born on 29 February
  // completes the year on 1 March when there is no 29th. Blank or impossible dates give 0.
  const struct {
    const char* referencia;
    const char* nascimento;
    int anos;
  } cases[] = {
      {"01/03/2024", "02/03/2000", 23},
      {"02/03/2024", "02/03/2000", 24},
      {"28/02/2023", "29/02/2000", 22},
      {"01/03/2023", "29/02/2000", 23},
      {"15/02/2024", "20/03/2000", 23},   // earlier month
      {"01/01/2024", "01/01/2024", 0},
      {"", "02/03/2000", 0},
      {"01/03/2024", "  ", 0},
      {"01/03/2024", "31/02/2000", 0},
  };
  for (const auto& k : cases) EXPECT_EQ(IdadeAnos(k.referencia, k.nascimento), k.anos) << k.referencia << " " << k.nascimento;
}

TEST(IdadeExtenso, Cases) {
  // The span in days is split into whole years, then whole months of 30.4375 days, and the rest is
  // rounded. For 455 days, one year leaves 89.74, two months leave 28.865, shown as 29. Dividing
  // 8766 by 365.26 and cutting the fraction would give 23 years, not the expected 24, so that
  // figure serves only for the subtraction. A rest below zero is shown as 0.
  const struct {
    const char* a;
    const char* b;
    const char* esperado;
  } cases[] = {
      {"01/01/2024", "01/01/2024", "0 A 0 M 0 D"},
      {"01/01/2024", "11/01/2024", "0 A 0 M 10 D"},
      {"11/01/2024", "01/01/2024", "0 A 0 M 10 D"},   // the span is absolute
      {"01/01/2024", "15/02/2024", "0 A 1 M 15 D"},   // 45 days: 45 - 30.4375 = 14.5625
      {"01/01/2024", "16/01/2024", "0 A 0 M 15 D"},   // 15 days
      {"01/01/2000", "01/01/2024", "24 A 0 M 0 D"},   // 8766 - 24 x 365.26 = -0.24: rounds to 0
      {"01/01/1960", "01/01/2020", "60 A 0 M 0 D"},   // 21915 - 60 x 365.26 = -0.6 would be "-1 D"
      {"01/01/2020", "31/03/2021", "1 A 2 M 29 D"},   // 455 - 365.26 - 60.875 = 28.865
      {"01/06/1995", "15/12/2026", "31 A 6 M 14 D"},  // 11520 - 31 x 365.26 - 6 x 30.4375 = 14.315
      {"31/12/1950", "30/06/2026", "75 A 5 M 28 D"},  // 27575 - 75 x 365.26 - 5 x 30.4375 = 28.3125
      {"", "01/01/2024", "0 A 0 M 0 D"},
      {"01/01/2024", "não é data", "0 A 0 M 0 D"},
  };
  for (const auto& k : cases) EXPECT_EQ(IdadeExtenso(k.a, k.b), k.esperado) << k.a << " " << k.b;
}

TEST(DuracaoHoras, Cases) {
  // An end before the start means the next day. That span is counted up to 23:59:59 and then from
  // 00:00:00, so 23:00 to 01:00 gives 00:59:59 + 01:00:00 = 01:59:59. Seconds may be left out, and
  // an unreadable time gives zero.
  const struct {
    const char* inicio;
    const char* fim;
    const char* esperado;
  } cases[] = {
      {"23:00:00", "01:00:00", "01:59:59"}, {"08:00:00", "08:30:00", "00:30:00"},
      {"08:00:00", "08:00:00", "00:00:00"}, {"00:00:00", "23:59:59", "23:59:59"},
      {"10:00", "11:15", "01:15:00"},       {"xx", "11:15:00", "00:00:00"},
  };
  for (const auto& k : cases) EXPECT_EQ(DuracaoHoras(k.inicio, k.fim), k.esperado) << k.inicio << " " << k.fim;
}

TEST(Filtros, WhereOrAnd) {
  // ClausulaFiltro returns only the joining word, with blanks on both sides so that a condition
  // can be appended directly. An existing WHERE is found in either letter case.
  EXPECT_EQ(ClausulaFiltro("SELECT * FROM CONTAS"), " WHERE ");
  EXPECT_EQ(ClausulaFiltro("select * from contas where id = 1"), " AND ");
  // AdicionaFiltro returns the query with that word already attached.
  EXPECT_EQ(AdicionaFiltro("SELECT * FROM CONTAS"), "SELECT * FROM CONTAS WHERE ");
  EXPECT_EQ(AdicionaFiltro2("SELECT * FROM CONTAS WHERE A = 1"), "SELECT * FROM CONTAS WHERE A = 1 AND ");
}

}  // namespace
}  // namespace orv
