// The re-presentation of AIHs: the month's list, marks, the copies with their procedures in a later month,
// the rows already presented there, the months refused and a posting rule that stops the run.
#include <gtest/gtest.h>

#include "hospital/f_reapresentar_aih.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// Drives the AIH re-presentation form through a web test client and then reads the database to see
// what was written. The small host form only offers the button that opens the real one. Each test
// starts from the SQL fixture, loads 10/2025 through Abre, toggles rows with Marca and runs the
// copy with Reapresenta. Results are read in two places: Lista gives the form's dataset with a
// return text per row, and Internacoes gives the INTERNACAO table, often as a snapshot taken
// before the run and extended with the copy expected after it.
class THospedeiroReapresentacao : public web::Form {
 public:
  THospedeiroReapresentacao() : web::Form("frmHospedeiroReapresentacao") {
    Add<web::Button>("btnAbre", "Reapresentar")->OnClick = [] {
      // Unit 1 owns the three fixture admissions of 10/2025; unit 2 holds just the one in 11/2025.
      dm().AbreUnidadeAtual(1);
      frmReapresentar_AIH().Show();
    };
  }
};

// The statements run from top to bottom, so units, patients and procedures exist before the
// admissions and rows that name them. Admission 1 carries items 1, 2 and 5; the gap lets a test
// see that item numbers are copied and not counted afresh. UPDATE OR INSERT works whether or not
// user 1 is already there.
const char* const kDadosReapresentacaoAihTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'HOSPITAL UM')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'HOSPITAL DOIS')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO) VALUES (1, 'ANA', 'F')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO) VALUES (2, 'BRUNO', 'M')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO) VALUES (3, 'CARLA', 'F')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (10, 'SUS', '0407040161')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (12, 'SUS', '0802010040')",
    // An AIH already rejected once, with two authorised and three realised procedures.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_INTERNA, "
    "CD_CLINICA, FLG_REAPRESENTACAO, FLG_GLOSADA) VALUES (1, 1, 10, 1, '3525100000011', '10/2025', '2025-10-02', "
    "'03', 'N', 'S')",
    "INSERT INTO INTER_PROCED_AUTORIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (1, 1, 10)",
    "INSERT INTO INTER_PROCED_AUTORIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (1, 2, 12)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_EQUIPE, QTD_ATO, CMPT, "
    "VAL_SP_RATEADO_PROPRIO) VALUES (1, 1, 10, '1', 1, '10/2025', 538.4615)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_EQUIPE, QTD_ATO, CMPT, "
    "VAL_SP_RATEADO_PROPRIO) VALUES (1, 2, 10, '2', 1, '10/2025', 161.5385)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, CMPT, VAL_SH_DIRETO_PROPRIO) "
    "VALUES (1, 5, 12, 3, '10/2025', 24.0000)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_INTERNA, "
    "CD_CLINICA, FLG_REAPRESENTACAO, FLG_GLOSADA) VALUES (2, 1, 11, 2, '3525100000022', '10/2025', '2025-10-05', "
    "'03', 'N', 'N')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, CMPT) "
    "VALUES (2, 1, 12, 1, '10/2025')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_INTERNA, "
    "CD_CLINICA, FLG_REAPRESENTACAO, FLG_GLOSADA) VALUES (3, 1, 12, 3, '3525100000033', '10/2025', '2025-10-07', "
    "'03', 'N', 'N')",
    // The third AIH is in 11/2025 already, at another unit.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_INTERNA, "
    "FLG_REAPRESENTACAO, FLG_GLOSADA) VALUES (4, 2, 12, 3, '3525100000033', '11/2025', '2025-10-07', 'S', 'N')",
};

