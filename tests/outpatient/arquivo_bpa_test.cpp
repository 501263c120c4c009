// The BPA magnetic file: records against their tables, the files byte for byte, sheet numbering and
// the values that are cut or refused.
#include <gtest/gtest.h>

#include "outpatient/u_arquivo_bpa.h"
#include "platform/base/charset.h"
#include "platform/base/datetime.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using bpa::LinhaBpa;
using bpa::ProducaoBpa;
using V = data::Variant;

// The CNPJ keeps its punctuation here: 18 characters for 14 digits, which the 14-position header
// field accepts because only the digits count. The accented names exercise the conversion from
// UTF-8 when the file is written.
bpa::CabecalhoBpa CabecalhoArquivoBpaTest() {
  bpa::CabecalhoBpa c;
  c.Competencia = "202511";
  c.Cliente = "PREFEITURA MUNICIPAL DE SÃO PAULO - SECRETARIA DA SAÚDE";
  c.Cgc = "46.395.000/0001-39";
  c.Municipio = "SECRETARIA MUNICIPAL DE SAÚDE";
  return c;
}

// Takes the map by value and moves it into the row, so the builders below can pass a temporary
// without a copy.
LinhaBpa LinhaArquivoBpaTest(std::map<std::string, data::Variant, std::less<>> colunas) {
  LinhaBpa l;
  l.Colunas = std::move(colunas);
  return l;
}

LinhaBpa Consolidada(const char* cnes, const char* cbo, const char* proced, int idade, int qtd) {
  return LinhaArquivoBpaTest({{"CNES", V(cnes)},
                              {"CD_CBO", V(cbo)},
                              {"CD_PROCED", V(proced)},
                              {"IDADE", V(int64_t{idade})},
                              {"QTD", V(int64_t{qtd})}});
}

// The smallest individual row these tests rely on being accepted; each test then overrides the
// column it is about. EXIGE_CID is 1 with no CD_CID, which does not make the row refused.
LinhaBpa Individualizada(const char* cnes, const char* medico, const char* cbo, const char* proced) {
  return LinhaArquivoBpaTest({{"CNES", V(cnes)},
                              {"CNS_MEDICO", V(medico)},
                              {"CD_CBO", V(cbo)},
                              {"CD_PROCED", V(proced)},
                              {"DATA_ATEND", V(Date::FromYMD(2025, 11, 10))},
                              {"QTD", V(int64_t{1})},
                              {"IDADE", V(int64_t{30})},
                              {"CD_CARATER_ATEND", V("01")},
                              {"PACIENTE", V("PACIENTE")},
                              {"EXIGE_CID", V(int64_t{1})}});
}

