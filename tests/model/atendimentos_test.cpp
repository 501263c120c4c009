// The admission, insurer account, insurer, stock product and requisition classes on data: a small
// fixture of admissions, accounts with their launches, products and requisitions, inserted for this
// suite and removed after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "model/u_classe_Contas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_itens.h"
#include "model/u_classe_prescricao_modelo_item.h"
#include "platform/base/datetime.h"
#include "platform/base/decimal.h"
#include "platform/data/sql_provider.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Params = std::vector<data::TParam>;
using Valores = std::vector<std::string>;

// Unit 1: admission 9001 open for five days, insurer 502 without TIPO_CIH nor guide flag;
// 9002 SUS (insurer 501), discharged three days ago, requested by P1 with P2 responsible;
// 9003 insurer 503 (CIH '1'), discharged four days ago, only P2. Unit 2 holds the stays of the
// period test. P1 bills fees with insurer 503; P3 has no row for it.
const char* const kFixtureAtendimentosTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, FLG_EXIGE_GUIA_CONTA) VALUES (501, 'SUS', '0', 'N')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (502, 'SEM TIPO')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (503, 'PLANO BOM', '1')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_MED) VALUES (7, 'SAUDE TOTAL', 'BRAS16')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('BRAS16', 'BRASINDICE', '20')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1001, 'ANA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1002, 'BETO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1003, 'CAIO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1004, 'DORA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1005, 'EVA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('P1', 'PEDRO')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('P2', 'PAULA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('P3', 'PRISCILA')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('P1', 503, 'S')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (7001, 'SUS', '0301010010', "
    "'CONSULTA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (7002, 'SUS', '0301010020', "
    "'VISITA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (7009, 'SUS', '0999999999', "
    "'OUTRA DESPESA')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, CD_CONVENIO, AIH, "
    "VINCPREV, APRESENTACAO, FLG_REAPRESENTACAO) VALUES (9001, 1, 1, 1001, CURRENT_DATE - 5, 502, "
    "'1234567890123', '1', '01/2024', 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA, "
    "CD_CONVENIO, AIH, APRESENTACAO, FLG_REAPRESENTACAO, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL) VALUES (9002, 1, "
    "2, 1002, CURRENT_DATE - 10, CURRENT_DATE - 3, 501, '2222222222222', '01/2024', 'N', 'P1', 'P2')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA, "
    "CD_CONVENIO, APRESENTACAO, FLG_REAPRESENTACAO, CD_MEDICO_RESPONSAVEL) VALUES (9003, 1, 3, 1003, "
    "CURRENT_DATE - 10, CURRENT_DATE - 4, 503, '01/2024', 'N', 'P2')",
    // The period 10/03/2024 to 20/03/2024: open from before, spanning, ending inside, beginning
    // inside, ended before.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) VALUES "
    "(9101, 2, 101, 1004, '2024-03-01', NULL)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) VALUES "
    "(9102, 2, 102, 1004, '2024-03-01', '2024-03-25')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) VALUES "
    "(9103, 2, 103, 1004, '2024-03-01', '2024-03-12')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) VALUES "
    "(9104, 2, 104, 1004, '2024-03-15', '2024-03-30')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) VALUES "
    "(9105, 2, 105, 1004, '2024-02-01', '2024-03-05')",
    "INSERT INTO CIH (CD_CIH, ID_INTERNACAO, APRESENTACAO) VALUES (6001, 9001, '01/2024')",
    "INSERT INTO CIH (CD_CIH, ID_INTERNACAO, APRESENTACAO, CD_GUIA_SOLICITACAO) VALUES (6002, 9003, '01/2024', 'G3')",
    "INSERT INTO CIH (CD_CIH, CD_UNIDADE_FICHA, NFICHA) VALUES (6003, 1, 55)",
    "INSERT INTO CIH (CD_CIH, CD_UNIDADE_SADT, NSADT) VALUES (6004, 2, 56)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES "
    "(9001, 1, 7001, 10)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES "
    "(9002, 1, 7001, 5.5)",
    // Accounts: 8001 of admission 9002 with a sheet too, 8002 of nothing, 8003 of a sheet, 8004 of 9003.
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, ID_INTERNACAO, NFICHA, CD_CONVENIO) VALUES (8001, 1, 9002, 55, 503)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE) VALUES (8002, 1)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NFICHA) VALUES (8003, 1, 58)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, ID_INTERNACAO) VALUES (8004, 1, 9003)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED) VALUES (8001, 10001, 7001)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED) VALUES (8001, 10002, 7002)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NFICHA, CD_CONVENIO) VALUES (8200, 1, 77, 503)",
    // Account 8200: two procedure lines (P1 a fee launch, P3 none) and other expenses of each type
    // that pass every other condition of the procedure queries.
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, QTD_REAL, QTD_SOLIC, "
    "DATA) VALUES (8200, 10001, 7001, 'P1', '00', 1, 1, '2024-01-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, QTD_REAL, QTD_SOLIC, "
    "DATA) VALUES (8200, 10002, 7002, 'P3', '00', 1, 1, '2024-01-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, "
    "QTD_REAL, QTD_SOLIC, DATA) VALUES (8200, 20001, 1, 7009, 'P3', '00', 1, 1, '2024-01-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, CADPRO, CD_MEDICO, "
    "CD_GRAU_PARTICIPACAO, QTD_REAL, QTD_SOLIC, DATA) VALUES (8200, 20002, 2, 7009, 'P0002', 'P3', '00', 2, 1, "
    "'2024-01-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, CADPRO, CD_MEDICO, "
    "CD_GRAU_PARTICIPACAO, QTD_REAL, QTD_SOLIC, DATA) VALUES (8200, 20003, 3, 7009, 'P0001', 'P3', '00', 2, 1, "
    "'2024-01-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, "
    "QTD_REAL, QTD_SOLIC, DATA) VALUES (8200, 20004, 4, 7009, 'P1', '00', 1, 1, '2024-01-10')",
    // Account 8204: two identical drug launches.
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO) VALUES (8204, 1, 503)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, CADPRO, CD_MEDICO, DATA, HR_INI, VALOR_UNIT, "
    "QTD_REAL, VALOR_TOTAL) VALUES (8204, 20001, 2, 'P0001', 'P3', '2024-01-10', '10:00', 3, 1, 3)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, CADPRO, CD_MEDICO, DATA, HR_INI, VALOR_UNIT, "
    "QTD_REAL, VALOR_TOTAL) VALUES (8204, 20002, 2, 'P0001', 'P3', '2024-01-10', '10:00', 3, 2, 6)",
    // Products: P0001 in stock in unit 1 and with a CATMAT code; P0002 with P0001's bar code as its
    // ID and no stock row; P0003 with stock 0; P0004 inactive; P0005 without description.
    "INSERT INTO CADEST (CADPRO, ID, CD_BARRA, FLG_ATIVO, TIPOPRO, GRUPO, SUBGRUPO, CODIGO, DISC1, CD_CATMAT) "
    "VALUES ('P0001', '11', '789', 'T', 'P', '001', '001', '001', 'DIPIRONA', 'BR0001')",
    "INSERT INTO CADEST (CADPRO, ID, FLG_ATIVO, TIPOPRO, DISC1, UNID1) VALUES ('P0002', '789', 'T', 'M', 'GAZE', "
    "'PC')",
    "INSERT INTO CADEST (CADPRO, ID, FLG_ATIVO, TIPOPRO, DISC1) VALUES ('P0003', '33', 'T', 'P', 'SORO')",
    "INSERT INTO CADEST (CADPRO, ID, FLG_ATIVO, TIPOPRO, DISC1) VALUES ('P0004', '44', 'F', 'P', 'INATIVO')",
    "INSERT INTO CADEST (CADPRO, ID, FLG_ATIVO, TIPOPRO, DISC1) VALUES ('P0005', '55', 'T', 'P', NULL)",
    "INSERT INTO CATMAT (CD_CATMAT, DE_CATMAT) VALUES ('BR0001', 'DIPIRONA SODICA')",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, VAUN1, VATO4) VALUES (1, 'P0001', 10, 3, 2.5)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1) VALUES (1, 'P0003', 0)",
    "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('P0001', 'DIPIRONA GOTAS', 'FR', "
    "'S')",
    "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, FLG_ATIVO) VALUES ('O0002', 'FORA INATIVO', 'N')",
    // Requisitions: of admission 9002 (an exit of 0 among them); patient 1005's of one day, one on
    // sheet 55; a cost authorisation of 1003 with an item withdrawn twice and one never.
    "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, ID_INTERNACAO, NMATRICULA, DATAS) VALUES (1, '2024', '1', "
    "9002, 1002, '2024-01-10')",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VATO2) VALUES (1, '2024', '1', 1, 'P0001', 1, "
    "10.5)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VATO2) VALUES (1, '2024', '1', 2, 'P0001', 1, "
    "2.25)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VATO2) VALUES (1, '2024', '1', 3, 'P0002', 1, "
    "7)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VATO2) VALUES (1, '2024', '1', 4, 'P0003', 0, "
    "0)",
    "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, NMATRICULA, DATAS) VALUES (1, '2024', '2', 1005, "
    "'2024-02-01')",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2) VALUES (1, '2024', '2', 1, 'P0001', 1)",
    "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, NMATRICULA, DATAS, CD_UNIDADE_FA, NFICHA) VALUES (1, '2024', "
    "'3', 1005, '2024-02-01', 1, 55)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2) VALUES (1, '2024', '3', 1, 'P0002', 1)",
    "INSERT INTO AUTO_CUSTO (ID_AUTO_CUSTO, NMATRICULA, CD_UNI_SOL) VALUES (5001, 1003, 1)",
    "INSERT INTO AUTO_CUSTO_ITEM (ID_AUTO_CUSTO, ID_ITEM, CD_PROCED, QTD) VALUES (5001, 1, '0301010010', 4)",
    "INSERT INTO AUTO_CUSTO_ITEM (ID_AUTO_CUSTO, ID_ITEM, CD_PROCED, QTD) VALUES (5001, 2, '0301010020', 2)",
    "INSERT INTO AUTO_CUSTO_RETIRADA (ID_AUTO_CUSTO, ID_ITEM, ID_RETIRADA, DATA, QTD) VALUES (5001, 1, 1, "
    "'2024-03-01', 1)",
    "INSERT INTO AUTO_CUSTO_RETIRADA (ID_AUTO_CUSTO, ID_ITEM, ID_RETIRADA, DATA, QTD) VALUES (5001, 1, 2, "
    "'2024-03-02', 1)",
    "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO) VALUES (1, 'CURATIVO')",
    "INSERT INTO PRESCRICAO_MODELO (CD_PRESCRICAO_MODELO, DE_PRESCRICAO_MODELO) VALUES (1, 'MODELO')",
    "INSERT INTO PRESCRICAO_MODELO_ITEM (CD_PRESCRICAO_MODELO, CD_PRESCRICAO_ITEM, CD_SERVICO) VALUES (1, 1, 1)",
    "INSERT INTO PRESCRICAO_MODELO_ITEM (CD_PRESCRICAO_MODELO, CD_PRESCRICAO_ITEM, CADPRO) VALUES (1, 2, 'P0001')",
};

