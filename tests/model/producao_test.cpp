// The production extraction texts of sheets, orders and entries, and the classes of the production
// entries and the stored BPA and RAAS lines, on the fixture tests/model/producao.sql (inside a
// transaction rolled back after the suite). Expected rows are worked out by hand from the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "model/u_classe_fatura_bpa_tu.h"
#include "model/u_classe_fatura_raas_tu.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_vs_producao.h"
#include "platform/base/datetime.h"
#include "platform/data/sql_provider.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Params = std::vector<data::TParam>;
using Linha = std::vector<std::string>;
using Tabela = std::vector<Linha>;

class Producao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* fonte = std::getenv("ORVALUNE_SOURCE");
    ASSERT_NE(fonte, nullptr);
    std::ifstream arquivo(std::string(fonte) + "/tests/model/producao.sql");
    ASSERT_TRUE(arquivo) << "tests/model/producao.sql";
    std::stringstream texto;
    texto << arquivo.rdbuf();
    Conexao().StartTransaction();
    for (const auto& sql : schema::SplitScript(texto.str())) Conexao().ExecuteDirect(sql);
  }
  static void TearDownTestSuite() { Conexao().Rollback(); }
};

// The named columns of the rows of `sql`, sorted.
Tabela ColunasProducaoTest(const std::string& sql, const Params& params, const std::vector<std::string>& colunas) {
  data::TClientDataSet cds("cdsProducao");
  Abre(cds, sql, params);
  Tabela r;
  for (cds.First(); !cds.Eof(); cds.Next()) {
    Linha l;
    for (const auto& c : colunas) l.push_back(cds.FieldByName(c).AsString());
    r.push_back(l);
  }
  std::sort(r.begin(), r.end());
  return r;
}

Tabela Ordenada(Tabela t) {
  std::sort(t.begin(), t.end());
  return t;
}

const Date kInicio = Date::FromYMD(2024, 3, 1), kFim = Date::FromYMD(2024, 3, 31);

Params Periodo(int unidade) { return {{"CD_UNIDADE", unidade}, {"DATA1", kInicio}, {"DATA2", kFim}}; }

const TClasse_Base& Classe(const char* nome) { return Entidade(nome).classe; }

// The text of each source for one family: sheets, orders, entries.
struct Familia {
  const char* nome;
  int ficha, sadt, producao;
};
const Familia kConferencia{"conferência", 23, 13, 17}, kBpaC{"BPA-C", 24, 14, 18}, kBpaI{"BPA-I", 25, 15, 19};

struct Fonte {
  const char* classe;
  int Indice(const Familia& f) const {
    return std::string(classe) == "TProcedficha" ? f.ficha : std::string(classe) == "TProcedsadt" ? f.sadt : f.producao;
  }
};
const Fonte kFontes[] = {{"TProcedficha"}, {"TProcedsadt"}, {"TProducao"}};

const std::vector<std::string> kColunasC = {"CD_PROCED", "VALIDA_IDADE", "CD_CBO", "IDADE", "QTD"};
const std::vector<std::string> kColunasI = {"NFICHA", "CD_PROCED", "IDADE", "CPF", "NCARTAO", "QTD"};