// Its rows fix the contents of the PA202511 sample files and the first sum of the control field
// test. Changing a code, quantity or text here means changing those too.
ProducaoBpa Unidade21() {
  ProducaoBpa u{"2345678", {}, {}};
  // Out of order: the writer sorts by code, CBO and age.
  u.Consolidadas = {Consolidada("2345678", "225125", "0301100039", 67, 1),
                    Consolidada("2345678", "225125", "0301010064", 0, 3),
                    Consolidada("2345678", "225125", "0301100039", 34, 2)};
  LinhaBpa b = Individualizada("2345678", "700000000000002", "225170", "0301010072");
  b.Colunas["SEXO"] = V("F");
  b.Colunas["CD_MUNICIPIO"] = V("3550308");
  b.Colunas["IDADE"] = V(int64_t{5});
  b.Colunas["PACIENTE"] = V("MARIA SOUZA");
  b.Colunas["CD_RACA"] = V("03");
  b.Colunas["CD_NACIONALIDADE"] = V("010");
  // The CPF is present but null, unlike the other row's, so the sample file covers both.
  b.Colunas["CPF_PACIENTE"] = V::Null();
  LinhaBpa a = Individualizada("2345678", "700000000000001", "225125", "0202010503");
  a.Colunas.insert_or_assign("DATA_ATEND", V(Date::FromYMD(2025, 11, 5)));
  a.Colunas["CNS_PACIENTE"] = V("898000000000001");
  a.Colunas["SEXO"] = V("M");
  a.Colunas["CD_MUNICIPIO"] = V("3550308");
  // The point is not written: "A09.0" takes the four positions "A090".
  a.Colunas["CD_CID"] = V("A09.0");
  a.Colunas["IDADE"] = V(int64_t{40});
  a.Colunas["QTD"] = V(int64_t{2});
  // One digit instead of the default "01", so the sample also covers a value shorter than its
  // two-position field.
  a.Colunas["CD_CARATER_ATEND"] = V("1");
  a.Colunas["PACIENTE"] = V("JOSÉ DA CONCEIÇÃO");
  a.Colunas["DTNASCTO"] = V(Date::FromYMD(1985, 3, 14));
  a.Colunas["CD_RACA"] = V("01");
  a.Colunas["CD_NACIONALIDADE"] = V("010");
  a.Colunas["PRD_CEP_PCNTE"] = V("01310100");
  a.Colunas["PRD_LOGRAD_PCNTE"] = V("081");
  a.Colunas["PRD_END_PCNTE"] = V("AVENIDA PAULISTA");
  a.Colunas["PRD_COMPL_PCNTE"] = V("APTO 12");
  a.Colunas["PRD_NUM_PCNTE"] = V("1000");
  a.Colunas["PRD_BAIRRO_PCNTE"] = V("BELA VISTA");
  // Area code and number share one field of 11 positions: 2 digits here plus the 9 of the next
  // line fill it exactly.
  a.Colunas["PRD_DDTEL_PCNTE"] = V("11");
  a.Colunas["PRD_TEL_PCNTE"] = V("987654321");
  a.Colunas["PRD_EMAIL_PCNTE"] = V("jose@exemplo.com.br");
  // Punctuation is dropped before the length is checked, so these 14 characters fit the 11
  // positions as 11 digits.
  a.Colunas["CPF_PACIENTE"] = V("123.456.789-09");
  // Key order: the second professional's row was saved first.
  u.Individualizadas = {b, a};
  return u;
}

ProducaoBpa Unidade22ArquivoBpaTest() {
  return {"3456789", {Consolidada("3456789", "515105", "0102010072", 0, 40)}, {}};
}

// Writes the file and reads it back, so the comparison covers the character conversion and line
// ends as well as the records. unidades is a copy, so the order the writer gives the rows does not
// reach the caller. The directory lives until the return value has been read.
std::string Gera(std::vector<ProducaoBpa> unidades, const std::string& nome, bool ignorar_cid = false) {
  test::TempDir dir("bpa");
  bpa::GravaLinhas(dir / nome, bpa::MontaArquivo(CabecalhoArquivoBpaTest(), unidades, ignorar_cid));
  return test::ReadFile(dir / nome);
}

// The expected files are read from the source tree, so the tests need it at run time and not just
// the built program.
std::string Esperado(const std::string& nome) {
  return test::ReadFile(test::SourceDir() / "tests/fixtures/outpatient" / nome);
}

// An empty text means the layout has no fault to report. The field tables are checked without any
// data, so a failure here explains wrong columns in the tests below.
TEST(ArquivoBpa, RecordsRunEdgeToEdge) {
  EXPECT_EQ(ConfereLayoutSaida(bpa::Registro01()), "");
  EXPECT_EQ(ConfereLayoutSaida(bpa::Registro02()), "");
  EXPECT_EQ(ConfereLayoutSaida(bpa::Registro03()), "");
}

TEST(ArquivoBpa, FilesMatchTheHandMadeOnesByteForByte) {
  // Covers one unit, two units in one file, and no unit at all, which still produces a file. The
  // name passed to Gera only names the temporary file.
  EXPECT_EQ(Gera({Unidade21()}, "PA202511_2345678.BPA"), Esperado("PA202511_2345678.BPA"));
  EXPECT_EQ(Gera({Unidade21(), Unidade22ArquivoBpaTest()}, "PA202511X.BPA"), Esperado("PA202511X.BPA"));
  EXPECT_EQ(Gera({}, "PA202511_.BPA"), Esperado("PA202511_.BPA"));

  test::TempDir dir("bpa");
  // The name is asserted first because the sample below is the note for this same list of units.
  ASSERT_EQ(bpa::NomeConteudo("2345678,3456789", "11", "2025"), "PA202511X_CONTEUDO.TXT");
  bpa::GravaLinhas(dir / "nota", bpa::LinhasConteudo("2345678,3456789", "11", "2025"));
  EXPECT_EQ(test::ReadFile(dir / "nota"), Esperado("PA202511X_CONTEUDO.TXT"));
}

