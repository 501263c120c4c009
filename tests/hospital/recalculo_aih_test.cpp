// The revaluation of a presentation month: the stored rows of every unit's AIHs valued again from the
// unified table, worked by hand, with the run's log and the posting rules back on afterwards.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_recalcular_valores_aihs.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

// Checks, through the web form, that revaluing one presentation month rewrites the stored
// procedure rows from PROCED_TABUNIF. The fixture fills the rows with recognisable stale numbers,
// so a recalculated row can be told from one left alone. Tests open the form with Abre, start the
// run with btnAtualizar, then read the table through Linhas and the run's log from Memo1. The host
// form stays usable beside it, and its btnRegras button tells whether the realised-procedures
// dataset has its BeforePost handler attached, which Regras reads back after a run.
class THospedeiroRecalculo : public web::Form {
 public:
  THospedeiroRecalculo() : web::Form("frmHospedeiroRecalculo") {
    Add<web::Button>("btnAbre", "Recalcular")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmRecalcular_Valores_AIH().Show();
    };
    Add<web::Button>("btnFecha", "Fechar")->OnClick = [] { frmRecalcular_Valores_AIH().Close(); };
    lblRegras = Add<web::Label>("lblRegras");
    Add<web::Button>("btnRegras", "Regras")->OnClick = [this] {
      // BeforePost is looked at on each click, so the label shows the state at that moment and not
      // the one at construction.
      lblRegras->SetCaption(dmOvlu().cdsIntPRea.BeforePost ? "ligadas" : "desligadas");
    };
  }
  web::Label* lblRegras;
};

// P, SH, SP of the unified table by procedure; 6 has no row, 7 has no values.
const char* const kTabela[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'HOSPITAL UM')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'HOSPITAL DOIS')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (1, 'SUS', '0407040161')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (2, 'SUS', '0405050380')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (3, 'SUS', '0405010079')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (4, 'SUS', '0201010038')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (5, 'SUS', '0802010040')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (6, 'SUS', '0301010145')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (7, 'SUS', '0202031179')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (1, 100, 300.00, 1000.00)",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (2, 10, 50.00, 100.01)",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (3, 15, 0, 200.00)",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (4, 7, 12.34, 5.67)",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (5, 7, 45.10, 0)",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (7, 9, 0, 0)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, AIH, APRESENTACAO, DT_INTERNA) "
    "VALUES (1, 1, 11, '3524100000011', '04/2024', '2024-03-15')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, AIH, APRESENTACAO, DT_INTERNA) "
    "VALUES (2, 2, 22, '3524100000022', '04/2024', '2024-04-02')",
    // Another month stays as it is.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, AIH, APRESENTACAO, DT_INTERNA) "
    "VALUES (3, 1, 33, '3524100000033', '05/2024', '2024-04-20')",
};

// Builds the insert for one row with outdated points and values. A null equipe or cmpt becomes an
// unquoted SQL NULL, while "" becomes an empty string, so both kinds of missing competence can be
// loaded. The third-party values add up to 2.2222 + 4.4444 + 6.6666 = 13.3332.
std::string LinhaRecalculoAihTest(int internacao, int item, int proced, const char* equipe, int qtd, const char* cmpt) {
  auto q = [](const char* v) { return v ? "'" + std::string(v) + "'" : std::string("NULL"); };
  // Stale values everywhere, the third party's among them.
  return "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_EQUIPE, QTD_ATO, CMPT, PTOS_SP, "
         "VAL_SH_DIRETO_PROPRIO, VAL_SH_DIRETO_TERCEIRO, VAL_SP_DIRETO_PROPRIO, VAL_SP_DIRETO_TERCEIRO, "
         "VAL_SP_RATEADO_PROPRIO, VAL_SP_RATEADO_TERCEIRO) VALUES (" +
         std::to_string(internacao) + ", " + std::to_string(item) + ", " + std::to_string(proced) + ", " + q(equipe) +
         ", " + std::to_string(qtd) + ", " + q(cmpt) + ", 999, 1.1111, 2.2222, 3.3333, 4.4444, 5.5555, 6.6666)";
}

