// The RAAS file: records against their tables, a unit's file byte for byte, the grouping into RAAS,
// the '036' rule, the state code and the values refused.
#include <gtest/gtest.h>

#include "outpatient/u_arquivo_bpa.h"
#include "outpatient/u_arquivo_raas.h"
#include "platform/base/charset.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using raas::LinhaRaas;
using raas::UnidadeRaas;
using V = data::Variant;

// Builds the header that Monta uses, with a fixed export day so that files can be compared byte
// for byte. `versao` reaches both the file name and the header: 1 gives 0170 and "01.70", 0 gives
// 0220 and "02.20", as HeaderAndNamesCarryTheVersion expects.
raas::CabecalhoRaas CabecalhoArquivoRaasTest(int versao = 1) {
  raas::CabecalhoRaas c;
  c.Competencia = "202511";
  c.Cliente = "PREFEITURA MUNICIPAL DE BELO HORIZONTE";
  c.Cgc = "18.715.001/0001-60";
  c.Municipio = "SECRETARIA MUNICIPAL DE SAÚDE";
  c.Dia = Date::FromYMD(2025, 12, 1);
  c.Versao = versao;
  return c;
}

// Fills the columns shared by the test rows; further ones are added to `Colunas` by the caller.
// `cns` must not be null, because its first character decides the sex: an empty card gives "F", a
// filled one "M". The CNES is fixed to 3456789, so a row moved to another unit needs that column
// overwritten too.
LinhaRaas LinhaArquivoRaasTest(const char* cns, const char* matricula, const char* nome, Date admissao,
                               const char* proced, Date atendimento, int qtd, const char* autorizacao) {
  LinhaRaas l;
  l.Colunas = {{"CNES", V("3456789")},          {"CNS_PACIENTE", V(cns)},        {"NMATRICULA", V(matricula)},
               {"PACIENTE", V(nome)},           {"DT_ADMISSAO", V(admissao)},    {"CD_PROCED", V(proced)},
               {"CD_CBO", V("225133")},         {"CNS_MEDICO", V("700000000000002")},
               {"DATA_ATEND", V(atendimento)}, {"QTD", V(int64_t{qtd})},        {"CD_AUTORIZACAO", V(autorizacao)},
               {"SEXO", V(*cns ? "M" : "F")}};
  return l;
}

// Five rows that must become four RAAS: patient 5001 with admissions of 03/11 (r1 and r2) and
// 20/11 (r3), then 5002 and 5003. That makes four "15" lines and five "16" lines. The order of the
// returned rows matters to the tests as well, since two of them take r1 as `Linhas[2]`.
UnidadeRaas Unidade22ArquivoRaasTest() {
  LinhaRaas r1 = LinhaArquivoRaasTest("898000000000001", "5001", "JOÃO DAS NEVES", Date::FromYMD(2025, 11, 3),
                                      "0301080208", Date::FromYMD(2025, 11, 3), 4, "3525000000001");
  // The list's type is spelled out because a braced list of pairs gives `auto` nothing to deduce
  // from.
  for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
           {"MAE", "MARIA DAS NEVES"}, {"ENDERECO", "RUA A"}, {"NUMERO", "10"}, {"CEP", "30140-071"},
           {"CD_MUNICIPIO", "3106200"}, {"CD_RACA", "1"}, {"CD_NACIONALIDADE", "10"}, {"FONE", "(31) 3333-4444"},
           {"CELULAR", "31988887777"}, {"CD_CID", "F20.0"}, {"CD_CARATER_ATEND", "1"}, {"CD_ORIGEM", "4"},
           {"BAIRRO", "CENTRO"}, {"CD_LOGRAD", "81"}, {"CD_SERVICO", "115"}, {"CD_CLASS", "2"}})
    r1.Colunas[k] = V(v);
  r1.Colunas["DTNASCTO"] = V(Date::FromYMD(1990, 1, 2));
  // Same card, admission and authorisation as r1, so it adds a second "16" line under r1's "15"
  // line instead of opening a RAAS.
  LinhaRaas r2 = LinhaArquivoRaasTest("898000000000001", "5001", "JOÃO DAS NEVES", Date::FromYMD(2025, 11, 3),
                                      "0301080178", Date::FromYMD(2025, 11, 10), 1, "3525000000001");
  r2.Colunas["FLG_LOCAL"] = V("D");
  LinhaRaas r3 = LinhaArquivoRaasTest("898000000000001", "5001", "JOÃO DAS NEVES", Date::FromYMD(2025, 11, 20),
                                      "0301080208", Date::FromYMD(2025, 11, 21), 1, "3525000000002");
  r3.Colunas["DT_CONCLUSAO"] = V(Date::FromYMD(2025, 11, 30));
  // r4 and r5 have no card and share the admission date, so a grouping by card and date alone
  // would merge them. What tells them apart is the registration number, the name, the procedure
  // and the authorisation.
  LinhaRaas r4 = LinhaArquivoRaasTest("", "5002", "ANA SEM CARTAO", Date::FromYMD(2025, 11, 5), "0301080178",
                                      Date::FromYMD(2025, 11, 5), 1, "22-9301");
  LinhaRaas r5 = LinhaArquivoRaasTest("", "5003", "BIA SEM CARTAO", Date::FromYMD(2025, 11, 5), "0301080208",
                                      Date::FromYMD(2025, 11, 5), 1, "22-9302");
  // Key order: the second admission and the patients without card first.
  return {"3456789", "3106200", {r5, r3, r1, r4, r2}};
}