class ReapresentacaoAih : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : kDadosReapresentacaoAihTest) b_.Executa(sql);
  }
  // Leaves the client on the re-presentation form with 10/2025 loaded. Both waits are needed,
  // since a button can be clicked only once its form has been drawn. The client is a local of the
  // calling test, so it is destroyed before the b_ member it was opened from.
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroReapresentacao>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnReapresentar"); }));
    Clica(*c, "btnAbrir", {{"edMesApresentacao", "10/2025"}});
    return c;
  }
  // A double click toggles the mark, so a second call with the same number undoes the first. Rows
  // count from 1: in the fixture, 1, 2 and 3 are admissions 10, 11 and 12.
  static void Marca(TestClient& c, int linha) {
    c.Send(c.Id("dbgProcedAutorizados"), "dblclick", std::to_string(linha));
    c.WaitIdle();
  }
  // Gives one string per dataset row with the three fields joined by bars: "10|S| " is admission
  // 10, marked, with a single blank as return text because no run has treated it yet.
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmReapresentar_AIH().cdsAIH; },
                  "CD_INTERNACAO|REAPRESENTAR|RETORNO");
  }
  // Runs the re-presentation into `mes`, answering the question with `sim`.
  static void Reapresenta(TestClient& c, const std::string& mes, bool sim = true) {
    Clica(c, "btnReapresentar", {{"edMesReapresentacao", mes}});
    // A refused month brings up no question, so the helper returns here and the caller checks the
    // message instead; 13/2025 takes this path.
    if (!c.WaitFor([&] { return c.Has("btnSim"); })) return;
    Clica(c, sim ? "btnSim" : "btnNão");
  }
  // Ordering by ID_INTERNACAO keeps the fixture's admissions at indexes 0 to 3 and puts a new copy
  // last, which is why tests can append the expected copy to an earlier snapshot. There is no unit
  // filter, so a write to unit 2 would show as well.
  Linhas Internacoes() {
    return b_.Linhas(
        "SELECT CD_UNIDADE, CD_INTERNACAO, AIH, APRESENTACAO, FLG_REAPRESENTACAO, FLG_GLOSADA FROM INTERNACAO "
        "ORDER BY ID_INTERNACAO");
  }
  BancosTabelas b_;
};

TEST_F(ReapresentacaoAih, MarkedAihsAreCopiedIntoTheLaterMonth) {
  auto c = Abre();
  EXPECT_EQ(c->Text("lbTotalAIHs"), "AIH(s) apresentada(s): 3");
  Marca(*c, 1);
  Marca(*c, 3);
  // Marking twice unmarks.
  Marca(*c, 2);
  Marca(*c, 2);
  EXPECT_EQ(Lista(*c), (Linhas{"10|S| ", "11|N| ", "12|S| "}));

  Reapresenta(*c, "13/2025");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o mês para reapresentação das AIH(s) selecionada(s)!");
  Reapresenta(*c, "11/2025", false);
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Operação cancelada!");
  const Linhas antes = Internacoes();

  Reapresenta(*c, "11/2025");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "AIH(s) reapresentada(s) com sucesso!");
  // The run drops unmarked rows from the list, so admission 11 is gone. Admission 12 is refused
  // although its 11/2025 row belongs to unit 2: the check for an AIH already presented reaches
  // across units.
  EXPECT_EQ(Lista(*c), (Linhas{"10|S|Ok! AIH Reapresentada...", "12|S|* AIH já existe no mês de reapresentação..."}));
  Linhas depois = antes;
  // The source is rejected now; the copy, live, carries the new month.
  depois[0] = "1|10|3525100000011|10/2025|N|S";
  // The copy keeps unit, admission code and AIH number, and starts with FLG_REAPRESENTACAO = S and
  // FLG_GLOSADA = N.
  depois.push_back("1|10|3525100000011|11/2025|S|N");
  EXPECT_EQ(Internacoes(), depois);
  const std::string nova = b_.Linhas("SELECT MAX(ID_INTERNACAO) FROM INTERNACAO").front();
  EXPECT_EQ(b_.Linhas("SELECT ID_ITEM, ID_PROCED FROM INTER_PROCED_AUTORIZADO WHERE ID_INTERNACAO = " + nova +
                      " ORDER BY ID_ITEM"),
            (Linhas{"1|10", "2|12"}));
  // Items, teams and values must come over unchanged, with empty fields staying empty. CMPT also
  // stays at 10/2025: the new month goes to the admission's APRESENTACAO and not to its procedure
  // rows.
  EXPECT_EQ(b_.Linhas("SELECT ID_ITEM, ID_PROCED, CD_EQUIPE, VAL_SP_RATEADO_PROPRIO, VAL_SH_DIRETO_PROPRIO, CMPT "
                      "FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = " + nova + " ORDER BY ID_ITEM"),
            (Linhas{"1|10|1|538.4615||10/2025", "2|10|2|161.5385||10/2025", "5|12|||24.0000|10/2025"}));
  // Three rows still under admission 1 show that the procedures were copied, not moved.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 1").front(), "3");
}