// What the fixture leaves in tables other suites read.
const char* const kLimpezaAtendimentosTest[] = {
    "DELETE FROM PRESCRICAO_MODELO_ITEM",
    "DELETE FROM PRESCRICAO_MODELO",
    "DELETE FROM CADSERVICO",
    "DELETE FROM AUTO_CUSTO_RETIRADA",
    "DELETE FROM AUTO_CUSTO_ITEM",
    "DELETE FROM AUTO_CUSTO",
    "DELETE FROM ITENS",
    "DELETE FROM REQUISICAO",
    "DELETE FROM CADEST_OUTROS",
    "DELETE FROM ESTOQUE",
    "DELETE FROM CATMAT",
    "DELETE FROM CADEST",
    "DELETE FROM CONTAS_LANCTOS",
    "DELETE FROM CONTAS",
    "DELETE FROM INTER_PROCED_REALIZADO",
    "DELETE FROM CIH",
    "DELETE FROM INTERNACAO",
    "DELETE FROM PROCEDIMENTO WHERE ID_PROCED IN (7001, 7002, 7009)",
    "DELETE FROM MEDICO_CONVENIO",
    "DELETE FROM CADMEDICO WHERE CD_MEDICO IN ('P1', 'P2', 'P3')",
    "DELETE FROM CADSOCIAL",
    "DELETE FROM TABELAS WHERE CD_TABELA = 'BRAS16'",
    "DELETE FROM CONVENIOS WHERE CD_CONVENIO IN (7, 501, 502, 503)",
};

// Procedure lines of one account: line n is item 10000 + n with VALOR_TOTAL n.
void LinhasDeProcedimento(int conta, const std::vector<int>& itens, const char* data = "2024-01-10") {
  for (int n : itens)
    Conexao().ExecuteDirect(
        "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL, DATA) VALUES "
        "(:CD_CONTA, :CD_ITEM, 7001, 'P3', 1, :VALOR_TOTAL, :DATA)",
        {{"CD_CONTA", conta}, {"CD_ITEM", 10000 + n}, {"VALOR_TOTAL", n}, {"DATA", std::string(data)}});
}

// One set of rows serves the whole suite. Tests that write use keys of their own, such as accounts
// 8011 to 8017, 8100 and 8201 to 8203, and delete them at their end. An ASSERT that fails returns
// before that delete; the teardown, which empties CONTAS, CONTAS_LANCTOS and
// INTER_PROCED_REALIZADO whole, then picks up what was left.
class Atendimentos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs in array order, so insurers, patients and professionals exist before the admissions,
    // and accounts before their launches. The database works out CURRENT_DATE at this moment,
    // which makes the stays of unit 1 relative to the day of the run, while those of unit 2 have
    // fixed dates.
    for (const char* sql : kFixtureAtendimentosTest) Conexao().ExecuteDirect(sql);
  }
  static void TearDownTestSuite() {
    // Launches, items and withdrawals go before the accounts, requisitions and authorisations they
    // belong to. PROCEDIMENTO, CADMEDICO, TABELAS and CONVENIOS lose only the fixture's keys; the
    // other tables are emptied.
    for (const char* sql : kLimpezaAtendimentosTest) Conexao().ExecuteDirect(sql);
  }
};

// Column `campo` of every row of `sql`.
Valores ColunaAtendimentosTest(const std::string& sql, const Params& params, const char* campo) {
  // Values are read as text, and a null comes out as "", as the open stays show. An expected
  // Valores{""} therefore means one row with a null or empty value, while Valores{} means no row
  // at all. Where null itself matters, the tests ask the field with IsNull.
  data::TClientDataSet cds("cdsColuna");
  Abre(cds, sql, params);
  Valores r;
  for (cds.First(); !cds.Eof(); cds.Next()) r.push_back(cds.FieldByName(campo).AsString());
  return r;
}