std::vector<std::string> Monta(std::vector<UnidadeRaas> unidades, const std::set<std::string>& lista,
                               int versao = 1) {
  // The units come in by value, so tests can pass braced temporaries while MontaArquivo works on a
  // named vector.
  return raas::MontaArquivo(CabecalhoArquivoRaasTest(versao), unidades, lista);
}

TEST(ArquivoRaas, RecordsRunEdgeToEdge) {
  // The expected empty text means nothing was reported; anything else returned is printed by the
  // failed assertion.
  EXPECT_EQ(ConfereLayoutSaida(raas::Registro01()), "");
  EXPECT_EQ(ConfereLayoutSaida(raas::Registro15()), "");
  EXPECT_EQ(ConfereLayoutSaida(raas::Registro16()), "");
}

TEST(ArquivoRaas, AUnitsFileMatchesTheHandMadeOneByteForByte) {
  test::TempDir dir("raas");
  const std::string nome = raas::NomeArquivo("3456789", "11", "2025", 1);
  ASSERT_EQ(nome, "AA202511_3456789_0170.RAS");
  // The lines go through GravaLinhas and are read back from disk, so the comparison covers the
  // encoding and the line ends as well as the fields. The list holds 0301080208, which blanks the
  // authorisation of patient 5002 and keeps the other three.
  bpa::GravaLinhas(dir / nome, Monta({Unidade22ArquivoRaasTest()}, {"0301080208"}));
  EXPECT_EQ(test::ReadFile(dir / nome),
            test::ReadFile(test::SourceDir() / "tests/fixtures/outpatient/AA202511_3456789_0170.RAS"));
}

// Kind, patient and admission of each line after the header.
std::vector<std::string> Tipos(const std::vector<std::string>& linhas) {
  std::vector<std::string> r;
  // Starts at 1 to skip the header. The 23 characters from offset 17 are the card (15) and the
  // admission date (8). They come before any name, so accents cannot shift them and the UTF-8 text
  // can be cut directly.
  for (size_t i = 1; i < linhas.size(); ++i) r.push_back(linhas[i].substr(0, 2) + " " + linhas[i].substr(17, 23));
  return r;
}

TEST(ArquivoRaas, RowsGroupByPatientAndAdmissionAndPatientsWithoutCardStayApart) {
  // The rows go in as r5, r3, r1, r4, r2 and must come out sorted, with the patients without card
  // last and their card written as fifteen zeros.
  const std::vector<std::string> esperado{
      "15 89800000000000120251103", "16 89800000000000120251103", "16 89800000000000120251103",
      "15 89800000000000120251120", "16 89800000000000120251120", "15 00000000000000020251105",
      "16 00000000000000020251105", "15 00000000000000020251105", "16 00000000000000020251105"};
  EXPECT_EQ(Tipos(Monta({Unidade22ArquivoRaasTest()}, {})), esperado);
}