class RecalculoAih : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : kTabela) b_.Executa(sql);
    // Admission 1 holds team work: procedure 1 with teams 1, 2 and 6, procedure 2 with 1, 3, 4 and
    // 5, procedure 3 with 1 and 2. Admission 2 holds rows mostly without a team, some with
    // quantities above one. Admission 3 is the control that no run here selects.
    for (const std::string& sql :
         {LinhaRecalculoAihTest(1, 1, 1, "1", 1, "03/2024"), LinhaRecalculoAihTest(1, 2, 1, "2", 1, nullptr),
          LinhaRecalculoAihTest(1, 3, 1, "6", 1, ""), LinhaRecalculoAihTest(1, 4, 2, "1", 1, "03/2024"),
          LinhaRecalculoAihTest(1, 5, 2, "3", 1, "03/2024"), LinhaRecalculoAihTest(1, 6, 2, "4", 1, "03/2024"),
          LinhaRecalculoAihTest(1, 7, 2, "5", 1, "03/2024"), LinhaRecalculoAihTest(1, 8, 3, "1", 1, "03/2024"),
          LinhaRecalculoAihTest(1, 9, 3, "2", 1, "03/2024"), LinhaRecalculoAihTest(2, 1, 4, nullptr, 3, "02/2024"),
          LinhaRecalculoAihTest(2, 2, 5, nullptr, 2, nullptr), LinhaRecalculoAihTest(2, 3, 6, "1", 1, "04/2024"),
          LinhaRecalculoAihTest(2, 4, 7, nullptr, 1, "04/2024"), LinhaRecalculoAihTest(3, 1, 4, nullptr, 1, "04/2024")})
      b_.Executa(sql);
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroRecalculo>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAtualizar"); }));
    return c;
  }
  // The button belongs to the host form, so this works with the revaluation form open and also
  // after btnFecha has closed it.
  std::string Regras(TestClient& c) {
    c.Click("btnRegras");
    c.WaitIdle();
    return c.Text("lblRegras");
  }
  // The three third-party columns come back as one sum: 13.3332 means untouched, 0.0000 means
  // cleared. Ordering by ID_ITEM lets front() stand for item 1.
  std::vector<std::string> Linhas(int internacao) {
    return b_.Linhas(
        "SELECT ID_ITEM, PTOS_SP, VAL_SH_DIRETO_PROPRIO, VAL_SP_DIRETO_PROPRIO, VAL_SP_RATEADO_PROPRIO, "
        "VAL_SH_DIRETO_TERCEIRO + VAL_SP_DIRETO_TERCEIRO + VAL_SP_RATEADO_TERCEIRO, CMPT FROM INTER_PROCED_REALIZADO "
        "WHERE ID_INTERNACAO = " +
        std::to_string(internacao) + " ORDER BY ID_ITEM");
  }
  BancosTabelas b_;
};

