// The version table, the codes the accounts' acronyms and letters take, and the value forms, each worked
// by hand; the code tables are checked against each version's own schema.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tiss/u_codigos_tiss.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_valores_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

// The lookup result is dereferenced unchecked, so `versao` must be a version in the table, written
// without the leading "V", such as "3.02.00".
const TVersaoTiss& VCodigosValoresTest(const char* versao) { return *VersaoTissPorTexto(versao); }

// "tissGuiasV4_01_00.xsd" for `prefixo` "tissGuias".
std::string Arquivo(const std::string& prefixo, const TVersaoTiss& v) {
  // A copy is edited because the row is shared and const. The "V" is added below since `versao`,
  // unlike `legenda`, does not carry it.
  std::string versao = v.versao;
  for (char& c : versao)
    if (c == '.') c = '_';
  return prefixo + "V" + versao + ".xsd";
}

// The enumeration values of the simple type `tipo` in the version's own schema files.
std::set<std::string> EnumeracaoCodigosValoresTest(const TVersaoTiss& v, const std::string& tipo) {
  const std::string arquivo = Arquivo("tissSimpleTypes", v);
  const std::string texto(ArquivoEsquemaTiss(v, arquivo));
  // The closing quote is part of the search, so a type whose name merely begins with `tipo` is not
  // taken. The slice ends at the first closing tag after it, which keeps the values of later types
  // out.
  const size_t inicio = texto.find("name=\"" + tipo + "\"");
  EXPECT_NE(inicio, std::string::npos) << tipo << " in " << arquivo;
  const size_t fim = texto.find("</simpleType>", inicio);
  std::set<std::string> valores;
  const std::regex re("enumeration value=\"([^\"]*)\"");
  // The slice needs a name of its own: the regex iterators point into it, and a temporary would be
  // gone before the loop reads them.
  const std::string trecho = texto.substr(inicio, fim - inicio);
  for (std::sregex_iterator i(trecho.begin(), trecho.end(), re), e; i != e; ++i) valores.insert((*i)[1]);
  return valores;
}

TEST(VersaoTiss, TenRowsInTheFormsOrder) {
  struct Caso {
    int indice;
    const char* legenda;
    const char* elemento;
    const char* esquema;
    const char* arvore;
    std::vector<std::string> sufixos;
  };
  const std::vector<std::string> k302 = {"_RESUMO_INTERNACAO", "_SP_SADT"};
  const std::vector<std::string> k303 = {"_INTERNACAO", "_SERVICO", "_CONSULTA", "_HONORARIOS"};
  // `arvore` may name an earlier version: 3.02.01 shares 3.02.00, and 3.03.02 and 3.03.03 share
  // 3.03.01. Row 3 is the odd one, with suffixes that end in an underscore and the total in the
  // file name, while row 4 has no _HONORARIOS step.
  const Caso casos[] = {
      {0, "V3.02.00", "versaoPadrao", "tissV3_02_00.xsd", "3.02.00", k302},
      {1, "V3.02.01", "versaoPadrao", "tissV3_02_01.xsd", "3.02.00", k302},
      {2, "V3.02.02", "Padrao", "tissV3_02_02.xsd", "3.02.02", k302},
      {3, "V3.03.01", "Padrao", "tissV3_03_01.xsd", "3.03.01", {"_RESUMO_INTERNACAO_", "_SP_SADT_"}},
      {4, "V3.03.02", "Padrao", "tissV3_03_02.xsd", "3.03.01", {"_INTERNACAO", "_SERVICO", "_CONSULTA"}},
      {5, "V3.03.03", "Padrao", "tissV3_03_03.xsd", "3.03.01", k303},
      {6, "V3.04.00", "Padrao", "tissV3_04_00.xsd", "3.04.00", k303},
      {7, "V3.04.01", "Padrao", "tissV3_04_01.xsd", "3.04.01", k303},
      {8, "V3.05.00", "Padrao", "tissV3_05_00.xsd", "3.05.00", k303},
      {9, "V4.01.00", "Padrao", "tissV4_01_00.xsd", "4.01.00", k303},
  };
  // Checking the size first means that a version added to the table without a case here fails the
  // test.
  ASSERT_EQ(VersoesTiss().size(), std::size(casos));
  for (const Caso& c : casos) {
    const TVersaoTiss* v = VersaoTiss(c.indice);
    ASSERT_NE(v, nullptr) << c.indice;
    EXPECT_EQ(v->legenda, c.legenda);
    EXPECT_EQ(v->elemento_versao, c.elemento) << c.legenda;
    EXPECT_EQ(v->esquema, c.esquema) << c.legenda;
    EXPECT_EQ(v->arvore, c.arvore) << c.legenda;
    EXPECT_EQ(v->total_no_nome, c.indice == 3) << c.legenda;
    std::vector<std::string> sufixos;
    // The suffixes are compared as a vector, so the order of the steps is pinned along with their
    // names.
    for (const TPassoTiss& p : v->passos) sufixos.push_back(p.sufixo);
    EXPECT_EQ(sufixos, c.sufixos) << c.legenda;
  }
  // Valid indexes run from 0 to 9, and one step outside at either end gives null rather than the
  // nearest row.
  EXPECT_EQ(VersaoTiss(-1), nullptr);
  EXPECT_EQ(VersaoTiss(10), nullptr);
  EXPECT_EQ(VersaoTiss(kVersaoTissPadrao)->legenda, "V3.04.01");
}

