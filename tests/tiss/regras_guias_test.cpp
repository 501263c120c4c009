// The value rules the guides share, each a table of cases worked by hand; the CBO lists are checked
// against each version's own schema.
#include <gtest/gtest.h>

#include <regex>

#include "tiss/u_regras_guias.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

// Null stands for a value that was not informed. Text that doesn't parse also ends up empty, so a
// typing slip in a table would silently become the null case.
std::optional<Decimal> D(const char* texto) { return texto ? Decimal::Parse(texto) : std::nullopt; }

// The enumeration of `tipo` in the version's simple types file, read with a pattern over its text.
std::set<std::string> EnumeracaoRegrasGuiasTest(const TVersaoTiss& v, const std::string& tipo) {
  // Reads the list straight from the schema text, apart from the code under test, so that the two
  // can be compared.
  std::string nome = v.versao;
  for (char& c : nome)
    if (c == '.') c = '_';
  const std::string texto(ArquivoEsquemaTiss(v, "tissSimpleTypesV" + nome + ".xsd"));
  // The closing quote is part of the search, so a longer name that begins the same way does not
  // match. The slice ends at the first closing tag after it, which keeps the values of other types
  // out. A missing type makes substr throw.
  const size_t inicio = texto.find("name=\"" + tipo + "\"");
  const size_t fim = texto.find("</simpleType>", inicio);
  std::set<std::string> valores;
  // Kept in a named variable because the matches point into it for as long as the loop runs; the
  // same holds for the pattern.
  const std::string trecho = texto.substr(inicio, fim - inicio);
  const std::regex re("enumeration value=\"([^\"]*)\"");
  for (std::sregex_iterator i(trecho.begin(), trecho.end(), re), e; i != e; ++i) valores.insert((*i)[1]);
  return valores;
}