// Takes its argument by value and sorts the copy. It is used where a query's row order is not part
// of what is checked, so that a different order does not fail the test.
Valores OrdenadosAtendimentosTest(Valores v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Indices, the query numbers each class answers, as the classes list them.
TEST_F(Atendimentos, EveryListedIndexAndKind) {
  // The indices are those for which the class must return a text. The mssql flag says whether the
  // same texts are also given for "MSSQL"; in the table below only TPlanos has it.
  struct Caso {
    const char* classe;
    std::set<int> indices;
    bool mssql;
  };
  std::set<int> internacao, itens, lanctos, cadest;
  // Together with the next insertion this makes 0 to 29 without a gap.
  for (int i = 0; i <= 28; ++i) internacao.insert(i);  // 28: the admission lookup's list
  internacao.insert(29);  // the CIHA export's admissions by their CIH row's month
  for (int i = 0; i <= 18; ++i) itens.insert(i);
  for (int i = 0; i <= 49; ++i) lanctos.insert(i);
  for (int i = 0; i <= 24; ++i) cadest.insert(i);
  // The list of prescribable items sits apart from the run 0 to 24, so the gap from 25 to 98 must
  // answer with an empty text.
  cadest.insert(99);
  const Caso casos[] = {
      {"TInternacao", internacao, false},
      {"TInter_proced_autorizado", {0, 1, 2, 9}, false},
      {"TInter_proced_realizado", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {"TContas", {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15}, false},
      {"TCih", {0, 1, 2, 3, 4, 5, 9}, false},
      {"TConvenios", {0, 1, 2, 3, 8, 9, 90}, false},
      {"TPlanos", {0, 1, 2, 3, 9}, true},
      {"TCadest", cadest, false},
      {"TContas_lanctos", lanctos, false},
      {"TPrescricao_modelo", {0, 1, 2, 9}, false},
      {"TPrescricao_modelo_item", {0, 1, 2, 3, 9}, false},
      {"TItens", itens, false},
      {"TDesfor", {0, 1, 2, 3, 4, 5, 9, 12, 13}, false},
  };
  for (const auto& c : casos) {
    const TClasse_Base& classe = Entidade(c.classe).classe;
    // The range goes past the listed numbers on both sides. A query added anywhere from -1 to 120
    // fails here until it is listed above, and so does a listed one that is removed.
    for (int i = -1; i <= 120; ++i) {
      // Works both ways: a listed index must give a text and an unlisted one must give "", which
      // is how a class says that it has no such query.
      EXPECT_EQ(!classe.Get_SQL("FB", i).empty(), c.indices.count(i) > 0) << c.classe << " " << i;
      // For a class with the flag the text must equal the "FB" one index by index, which for an
      // unlisted index means "" on both sides. For the others "MSSQL" must give nothing at all.
      EXPECT_EQ(classe.Get_SQL("MSSQL", i), c.mssql ? classe.Get_SQL("FB", i) : "") << c.classe << " " << i;
      // The database name is compared with its case, so "fb" is an unknown kind.
      EXPECT_EQ(classe.Get_SQL("fb", i), "") << c.classe << " " << i;
    }
  }
  // Indices given as the text of others.
  EXPECT_EQ(TCadest::Classe().Get_SQL("FB", 23), TCadest::Classe().Get_SQL("FB", 20));
  // These pairs must stay the same text, so a change to index 21 of TCadest has to reach 24 as
  // well, and one to index 24 of TInternacao has to reach 27.
  EXPECT_EQ(TCadest::Classe().Get_SQL("FB", 24), TCadest::Classe().Get_SQL("FB", 21));
  EXPECT_EQ(TInternacao::Classe().Get_SQL("FB", 27), TInternacao::Classe().Get_SQL("FB", 24));
}

TEST_F(Atendimentos, OpenStay) {
  const auto& i = TInternacao::Classe();
  data::TClientDataSet lista("cdsLista");
  Abre(lista, i.Get_SQL("FB", 9), {{"CD_UNIDADE", 1}});
  ASSERT_TRUE(lista.Locate("ID_INTERNACAO", 9001));
  EXPECT_EQ(lista.FieldByName("DIAS").AsString(), "5") << "an open stay counts up to today";
  ASSERT_TRUE(lista.Locate("ID_INTERNACAO", 9002));
  // Admitted ten days ago and discharged three days ago: 10 - 3 = 7 days, whatever today is.
  EXPECT_EQ(lista.FieldByName("DIAS").AsString(), "7");

  // Index 8 counts only closed stays: the open admission 1 has no number of days here, though the
  // list of index 9 gives it 5. A caller cannot swap one column for the other.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 8), {{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 1}}, "DIAS_INTERNADO"),
            Valores{""});
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 8), {{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 2}}, "DIAS_INTERNADO"),
            Valores{"7"});
  // Only 9001 has no discharge in unit 1. Admission 9101 is open too but belongs to unit 2, so
  // this also checks the unit filter.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 3), {{"CD_UNIDADE", 1}}, "ID_INTERNACAO"), Valores{"9001"});
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 17), {{"NMATRICULA", 1001}}, "CD_INTERNACAO"), Valores{"1"});
  // Patient 1002 has been discharged, and index 17 finds open stays only, hence no row.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 17), {{"NMATRICULA", 1002}}, "CD_INTERNACAO"), Valores{});
  // Both dates lie in 2020, long before the admission of five days ago, and the open stay is still
  // expected. The dates given do not shut out a stay without discharge.
  const Params datas = {{"NMATRICULA", 1001}, {"DATA1", Date::FromYMD(2020, 1, 1)}, {"DATA2", Date::FromYMD(2020, 1, 1)}};
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 18), datas, "CD_INTERNACAO"), Valores{"1"});
}

// Admission 9001's insurer has no TIPO_CIH: "0" where the select defaults it, null elsewhere.
TEST_F(Atendimentos, InsurerWithoutCihType) {
  const auto& i = TInternacao::Classe();
  struct Caso {
    int indice;
    Params params;
    const char* tipo_cih;
  };
  // Each query finds admission 9001 by its own parameters. In index 6 the parameter called NFICHA
  // carries the admission number, and in index 14 AIH is a pattern: '1234%' matches 1234567890123
  // and not the other AIH of the unit, 2222222222222. Only index 2 turns the missing type into
  // "0".
  const Caso casos[] = {
      {2, {{"ID_INTERNACAO", 9001}}, "0"},
      {6, {{"CD_UNIDADE", 1}, {"NFICHA", 1}}, ""},
      {8, {{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 1}}, ""},
      {10, {{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 1}}, ""},
      {14, {{"CD_UNIDADE", 1}, {"AIH", "1234%"}}, ""},
      {19, {{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 1}}, ""},
      {24, {{"CD_UNIDADE", 1}, {"ID_INTERNACAO", 9001}}, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", c.indice), c.params, "TIPO_CIH"), Valores{c.tipo_cih}) << c.indice;
  data::TClientDataSet cds("cdsEstendida");
  // Index 26 returns several admissions, so the row has to be located first. IsNull then tells a
  // null from an empty text, which the comparison of strings above cannot do.
  Abre(cds, i.Get_SQL("FB", 26), {{"CD_UNIDADE", 1}});
  ASSERT_TRUE(cds.Locate("ID_INTERNACAO", 9001));
  EXPECT_TRUE(cds.FieldByName("TIPO_CIH").IsNull());

  // Left out by the SUS mirror (TIPO_CIH = '0') and by the CIH selects (TIPO_CIH <> '0').
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 4), {}, "ID_INTERNACAO"), Valores{"9002"});
  const Params mes = {{"CD_UNIDADE", 1}, {"APRESENTACAO", "01/2024"}};
  // Admission 9001 is also of 01/2024 and has a CIH row for that month, so the missing insurer
  // type is what keeps it out. The number returned is CD_INTERNACAO 3, that of admission 9003.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 15), mes, "CD_INTERNACAO"), Valores{"3"});
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 25), mes, "CD_INTERNACAO"), Valores{"3"});
  // The guide G3 is stored in CIH row 6002 only; the fixture gives none to the admission itself.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 25), mes, "CD_GUIA_SOLICITACAO"), Valores{"G3"})
      << "the CIH row's guide";
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 20), {{"APRESENTACAO", "01/2024"}}, "CD_INTERNACAO"), Valores{"3"});

  // A missing guide flag reads 'S'.
  for (int indice : {2, 10})
    EXPECT_EQ(ColunaAtendimentosTest(
                  i.Get_SQL("FB", indice),
                  indice == 2 ? Params{{"ID_INTERNACAO", 9001}} : Params{{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 1}},
                  "FLG_EXIGE_GUIA_CONTA"),
              Valores{"S"})
        << indice;
  data::TClientDataSet lista("cdsLista");
  Abre(lista, i.Get_SQL("FB", 9), {{"CD_UNIDADE", 1}});
  ASSERT_TRUE(lista.Locate("ID_INTERNACAO", 9001));
  EXPECT_EQ(lista.FieldByName("FLG_EXIGE_GUIA_CONTA").AsString(), "S");
  ASSERT_TRUE(lista.Locate("ID_INTERNACAO", 9002));
  // Insurer 501 has 'N' stored, so the 'S' stands in for a missing value and does not replace one
  // that exists.
  EXPECT_EQ(lista.FieldByName("FLG_EXIGE_GUIA_CONTA").AsString(), "N");
}