// The version element and the guides a message holds, read from each version's own schema.
TEST(VersaoTiss, RowsAgreeWithTheirSchemas) {
  // Group 1 takes the guide element's name and group 2 its maxOccurs. The attributes must stand in
  // this order, and an element with an unbounded maximum does not match because only digits are
  // accepted.
  const std::regex guia("element name=\"(guia[A-Za-z-]+)\" type=\"[^\"]+\" maxOccurs=\"([0-9]+)\"");
  for (const TVersaoTiss& v : VersoesTiss()) {
    const std::string raiz(ArquivoEsquemaTiss(v, v.esquema));
    ASSERT_FALSE(raiz.empty()) << v.legenda;
    EXPECT_NE(raiz.find("<element name=\"" + v.elemento_versao + "\" type=\"ans:dm_versao\""), std::string::npos)
        << v.legenda;
    EXPECT_EQ(EnumeracaoCodigosValoresTest(v, "dm_versao").count(v.versao), 1u) << v.legenda;
    const std::string texto(ArquivoEsquemaTiss(v, Arquivo("tissGuias", v)));
    const size_t lote = texto.find("name=\"ctm_guiaLote\"");
    ASSERT_NE(lote, std::string::npos) << v.legenda;
    // Only the body of ctm_guiaLote is searched, so guide elements declared elsewhere in the
    // schema cannot satisfy the checks below.
    const std::string trecho = texto.substr(lote, texto.find("</complexType>", lote) - lote);
    std::set<std::string> elementos;
    for (std::sregex_iterator i(trecho.begin(), trecho.end(), guia), e; i != e; ++i) {
      // Every guide in the batch type must carry the same limit as the row's `maximo_guias`, since
      // the row has a single number for all of them.
      EXPECT_EQ(std::stoi((*i)[2]), v.maximo_guias) << v.legenda << " " << (*i)[1];
      elementos.insert((*i)[1]);
    }
    // This also guards the loop above: if the expression matched nothing, the set would be empty
    // and each step would fail here.
    for (const TPassoTiss& p : v.passos) EXPECT_EQ(elementos.count(p.elemento_guia), 1u) << v.legenda;
  }
}