TEST(ArquivoRaas, AuthorisationFollowsThe036List) {
  struct Caso {
    std::set<std::string> lista;
    std::vector<std::string> autorizacoes;  // of the "15" lines in order
  };
  // An empty list keeps every authorisation. With 0301080208 listed, 5002 (0301080178) loses its
  // number and 5003 keeps it; the first RAAS holds a listed and an unlisted code and keeps it too.
  // A list matching no row blanks all four, each to the field's 13 blanks.
  const Caso casos[] = {
      {{}, {"3525000000001", "3525000000002", "22-9301      ", "22-9302      "}},
      {{"0301080208"}, {"3525000000001", "3525000000002", "             ", "22-9302      "}},
      {{"9999999999"}, {"             ", "             ", "             ", "             "}},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> aut;
    // The offset counts bytes of the Windows-1252 record. In UTF-8 the "Ã" of the patient's name
    // takes two bytes and would push offset 305 one place to the right.
    for (const std::string& l : Monta({Unidade22ArquivoRaasTest()}, c.lista))
      if (l.substr(0, 2) == "15") aut.push_back(Utf8ToWin1252(l).substr(305, 13));
    EXPECT_EQ(aut, c.autorizacoes) << c.lista.size();
  }
}

TEST(ArquivoRaas, StateComesFromTheUnitsMunicipality) {
  UnidadeRaas u21 = Unidade22ArquivoRaasTest();
  u21.Cnes = "2345678";
  u21.Municipio = "3550308";
  // The rows carry their own CNES, so it is changed together with the unit's to keep the two in
  // agreement.
  for (LinhaRaas& l : u21.Linhas) l.Colunas["CNES"] = V("2345678");
  const std::vector<std::string> linhas = Monta({u21, Unidade22ArquivoRaasTest()}, {});
  // After the record kind come the first two digits of the municipality: 3550308 gives "1535" in
  // the first unit's lines, 3106200 gives "1631" in the last unit's.
  EXPECT_EQ(linhas[1].substr(0, 4), "1535");
  EXPECT_EQ(linhas.back().substr(0, 4), "1631");

  // A missing code and one that does not begin with digits are refused with the same message.
  for (const char* ibge : {"", "X1"}) {
    UnidadeRaas sem = Unidade22ArquivoRaasTest();
    sem.Municipio = ibge;
    try {
      Monta({sem}, {});
      ADD_FAILURE() << "a unit without IBGE code was written";
    } catch (const ERecusaArquivo& e) {
      EXPECT_EQ(std::string(e.what()), "CNES 3456789: a unidade não tem o código IBGE do município (CD_MUNICIPIO). "
                                       "Nenhum arquivo foi gerado.");
    }
  }
}

TEST(ArquivoRaas, HeaderAndNamesCarryTheVersion) {
  struct Caso {
    int versao;
    const char *cnes, *nome, *cabecalho;
  };
  // One CNES, or "0", goes into the name together with the version. A list of several gives
  // "AA202511X.RAS", which carries neither.
  const Caso casos[] = {{0, "3456789", "AA202511_3456789_0220.RAS", "02.20"},
                        {1, "3456789", "AA202511_3456789_0170.RAS", "01.70"},
                        {0, "0", "AA202511_0_0220.RAS", "02.20"},
                        {1, "2345678,3456789", "AA202511X.RAS", "01.70"}};
  for (const Caso& c : casos) {
    EXPECT_EQ(raas::NomeArquivo(c.cnes, "11", "2025", c.versao), c.nome);
    // Without units the result is the header alone, so the size is asserted before its fields are
    // read. The date at 114 takes eight positions and the version follows it at 122.
    const std::vector<std::string> linhas = Monta({}, {}, c.versao);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(Utf8ToWin1252(linhas[0]).substr(122, 5), c.cabecalho);
    EXPECT_EQ(Utf8ToWin1252(linhas[0]).substr(114, 8), "20251201");
  }
  EXPECT_EQ(raas::NomeConteudo("2345678,3456789", "11", "2025"), "AA202511X_CONTEUDO.TXT");
  EXPECT_EQ(raas::LinhasConteudo("2345678,3456789", "11", "2025")[2], "Ele poderá ser importado somente no RAAS");
  // A short CNPJ is filled with blanks.
  raas::CabecalhoRaas c = CabecalhoArquivoRaasTest();
  c.Cgc = "123";
  std::vector<UnidadeRaas> nenhuma;
  EXPECT_EQ(Utf8ToWin1252(raas::MontaArquivo(c, nenhuma, {})[0]).substr(59, 14), "123           ");
}