TEST_F(Atendimentos, RecentDischargeAndStaysOfAPeriod) {
  const auto& i = TInternacao::Classe();
  // Without a date, from three days before today on.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 23), {{"NMATRICULA", 1002}, {"DATA", data::Variant::Null()}},
                                   "CD_INTERNACAO"),
            Valores{"2"});
  // Patient 1003 left four days ago, one day beyond the limit, and is not found.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 23), {{"NMATRICULA", 1003}, {"DATA", data::Variant::Null()}},
                                   "CD_INTERNACAO"),
            Valores{});
  // A given date takes the place of today: yesterday less three days is four days ago, which is
  // exactly the discharge of patient 1003.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 23), {{"NMATRICULA", 1003}, {"DATA", Date::Today().AddDays(-1)}},
                                   "CD_INTERNACAO"),
            Valores{"3"});

  data::TClientDataSet cds("cdsPeriodo");
  // The query keeps stays that touch the period of 10 to 20 March. Admission 9101 is still open,
  // 9102 spans the period, 9103 ends on the 12th and 9104 begins on the 15th. Admission 9105 ended
  // on 5 March and is the one left out.
  Abre(cds, i.Get_SQL("FB", 12),
       {{"CD_UNIDADE", 2}, {"DT_INICIO", Date::FromYMD(2024, 3, 10)}, {"DT_FIM", Date::FromYMD(2024, 3, 20)}});
  Valores saidas;
  for (cds.First(); !cds.Eof(); cds.Next()) saidas.push_back(cds.FieldByName("DT_SAIDA").AsString());
  // Both sides are sorted as text because no row order is claimed. The empty string is the missing
  // discharge date of 9101.
  EXPECT_EQ(OrdenadosAtendimentosTest(saidas),
            OrdenadosAtendimentosTest({"", "25/03/2024", "12/03/2024", "30/03/2024"}));
}

TEST_F(Atendimentos, ComputedTextsComeBackExactly) {
  // The stored code '1' is turned into a word by the query. The comparison is exact, so blanks
  // added to fill up a computed text to a fixed width would fail it.
  EXPECT_EQ(ColunaAtendimentosTest(TInternacao::Classe().Get_SQL("FB", 8), {{"CD_UNIDADE", 1}, {"CD_INTERNACAO", 1}},
                                   "DE_VINCPREV"),
            Valores{"AUTONOMO"});
  data::TClientDataSet tiss("cdsTiss");
  // The text of index 4 ends where a WHERE can follow and names the account C; a condition added
  // inside the class would break callers that append their own. The ORDER BY is needed because the
  // lists below are compared by position, from 8001 to 8004.
  Abre(tiss, TContas::Classe().Get_SQL("FB", 4) + " WHERE C.CD_CONTA IN (8001, 8002, 8003, 8004) ORDER BY C.CD_CONTA");
  Valores tipos, ignorar, solicitante;
  for (tiss.First(); !tiss.Eof(); tiss.Next()) {
    tipos.push_back(tiss.FieldByName("TIPO").AsString());
    ignorar.push_back(tiss.FieldByName("IGNORAR").AsString());
    solicitante.push_back(tiss.FieldByName("MEDICO_SOLIC").AsString());
  }
  // Account 8001 has both an admission and a sheet, and the admission wins. Account 8002 has
  // neither and falls to SADT, 8003 has only a sheet and is FA, and 8004 has only an admission.
  EXPECT_EQ(tipos, (Valores{"INTER", "SADT", "FA", "INTER"}));
  EXPECT_EQ(ignorar, (Valores{"N", "N", "N", "N"}));
  // The requesting professional, else the responsible one.
  EXPECT_EQ(solicitante, (Valores{"PEDRO", "", "", "PAULA"}));
  // Index 15 works out the same two columns in a text of its own, so it has to agree with index 4
  // about account 8003.
  EXPECT_EQ(ColunaAtendimentosTest(TContas::Classe().Get_SQL("FB", 15) + " WHERE C.CD_CONTA = 8003", {}, "TIPO"),
            Valores{"FA"});
  EXPECT_EQ(ColunaAtendimentosTest(TContas::Classe().Get_SQL("FB", 15) + " WHERE C.CD_CONTA = 8003", {}, "IGNORAR"),
            Valores{"N"});

  // The exit type in words; an exit type outside 1-6 gives null.
  auto& con = Conexao();
  // Seven temporary accounts, 8011 to 8017, carry the exit types 1 to 7. The last is one past the
  // known codes, to show that it gives no text and does not lose its row.
  for (int t = 1; t <= 7; ++t)
    con.ExecuteDirect("INSERT INTO CONTAS (CD_CONTA, CD_TISS_TIPO_SAIDA) VALUES (:CD_CONTA, :CD_TISS_TIPO_SAIDA)",
                      {{"CD_CONTA", 8010 + t}, {"CD_TISS_TIPO_SAIDA", std::to_string(t)}});
  // Here the account's alias is CT and not C as in indices 4 and 15, so a condition cannot be
  // moved from one text to the other unchanged.
  EXPECT_EQ(ColunaAtendimentosTest(
                TContas::Classe().Get_SQL("FB", 3) + " WHERE CT.CD_CONTA BETWEEN 8011 AND 8017 ORDER BY CT.CD_CONTA",
                {}, "TIPO_SAIDA_CONTA"),
            (Valores{"RETORNO", "RETORNO SADT", "REFERENCIA", "INTERNACAO", "ALTA", "OBITO", ""}));
  // The key range keeps the fixture's accounts 8001 to 8004 and the 82xx ones, which other tests
  // read.
  con.ExecuteDirect("DELETE FROM CONTAS WHERE CD_CONTA BETWEEN 8011 AND 8017");
}