// Which unit bills which code in which bulletin, the same for every source; a row counts once and in
// one bulletin at most, whatever number of its cases hold (rule '0012' at the priority unit B is
// individual only). At A a local code L is billed as R01.
TEST_F(Producao, DocumentChoiceOfEverySource) {
  const std::string R01 = "R01", S = "S", CBO = "225125";
  const struct {
    int unidade;
    Tabela consolidado;  // the main cases' lines (age 30) of each source
    std::vector<std::pair<std::string, std::string>> individual;  // NFICHA ending and code
  } casos[] = {
      {11, {{"R01", "S", CBO, "30", "2"}}, {{"02", "R02"}, {"05", "BB1"}}},
      {12, {}, {{"04", "BB"}, {"07", "BB1"}, {"08", "BB12"}}},
      {13, {{"BB", "", CBO, "30", "1"}, {"BB1", "", CBO, "30", "1"}, {"BB112", "", CBO, "30", "1"}}, {}},
  };
  for (const Fonte& f : kFontes) {
    const std::string prefixo = f.Indice(kBpaI) == 25 ? "1" : f.Indice(kBpaI) == 15 ? "2" : "3";
    for (const auto& c : casos) {
      Tabela consolidado;
      for (const auto& l :
           ColunasProducaoTest(Classe(f.classe).Get_SQL("FB", f.Indice(kBpaC)), Periodo(c.unidade), kColunasC))
        if (l[3] == "30") consolidado.push_back(l);
      EXPECT_EQ(consolidado, c.consolidado) << f.classe << " BPA-C unidade " << c.unidade;
      Tabela individual, esperado;
      for (const auto& l :
           ColunasProducaoTest(Classe(f.classe).Get_SQL("FB", f.Indice(kBpaI)), Periodo(c.unidade), kColunasI))
        if (l[0].size() == 3 && l[0][0] == prefixo[0]) individual.push_back({l[0], l[1], l[2], l[5]});
      for (const auto& [n, codigo] : c.individual) esperado.push_back({prefixo + n, codigo, "30", "1"});
      EXPECT_EQ(individual, esperado) << f.classe << " BPA-I unidade " << c.unidade;
    }
  }
}

// The single cases at A: insurers, the authorisation sheet, a professional without CNS, a specialty
// without CBO, the period's ends, repeated lines, the CPF or card rule and the entries' ages.
TEST_F(Producao, ConsolidatedLinesAtA) {
  const std::string CBO = "225125";
  const Tabela comum = {{"R01", "S", CBO, "30", "2"},   // R01 and L
                        {"R01", "S", CBO, "42", "3"},   // insurer type '0', no type, none
                        {"R01", "S", CBO, "44", "1"},   // P2 without CNS
                        {"R01", "S", CBO, "46", "2"}};  // first and last day
  Tabela ficha = comum, producao = comum;
  ficha.push_back({"R01", "S", CBO, "43", "1"});   // the authorisation sheet
  // The 'CC' code without rule on the RAAS sheet 421 goes to the RAAS alone.
  producao.push_back({"R01", "S", CBO, "49", "1"});                // entry without age: its sheet's
  const struct {
    const char* classe;
    Tabela linhas;
  } casos[] = {{"TProcedficha", ficha}, {"TProcedsadt", comum}, {"TProducao", producao}};
  for (const auto& c : casos) {
    const Fonte f{c.classe};
    EXPECT_EQ(ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", f.Indice(kBpaC)), Periodo(11), kColunasC),
              Ordenada(c.linhas))
        << c.classe;
  }
}