TEST(ArquivoBpa, NamesFollowTheUnitList) {
  struct Caso {
    const char *cnes, *arquivo, *conteudo;
  };
  // A single CNES goes into the name, while a list of two is replaced by X and gets a note file
  // that tells which units it holds. An empty note name means there is no note to write; an empty
  // list still yields a file name, ending at the underscore.
  const Caso casos[] = {{"2345678", "PA202511_2345678.BPA", ""},
                        {"2345678,3456789", "PA202511X.BPA", "PA202511X_CONTEUDO.TXT"},
                        {"", "PA202511_.BPA", ""}};
  for (const Caso& c : casos) {
    EXPECT_EQ(bpa::NomeArquivo(c.cnes, "11", "2025"), c.arquivo) << c.cnes;
    EXPECT_EQ(bpa::NomeConteudo(c.cnes, "11", "2025"), c.conteudo) << c.cnes;
  }
}

TEST(ArquivoBpa, ControlFieldIsTheSumModulo1111Plus1111) {
  struct Caso {
    int64_t soma;
    int campo;
  };
  // The first sum equals the procedure codes plus quantities of Unidade21, the second is 102010072
  // + 40 from the other unit, and the third is both together: remainders 252 and 314 add up to
  // 566, giving 1677. The result stays between 1111 and 2221, as 1110 and 1111 show on each side
  // of the wrap. The last sum needs 64 bits.
  const Caso casos[] = {{1406230726, 1363}, {102010112, 1425}, {1508240838, 1677}, {0, 1111}, {1110, 2221},
                        {1111, 1111}, {int64_t{9999999999} * 500000, 1111 + (int64_t{9999999999} * 500000) % 1111}};
  for (const Caso& c : casos) EXPECT_EQ(bpa::CampoControle(c.soma), c.campo) << c.soma;
}

// Sheet and line of each record after the header.
std::vector<std::string> Folhas(const std::vector<std::string>& linhas) {
  std::vector<std::string> r;
  for (size_t i = 1; i < linhas.size(); ++i)
    r.push_back(linhas[i].substr(0, 2) == "02" ? linhas[i].substr(21, 5) : linhas[i].substr(44, 5));
  return r;
}

TEST(ArquivoBpa, SheetsHoldTwentyLinesAndEachProfessionalHasItsOwn) {
  ProducaoBpa u{"2345678", {}, {}};
  // Ages 0 to 20 make the rows distinct and already sorted, so the 21st is the one that opens the
  // second sheet.
  for (int i = 0; i < 21; ++i) u.Consolidadas.push_back(Consolidada("2345678", "225125", "0301010064", i, 1));
  // The first professional's rows are split by the second's, so the expected sheets come out only
  // if the writer groups them.
  u.Individualizadas = {Individualizada("2345678", "700000000000001", "225125", "0301010072"),
                        Individualizada("2345678", "700000000000002", "225125", "0301010072"),
                        Individualizada("2345678", "700000000000001", "225125", "0301010072"),
                        Individualizada("2345678", "700000000000001", "225170", "0301010072")};
  std::vector<ProducaoBpa> unidades{u};
  std::vector<std::string> folhas = Folhas(bpa::MontaArquivo(CabecalhoArquivoBpaTest(), unidades, false));
  // 21 consolidated lines plus 4 individual ones. The assertion guards the fixed indices below.
  ASSERT_EQ(folhas.size(), 25u);
  EXPECT_EQ(folhas[0], "00101");
  EXPECT_EQ(folhas[19], "00120");
  EXPECT_EQ(folhas[20], "00201");
  // First professional with CBO 225125 (two lines), then CBO 225170, then the second professional.
  const std::vector<std::string> individuais(folhas.begin() + 21, folhas.end());
  EXPECT_EQ(individuais, (std::vector<std::string>{"00101", "00102", "00101", "00101"}));

  std::vector<ProducaoBpa> muitas{{"2345678", {}, {}}};
  // 999 sheets of 20 lines are 19980 rows, the most that the three-digit sheet number can hold.
  for (int i = 0; i < 999 * 20; ++i)
    muitas[0].Consolidadas.push_back(Consolidada("2345678", "225125", "0301010064", 0, 1));
  EXPECT_NO_THROW(bpa::MontaArquivo(CabecalhoArquivoBpaTest(), muitas, false));
  // Row 19981 would open sheet 1000, which has four digits and must be refused, not cut.
  muitas[0].Consolidadas.push_back(Consolidada("2345678", "225125", "0301010064", 0, 1));
  // A try block is used instead of EXPECT_THROW because the message is checked too: it must name
  // the unit, the sheet and the line.
  try {
    bpa::MontaArquivo(CabecalhoArquivoBpaTest(), muitas, false);
    ADD_FAILURE() << "the 1000th sheet was written";
  } catch (const ERecusaArquivo& e) {
    EXPECT_EQ(std::string(e.what()),
              "CNES 2345678, folha 1000, linha 01: FOLHA com 4 posições, o campo tem 3. Nenhum arquivo foi gerado.");
  }
}