TEST_F(Atendimentos, PerformedProceduresOfAnAdmission) {
  const auto& r = TInter_proced_realizado::Classe();
  data::TClientDataSet cds("cdsValores");
  Abre(cds, r.Get_SQL("FB", 5), {{"ID_INTERNACAO", 9001}});
  ASSERT_EQ(cds.RecordCount(), 1);
  // A sum over no rows is null, not zero. The admission still gives its one row, so a reader of
  // these columns must allow for null.
  EXPECT_TRUE(cds.FieldByName("VAL_MEDICAMENTO").IsNull()) << "no requisitions";
  EXPECT_TRUE(cds.FieldByName("VAL_MATERIAIS").IsNull());
  Abre(cds, r.Get_SQL("FB", 5), {{"ID_INTERNACAO", 9002}});
  ASSERT_EQ(cds.RecordCount(), 1);
  // Items 1 and 2 are product P0001, of TIPOPRO 'P': 10.5 + 2.25 = 12.75. P0003 is of the same
  // type but went out with value 0. P0002, of TIPOPRO 'M', makes up the materials, and its 7 is
  // shown with two decimals.
  EXPECT_EQ(cds.FieldByName("VAL_MEDICAMENTO").AsDecimal().ToString(), "12.75");
  EXPECT_EQ(cds.FieldByName("VAL_MATERIAIS").AsDecimal().ToString(), "7.00");

  // On the AIH and on the insurer account: once.
  EXPECT_EQ(OrdenadosAtendimentosTest(ColunaAtendimentosTest(r.Get_SQL("FB", 7), {{"NFICHA", 9002}}, "CD_PROCED")),
            (Valores{"0301010010", "0301010020"}));

  // Four decimals of an AIH amount, written through the provider and read back.
  auto& con = Conexao();
  data::TSQLProvider dsp("dspRealizado", &con);
  // The provider calls this for each changed record before it builds the command, which gives the
  // class the chance to set which columns are written. Without it the joined columns of the select
  // would keep whatever flags they had.
  dsp.BeforeUpdateRecord = [&](data::TSQLProvider&, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    r.SetProviderFlags(d);
  };
  data::TClientDataSet novo("cdsRealizado");
  // The dataset needs its provider before ApplyUpdates, which sends the appended row through it.
  novo.Provider = &dsp;
  Abre(novo, r.Get_SQL("FB", 1));
  novo.Append();
  novo.FieldByName("ID_INTERNACAO").SetAsInteger(9003);
  novo.FieldByName("ID_ITEM").SetAsInteger(1);
  // The value uses all four decimals, so a conversion that keeps only two, as money elsewhere in
  // this test has, would show as 123.46.
  novo.FieldByName("VAL_SP_RATEADO_TERCEIRO").SetAsDecimal(*Decimal::Parse("123.4567"));
  // The class gives LINHA_AIH no update flag, so a value typed into it must not reach the insert.
  novo.FieldByName("LINHA_AIH").SetAsString("001");
  novo.Post();
  ASSERT_EQ(novo.ApplyUpdates(0), 0);
  data::TClientDataSet lido("cdsLido");
  // A second dataset reads the row through index 2, so the value comes from the database and not
  // from the buffer just edited.
  Abre(lido, r.Get_SQL("FB", 2), {{"ID_INTERNACAO", 9003}});
  ASSERT_EQ(lido.RecordCount(), 1);
  EXPECT_EQ(lido.FieldByName("VAL_SP_RATEADO_TERCEIRO").AsDecimal().ToString(), "123.4567");
  // Admission 9003 has no performed procedures in the fixture, so this deletes just the row added
  // here.
  con.ExecuteDirect("DELETE FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 9003");
}

TEST_F(Atendimentos, AccountPresentationAndSave) {
  const auto& c = TContas::Classe();
  data::TClientDataSet cds("cdsConta");
  Abre(cds, c.Get_SQL("FB", 1));
  // The single-field call marks the account number as required, while the call for all fields
  // below leaves no field required. Checking true first proves that the second call clears the
  // mark, not merely that it was never set.
  c.SetFieldProperty(cds, "CD_CONTA", "CD_CONTA");
  EXPECT_TRUE(cds.FieldByName("CD_CONTA").Required);
  c.SetFieldsProperties(cds);
  for (size_t i = 0; i < cds.FieldCount(); ++i) EXPECT_FALSE(cds.Fields(i).Required) << cds.Fields(i).FieldName;
  EXPECT_EQ(cds.FieldByName("CD_CONTA").DisplayLabel, "Cód.Conta");

  // An account inserted from the empty select: only CONTAS columns are written.
  auto& con = Conexao();
  data::TSQLProvider dsp("dspConta", &con);
  std::string comando;
  // The flags are set before BuildCommand, because the command depends on them. The text is kept
  // in a variable outside so that it can be compared after ApplyUpdates; it holds that of the last
  // record handled.
  dsp.BeforeUpdateRecord = [&](data::TSQLProvider& p, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    c.SetProviderFlags(d);
    comando = p.BuildCommand(d, "CONTAS").sql;
  };
  cds.Provider = &dsp;
  cds.Append();
  cds.FieldByName("CD_CONTA").SetAsInteger(8100);
  cds.FieldByName("NMATRICULA").SetAsInteger(1001);
  cds.FieldByName("APRESENTACAO").SetAsString("02/2024");
  cds.FieldByName("RG").SetAsString("MG123");          // joined, keeps the update flag
  cds.FieldByName("CD_INTERNACAO").SetAsInteger(1);    // joined, keeps the update flag
  cds.FieldByName("NOME").SetAsString("não gravado");  // joined, not written
  cds.Post();
  ASSERT_EQ(cds.ApplyUpdates(0), 0);
  // RG and CD_INTERNACAO have values and keep their update flag, yet they are missing here:
  // besides the flag, a column has to belong to CONTAS. The columns do not follow the order in
  // which they were filled, as APRESENTACAO comes before NMATRICULA.
  EXPECT_EQ(comando, "INSERT INTO CONTAS (CD_CONTA, APRESENTACAO, NMATRICULA) VALUES (?, ?, ?)");
  // The name is read from patient 1001, so the text typed into NOME was not stored anywhere.
  EXPECT_EQ(ColunaAtendimentosTest(c.Get_SQL("FB", 2), {{"CD_CONTA", 8100}}, "NOME"), Valores{"ANA"});
  con.ExecuteDirect("DELETE FROM CONTAS WHERE CD_CONTA = 8100");

  // A sheet's CIH row by the sheet's unit, never by an order's unit.
  EXPECT_EQ(ColunaAtendimentosTest(TCih::Classe().Get_SQL("FB", 4), {{"CD_UNIDADE", 1}, {"NFICHA", 55}}, "CD_CIH"),
            Valores{"6003"});
  // CIH row 6004 has number 56 and unit 2, but as an order: the values sit in NSADT and
  // CD_UNIDADE_SADT. Asked for as a sheet they find nothing, and asked for as an order below they
  // find the row.
  EXPECT_EQ(ColunaAtendimentosTest(TCih::Classe().Get_SQL("FB", 4), {{"CD_UNIDADE", 2}, {"NFICHA", 56}}, "CD_CIH"),
            Valores{});
  EXPECT_EQ(ColunaAtendimentosTest(TCih::Classe().Get_SQL("FB", 5), {{"CD_UNIDADE", 2}, {"NSADT", 56}}, "CD_CIH"),
            Valores{"6004"});
}