// Sheets of a type not sent to the BPA and absences bill nothing, nor entries on a sheet of such a
// type; a type sent or without the switch bills as before (age 60 at C).
TEST_F(Producao, SheetsTheListLeavesOutAreNotBilled) {
  const std::string CBO = "225125";
  const struct {
    const char* classe;
    Tabela consolidado;
    std::vector<std::string> individual;  // NFICHA
  } casos[] = {{"TProcedficha", {{"R01", "S", CBO, "60", "1"}}, {"443"}},
               {"TProducao", {{"R01", "S", CBO, "60", "2"}}, {}},
               {"TProcedsadt", {}, {}}};
  for (const auto& c : casos) {
    const Fonte f{c.classe};
    Tabela consolidado;
    for (const auto& l : ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", f.Indice(kBpaC)), Periodo(13), kColunasC))
      if (l[3] == "60") consolidado.push_back(l);
    EXPECT_EQ(consolidado, c.consolidado) << c.classe;
    std::vector<std::string> individual;
    for (const auto& l : ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", f.Indice(kBpaI)), Periodo(13), kColunasI))
      if (l[2] == "60") individual.push_back(l[0]);
    EXPECT_EQ(individual, c.individual) << c.classe;
  }
}

TEST_F(Producao, IndividualLinesAtAAndB) {
  const std::string C1 = "898000000000001", CPF = "12345678901";
  const struct {
    const char* classe;
    int unidade;
    Tabela linhas;  // NFICHA, CD_PROCED, IDADE, CPF, NCARTAO, QTD
  } casos[] = {
      // Two identical lines of a sheet are one line of two; insured, authorisation and P2 sheets stay out.
      {"TProcedficha",
       11,
       {{"102", "R02", "30", "", C1, "1"},
        {"105", "BB1", "30", "", C1, "1"},
        {"411", "R02", "47", "", C1, "2"},
        {"412", "R02", "48", CPF, "", "1"}}},
      {"TProcedsadt",
       11,
       {{"202", "R02", "30", "", C1, "1"},
        {"205", "BB1", "30", "", C1, "1"},
        {"611", "R02", "47", "", C1, "1"},
        {"611", "R02", "47", "", C1, "1"},
        {"612", "R02", "48", CPF, "", "1"}}},
      {"TProducao",
       11,
       {{"302", "R02", "30", "", C1, "1"},
        {"305", "BB1", "30", "", C1, "1"},
        {"512", "R02", "47", "", C1, "1"},
        {"513", "R02", "47", "", C1, "1"},
        {"514", "R02", "48", CPF, "", "1"}}},
      // An entry billed through the priority case takes its sheet's age; through '02' its own.
      {"TProducao",
       12,
       {{"304", "BB", "30", "", C1, "1"},
        {"307", "BB1", "30", "", C1, "1"},
        {"308", "BB12", "30", "", C1, "1"},
        {"516", "BB", "50", "", C1, "1"},
        {"517", "R02", "", "", C1, "1"}}},
  };
  for (const auto& c : casos) {
    const Fonte f{c.classe};
    EXPECT_EQ(ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", f.Indice(kBpaI)), Periodo(c.unidade), kColunasI),
              c.linhas)
        << c.classe << " unidade " << c.unidade;
  }
}

// The columns of one individual line of each source, in their order.
TEST_F(Producao, IndividualColumnsInOrder) {
  const std::vector<std::string> comeco = {"CD_UNIDADE", "NFICHA", "DATA", "CD_MEDICO", "CNS_MEDICO", "NMATRICULA",
                                           "NOME", "SEXO", "CPF", "NCARTAO", "CD_MUNICIPIO", "CD_RACA", "CD_ETNIA",
                                           "DATANASCIMENTO", "CD_NACIONALIDADE", "CD_PROCED", "CD_CBO", "IDADE",
                                           "CD_CARATER_ATEND"};
  const std::vector<std::string> endereco = {"CD_TIPOLOGR", "ENDERECO", "NUMERO", "COMPLEMENTO", "CEP",
                                             "BAIRRO", "FONE", "EMAIL", "MEDICO"};
  auto junta = [&](std::vector<std::string> meio, std::vector<std::string> fim) {
    std::vector<std::string> r = comeco;
    r.insert(r.end(), meio.begin(), meio.end());
    r.insert(r.end(), endereco.begin(), endereco.end());
    r.insert(r.end(), fim.begin(), fim.end());
    return r;
  };
  const std::vector<std::string> outros = junta({"CD_CID", "QTD", "INE", "MICROAREA", "CD_SERVICO", "CD_CLASS"}, {"APAC"});
  const struct {
    const char* classe;
    std::vector<std::string> colunas;
    Linha primeira;  // the line of case 2 (R02 at A)
  } casos[] = {
      {"TProcedficha",
       junta({"INE", "MICROAREA", "CD_SERVICO", "CD_CLASS", "CD_CID"}, {"CD_AUTORIZACAO", "QTD"}),
       {"11", "102", "10/03/2024", "P1", "700000000000001", "9001", "ANA", "F", "", "898000000000001", "", "", "", "",
        "", "R02", "225125", "30", "01", "", "", "", "", "", "81", "", "", "", "", "", "", "", "DRA ANA", "", "1"}},
      {"TProcedsadt",
       outros,
       {"11", "202", "10/03/2024", "P1", "700000000000001", "9001", "ANA", "F", "", "898000000000001", "", "", "", "",
        "", "R02", "225125", "30", "01", "", "1", "", "", "", "", "81", "", "", "", "", "", "", "", "DRA ANA", ""}},
      {"TProducao",
       outros,
       {"11", "302", "10/03/2024", "P1", "700000000000001", "9001", "ANA", "F", "", "898000000000001", "", "", "", "",
        "", "R02", "225125", "30", "01", "", "1", "", "", "", "", "81", "", "", "", "", "", "", "", "DRA ANA", ""}},
  };
  for (const auto& c : casos) {
    const Fonte f{c.classe};
    data::TClientDataSet cds("cdsBpaI");
    Abre(cds, Classe(c.classe).Get_SQL("FB", f.Indice(kBpaI)), Periodo(11));
    std::vector<std::string> nomes;
    for (size_t i = 0; i < cds.FieldCount(); ++i) nomes.push_back(cds.Fields(i).FieldName);
    EXPECT_EQ(nomes, c.colunas) << c.classe;
    Tabela linhas;
    for (cds.First(); !cds.Eof(); cds.Next()) {
      Linha l;
      for (size_t i = 0; i < cds.FieldCount(); ++i) l.push_back(cds.Fields(i).AsString());
      linhas.push_back(l);
    }
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), c.primeira), linhas.end()) << c.classe;
  }
}