TEST(ArquivoRaas, RefusesWhatDoesNotFitOrIsNotANumber) {
  struct Caso {
    const char* coluna;
    const char* valor;
    const char* mensagem;
  };
  // Lengths are counted after the punctuation is dropped: "(31) 93333-44445" holds 12 digits for a
  // field of 11, and "F20.01" becomes five characters for a field of four. Values of the right
  // length that hold a letter are refused as not being numbers.
  const Caso casos[] = {
      {"CD_PROCED", "03010802081", "CD_PROCED deve ter 10 dígitos (03010802081)."},
      {"CNS_PACIENTE", "89800000000000A", "CNS_PACIENTE não é um número (89800000000000A)."},
      {"CD_CBO", "2251330", "CD_CBO com 7 posições, o campo tem 6."},
      {"CD_RACA", "001", "CD_RACA com 3 posições, o campo tem 2."},
      {"CD_ETNIA", "X", "CD_ETNIA não é um número (X)."},
      {"CD_NACIONALIDADE", "1000", "CD_NACIONALIDADE com 4 posições, o campo tem 3."},
      {"CEP", "301400710", "CEP com 9 posições, o campo tem 8."},
      {"FONE", "(31) 93333-44445", "FONE com 12 posições, o campo tem 11."},
      {"CD_SERVICO", "1150", "CD_SERVICO com 4 posições, o campo tem 3."},
      {"CD_CLASS", "0a", "CD_CLASS não é um número (0a)."},
      {"CD_LOGRAD", "0081", "CD_LOGRAD com 4 posições, o campo tem 3."},
      {"CD_AUTORIZACAO", "35250000000011", "CD_AUTORIZACAO com 14 posições, o campo tem 13."},
      {"NMATRICULA", "12345678901", "NMATRICULA com 11 posições, o campo tem 10."},
      {"CD_CID", "F20.01", "CD_CID com 5 posições, o campo tem 4."},
  };
  for (const Caso& c : casos) {
    // `Linhas[2]` is r1, the row with all the address and contact columns, valid as it stands.
    // Each case then spoils one column, so the message can come from that column alone.
    UnidadeRaas u{"3456789", "3106200", {Unidade22ArquivoRaasTest().Linhas[2]}};
    u.Linhas[0].Colunas[c.coluna] = V(c.valor);
    try {
      Monta({u}, {});
      ADD_FAILURE() << c.coluna << " was not refused";
    } catch (const ERecusaArquivo& e) {
      // The patient named is the row's card, as it stands.
      const std::string paciente = std::string(c.coluna) == "CNS_PACIENTE" ? c.valor : "898000000000001";
      EXPECT_EQ(std::string(e.what()),
                "CNES 3456789, paciente " + paciente + ", admissão 20251103: " + c.mensagem +
                    " Nenhum arquivo foi gerado.")
          << c.coluna;
    }
  }
}

// Names and districts are shortened to 30 characters where the columns of the previous test are
// refused. The cut counts characters of the file's encoding, so "JOÃO DAS NEVES DE OLIVEIRA E S"
// is exactly 30. The district starts at 318, right after the 13 positions of the authorisation at
// 305.
TEST(ArquivoRaas, NamesAndAddressesAreCut) {
  UnidadeRaas u{"3456789", "3106200", {Unidade22ArquivoRaasTest().Linhas[2]}};
  u.Linhas[0].Colunas["PACIENTE"] = V("JOÃO DAS NEVES DE OLIVEIRA E SOUZA FILHO");
  u.Linhas[0].Colunas["BAIRRO"] = V("JARDIM DAS FLORES DO ALTO DA SERRA");
  const std::string l = Utf8ToWin1252(Monta({u}, {})[1]);
  EXPECT_EQ(l.substr(48, 30), Utf8ToWin1252("JOÃO DAS NEVES DE OLIVEIRA E S"));
  EXPECT_EQ(l.substr(318, 30), "JARDIM DAS FLORES DO ALTO DA S");
}

}  // namespace
}  // namespace orv