TEST_F(Atendimentos, InsurersAndProducts) {
  // The label joins the code, the first three letters of the name and the full name: 7, SAU and
  // SAUDE TOTAL. The text of index 90 is open for a WHERE.
  EXPECT_EQ(ColunaAtendimentosTest(TConvenios::Classe().Get_SQL("FB", 90) + " WHERE CD_CONVENIO = 7", {}, "ROTULO"),
            Valores{"7 - SAU - SAUDE TOTAL"});
  // The drug table's general TISS code when it has no drug code of its own.
  EXPECT_EQ(ColunaAtendimentosTest(TConvenios::Classe().Get_SQL("FB", 2), {{"CD_CONVENIO", 7}}, "CD_TISS_TABELA_MEDI"),
            Valores{"20"});
  // Insurer 501 names no drug table; it still comes out as a row, with the code empty.
  EXPECT_EQ(
      ColunaAtendimentosTest(TConvenios::Classe().Get_SQL("FB", 2), {{"CD_CONVENIO", 501}}, "CD_TISS_TABELA_MEDI"),
      Valores{""});

  const auto& p = TCadest::Classe();
  const Params p0002 = {{"CD_UNIDADE", 1}, {"CADPRO", "P0002"}};
  // Indices 2 and 3 keep a product without stock in the unit and leave its quantities empty, so
  // one row with "" is expected.
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 2), p0002, "QUAN1"), Valores{""}) << "no stock row in the unit";
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 3), p0002, "QUAN3"), Valores{""});
  // Index 12 needs a stock row: the same product and unit that gave a row above give none here,
  // while P0001, which has one, is found.
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 12), p0002, "CADPRO"), Valores{});
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 12), {{"CD_UNIDADE", 1}, {"CADPRO", "P0001"}}, "CADPRO"),
            Valores{"P0001"});
  // P0001 has 10 in stock, P0003 has a row with 0 and P0002 has no row. Both of the latter are
  // left out, so zero and missing are treated alike.
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 19) + " WHERE C.CADPRO IN ('P0001', 'P0002', 'P0003')",
                                   {{"CD_UNIDADE", 1}}, "CADPRO"),
            Valores{"P0001"})
      << "only products with stock above zero";
  // Under the same condition index 9 keeps all three, whatever their stock.
  EXPECT_EQ(OrdenadosAtendimentosTest(ColunaAtendimentosTest(
                p.Get_SQL("FB", 9) + " WHERE C.CADPRO IN ('P0001', 'P0002', 'P0003')", {{"CD_UNIDADE", 1}}, "CADPRO")),
            (Valores{"P0001", "P0002", "P0003"}));
  // The ID wins over the bar code.
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 8), {{"ID", "789"}}, "CADPRO"), Valores{"P0002"});
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 8), {{"ID", "11"}}, "CADPRO"), Valores{"P0001"});

  data::TClientDataSet lista("cdsPrescritiveis");
  Abre(lista, p.Get_SQL("FB", 99));
  Valores itens;
  for (lista.First(); !lista.Eof(); lista.Next())
    itens.push_back(lista.FieldByName("CODIGO").AsString() + "/" + lista.FieldByName("TIPO").AsString() + "/" +
                    lista.FieldByName("UNIDADE").AsString());
  // P0001 appears twice, once from CADEST_OUTROS as O and once from CADEST as P, so a code alone
  // does not identify an item; the type is needed too. P0001 and P0003 have no unit in CADEST and
  // show UN. Left out are P0004 and O0002, which are inactive, and P0005, which has no
  // description.
  EXPECT_EQ(OrdenadosAtendimentosTest(itens), (Valores{"P0001/O/FR", "P0001/P/UN", "P0002/P/PC", "P0003/P/UN"}));

  data::TClientDataSet sub("cdsSubgrupo");
  // A subgroup without products still gives one row, with a null highest code and a count of 0.
  // Code that works out the next number has to handle that null.
  Abre(sub, p.Get_SQL("FB", 10), {{"GRUPO", "999"}, {"SUBGRUPO", "999"}});
  ASSERT_EQ(sub.RecordCount(), 1);
  EXPECT_TRUE(sub.FieldByName("ULTIMO").IsNull());
  EXPECT_EQ(sub.FieldByName("QUANTIDADE").AsString(), "0");
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 10), {{"GRUPO", "001"}, {"SUBGRUPO", "001"}}, "ULTIMO"),
            Valores{"001"});
  // The text of index 22 stops in the middle of its condition, so the caller adds a bare condition
  // without WHERE or AND. No product is linked to this CNPJ and supplier code, hence no row.
  EXPECT_EQ(ColunaAtendimentosTest(p.Get_SQL("FB", 22) + "CADPRO IS NOT NULL", {{"CNPJ", "1"}, {"CADPRO_FOR", "X"}},
                                   "CADPRO"),
            Valores{});
}

// The procedure queries test the grid digit of CD_ITEM: other expenses, whatever their type, are
// never among them, though they pass every other condition; the type queries take them.
TEST_F(Atendimentos, OtherExpensesAreNoProcedureLaunches) {
  const auto& l = TContas_lanctos::Classe();
  // One list serves all the queries below, so each is handed parameters that it may not use.
  // ID_PROCED is 7009, the procedure found only on other expenses: a procedure query that filters
  // by procedure and forgets the grid digit would return exactly those lines.
  const Params params = {{"CD_CONTA", 8200}, {"CD_MEDICO", "P1"}, {"CD_GRAU_PARTICIPACAO", "00"},
                         {"ID_PROCED", 7009}, {"CD_UNIDADE_ESTOQUE", 1}};
  // These are the indices that must return procedure lines only. An index that finds no row
  // passes, so the exact contents of 4, 16 and 17 are checked again further down.
  for (int indice : {3, 4, 6, 7, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 28, 32, 33, 41, 42, 44, 45}) {
    data::TClientDataSet cds("cdsProcedimentos");
    Abre(cds, l.Get_SQL("FB", indice), params);
    for (cds.First(); !cds.Eof(); cds.Next()) {
      // The queries select different columns, so FindField is used and an absent column is
      // skipped. An other expense can be told in three ways: an item number beginning with 2, such
      // as 20001, the procedure key 7009 or its code.
      if (data::TField* f = cds.FindField("CD_ITEM")) { EXPECT_EQ(f->AsString()[0], '1') << indice; }
      if (data::TField* f = cds.FindField("ID_PROCED")) { EXPECT_NE(f->AsString(), "7009") << indice; }
      if (data::TField* f = cds.FindField("CD_PROCED")) { EXPECT_NE(f->AsString(), "0999999999") << indice; }
    }
  }
  struct Caso {
    int indice;
    Valores itens;
  };
  // The item's last digit is its expense type, 20001 being type 1 and 20004 type 4. Indices 15 and
  // 36 take types 1 and 4 together, and 31 takes all four. Among the procedures, 16 keeps the line
  // of P1, who bills fees with insurer 503, and 17 the line of P3, who has no row for it.
  const Caso casos[] = {
      {12, {"20001"}}, {13, {"20002"}}, {14, {"20003"}}, {15, {"20001", "20004"}}, {29, {"20002"}},
      {30, {"20003"}}, {31, {"20001", "20002", "20003", "20004"}}, {34, {"20002"}}, {35, {"20003"}},
      {36, {"20001", "20004"}}, {4, {"10001", "10002"}}, {16, {"10001"}}, {17, {"10002"}},
  };
  for (const auto& c : casos) {
    Valores itens;
    data::TClientDataSet cds("cdsTipos");
    Abre(cds, l.Get_SQL("FB", c.indice), params);
    // Rows of other accounts are passed over, because the comparison is about account 8200 only.
    for (cds.First(); !cds.Eof(); cds.Next())
      if (cds.FieldByName("CD_CONTA").AsString() == "8200") itens.push_back(cds.FieldByName("CD_ITEM").AsString());
    EXPECT_EQ(OrdenadosAtendimentosTest(itens), c.itens) << c.indice;
  }
  // The group totals sum the launches of texts 4 and 5 by grid, professional, fee flag and expense type,
  // each line at two decimals.
  using Somas = std::map<std::string, Decimal>;
  auto soma = [&](int indice, const char* grade, Somas& somas) {
    data::TClientDataSet cds("cdsTotais");
    Abre(cds, l.Get_SQL("FB", indice), params);
    size_t n = 0;
    for (cds.First(); !cds.Eof(); cds.Next(), ++n) {
      std::string chave = cds.FieldByName(grade).AsString().substr(0, 1);
      for (const char* c : {"CD_MEDICO", "CREDENCIADO", "CD_TIPO_DESPESA"}) chave += "|" + cds.FieldByName(c).AsString();
      // Each line is rounded before it is added, since rounding the sum can give another result:
      // two lines of 0.005 make 0.02 when rounded one by one, but 0.01 when summed first.
      somas[chave] += cds.FieldByName("VALOR_TOTAL").AsDecimal().Rescale(2, Rounding::HalfAwayFromZero);
    }
    return n;
  };
  Somas formulario, totais;
  // Both calls add to the same map, and addition does not depend on which of them runs first.
  const size_t lancamentos = soma(4, "CD_ITEM", formulario) + soma(5, "CD_ITEM", formulario);
  soma(46, "GRADE", totais);
  // Comparing whole maps also finds a group that exists on one side only, not just a wrong amount.
  EXPECT_EQ(totais, formulario);
  // Two empty maps would be equal as well; the count makes sure that there were launches to
  // compare.
  EXPECT_GE(lancamentos, 4u);
}