TEST_F(ReapresentacaoAih, TheMarkColumnShowsPicturesAndTheAdmissionFindTakesTheFirstCodeBeginningSo) {
  auto c = Abre();
  Marca(*c, 2);
  auto figuras = [&] {
    Linhas v;
    for (const auto& linha : c->Prop("dbgProcedAutorizados", "rows")) v.push_back(linha["c"][0]);
    return v;
  };
  // The size is tested first so that figuras()[1] is not read from a shorter list. Index 1 is grid
  // row 2, the one just marked.
  EXPECT_TRUE(c->WaitFor([&] { return figuras().size() == 3 && figuras()[1] == "imgs/vantarel/marcado.svg"; }));
  EXPECT_EQ(figuras(),
            (Linhas{"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg", "imgs/vantarel/desmarcado.svg"}));
  auto atual = [&] {
    std::string codigo;
    c->Run([&] { codigo = frmReapresentar_AIH().cdsAIH.FieldByName("CD_INTERNACAO").AsString(); });
    return codigo;
  };
  // The searches share one cursor, so their order matters. "1" fits 10, 11 and 12 and lands on 10,
  // the first. "12" then moves off it, so that "1x", the empty text and "9" can show that a failed
  // search stays on 12 instead of returning to the first row.
  const std::pair<const char*, const char*> buscas[] = {
      {"12", "12"}, {"1", "10"}, {"12", "12"}, {"1x", "12"}, {"", "12"}, {"9", "12"}};
  for (const auto& [texto, codigo] : buscas) {
    c->Change("edPesqInternacao", texto);
    c->WaitIdle();
    EXPECT_EQ(atual(), codigo) << "\"" << texto << "\"";
  }
}

TEST_F(ReapresentacaoAih, TheSameMonthAndNoMarkedRow) {
  auto c = Abre();
  // Nothing marked: the success message and an empty list.
  Reapresenta(*c, "11/2025");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "AIH(s) reapresentada(s) com sucesso!");
  EXPECT_TRUE(Lista(*c).empty());

  // The run without marks emptied the list, so the month is loaded again before rows can be
  // marked.
  Clica(*c, "btnAbrir", {{"edMesApresentacao", "10/2025"}});
  Marca(*c, 1);
  Marca(*c, 2);
  const Linhas antes = Internacoes();
  // With the same month as source and target, each marked AIH finds its own row already there, so
  // nothing is written.
  Reapresenta(*c, "10/2025");
  EXPECT_EQ(Lista(*c), (Linhas{"10|S|* AIH já existe no mês de reapresentação...",
                               "11|S|* AIH já existe no mês de reapresentação..."}));
  EXPECT_EQ(Internacoes(), antes);

  for (const char* mes : {"", "13/2025", "00/2025"}) {
    Clica(*c, "btnAbrir", {{"edMesApresentacao", mes}});
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o mês atual de apresentação das AIH&#39;s que serão reapresentadas!")
        << mes;
  }
  Clica(*c, "btnAbrir", {{"edMesApresentacao", "12/2025"}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não existem AIH&#39;s para o mês informado!");
  EXPECT_EQ(c->Text("lbTotalAIHs"), "AIH(s) apresentada(s): 0");
}

TEST_F(ReapresentacaoAih, APostingRuleStopsTheRunKeepingTheAihsBefore) {
  // The second AIH's procedure is not allowed in its clinic.
  b_.Executa("INSERT INTO PCL (CD_PROCED, CD_CLINICA) VALUES ('0802010040', '01')");
  b_.Executa("UPDATE INTERNACAO SET CD_CLINICA = '02' WHERE ID_INTERNACAO = 2");
  auto c = Abre();
  Marca(*c, 1);
  Marca(*c, 2);
  Marca(*c, 3);
  // Admission 1 has the same procedure in clinic 03 and would be stopped too; removing that row
  // lets the run get past the first AIH.
  b_.Executa("DELETE FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 1 AND ID_PROCED = 12");
  const Linhas antes = Internacoes();
  // All three AIHs are free in 12/2025, so the third is left uncopied because the run stopped at
  // the second, not because it was already presented.
  Reapresenta(*c, "12/2025");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Procedimento incompatível com a Especialidade Clínica da Internação!");
  Linhas depois = antes;
  depois.push_back("1|10|3525100000011|12/2025|S|N");
  EXPECT_EQ(Internacoes(), depois);
  // Four fixture rows less the one deleted make 3, and the copy of admission 1 adds 2, giving 5:
  // the second AIH leaves no procedure rows behind.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM INTER_PROCED_REALIZADO").front(), "5");
  EXPECT_EQ(Lista(*c), (Linhas{"10|S|Ok! AIH Reapresentada..."}));
}

}  // namespace
}  // namespace orv