// 1 + percentage / 100 with two decimals, halves rounded up: 12.5 gives 1.125 and so 1.13, and
// -13.5 gives 0.865 and so 0.87. Rounding to even would give 1.12 and 0.86. Null and 0 both give
// 1.00.
TEST(RegrasGuias, FactorIsOnePlusThePercentage) {
  const struct {
    const char* percentual;
    const char* fator;
  } casos[] = {
      {nullptr, "1.00"}, {"0", "1.00"},  {"10", "1.10"},   {"-10", "0.90"}, {"30", "1.30"},
      {"-5", "0.95"},    {"12.55", "1.13"}, {"-100", "0.00"}, {"0.4", "1.00"}, {"0.5", "1.01"},
      {"12.5", "1.13"},  {"-13.5", "0.87"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FatorTiss(D(c.percentual)), c.fator) << (c.percentual ? c.percentual : "null");
}

TEST(RegrasGuias, TableCodeAndTexts) {
  // The code is trimmed, padded with a zero to two digits and cut at two, so "123" gives "12".
  // Blank or empty gives "00".
  const struct {
    const char* tabela;
    const char* codigo;
  } tabelas[] = {{"5", "05"}, {"22", "22"}, {" 18 ", "18"}, {"", "00"}, {"  ", "00"}, {"123", "12"}};
  for (const auto& c : tabelas) EXPECT_EQ(CodigoTabelaTiss(c.tabela), c.codigo) << '"' << c.tabela << '"';

  // Cleaning comes before cutting. Once the accents and parentheses are gone, the text up to
  // PREESTABELECIDO is exactly 60 characters; cut first, the parentheses would have used up two of
  // the places.
  const std::string longa = "CONSULTA EM CONSULTÓRIO (NO HORÁRIO NORMAL OU PREESTABELECIDO) - ADULTO";
  const struct {
    std::string texto;
    size_t tamanho;
    std::string esperado;
  } textos[] = {
      {"  Consulta médica eletiva!  ", 60, "Consulta medica eletiva"},
      {longa, 60, "CONSULTA EM CONSULTORIO NO HORARIO NORMAL OU PREESTABELECIDO"},
      // The cut falls after a blank, which goes too.
      {"ABCDEFGHIJ KLMNOPQRS", 11, "ABCDEFGHIJ"},
      {std::string(80, 'A'), 70, std::string(70, 'A')},
      {"HOSPITAL SÃO JOSÉ LTDA.", 70, "HOSPITAL SAO JOSE LTDA"},
      {"", 70, ""},
  };
  for (const auto& c : textos) EXPECT_EQ(NomeCortadoTiss(c.texto, c.tamanho), c.esperado) << c.texto;
  // DescricaoTiss stops at the same 60 characters. The next line leaves out the length of
  // NomeCortadoTiss, whose default is 70.
  EXPECT_EQ(DescricaoTiss(longa), "CONSULTA EM CONSULTORIO NO HORARIO NORMAL OU PREESTABELECIDO");
  EXPECT_EQ(NomeCortadoTiss(std::string(75, 'B')), std::string(70, 'B'));
}

TEST(RegrasGuias, CnesHasSevenDigits) {
  // Blanks are trimmed and zeros added on the left up to seven digits. With nothing left after
  // trimming there is no code at all, rather than seven zeros.
  const struct {
    const char* cnes;
    std::optional<std::string> esperado;
  } casos[] = {{"234567", "0234567"}, {"1234567", "1234567"}, {" 42 ", "0000042"}, {"", std::nullopt},
               {"  ", std::nullopt}};
  for (const auto& c : casos) EXPECT_EQ(CnesTiss(c.cnes), c.esperado) << '"' << c.cnes << '"';
}

TEST(RegrasGuias, ExpenseTypeCodesAreTheSchemasOwn) {
  // Types 4, 6 and 7 are all written 07, so the code can't be turned back into the type. Null and
  // anything outside 1 to 8 give no code.
  const struct {
    std::optional<int> tipo;
    std::optional<std::string> codigo;
  } casos[] = {
      {1, "01"}, {2, "02"}, {3, "03"}, {4, "07"}, {5, "05"}, {6, "07"}, {7, "07"}, {8, "08"},
      {std::nullopt, std::nullopt}, {0, std::nullopt}, {9, std::nullopt}, {-1, std::nullopt},
  };
  // The -99 is only a label for null in the failure message; the null itself is what the function
  // receives.
  for (const auto& c : casos) EXPECT_EQ(CodigoDespesaTiss(c.tipo), c.codigo) << c.tipo.value_or(-99);
  for (const TVersaoTiss& v : VersoesTiss()) {
    // The expected codes are looked up in each version's own list as well, so a wrong entry in the
    // table above would fail too.
    const std::set<std::string> validos = EnumeracaoRegrasGuiasTest(v, "dm_outrasDespesas");
    for (const auto& c : casos)
      if (c.codigo) {
        EXPECT_TRUE(validos.contains(*c.codigo)) << v.versao << " " << *c.codigo;
      }
  }
}

TEST(RegrasGuias, ExpenseQuantityKeepsUpToFourDecimals) {
  // Rounds to four decimals and then drops trailing zeros down to two places: 1.23456 gives
  // 1.2346, 2.00005 gives 2.0001, 3.1000 gives 3.10. Null is written as 0.00.
  const struct {
    const char* quantidade;
    const char* texto;
  } casos[] = {
      {"1.245", "1.245"}, {"2", "2.00"},      {"0.125", "0.125"}, {"10.125", "10.125"}, {"1.5", "1.50"},
      {"3.1000", "3.10"}, {"1.23456", "1.2346"}, {"2.00005", "2.0001"}, {nullptr, "0.00"}, {"0.0001", "0.0001"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(QuantidadeDespesaTiss(D(c.quantidade)), c.texto) << (c.quantidade ? c.quantidade : "null");
}

TEST(RegrasGuias, CboIsCheckedAgainstTheVersionsList) {
  for (const TVersaoTiss& v : VersoesTiss()) {
    SCOPED_TRACE(v.versao);
    const std::set<std::string>& lista = CbosTiss(v);
    // Equal as whole sets, so a code too many in the list fails just like one missing.
    EXPECT_EQ(lista, EnumeracaoRegrasGuiasTest(v, "dm_CBOS"));
    EXPECT_TRUE(lista.contains("225125"));
    // A blank code becomes 225125, which the check above shows to be in each list. A code that is
    // filled in but not listed becomes 999999 instead, so the two cases remain distinguishable.
    EXPECT_EQ(CboTiss("", v), "225125");
    EXPECT_EQ(CboTiss("  ", v), "225125");
    EXPECT_EQ(CboTiss(" 225225 ", v), "225225");
    EXPECT_EQ(CboTiss("123456", v), "999999");
    // Added by the 4.01.00 list.
    EXPECT_EQ(CboTiss("221205", v), v.versao == "4.01.00" ? "221205" : "999999");
  }
}

TEST(RegrasGuias, ProfessionalIsNamedByInsurerCodeElseCpf) {
  // The digits of the insurer's code win when there are any, even if a CPF is given. "PR-" has
  // none and falls back to the CPF, which must have exactly 11 digits: four or twelve give no
  // identification.
  const struct {
    const char* codigo;
    const char* cpf;
    std::optional<std::string> elemento, valor;
  } casos[] = {
      {"PR-0042", "", "codigoPrestadorNaOperadora", "0042"},
      {"77.001", "123.456.789-09", "codigoPrestadorNaOperadora", "77001"},
      {"", "111.222.333-96", "cpfContratado", "11122233396"},
      {"PR-", "111.222.333-96", "cpfContratado", "11122233396"},
      {"", "1234", std::nullopt, std::nullopt},
      {"", "111.222.333-961", std::nullopt, std::nullopt},
      {"  ", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    const auto id = IdentificaProfissional(c.codigo, c.cpf);
    SCOPED_TRACE(std::string(c.codigo) + "/" + c.cpf);
    // Stops the test on a mismatch, since the lines below dereference both sides. Where neither
    // side has a value the case is done.
    ASSERT_EQ(id.has_value(), c.elemento.has_value());
    if (!id) continue;
    EXPECT_EQ(id->elemento, *c.elemento);
    EXPECT_EQ(id->valor, *c.valor);
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(RegrasGuias, AttendanceTypeInTheVersionsList) {
  // One expected code per list, null where the type has none. The same input may change meaning
  // between lists: "11" stays 11 in the older ones and becomes 04 in 4.01.00, while "23" goes the
  // other way and becomes 05. A blank gives 07 or 23.
  const struct {
    const char* tipo;
    const char* antes;  // 3.02.00 .. 3.05.00
    const char* v401;
  } casos[] = {
      {"", "07", "23"},   {"5", "05", "23"},   {"05", "05", "23"}, {"11", "11", "04"}, {"23", "05", "23"},
      {"1", "01", "01"},  {" 4 ", "04", "04"}, {"13", "13", "13"}, {"7", "07", nullptr}, {"12", nullptr, nullptr},
      {"99", nullptr, nullptr},
  };
  for (const TVersaoTiss& v : VersoesTiss()) {
    const bool v401 = v.versao == "4.01.00";
    for (const auto& c : casos) {
      const char* esperado = v401 ? c.v401 : c.antes;
      EXPECT_EQ(TipoAtendimentoTiss(c.tipo, v),
                esperado ? std::optional<std::string>(esperado) : std::nullopt)
          << v.versao << " \"" << c.tipo << '"';
      if (esperado) {
        // Guards the table itself: a code expected here must also be in the enumeration of that
        // version.
        EXPECT_TRUE(EnumeracaoRegrasGuiasTest(v, "dm_tipoAtendimento").contains(esperado))
            << v.versao << " " << esperado;
      }
    }
  }
}

TEST(RegrasGuias, CodesOfTheSummaryGuide) {
  // The two cleanings differ. The CID loses its dots and outer blanks but keeps "-", "/" and inner
  // blanks; the declaration number keeps letters and digits alone. ".." leaves nothing, so neither
  // gives a value.
  const struct {
    const char* texto;
    std::optional<std::string> cid, declaracao;
  } casos[] = {
      {"O80.0", "O800", "O800"}, {" O95 ", "O95", "O95"}, {"", std::nullopt, std::nullopt},
      {"123-456.78/9", "123-45678/9", "123456789"}, {"AB 12", "AB 12", "AB12"}, {"..", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CidTiss(c.texto), c.cid) << c.texto;
    EXPECT_EQ(DeclaracaoTiss(c.texto), c.declaracao) << c.texto;
  }
  // Procedure quantities are whole numbers with halves rounded to even: 2.5 gives 2 and 3.5 gives
  // 4. Null gives "0".
  const struct {
    const char* quantidade;
    const char* texto;
  } quantidades[] = {{"2.5", "2"}, {"3.5", "4"}, {"1", "1"}, {"0.4", "0"}, {nullptr, "0"}, {"2.0000", "2"}};
  for (const auto& c : quantidades)
    EXPECT_EQ(QuantidadeProcedimentoTiss(D(c.quantidade)), c.texto) << (c.quantidade ? c.quantidade : "null");
  EXPECT_EQ(GrauParticipacaoTiss("0"), "00");
  EXPECT_EQ(GrauParticipacaoTiss(" 6 "), "06");
  EXPECT_EQ(GrauParticipacaoTiss("12"), "12");
  EXPECT_EQ(GrauParticipacaoTiss("  "), std::nullopt);
  // Cents, by contrast, round halves away from zero, on the negative side too: -3.455 gives -3.46.
  // Null becomes 0.00 so that it can be summed.
  EXPECT_EQ(CentavosTiss(D("12.345")).ToString(), "12.35");
  EXPECT_EQ(CentavosTiss(D("-3.455")).ToString(), "-3.46");
  EXPECT_EQ(CentavosTiss(std::nullopt).ToString(), "0.00");
}

TEST(RegrasGuias, ProviderIsNamedByInsurerCodeElseCnpj) {
  // The insurer's prefix and the provider code are trimmed and joined, "12" + "4567" = "124567".
  // The prefix alone identifies nobody, so a blank code goes to the CNPJ, which must have 14
  // digits; 13 give no identification.
  const struct {
    const char* convenio_tiss;
    const char* codigo;
    const char* cnpj;
    std::optional<std::string> elemento, valor;
  } casos[] = {
      {"12", "4567", "12.345.678/0001-90", "codigoPrestadorNaOperadora", "124567"},
      {" 12 ", " 4567 ", "", "codigoPrestadorNaOperadora", "124567"},
      {"", " 4567 ", "", "codigoPrestadorNaOperadora", "4567"},
      {"12", "", "12.345.678/0001-90", "cnpjContratado", "12345678000190"},
      {"12", "  ", "12.345.678/0001-90", "cnpjContratado", "12345678000190"},
      {"12", "  ", "12.345.678/0001-9", std::nullopt, std::nullopt},
      {"", "", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    const auto id = IdentificaContratado(c.convenio_tiss, c.codigo, c.cnpj);
    SCOPED_TRACE(std::string(c.convenio_tiss) + "/" + c.codigo + "/" + c.cnpj);
    ASSERT_EQ(id.has_value(), c.elemento.has_value());
    if (!id) continue;
    EXPECT_EQ(id->elemento, *c.elemento);
    EXPECT_EQ(id->valor, *c.valor);
  }
}

TEST(RegrasGuias, BlankCouncilStateIsTheWorkingUnits) {
  // The answer is the numeric state code. A blank council state takes the unit's state, and if
  // that is blank too, the first two digits of the municipality: 3106200 gives 31. A state that is
  // filled in but unknown, "XX", gives nothing and does not fall back.
  const struct {
    const char* ufcr;
    const char* uf_unidade;
    const char* municipio;
    std::optional<std::string> codigo;
  } casos[] = {
      {"RJ", "MG", "3106200", "33"}, {"", "MG", "3106200", "31"}, {" ", "", "3106200", "31"},
      {"", "BA", "", "29"},         {"sp", "MG", "", "35"},       {"XX", "MG", "3106200", std::nullopt},
      {"", "", "", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(UFConselhoTiss(c.ufcr, c.uf_unidade, c.municipio), c.codigo) << c.ufcr << "/" << c.uf_unidade;
}

}  // namespace
}  // namespace orv