TEST_F(Atendimentos, LaunchColumns) {
  const auto& l = TContas_lanctos::Classe();
  data::TClientDataSet cds("cdsLancamentos");
  Abre(cds, l.Get_SQL("FB", 2), {{"CD_CONTA", 8200}});
  ASSERT_TRUE(cds.Locate("CD_ITEM", 10002));
  // The account's insurer is 503 and P3 has no row for it. The line is kept and only the flag is
  // null.
  EXPECT_TRUE(cds.FieldByName("CREDENCIADO").IsNull()) << "no MEDICO_CONVENIO row: no fee launch";
  // The fixture sets no FLG_PERCENT_FATOR on this line, and it reads as P.
  EXPECT_EQ(cds.FieldByName("FLG_PERCENT_FATOR").AsString(), "P");
  EXPECT_EQ(cds.FieldByName("DE_PRODUTO_PROCED").AsString(), "VISITA");
  ASSERT_TRUE(cds.Locate("CD_ITEM", 20003));
  EXPECT_EQ(cds.FieldByName("DE_PRODUTO_PROCED").AsString(), "OUTRA DESPESA") << "the procedure before the product";
  ASSERT_TRUE(cds.Locate("CD_ITEM", 10001));
  EXPECT_EQ(cds.FieldByName("CREDENCIADO").AsString(), "S");

  // Stock cost of the quantity used; zero without a stock row in the stock unit.
  struct Caso {
    int indice;
    const char* compra;
    const char* medio;
  };
  for (const Caso& c : {Caso{29, "0", "0"}, Caso{34, "0", "0"}, Caso{30, "6", "5"}, Caso{35, "6", "5"}}) {
    data::TClientDataSet custo("cdsCusto");
    Abre(custo, l.Get_SQL("FB", c.indice), {{"CD_CONTA", 8200}, {"CD_UNIDADE_ESTOQUE", 1}});
    ASSERT_TRUE(custo.Locate("CD_CONTA", 8200)) << c.indice;
    // Compared as numbers, so 6 and 6.00 are equal. A null would read as an empty text, on which
    // std::stod throws, so it cannot pass for the expected zero.
    EXPECT_EQ(std::stod(custo.FieldByName("VALOR_TOTAL_COMPRA").AsString()), std::stod(c.compra)) << c.indice;
    EXPECT_EQ(std::stod(custo.FieldByName("VALOR_TOTAL_MEDIO").AsString()), std::stod(c.medio)) << c.indice;
    EXPECT_EQ(custo.FieldByName("FLG_PERCENT_FATOR").AsString(), "P") << c.indice;
  }

  // Two identical drug launches are one guide line.
  data::TClientDataSet somadas("cdsSomadas");
  // The lines agree in product, professional, date, hour and unit price and differ in quantity and
  // total only, so they are added up: 1 + 2 = 3 units and 3 + 6 = 9 in value.
  Abre(somadas, l.Get_SQL("FB", 26), {{"CD_CONTA", 8204}});
  ASSERT_EQ(somadas.RecordCount(), 1);
  EXPECT_EQ(std::stod(somadas.FieldByName("QTD_REAL").AsString()), 3);
  EXPECT_EQ(std::stod(somadas.FieldByName("VALOR_TOTAL").AsString()), 9);
}

TEST_F(Atendimentos, GuideSheetAndContinuation) {
  auto& con = Conexao();
  const auto& l = TContas_lanctos::Classe();
  for (int conta : {8201, 8202, 8203})
    con.ExecuteDirect("INSERT INTO CONTAS (CD_CONTA, CD_CONVENIO) VALUES (:CD_CONTA, 503)", {{"CD_CONTA", conta}});
  // Seven lines entered out of order.
  LinhasDeProcedimento(8201, {7, 3, 1, 6, 2, 5, 4});
  // Since line n has the value n, the values returned name the lines and show their order. They
  // are cut to whole numbers so that the number of decimals in the text does not matter.
  auto valores = [&](int indice, int conta) {
    Valores v;
    for (const auto& s : ColunaAtendimentosTest(l.Get_SQL("FB", indice), {{"CD_CONTA", conta}}, "VALOR_TOTAL"))
      v.push_back(std::to_string(static_cast<int>(std::stod(s))));
    return v;
  };
  EXPECT_EQ(valores(11, 8201), (Valores{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(valores(22, 8201), (Valores{"6", "7"}));
  // 110 lines: the continuation ends at the 105th.
  std::vector<int> cento_e_dez;
  // Entered from the last to the first, so rows returned in the order of entry would begin at 110.
  for (int n = 110; n >= 1; --n) cento_e_dez.push_back(n);
  LinhasDeProcedimento(8202, cento_e_dez);
  const Valores continuacao = valores(22, 8202);
  ASSERT_EQ(continuacao.size(), 100u);
  EXPECT_EQ(continuacao.front(), "6");
  EXPECT_EQ(continuacao.back(), "105");

  // Seven summed groups (two lines a day), entered newest first: each comes out once.
  for (int dia = 7; dia >= 1; --dia) {
    // The day is joined to a single 0, which gives a valid date only up to day 9; more days would
    // need another way to build it.
    const std::string data = "2024-01-0" + std::to_string(dia);
    LinhasDeProcedimento(8203, {2 * dia - 1, 2 * dia}, data.c_str());
  }
  Valores dias;
  // Index 19 gives the first five groups and 24 the remaining ones. The dates of both are gathered
  // in one list, so a day that was repeated, missed or out of order at the change from one to the
  // other would show.
  for (int indice : {19, 24}) {
    data::TClientDataSet cds("cdsSomadas");
    Abre(cds, l.Get_SQL("FB", indice), {{"CD_CONTA", 8203}});
    for (cds.First(); !cds.Eof(); cds.Next()) {
      dias.push_back(cds.FieldByName("DATA").AsString());
      // The first two characters of the date are the day d, and its lines add up to (2d - 1) + 2d
      // = 4d - 1: 3 for day 1 and 27 for day 7.
      EXPECT_EQ(std::stod(cds.FieldByName("VALOR_TOTAL").AsString()), 4 * std::stod(dias.back().substr(0, 2)) - 1)
          << "the day's two lines summed";
    }
    EXPECT_EQ(cds.RecordCount(), indice == 19 ? 5 : 2);
  }
  EXPECT_EQ(dias, (Valores{"01/01/2024", "02/01/2024", "03/01/2024", "04/01/2024", "05/01/2024", "06/01/2024",
                           "07/01/2024"}));
  // Lines go before the accounts that they belong to.
  con.ExecuteDirect("DELETE FROM CONTAS_LANCTOS WHERE CD_CONTA IN (8201, 8202, 8203)");
  con.ExecuteDirect("DELETE FROM CONTAS WHERE CD_CONTA IN (8201, 8202, 8203)");
}

TEST_F(Atendimentos, RequisitionItems) {
  const auto& i = TItens::Classe();
  // P0001 is on items 1 and 2 of the requisition and appears once, so the items are grouped by
  // product. P0003 is the exit of 0.
  EXPECT_EQ(OrdenadosAtendimentosTest(ColunaAtendimentosTest(i.Get_SQL("FB", 4), {{"ID_INTERNACAO", 9002}}, "CADPRO")),
            (Valores{"P0001", "P0002"}))
      << "an exit of 0 is left out";
  // Patient 1005 has two requisitions on this day: number 2 with P0001, and number 3 with P0002,
  // which belongs to sheet 55. Index 14 gives the first and index 15, below, the second, so an
  // item is not counted in both.
  EXPECT_EQ(ColunaAtendimentosTest(
                i.Get_SQL("FB", 14),
                {{"NMATRICULA", 1005}, {"DATA", Date::FromYMD(2024, 2, 1)}, {"CD_UNIDADE_ESTOQUE", 1}}, "CADPRO"),
            Valores{"P0001"})
      << "not the sheet's requisition";
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 15), {{"CD_UNIDADE_FA", 1}, {"NFICHA", 55}}, "CADPRO"),
            Valores{"P0002"});
  // One row per withdrawal of a cost authorisation; none for an item never withdrawn.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 17), {{"NMATRICULA", 1003}}, "CADPRO"),
            (Valores{"0301010010", "0301010010"}));
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 17), {{"NMATRICULA", 1003}}, "ORIGEM"), (Valores{"AC", "AC"}));
  // Only products with a CATMAT code; a unit of measure without its network code counts as 20.
  const Params requisicao = {{"CD_UNIDADE", 1}, {"ANO", "2024"}, {"NUMERO", "1"}};
  // Items 1 and 2 are P0001, which has the code BR0001. Items 3 and 4, of P0002 and P0003, have
  // none and are left out.
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 18), requisicao, "ITEM"), (Valores{"1", "2"}));
  EXPECT_EQ(ColunaAtendimentosTest(i.Get_SQL("FB", 18), requisicao, "UNIDADE_RNDS"), (Valores{"20", "20"}));

  // The model has a service on item 1 and a product on item 2, and both descriptions come through
  // the same column.
  EXPECT_EQ(OrdenadosAtendimentosTest(ColunaAtendimentosTest(TPrescricao_modelo_item::Classe().Get_SQL("FB", 2),
                                                             {{"CD_PRESCRICAO_MODELO", 1}}, "DISC1")),
            (Valores{"CURATIVO", "DIPIRONA"}))
      << "the service's description without a product";
}