// Team members share a procedure's SP by points. Procedure 1 has SP 1000 and 100 points: team 6
// takes 30%, 300, directly and without points, and the other 700 is split over 100 + 30 points,
// giving 700 × 100 / 130 = 538.4615 and 700 × 30 / 130 = 161.5385. The SH of 300 goes to team 1's
// row alone.
TEST_F(RecalculoAih, EveryUnitsRowsAreValuedAgainAsWorkedByHand) {
  auto c = Abre();
  // Points are rounded before the split: in procedure 3, 30% of 15 is 4.5, stored as 5, so 200
  // over 20 points gives 150 and 50. In procedure 2, teams 3, 4 and 5 get 2 points each, and
  // 100.01 over 16 points gives 62.50625 and 12.50125, stored as 62.5062 and 12.5012; the lost
  // fraction is not passed to another row. Items 2 and 3 had no competence and receive 03/2024,
  // which agrees with the admission date and not with the presentation month.
  Clica(*c, "btnAtualizar", {{"edMesApresentacao", "04/2024"}});
  // item | points | SH direct | SP direct | SP shared | third party | competence
  EXPECT_EQ(Linhas(1), (std::vector<std::string>{
                           "1|100.0000|300.0000|0.0000|538.4615|0.0000|03/2024",
                           "2|30.0000|0.0000|0.0000|161.5385|0.0000|03/2024",
                           "3|0.0000|0.0000|300.0000|0.0000|0.0000|03/2024",
                           "4|10.0000|50.0000|0.0000|62.5062|0.0000|03/2024",
                           "5|2.0000|0.0000|0.0000|12.5012|0.0000|03/2024",
                           "6|2.0000|0.0000|0.0000|12.5012|0.0000|03/2024",
                           "7|2.0000|0.0000|0.0000|12.5012|0.0000|03/2024",
                           "8|15.0000|0.0000|0.0000|150.0000|0.0000|03/2024",
                           "9|5.0000|0.0000|0.0000|50.0000|0.0000|03/2024",
                       }));
  // Quantity multiplies the money but not the points: item 1 has 3 × 12.34 = 37.02 and 3 × 5.67 =
  // 17.01, yet 7 points, and its SP goes to the shared column even without a team. Item 3 has no
  // table row and item 4 has zero values; both end with zeros, item 4 even in its points, although
  // the table gives it 9.
  EXPECT_EQ(Linhas(2), (std::vector<std::string>{
                           "1|7.0000|37.0200|0.0000|17.0100|0.0000|02/2024",
                           "2|7.0000|90.2000|0.0000|0.0000|0.0000|04/2024",
                           "3|0.0000|0.0000|0.0000|0.0000|0.0000|04/2024",
                           "4|0.0000|0.0000|0.0000|0.0000|0.0000|04/2024",
                       }));
  // Its competence is 04/2024, but the run selects by APRESENTACAO, which is 05/2024, so the stale
  // values stay.
  EXPECT_EQ(Linhas(3), (std::vector<std::string>{"1|999.0000|1.1111|3.3333|5.5555|13.3332|04/2024"}));
  const std::string log = c->Text("Memo1");
  EXPECT_NE(log.find("Internação: 11   AIH: 3524100000011  -> OK "), std::string::npos) << log;
  EXPECT_NE(log.find("Internação: 22   AIH: 3524100000022  -> OK "), std::string::npos) << log;
  // The total counts admissions, not rows, and includes unit 2 although the form was opened with
  // unit 1.
  EXPECT_NE(log.find("Total de Internações atualizadas: 2"), std::string::npos) << log;
  EXPECT_EQ(Regras(*c), "ligadas");

  // A second run appends its block below the first.
  Clica(*c, "btnAtualizar", {{"edMesApresentacao", "04/2024"}});
  const std::string segundo = c->Text("Memo1");
  // With position 0, rfind can match only at the start, so the old log must be an unchanged
  // prefix. The searches after it begin at log.size(), so the first run's own start and finish
  // lines cannot satisfy them.
  EXPECT_EQ(segundo.rfind(log, 0), 0u);
  EXPECT_NE(segundo.find("---> Iniciado em", log.size()), std::string::npos);
  EXPECT_NE(segundo.find("---> Finalizado em", log.size()), std::string::npos);
}

TEST_F(RecalculoAih, MonthsAndAFailedSave) {
  auto c = Abre();
  // "4/2024" is refused although April exists: the month needs two digits.
  for (const char* mes : {"", "13/2024", "4/2024"}) {
    Clica(*c, "btnAtualizar", {{"edMesApresentacao", mes}});
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o mês de apresentação das AIH&#39;s!") << mes;
  }
  Clica(*c, "btnAtualizar", {{"edMesApresentacao", "06/2024"}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não existem AIH&#39;s para o mês informado!");
  // Stale values here show that neither the refused months nor the empty one touched this row.
  EXPECT_EQ(Linhas(1).front(), "1|999.0000|1.1111|3.3333|5.5555|13.3332|03/2024");

  // The database refuses the first admission's rows; the second is still revalued.
  b_.Executa("CREATE EXCEPTION E_TRAVADA 'linha travada'");
  // The exception is raised just for updates to admission 1, so one save fails inside a run that
  // has to carry on with the next admission.
  b_.Executa("CREATE TRIGGER T_TRAVADA FOR INTER_PROCED_REALIZADO BEFORE UPDATE AS BEGIN "
             "IF (NEW.ID_INTERNACAO = 1) THEN EXCEPTION E_TRAVADA; END");
  Clica(*c, "btnAtualizar", {{"edMesApresentacao", "04/2024"}});
  const std::string log = c->Text("Memo1");
  EXPECT_EQ(log.find("Internação: 11 "), std::string::npos) << log;
  EXPECT_NE(log.find("Internação: 22   AIH: 3524100000022  -> OK "), std::string::npos) << log;
  EXPECT_NE(log.find("Total de Internações atualizadas: 1"), std::string::npos) << log;
  EXPECT_EQ(Linhas(1).front(), "1|999.0000|1.1111|3.3333|5.5555|13.3332|03/2024");
  // The handler must be attached again even after a failed save; otherwise later posts through
  // this dataset would skip its rules.
  EXPECT_EQ(Regras(*c), "ligadas");
  c->Click("btnFecha");
  c->WaitIdle();
  EXPECT_EQ(Regras(*c), "ligadas");
}

}  // namespace
}  // namespace orv