// Launched codes with a BPA register, insurer and CBO untested; L (no register of its own) is absent.
TEST_F(Producao, ProductionCheck) {
  const std::string CBO = "225125";
  const Tabela comum = {{"BB1", CBO, "30", "1"}, {"R01", CBO, "30", "1"}, {"R01", CBO, "41", "1"},
                        {"R01", CBO, "42", "3"}, {"R01", CBO, "44", "1"}, {"R01", "", "45", "1"},
                        {"R01", CBO, "46", "2"}, {"R02", CBO, "30", "1"}, {"R02", CBO, "41", "1"},
                        {"R02", CBO, "44", "1"}, {"R02", CBO, "47", "2"}, {"R02", CBO, "48", "1"}};
  Tabela ficha = comum;
  ficha.push_back({"R01", CBO, "43", "1"});
  ficha.push_back({"R02", CBO, "43", "1"});
  ficha.push_back({"RCC", CBO, "35", "1"});
  Tabela producao = comum;
  producao.erase(producao.begin() + 8);       // no entry of R02 on the insured sheet
  producao.push_back({"R01", CBO, "", "1"});  // 515 without age
  const struct {
    const char* classe;
    Tabela linhas;
  } casos[] = {{"TProcedficha", ficha}, {"TProcedsadt", comum}, {"TProducao", producao}};
  for (const auto& c : casos) {
    const Fonte f{c.classe};
    EXPECT_EQ(ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", f.Indice(kConferencia)), Periodo(11),
                                  {"CD_PROCED", "CD_CBO", "IDADE", "QTD"}),
              Ordenada(c.linhas))
        << c.classe;
  }
}

TEST_F(Producao, RaasCheckAndDetail) {
  const auto& pf = TProcedficha::Classe();
  // The insured sheet counts in the check; 'CC' lines and the sheet not flagged do not.
  EXPECT_EQ(ColunasProducaoTest(pf.Get_SQL("FB", 26), Periodo(11), {"CD_PROCED", "CD_CBO", "IDADE", "QTD"}),
            (Tabela{{"RAA", "225125", "35", "2"}, {"RAA", "225125", "36", "1"}, {"RAA", "225125", "41", "1"}}));
  const std::vector<std::string> colunas = {
      "NFICHA",          "CD_PROCED",          "QTD",           "CD_DESTINO_RAAS",     "FLG_LOCAL_RAAS",
      "ESUS_MORADOR_RUA", "CELULAR",           "CD_TIPOLOGR",   "FLG_COBERTURA_RAAS",  "CNES_COBERTURA_RAAS",
      "FLG_DROGA_RAAS",  "FLG_ALCOOL_RAAS",    "FLG_CRACK_RAAS", "FLG_OUTRA_DROGA_RAAS"};
  EXPECT_EQ(ColunasProducaoTest(pf.Get_SQL("FB", 27), Periodo(11), colunas),
            (Tabela{{"421", "RAA", "2", "00", "C", "N", "00000000000", "81", "N", "0000000", "N", "", "", ""},
                    {"421", "RCC", "1", "00", "C", "N", "00000000000", "81", "N", "0000000", "N", "", "", ""},
                    {"422", "RAA", "1", "05", "A", "S", "11999990000", "8", "S", "1100001", "S", "A", "", "O"}}));
  // The drug letters concatenate without blanks.
  data::TClientDataSet cds("cdsRaas");
  Abre(cds, pf.Get_SQL("FB", 27), Periodo(11));
  ASSERT_TRUE(cds.Locate("NFICHA", 422));
  EXPECT_EQ(cds.FieldByName("FLG_DROGA_RAAS").AsString() + cds.FieldByName("FLG_ALCOOL_RAAS").AsString() +
                cds.FieldByName("FLG_CRACK_RAAS").AsString() + cds.FieldByName("FLG_OUTRA_DROGA_RAAS").AsString(),
            "SAO");
  EXPECT_EQ(cds.FieldCount(), 48u);
  EXPECT_TRUE(ColunasProducaoTest(pf.Get_SQL("FB", 27), Periodo(13), {"NFICHA"}).empty());
}