// Presentation and flags of particular columns, as the classes give them.
TEST_F(Atendimentos, PresentationAndFlagsOfParticularColumns) {
  // A size of 0 means that the size is not checked. A mask of "?" means that the class leaves the
  // mask alone, and an empty one that it clears it.
  struct Campo {
    const char* classe;
    int indice;
    const char* coluna;
    const char* rotulo;
    int tamanho;
    const char* mascara;
    bool obrigatorio;
  };
  const char* const kData = "!99/99/9999;1;_";
  const Campo campos[] = {
      {"TInter_proced_realizado", 1, "OPM_CNPJ_FABR", "OPM CNPJ Fabricante", 18, "!99\\.999\\.999\\/9999\\-99;1;_",
       false},
      {"TInter_proced_realizado", 1, "ID_INTERNACAO", "ID Internação", 0, "", true},
      {"TInternacao", 1, "APRESENTACAO", "APRESENTACAO", 7, "!99/9999;1;_", false},
      {"TInternacao", 1, "HR_INTERNA", "HR_INTERNA", 0, "!99:99;1;_", false},
      {"TInternacao", 1, "CD_INTERNACAO", "CD_INTERNACAO", 0, "", true},
      {"TContas", 1, "APRESENTACAO", "Mês Referência", 7, "!99/9999;1;_", false},
      {"TContas", 1, "LOTE_ENVIO_TISS", "Lote Envio Tiss", 0, "?", false},
      {"TContas", 1, "OBSTE_NR_DEC_NASC_VIVOS", "Nº Decl. Nasc. Vivos", 15, "?", false},
      {"TContas", 1, "DT_CONTA", "Dt.Conta", 0, kData, false},
      {"TContas_lanctos", 1, "CD_CONTA", "Cód.Conta", 0, "", false},
      {"TContas_lanctos", 1, "HR_INI", "Hora Inicial", 0, "!99:99:99;1;_", false},
      {"TConvenios", 1, "CNPJ", "CNPJ", 18, "!99.999.999/9999-99;1;_", false},
      {"TConvenios", 1, "CD_CONVENIO", "Código", 0, "", true},
      {"TPlanos", 1, "CD_PLANO", "Plano", 15, "", true},
      {"TCadest", 1, "CADPRO", "Código", 11, "", true},
      {"TCadest", 1, "ID", "ID", 0, "", true},
      {"TItens", 1, "CADPRO", "Cód.Produto", 11, "!999.999.999;1;_", true},
      {"TCih", 1, "APRESENTACAO", "APRESENTACAO", 7, "!99/9999;1;_", false},
      {"TDesfor", 1, "TELEF", "Telefone", 15, "!\\(999\\)9999-9999;1;_", false},
      {"TPrescricao_modelo_item", 1, "CD_PRESCRICAO_ITEM", "CD_PRESCRICAO_ITEM", 0, "", true},
  };
  for (const auto& c : campos) {
    data::TClientDataSet cds("cdsCampos");
    Abre(cds, Entidade(c.classe).classe.Get_SQL("FB", c.indice));
    for (size_t i = 0; i < cds.FieldCount(); ++i) {
      // Every field starts with a mask that no class gives and marked as required. What the class
      // does not touch can then be told from what it sets to empty or false, which a fresh field
      // would hide.
      cds.Fields(i).EditMask = "?";
      cds.Fields(i).Required = true;
    }
    Entidade(c.classe).classe.SetFieldsProperties(cds);
    const data::TField& f = cds.FieldByName(c.coluna);
    const std::string onde = std::string(c.classe) + "." + c.coluna;
    EXPECT_EQ(f.DisplayLabel, c.rotulo) << onde;
    EXPECT_EQ(f.EditMask, c.mascara) << onde;
    EXPECT_EQ(f.Required, c.obrigatorio) << onde;
    // Label, mask and the required mark are always compared, the size only where the table gives
    // one.
    if (c.tamanho) { EXPECT_EQ(f.Size, c.tamanho) << onde; }
  }

  using data::pfInKey;
  using data::pfInUpdate;
  using data::pfInWhere;
  struct Flag {
    const char* classe;
    const char* coluna;
    data::TProviderFlags flags;
  };
  // The key columns listed carry all three flags: they are written and also identify the record. A
  // joined column that must not be written has 0, and RG in TContas is one that keeps pfInUpdate.
  const Flag flags[] = {
      {"TCadest", "ESTOQUEMAX", pfInUpdate},         {"TCadest", "ESTOQUEMIN2", 0},
      {"TCadest", "CADPRO", pfInUpdate | pfInWhere | pfInKey},
      {"TContas", "RG", pfInUpdate},                 {"TContas", "CD_CBO", pfInUpdate},
      {"TContas", "TIPO_CIH", 0},                    {"TInternacao", "TIPO_CIH", 0},
      {"TInternacao", "FLG_EXIGE_GUIA_CONTA", 0},    {"TInternacao", "USUARIO_NOME", 0},
      {"TInternacao", "AIH", pfInUpdate},            {"TInter_proced_realizado", "LINHA_AIH", 0},
      {"TContas_lanctos", "DE_PRODUTO_PROCED", 0},   {"TContas_lanctos", "CD_ITEM", pfInUpdate | pfInWhere | pfInKey},
      {"TPlanos", "CD_CONVENIO", pfInUpdate | pfInWhere | pfInKey}, {"TItens", "DE_LAB", 0},
      {"TPrescricao_modelo_item", "DISC1", 0},
  };
  for (const auto& f : flags) {
    data::TClientDataSet cds("cdsFlags");
    Abre(cds, Entidade(f.classe).classe.Get_SQL("FB", 1));
    // Here the flags are set on the dataset itself, while the provider callbacks above hand the
    // same method a delta record.
    Entidade(f.classe).classe.SetProviderFlags(cds);
    // The whole set is compared, so a flag too many fails as much as one that is missing.
    EXPECT_EQ(cds.FieldByName(f.coluna).ProviderFlags, f.flags) << f.classe << "." << f.coluna;
  }
  // Pins the number of TInternacao columns that are not written, so adding a joined column to that
  // list, or taking one out, has to be repeated here.
  EXPECT_EQ(TInternacao::Classe().Definicao().nao_gravados.size(), 108u);

  // The admission list lacks the joined names the flags routine looks up.
  data::TClientDataSet lista("cdsLista");
  Abre(lista, TInternacao::Classe().Get_SQL("FB", 9), {{"CD_UNIDADE", 1}});
  // The routine looks the columns up by name and throws at one that is absent instead of skipping
  // it. A dataset opened with the list of index 9 therefore cannot be passed to it.
  EXPECT_THROW(TInternacao::Classe().SetProviderFlags(lista), data::EDatabaseError);
}

}  // namespace
}  // namespace orv::test