// The header counts the "02" and "03" lines (14-19) and the sheets (20-25): each CNES's consolidated
// sheets and those of each CNES, professional and CBO.
TEST(ArquivoBpa, HeaderCountsTheLinesAndTheSheets) {
  struct Caso {
    const char* nome;
    int consolidadas, de_um_profissional, outros_pares;
    const char* contagem;
  };
  // The twelve digits are six of lines and six of sheets. In the last case 37 + 26 + 3 gives 66
  // lines; 37 rows take 2 sheets, 26 of one professional take 2, and three other pairs take one
  // each, giving 7.
  const Caso casos[] = {{"header alone", 0, 0, 0, "000000000000"},
                        {"21 consolidated lines", 21, 0, 0, "000021000002"},
                        {"37 consolidated, 26 of one professional, 3 of three others", 37, 26, 3, "000066000007"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::vector<ProducaoBpa> unidades{{"2345678", {}, {}}};
    for (int i = 0; i < c.consolidadas; ++i)
      unidades[0].Consolidadas.push_back(Consolidada("2345678", "225125", "0301010064", i, 1));
    for (int i = 0; i < c.de_um_profissional; ++i)
      unidades[0].Individualizadas.push_back(Individualizada("2345678", "700000000000001", "225125", "0301010072"));
    // The second pair is the professional of the loop above with another CBO, which still needs a
    // sheet of its own. outros_pares must not exceed 3, the number of pairs here.
    const char* const pares[][2] = {{"700000000000002", "225125"}, {"700000000000001", "225170"},
                                    {"700000000000003", "225125"}};
    for (int i = 0; i < c.outros_pares; ++i)
      unidades[0].Individualizadas.push_back(Individualizada("2345678", pares[i][0], pares[i][1], "0301010072"));
    EXPECT_EQ(bpa::MontaArquivo(CabecalhoArquivoBpaTest(), unidades, false)[0].substr(13, 12), c.contagem);
  }
}

TEST(ArquivoBpa, ConsolidatedAgesSortAsNumbers) {
  // Age 34 is put first on purpose: compared as text, "34" would come before "7" and the rows
  // would stay in this order.
  std::vector<ProducaoBpa> u{{"2345678",
                              {Consolidada("2345678", "225125", "0301100039", 34, 1),
                               Consolidada("2345678", "225125", "0301100039", 7, 1)},
                              {}}};
  std::vector<std::string> linhas = bpa::MontaArquivo(CabecalhoArquivoBpaTest(), u, false);
  EXPECT_EQ(linhas[1].substr(36, 3), "007");
  EXPECT_EQ(linhas[2].substr(36, 3), "034");
}

TEST(ArquivoBpa, CidIsLeftOutOnlyWhenIgnoredAndNotRequired) {
  struct Caso {
    bool ignorar;
    int64_t exige;
    const char* cid;
  };
  // Blanks appear in one combination only: the caller asks to ignore the CID and the procedure's
  // EXIGE_CID is 0. With 2 the code is kept even when ignoring.
  const Caso casos[] = {{false, 0, "A090"}, {true, 0, "    "}, {true, 2, "A090"}, {false, 2, "A090"}};
  for (const Caso& c : casos) {
    LinhaBpa l = Individualizada("2345678", "700000000000001", "225125", "0301010072");
    l.Colunas["CD_CID"] = V("A09.0");
    l.Colunas["EXIGE_CID"] = V(c.exige);
    std::vector<ProducaoBpa> u{{"2345678", {}, {l}}};
    EXPECT_EQ(bpa::MontaArquivo(CabecalhoArquivoBpaTest(), u, c.ignorar)[1].substr(81, 4), c.cid)
        << c.ignorar << c.exige;
  }
}

TEST(ArquivoBpa, NamesAndTextsTheLayoutCutsAreCut) {
  struct Caso {
    const char* coluna;
    const char* valor;
    size_t inicio;
    const char* esperado;
  };
  // Each value is longer than its field and must lose its end without an error, unlike the values
  // of the refusal test. The address fields follow one another, 202 + 30 = 232 and 232 + 10 = 242,
  // so an uncut value would push the next ones along. The seven-digit town code loses its last
  // digit.
  const Caso casos[] = {
      {"PACIENTE", "MARIA APARECIDA DOS SANTOS OLIVEIRA", 112, "MARIA APARECIDA DOS SANTOS OLI"},
      {"PRD_END_PCNTE", "RUA DOUTOR JOSÉ BONIFÁCIO DE ANDRADA E SILVA", 202, "RUA DOUTOR JOSÉ BONIFÁCIO DE A"},
      {"PRD_COMPL_PCNTE", "BLOCO B APARTAMENTO 12", 232, "BLOCO B AP"},
      {"PRD_NUM_PCNTE", "1234567", 242, "12345"},
      {"PRD_BAIRRO_PCNTE", "JARDIM DAS FLORES DO ALTO DA SERRA", 247, "JARDIM DAS FLORES DO ALTO DA S"},
      {"PRD_EMAIL_PCNTE", "maria.aparecida.dos.santos@exemplo.com.br", 288, "maria.aparecida.dos.santos@exemplo.com.b"},
      {"CD_MUNICIPIO", "3550308", 75, "355030"},
  };
  for (const Caso& c : casos) {
    LinhaBpa l = Individualizada("2345678", "700000000000001", "225125", "0301010072");
    l.Colunas[c.coluna] = V(c.valor);
    std::vector<ProducaoBpa> u{{"2345678", {}, {l}}};
    // One byte a character, as in the file.
    std::string linha = Utf8ToWin1252(bpa::MontaArquivo(CabecalhoArquivoBpaTest(), u, false)[1]);
    std::string esperado = Utf8ToWin1252(c.esperado);
    // A record has the same size whatever was cut. In UTF-8 each accented letter takes two bytes,
    // so size and offsets are right only after the conversion.
    ASSERT_EQ(linha.size(), 349u) << c.coluna;
    EXPECT_EQ(linha.substr(c.inicio, esperado.size()), esperado) << c.coluna;
  }
}

TEST(ArquivoBpa, RefusesWhatDoesNotFitOrIsNotANumber) {
  struct Caso {
    bool consolidada;
    const char* coluna;
    V valor;
    const char* mensagem;
  };
  const std::string dono = "CNES 2345678, folha 001, linha 01: ";
  // Lengths are counted after CPF and CID lose their punctuation: "A09.01" counts as 5. The CEP
  // keeps its hyphen and is refused as not a number. A procedure code must have exactly 10 digits,
  // so a short one is refused rather than filled with zeros. The date is refused because November
  // has 30 days.
  const Caso casos[] = {
      {true, "CD_PROCED", V("03010100641"), "CD_PROCED deve ter 10 dígitos (03010100641)."},
      {true, "CD_PROCED", V("03010100"), "CD_PROCED deve ter 10 dígitos (03010100)."},
      {false, "CD_PROCED", V("030101006A"), "CD_PROCED deve ter 10 dígitos (030101006A)."},
      {true, "CD_CBO", V("2251250"), "CD_CBO com 7 posições, o campo tem 6."},
      {true, "IDADE", V(int64_t{1000}), "IDADE com 4 posições, o campo tem 3."},
      {true, "IDADE", V("3a"), "IDADE não é um número inteiro (3a)."},
      {true, "QTD", V(int64_t{1000000}), "QTD com 7 posições, o campo tem 6."},
      {false, "CNS_MEDICO", V("70000000000000A"), "CNS_MEDICO não é um número (70000000000000A)."},
      {false, "CNS_MEDICO", V("7000000000000011"), "CNS_MEDICO com 16 posições, o campo tem 15."},
      {false, "CNS_PACIENTE", V("8980000000000011"), "CNS_PACIENTE com 16 posições, o campo tem 15."},
      {false, "CD_CID", V("A09.01"), "CD_CID com 5 posições, o campo tem 4."},
      {false, "CD_CARATER_ATEND", V("001"), "CD_CARATER_ATEND com 3 posições, o campo tem 2."},
      {false, "NAUT", V("35251234567890"), "NAUT com 14 posições, o campo tem 13."},
      {false, "CD_RACA", V("X"), "CD_RACA não é um número (X)."},
      {false, "CD_ETNIA", V("00123"), "CD_ETNIA com 5 posições, o campo tem 4."},
      {false, "CD_NACIONALIDADE", V("1000"), "CD_NACIONALIDADE com 4 posições, o campo tem 3."},
      {false, "PRD_SERVICO", V("1350"), "PRD_SERVICO com 4 posições, o campo tem 3."},
      {false, "PRD_CLASS", V("00a"), "PRD_CLASS não é um número (00a)."},
      {false, "PRD_CEP_PCNTE", V("01310-100"), "PRD_CEP_PCNTE não é um número (01310-100)."},
      {false, "PRD_LOGRAD_PCNTE", V("0081"), "PRD_LOGRAD_PCNTE com 4 posições, o campo tem 3."},
      {false, "PRD_TEL_PCNTE", V("9876543210"), "TELEFONE com 12 posições, o campo tem 11."},
      {false, "CPF_PACIENTE", V("123.456.789-091"), "CPF_PACIENTE com 12 posições, o campo tem 11."},
      {false, "DATA_ATEND", V("31/11/2025"), "DATA_ATEND não é uma data (31/11/2025)."},
  };
  for (const Caso& c : casos) {
    LinhaBpa l = c.consolidada ? Consolidada("2345678", "225125", "0301010064", 0, 1)
                               : Individualizada("2345678", "700000000000001", "225125", "0301010072");
    // Replaces the builder's value when the column is already there and adds it otherwise, so one
    // loop serves both kinds of case.
    l.Colunas.insert_or_assign(c.coluna, c.valor);
    // Needed by the telephone case: 2 digits here plus 10 make the 12 positions of its message,
    // which names the joined field TELEFONE and not the column. The other cases are not affected
    // by it.
    l.Colunas["PRD_DDTEL_PCNTE"] = V("11");
    std::vector<ProducaoBpa> u{{"2345678", {}, {}}};
    (c.consolidada ? u[0].Consolidadas : u[0].Individualizadas).push_back(l);
    try {
      bpa::MontaArquivo(CabecalhoArquivoBpaTest(), u, false);
      ADD_FAILURE() << c.coluna << " was not refused";
    } catch (const ERecusaArquivo& e) {
      // The whole message is compared, so it must name the right column and end by saying that no
      // file was generated.
      EXPECT_EQ(std::string(e.what()), dono + c.mensagem + " Nenhum arquivo foi gerado.") << c.coluna;
    }
  }
}

TEST(ArquivoBpa, HeaderFillsAShortCnpjAndRefusesALongOne) {
  bpa::CabecalhoBpa c = CabecalhoArquivoBpaTest();
  c.Cgc = "123";
  std::vector<ProducaoBpa> nenhuma;
  // With no units the result is the header alone. "123" is kept at the left and filled with 11
  // blanks, not zeros. The conversion comes before substr so that accented letters do not shift
  // the offset.
  EXPECT_EQ(Utf8ToWin1252(bpa::MontaArquivo(c, nenhuma, false)[0]).substr(65, 14), "123           ");
  // One digit more than before makes 15, which no longer fits the 14 positions.
  c.Cgc = "46.395.000/0001-390";
  EXPECT_THROW(bpa::MontaArquivo(c, nenhuma, false), ERecusaArquivo);
}

}  // namespace
}  // namespace orv