// Insured sources only: detail lines of a presentation month, counts per month of a period.
TEST_F(Producao, InsurerCommunication) {
  const std::vector<std::string> detalhe = {"CD_PROCED", "CNPJ",         "TIPO_CIH", "NOME",        "CD_CID",
                                            "REGISTRO_ANS", "CNES",     "NFICHA",   "APRESENTACAO", "CD_GUIA_SOLICITACAO"};
  const Linha ficha = {"R02", "11222333000181", "1", "ANA", "B00.1", "123456", "1100001", "401", "03/2024", "G401"};
  const Linha sadt = {"R02", "11222333000181", "1", "ANA", "A00.2", "123456", "1100001", "601", "03/2024", "G601"};
  const struct {
    const char* classe;
    int indice;
    Params params;
    Tabela linhas;
  } casos[] = {
      {"TProcedficha", 19, {{"APRESENTACAO", "03/2024"}}, {ficha}},
      {"TProcedficha", 19, {{"APRESENTACAO", "04/2024"}}, {}},
      {"TProcedficha", 20, {{"APRESENTACAO", "03/2024"}, {"CD_UNIDADE", 11}}, {ficha}},
      {"TProcedficha", 20, {{"APRESENTACAO", "03/2024"}, {"CD_UNIDADE", 12}}, {}},
      {"TProcedsadt", 7, {{"APRESENTACAO", "03/2024"}}, {sadt}},
      {"TProcedsadt", 8, {{"APRESENTACAO", "03/2024"}, {"CD_UNIDADE", 13}}, {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", c.indice), c.params, detalhe), c.linhas)
        << c.classe << " " << c.indice;
  EXPECT_EQ(ColunasProducaoTest(TProcedsadt::Classe().Get_SQL("FB", 7), {{"APRESENTACAO", "03/2024"}}, {"QTD"}),
            (Tabela{{"3"}}));

  const std::vector<std::string> consolidado = {"CNES", "APRESENTACAO", "CD_PROCED", "CNPJ",
                                                "TIPO_CIH", "REGISTRO_ANS", "QUANTIDADE"};
  const Linha marco = {"1100001", "202403", "R01", "11222333000181", "1", "123456", "1"};
  const Linha novembro = {"1200002", "202411", "R01", "11222333000181", "1", "123456", "1"};
  const Params mar = {{"DATA1", kInicio}, {"DATA2", kFim}};
  const Params nov = {{"DATA1", Date::FromYMD(2024, 11, 1)}, {"DATA2", Date::FromYMD(2024, 11, 30)}};
  auto com = [](Params p, int unidade) {
    p.push_back({"CD_UNIDADE", unidade});
    return p;
  };
  const struct {
    const char* classe;
    int indice;
    Params params;
    Tabela linhas;
  } consolidados[] = {
      {"TProcedficha", 21, mar, {marco}},       {"TProcedficha", 22, com(mar, 11), {marco}},
      {"TProcedficha", 22, com(mar, 12), {}},   {"TProcedficha", 21, nov, {novembro}},
      {"TProcedficha", 22, com(nov, 12), {novembro}},
      {"TProcedsadt", 10, mar, {marco}},        {"TProcedsadt", 11, com(mar, 12), {}},
      {"TProducao", 11, mar, {marco}},          {"TProducao", 12, com(mar, 11), {marco}},
  };
  for (const auto& c : consolidados)
    EXPECT_EQ(ColunasProducaoTest(Classe(c.classe).Get_SQL("FB", c.indice), c.params, consolidado), c.linhas)
        << c.classe << " " << c.indice;
}

// The closed-competence test finds a stored line only for a date inside its competence.
TEST_F(Producao, StoredBpaLines) {
  const auto& b = TFatura_bpa_tu::Classe();
  const struct {
    int unidade;
    Date data;
    size_t linhas;
  } competencia[] = {{11, Date::FromYMD(2024, 3, 15), 1}, {11, kInicio, 1},
                     {11, kFim, 1},                       {11, Date::FromYMD(2024, 4, 1), 0},
                     {11, Date::FromYMD(2024, 2, 29), 0}, {12, Date::FromYMD(2024, 3, 15), 0}};
  for (const auto& c : competencia)
    EXPECT_EQ(Linhas(b.Get_SQL("FB", 3), {{"CD_UNIDADE", c.unidade}, {"DATA", c.data}}).size(), c.linhas)
        << c.unidade << " " << c.data.FormatBR();

  const std::vector<std::string> soma = {"CNES", "ANO", "MES", "CD_CBO", "CD_PROCED", "IDADE", "QTD"};
  const Linha a = {"1100001", "2024", "03"}, c = {"1300003", "2024", "03"};
  auto l = [](Linha base, Linha resto) {
    base.insert(base.end(), resto.begin(), resto.end());
    return base;
  };
  const Tabela todas4 = {l(a, {"225124", "R01", "050", "4"}), l(a, {"225125", "PAT12", "030", "1"}),
                         l(a, {"225125", "PAT12", "040", "2"}), l(a, {"225125", "R01", "030", "2"}),
                         l(a, {"225125", "R01", "042", "3"}), l(c, {"225125", "R01", "030", "1"})};
  // Without attribute '012' the ages sum into age 0, one line per CBO.
  const Tabela todas7 = {l(a, {"225124", "R01", "0", "4"}), l(a, {"225125", "PAT12", "030", "1"}),
                         l(a, {"225125", "PAT12", "040", "2"}), l(a, {"225125", "R01", "0", "5"}),
                         l(c, {"225125", "R01", "0", "1"})};
  const struct {
    int indice;
    int cnes;
    Tabela linhas;
  } casos[] = {{4, 0, todas4},
               {4, 1100001, Tabela(todas4.begin(), todas4.begin() + 5)},
               {7, 0, todas7},
               {7, 1300003, {todas7.back()}},
               {4, 1200002, {}}};
  for (const auto& k : casos)
    EXPECT_EQ(ColunasProducaoTest(b.Get_SQL("FB", k.indice), {{"CNES", k.cnes}, {"ANO", "2024"}, {"MES", "03"}}, soma),
              Ordenada(k.linhas))
        << k.indice << " " << k.cnes;

  // Individual lines in key order, with the number of CID rows of their procedure.
  const struct {
    int cnes;
    Tabela linhas;
  } individuais[] = {{0, {{"6", "R02", "2", "1100001"}, {"7", "BB1", "0", "1300003"}}},
                     {1300003, {{"7", "BB1", "0", "1300003"}}}};
  for (const auto& k : individuais) {
    data::TClientDataSet cds("cdsBpaI");
    Abre(cds, b.Get_SQL("FB", 5), {{"CNES", k.cnes}, {"ANO", "2024"}, {"MES", "03"}});
    Tabela r;
    for (cds.First(); !cds.Eof(); cds.Next())
      r.push_back({cds.FieldByName("ID_FATURA_BPA_TU").AsString(), cds.FieldByName("CD_PROCED").AsString(),
                   cds.FieldByName("EXIGE_CID").AsString(), cds.FieldByName("CNES").AsString()});
    EXPECT_EQ(r, k.linhas) << k.cnes;
  }
  EXPECT_EQ(Linhas(b.Get_SQL("FB", 6)), (Tabela{{"8"}}));
}

// Each stored line once, with the lowest of its code's RAAS registers; a provider refuses to change
// a line it cannot tell apart from the others of its sheet.
TEST_F(Producao, StoredRaasLines) {
  const auto& r = TFatura_raas_tu::Classe();
  EXPECT_EQ(ColunasProducaoTest(r.Get_SQL("FB", 3), {{"CNES", 1100001}, {"ANO", "2024"}, {"MES", "03"}},
                                {"ID_FATURA_RAAS", "CD_PROCED", "CD_REGISTRO", "CNES"}),
            (Tabela{{"10000421", "RX1", "AA", "1100001"},
                    {"10000421", "RX2", "CC", "1100001"},
                    {"10000422", "RX3", "AA", "1100001"},
                    {"10000423", "RX4", "", "1100001"}}));

  auto& con = Conexao();
  data::TSQLProvider dsp("dspRaas", &con);
  dsp.BeforeUpdateRecord = [&](data::TSQLProvider&, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    r.SetProviderFlags(d);
  };
  data::TClientDataSet cds("cdsRaas");
  cds.Provider = &dsp;
  Abre(cds, r.Get_SQL("FB", 2), {{"ID_FATURA_RAAS", 10000421}});
  ASSERT_EQ(cds.RecordCount(), 2);
  cds.Edit();
  cds.FieldByName("QTD").SetAsInteger(7);
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(0), 1);
  EXPECT_EQ(Linhas("SELECT CD_PROCED, QTD FROM FATURA_RAAS_TU WHERE ID_FATURA_RAAS = 10000421 ORDER BY CD_PROCED"),
            (Tabela{{"RX1", "1"}, {"RX2", "1"}}));
}

TEST_F(Producao, SurveillanceEntryNeedsItsAction) {
  const auto& v = TVs_producao::Classe();
  EXPECT_EQ(ColunasProducaoTest(v.Get_SQL("FB", 3), {{"CD_UNIDADE", 11}, {"NPRODUCAO", 1}},
                                {"NPRODUCAO", "CD_PROCED", "CD_CBO"}),
            (Tabela{{"1", "R01", "225125"}}));
  EXPECT_TRUE(Linhas(v.Get_SQL("FB", 3), {{"CD_UNIDADE", 11}, {"NPRODUCAO", 2}}).empty());
}

TEST_F(Producao, IndicesOfTheClasses) {
  auto faixa = [](int de, int ate, std::set<int> mais) {
    for (int i = de; i <= ate; ++i) mais.insert(i);
    return mais;
  };
  const struct {
    const char* classe;
    std::set<int> indices;
  } casos[] = {{"TProducao", faixa(0, 19, {})},
               {"TVs_producao", faixa(0, 3, {9})},
               {"TFatura_bpa_tu", faixa(0, 7, {9})},
               {"TFatura_raas_tu", faixa(0, 4, {})}};
  for (const auto& c : casos) EXPECT_EQ(Indices(Entidade(c.classe).definicao()), c.indices) << c.classe;
  for (int i : {3, 5, 7}) EXPECT_EQ(TFatura_bpa_tu::Classe().Get_SQL("MSSQL", i), TFatura_bpa_tu::Classe().Get_SQL("FB", i));
  EXPECT_EQ(TFatura_raas_tu::Classe().Get_SQL("MSSQL", 3), "");
  EXPECT_EQ(TProducao::Classe().Get_SQL("MSSQL", 18), "");
}

// The entries of a sheet and one entry, with the age band's description beside the CID's.
TEST_F(Producao, EntriesOfASheet) {
  const auto& p = TProducao::Classe();
  EXPECT_EQ(ColunasProducaoTest(p.Get_SQL("FB", 2), {{"CD_UNIDADE", 12}, {"NFICHA", 414}},
                                {"NPRODUCAO", "CD_PROCED", "PROCED"}),
            (Tabela{{"516", "BB", "PROCEDIMENTO BB"}, {"517", "R02", "PROCEDIMENTO R02"}}));
  data::TClientDataSet cds("cdsProducao");
  Abre(cds, p.Get_SQL("FB", 16), {{"CD_UNIDADE", 11}, {"NPRODUCAO", 301}});
  ASSERT_EQ(cds.RecordCount(), 1);
  EXPECT_EQ(cds.FieldByName("CNS_MEDICO").AsString(), "700000000000001");
  EXPECT_NE(cds.FindField("FLG_GENERICO"), nullptr);
  EXPECT_NE(cds.FindField("DESCRICAO_1"), nullptr);
}

}  // namespace
}  // namespace orv::test