TEST(CodigosTiss, Councils) {
  struct Caso {
    const char* sigla;
    const char* versao;
    const char* esperado;
  };
  // Spaces and case are ignored. The three 3.02 versions take codes without a leading zero, so CRM
  // is "6" there and "06" from 3.03.01 on. Version 4.01.00 gives some councils their own code:
  // CRMV goes from "10" to "14" and CRBM from "10" to "12", while an empty acronym stays "10".
  const Caso casos[] = {
      {" crm ", "3.02.00", "6"},  {" crm ", "3.03.01", "06"}, {" crm ", "4.01.00", "06"},
      {"CRMV", "3.05.00", "10"},  {"CRMV", "4.01.00", "14"},  {"", "3.02.00", "10"},
      {"", "4.01.00", "10"},      {"CRAS", "3.02.02", "1"},   {"cress", "3.04.01", "01"},
      {"CRESS", "4.01.00", "01"}, {"COREN", "3.02.01", "2"},  {"CRP", "3.03.03", "09"},
      {"CRBM", "3.04.00", "10"},  {"CRBM", "4.01.00", "12"},  {"CRTR", "4.01.00", "15"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(RetornaConselho(c.sigla, VCodigosValoresTest(c.versao)), c.esperado) << c.sigla << " " << c.versao;
}

// Every code RetornaConselho and RetornaUF can give is in the version's dm_conselhoProfissional and dm_UF.
TEST(CodigosTiss, EveryCodeIsInTheVersionsTable) {
  // "XYZ" and the empty string are here for the fallback, whose code must also exist in each
  // version's table.
  const char* siglas[] = {"CRAS", "CRESS", "COREN", "CRF", "CRFA", "CREFITO", "CRM", "CRN", "CRO", "CRP",
                          "CRBIO", "CRBM", "CREF", "CRMV", "CRTR", "XYZ", ""};
  const char* ufs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                       "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
  for (const TVersaoTiss& v : VersoesTiss()) {
    const auto conselhos = EnumeracaoCodigosValoresTest(v, "dm_conselhoProfissional");
    for (const char* s : siglas) EXPECT_EQ(conselhos.count(RetornaConselho(s, v)), 1u) << s << " " << v.legenda;
    const auto estados = EnumeracaoCodigosValoresTest(v, "dm_UF");
    std::set<std::string> dados;
    for (const char* uf : ufs) {
      // The empty municipality leaves the acronym as the only source of the code. The ASSERT has
      // to come before the optional is dereferenced.
      const auto codigo = RetornaUF(uf, "");
      ASSERT_TRUE(codigo) << uf;
      EXPECT_EQ(estados.count(*codigo), 1u) << uf << " " << v.legenda;
      dados.insert(*codigo);
    }
    // A set drops repeats, so 27 acronyms must leave 27 codes. Membership in dm_UF alone would not
    // notice two states given the same valid code.
    EXPECT_EQ(dados.size(), std::size(ufs)) << "two states share a code";
  }
}

TEST(CodigosTiss, States) {
  struct Caso {
    const char* sigla;
    const char* municipio;
    std::optional<std::string> esperado;
  };
  // The acronym wins when it is filled: "SP" with 3199990 gives "35". An empty or blank one falls
  // back to the first two digits of the municipality, so 3550308 gives "35". An unknown acronym
  // such as "XX" does not fall back, and the prefix 99 belongs to no state, so both give no value.
  const Caso casos[] = {
      {" mg ", "3199990", "31"}, {"SP", "3199990", "35"}, {"", "3199990", "31"}, {"  ", "3550308", "35"},
      {"XX", "3199990", std::nullopt}, {"", "", std::nullopt}, {"", "9999999", std::nullopt},
  };
  for (const Caso& c : casos) EXPECT_EQ(RetornaUF(c.sigla, c.municipio), c.esperado) << "'" << c.sigla << "'";
}

TEST(CodigosTiss, AccessRouteAndTechnique) {
  struct Caso {
    const char* guardado;
    std::optional<std::string> via, tecnica;
  };
  // One stored value feeds both functions. U, M and D are routes 1, 2 and 3 with no technique; C
  // and V are techniques 1 and 2 with no route; the digits "2" and "3" pass through to both. The
  // whole trimmed value must match, so "UM" gives neither.
  const Caso casos[] = {
      {"U", "1", std::nullopt}, {"M", "2", std::nullopt}, {"D", "3", std::nullopt}, {"2", "2", "2"},
      {"C", std::nullopt, "1"}, {"V", std::nullopt, "2"}, {" u ", "1", std::nullopt}, {"3", "3", "3"},
      {"4", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt}, {"UM", std::nullopt, std::nullopt},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ViaAcessoTiss(c.guardado), c.via) << "'" << c.guardado << "'";
    EXPECT_EQ(TecnicaTiss(c.guardado), c.tecnica) << "'" << c.guardado << "'";
  }
}

TEST(ValoresTiss, Money) {
  struct Caso {
    std::optional<Decimal> valor;
    const char* esperado;
  };
  // Halves round away from zero on both sides: 2.675 gives 2.68 and -0.005 gives -0.01. The inputs
  // are parsed as decimals because 2.675 has no exact binary form and could round down. A missing
  // value becomes "0.00", and no thousands separator is written.
  const Caso casos[] = {
      {Decimal::Parse("1234.5"), "1234.50"}, {Decimal::Parse("2.675"), "2.68"},
      {Decimal::Parse("-3.456"), "-3.46"},   {Decimal::Parse("0.005"), "0.01"},
      {std::nullopt, "0.00"},                {Decimal::Parse("1234567.891"), "1234567.89"},
      {Decimal::Parse("-0.005"), "-0.01"},   {Decimal::Parse("7"), "7.00"},
  };
  for (const Caso& c : casos) EXPECT_EQ(ValorTiss(c.valor), c.esperado) << c.esperado;
  // The total for a file name is the two-decimal amount without its point: 123.45 becomes "12345",
  // 1234.5 becomes "123450", and zero keeps three digits.
  EXPECT_EQ(TotalNomeTiss(*Decimal::Parse("100.00") + *Decimal::Parse("23.45")), "12345");
  EXPECT_EQ(TotalNomeTiss(*Decimal::Parse("1234.5")), "123450");
  EXPECT_EQ(TotalNomeTiss(Decimal()), "000");
}

TEST(ValoresTiss, DatesTimesDigitsAndTexts) {
  EXPECT_EQ(DataTiss(Date::FromYMD(2025, 3, 1)), "2025-03-01");
  EXPECT_EQ(HoraTiss(Time::FromHMS(8, 0, 0)), "08:00:00");
  struct Caso {
    const char* entrada;
    const char* texto;
  };
  // CRLF and a lone CR each become one LF, and other control characters, the tab included, are
  // dropped. The literal is split after \x01 because the C that follows would otherwise be read as
  // part of the hex escape. The bytes C2 85 are one control character in UTF-8 and must go
  // together, or the text would be left with a broken sequence.
  const Caso casos[] = {
      {"LINHA1\r\nLINHA2", "LINHA1\nLINHA2"}, {"A\rB", "A\nB"}, {"A\nB", "A\nB"},
      {"A\tB\x01" "C\x7F", "ABC"},            {"AÇÃO & CIA", "AÇÃO & CIA"}, {"\r\n\r\n", "\n\n"},
      {"x\xC2\x85y", "xy"},
  };
  for (const Caso& c : casos) EXPECT_EQ(TextoTiss(c.entrada), c.texto) << c.entrada;
  // NomeTiss trims the ends, line break included, as well as removing accents. SemAcentosTiss
  // leaves the spaces around " 0012 " alone.
  EXPECT_EQ(NomeTiss("  José da Conceição\r\n"), "Jose da Conceicao");
  EXPECT_EQ(SemAcentosTiss("Dor à direita & febre"), "Dor a direita & febre");
  EXPECT_EQ(SemAcentosTiss(" 0012 "), " 0012 ");
  // The ordinal sign is not an accented letter and survives, so text that has been through
  // SemAcentosTiss can still fail EmAsciiTiss, as the same phrase does below.
  EXPECT_EQ(SemAcentosTiss("2º episódio"), "2º episodio");
  EXPECT_TRUE(EmAsciiTiss("ACAO & CIA - 1/2"));
  EXPECT_FALSE(EmAsciiTiss("2º episodio"));
  EXPECT_FALSE(EmAsciiTiss("10 €"));
}

}  // namespace
}  // namespace orv
