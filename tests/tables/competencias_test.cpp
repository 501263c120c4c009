// The occupation and competence registers and the competence lookup, driven through the session protocol.
#include <gtest/gtest.h>

#include <map>

#include "billing/u_dm_ovlu.h"
#include "tables/f_cbo.h"
#include "tables/f_competencia.h"
#include "tables/f_pesq_competencia.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// Exercises the occupation register over TU_CBO, the competence register over CBPA and the
// competence lookup through a test client. Each fixture stores its rows before a session opens and
// waits for a control of the requested form. The tests then type values, press buttons and compare
// messages, control state and database rows. PesquisaCompetencia derives from CadastroCompetencia
// to reuse Salva when the lookup opens the register. Steps inside a test build on each other,
// because the session, the edit state and the stored rows carry over.
class CadastroCBO : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'MEDICO CLINICO', 'T')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('223505', 'ENFERMEIRO', 'F')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('322205', 'TECNICO DE ENFERMAGEM', 'T')",
         })
      b_.Executa(sql);
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre();
    c->Click("btnAbreCBO");
    // EXPECT, not ASSERT: an ASSERT macro returns without a value, which a function returning a
    // pointer cannot do. A failed wait is therefore reported while the test goes on.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_CBO"); }));
    return c;
  }
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmCBO().cdsLista; }, "CD_CBO");
  }
  BancosTabelas b_;
};

TEST_F(CadastroCBO, SearchByDescriptionAndInactiveRowsInGrey) {
  auto c = Abre();
  // The text matches the start of ENFERMEIRO and the middle of TECNICO DE ENFERMAGEM, so the
  // search ignores case and position.
  Clica(*c, "btnPesquisa", {{"edNome", "enferm"}});
  EXPECT_EQ(Lista(*c), (Linhas{"223505", "322205"}));
  Clica(*c, "btnPesquisa", {{"edNome", "ENFERMEIRO'"}});
  EXPECT_TRUE(Lista(*c).empty());
  Clica(*c, "btnPesquisa", {{"edNome", ""}});
  ASSERT_EQ(Lista(*c).size(), 3u);

  // By record number: grey on white for the inactive row, black on alternating backgrounds otherwise.
  std::map<std::string, std::pair<int, int>> cores;
  c->Run([&] {
    TfrmCBO& f = frmCBO();
    for (f.cdsLista.First(); !f.cdsLista.Eof(); f.cdsLista.Next()) {
      int fundo = -1, fonte = -1;
      // The handler is called directly for each row; both colours start at -1, a value that none
      // of the expectations below accepts.
      f.dbgLista->OnRowColor(f.cdsLista, fundo, fonte);
      // The key joins the code and the parity of the record number, so the expected background can
      // be read from the key alone: "@1" is an odd row and takes 0xF0F0F0, "@0" an even one and
      // takes 0xE0DED8.
      cores[f.cdsLista.FieldByName("CD_CBO").AsString() + "@" + std::to_string(f.cdsLista.RecNo() % 2)] = {fundo,
                                                                                                       fonte};
    }
  });
  for (const auto& [linha, cor] : cores) {
    if (linha.starts_with("223505")) {
      EXPECT_EQ(cor, std::make_pair(0xFFFFFF, 0x808080)) << linha;
    } else {
      EXPECT_EQ(cor.second, 0) << linha;
      EXPECT_EQ(cor.first, linha.ends_with("@1") ? 0xF0F0F0 : 0xE0DED8) << linha;
    }
  }
}

TEST_F(CadastroCBO, ANewOccupationIsActiveAndABlankCodeIsRefusedByTheDatabase) {
  auto c = Abre();
  Clica(*c, "btnIncluir");
  EXPECT_EQ(c->Prop("dbxFLG_ATIVO", "checked"), true);
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "A descrição do CBO é obrigatória!");
  c->Change("dbeDE_CBO", "SEM CODIGO");
  Clica(*c, "btnSalvar");
  // The blank code has no message of its own here, so the test only requires that the save did not
  // report success.
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true) << "a refused save stays in the editing state";
  EXPECT_TRUE(b_.Linhas("SELECT CD_CBO FROM TU_CBO WHERE DE_CBO = 'SEM CODIGO'").empty());
  c->Change("dbeCD_CBO", "515105");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT CD_CBO, FLG_ATIVO FROM TU_CBO WHERE DE_CBO = 'SEM CODIGO'"), Linhas{"515105|T"});
  EXPECT_EQ(Lista(*c), Linhas{"515105"}) << "an empty list is searched by the saved description";
}

class CadastroCompetencia : public ::testing::Test {
 protected:
  void SetUp() override {
    // This period ends on 29/02/2024, so the next one follows only if it starts on 01/03/2024. The
    // step-by-step test relies on that.
    b_.Executa("INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('02', '2024', '2024-02-01', '2024-02-29')");
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre();
    c->Click("btnAbreComp");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbeMES"); }));
    return c;
  }
  // Types a competence into the record tab and saves it; the messages shown by the save.
  Linhas Salva(TestClient& c, const std::string& mes, const std::string& ano, const std::string& ini,
               const std::string& fim) {
    // Messages pile up over the session; the count taken before the save marks where the new ones
    // begin, and only those are returned.
    const size_t antes = MensagensDaSessao(c).size();
    // An empty argument leaves its box as it is, so successive calls complete or correct one
    // record instead of typing it anew.
    if (!mes.empty()) c.Change("dbeMES", mes);
    if (!ano.empty()) c.Change("dbeANO", ano);
    if (!ini.empty()) c.Change("dtpDT_INI", ini);
    if (!fim.empty()) c.Change("dtpDT_FIM", fim);
    Clica(c, "btnSalvar");
    const Linhas todas = MensagensDaSessao(c);
    return Linhas(todas.begin() + static_cast<long>(antes), todas.end());
  }
  Linhas Competencias() { return b_.Linhas("SELECT MES, ANO, DT_INI, DT_FIM FROM CBPA ORDER BY ANO, MES"); }
  BancosTabelas b_;
};

const std::string kLonga = "O Período informado para a competência é superior a 35 dias!";
const std::string kSegue = "A Data Inicial informada não confere com o Término da última competência cadastrada!";

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// The questions are compared this way, so text after the constant does not matter.
bool Comeca(const std::string& texto, const std::string& inicio) { return texto.rfind(inicio, 0) == 0; }

TEST_F(CadastroCompetencia, TheSaveChecksStepByStep) {
  auto c = Abre();
  EXPECT_EQ(c->Text("edAno"), std::to_string(Date::Today().Year()));
  Clica(*c, "btnIncluir");
  // Each call supplies a little more and expects exactly one message, which pins the order of the
  // checks: competence present, competence valid, start date, end date, and then the questions.
  EXPECT_EQ(Salva(*c, "", "", "", ""), Linhas{"A Competência é obrigatória!"});
  EXPECT_EQ(Salva(*c, "13", "2024", "", ""), Linhas{"A Competência informada é inválida!"});
  // Letters the browser would refuse, reaching the server anyway: the competence's own message, no
  // conversion error; the boxes take digits only.
  EXPECT_EQ(Salva(*c, "ab", "2024", "", ""), Linhas{"A Competência informada é inválida!"});
  EXPECT_EQ(Salva(*c, "3", "20x6", "", ""), Linhas{"A Competência informada é inválida!"});
  EXPECT_EQ(c->Prop("dbeMES", "chars"), "digits");
  EXPECT_EQ(c->Prop("dbeANO", "chars"), "digits");
  EXPECT_EQ(Salva(*c, "3", "2024", "", ""), Linhas{"A Data Inicial é obrigatória!"});
  // The month is padded although this save was refused for the missing start date.
  EXPECT_EQ(c->Text("dbeMES"), "03");
  EXPECT_EQ(Salva(*c, "", "", "02/03/2024", ""), Linhas{"A Data Final é obrigatória!"});

  // A start that does not follow the last end asks; "no" keeps editing.
  Linhas m = Salva(*c, "", "", "", "31/03/2024");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(Comeca(m[0], kSegue)) << m[0];
  Clica(*c, "btnNão");
  EXPECT_EQ(Competencias().size(), 1u);
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true);

  // The day after 29/02/2024 follows without a question; "3" is stored as "03".
  EXPECT_EQ(Salva(*c, "", "", "01/03/2024", ""), Linhas{"Registro salvo com sucesso!"});
  EXPECT_EQ(Competencias(), (Linhas{"02|2024|01/02/2024|29/02/2024", "03|2024|01/03/2024|31/03/2024"}));
  EXPECT_EQ(c->Text("edAno"), "2024") << "the list was empty: the year goes into the search";

  // 36 days ask, 35 do not.
  Clica(*c, "btnIncluir");
  // The length is the difference between the dates: 01/04 to 07/05 is 36 and asks, 01/04 to 06/05
  // is 35 and does not. The start follows 31/03/2024, so the other question stays away and a
  // single message is left.
  m = Salva(*c, "4", "2024", "01/04/2024", "07/05/2024");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(Comeca(m[0], kLonga)) << m[0];
  Clica(*c, "btnNão");
  EXPECT_EQ(Salva(*c, "", "", "", "06/05/2024"), Linhas{"Registro salvo com sucesso!"});

  // Altering asks neither question.
  Clica(*c, "btnPesquisa", {{"edAno", "2024"}, {"edMes", "02"}});
  Clica(*c, "btnAlterar");
  EXPECT_EQ(c->Prop("dbeANO", "disabled"), true);
  // On an insert this period could raise both questions: it spans 50 days, and 10/01/2024 does not
  // follow the last end, 06/05/2024.
  EXPECT_EQ(Salva(*c, "", "", "10/01/2024", "29/02/2024"), Linhas{"Registro salvo com sucesso!"});
  EXPECT_EQ(Competencias(), (Linhas{"02|2024|10/01/2024|29/02/2024", "03|2024|01/03/2024|31/03/2024",
                                    "04|2024|01/04/2024|06/05/2024"}));
}

TEST_F(CadastroCompetencia, AnsweringYesSavesAPeriodThatDoesNotFollow) {
  b_.Executa("DELETE FROM CBPA");
  auto c = Abre();
  Clica(*c, "btnIncluir");
  // With no competence stored the last end counts as day zero: the question comes too.
  Linhas m = Salva(*c, "1", "2024", "01/01/2024", "31/01/2024");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(Comeca(m[0], kSegue)) << m[0];
  // The answer itself completes the save; btnSalvar is not pressed again.
  Clica(*c, "btnSim");
  EXPECT_EQ(Competencias(), Linhas{"01|2024|01/01/2024|31/01/2024"});
  // No search is needed first: the record just saved is the one the delete acts on.
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja excluir a competência 01/2024 ?");
  Clica(*c, "btnSim");
  EXPECT_TRUE(Competencias().empty());
}

class PesquisaCompetencia : public CadastroCompetencia {
 protected:
  // Replaces the base SetUp without calling it, so the February row is absent and these four are
  // the only ones stored. They are inserted out of order, with December in two years, to make the
  // sorting visible.
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('01', '2024', '2024-01-01', '2024-01-31')",
             "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('12', '2024', '2024-12-01', '2024-12-31')",
             "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('11', '2024', '2024-11-01', '2024-11-30')",
             "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('12', '2023', '2023-12-01', '2023-12-31')",
         })
      b_.Executa(sql);
  }
  std::unique_ptr<TestClient> AbrePesquisa() {
    auto c = b_.Abre();
    c->Click("btnPesqComp");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("edConteudo"); }));
    return c;
  }
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmPesq_Competencia().cdsPesquisa; }, "COMPETENCIA");
  }
};

TEST_F(PesquisaCompetencia, ListsByMonthAndYearFromDecemberDown) {
  auto c = AbrePesquisa();
  EXPECT_EQ(c->Text("edConteudo"), std::to_string(Date::Today().Year()));
  EXPECT_EQ(c->Text("cmbOpcao"), "Contendo");
  EXPECT_EQ(c->Prop("btnok", "disabled"), true) << "nothing searched yet";
  struct Caso {
    std::string opcao, texto;
    Linhas esperado;
  };
  // Rows sort by month downwards and then by year upwards, hence 12/2023 before 12/2024. The text
  // searched has the form "12/2024", so "12" at the start selects a month and "2024" anywhere
  // selects a year.
  for (const Caso& k : {Caso{"Contendo", "2024", {"12/2024", "11/2024", "01/2024"}},
                        Caso{"Começando com", "12", {"12/2023", "12/2024"}},
                        Caso{"Contendo", "", {"12/2023", "12/2024", "11/2024", "01/2024"}},
                        Caso{"Contendo", "20'", {}}}) {
    Clica(*c, "btnPesquisa", {{"cmbOpcao", k.opcao}, {"edConteudo", k.texto}});
    EXPECT_EQ(Lista(*c), k.esperado) << k.texto;
    // btnok must be enabled exactly when the search found rows, so the two sides are compared as
    // booleans.
    EXPECT_EQ(c->Prop("btnok", "disabled") == true, k.esperado.empty()) << k.texto;
  }
  // The option is still "Contendo" from the last case, and "11/" occurs in one row only.
  Clica(*c, "btnPesquisa", {{"edConteudo", "11/"}});
  Clica(*c, "btnok");
  EXPECT_EQ(c->Text("lblResultado"), "1 11/2024");
}

TEST_F(PesquisaCompetencia, NovoOpensTheRegisterForOneQuickInsert) {
  auto c = AbrePesquisa();
  // The box starts with the current year; emptying it keeps the list checked at the end from being
  // narrowed to that year.
  Clica(*c, "btnIncluir", {{"edConteudo", ""}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeMES"); }));
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true) << "inserting at once";
  // 12/2024 exists: the database refuses it and the register stays open with the input.
  const Linhas m = Salva(*c, "12", "2024", "01/01/2025", "31/01/2025");
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m.back(), "Registro salvo com sucesso!");
  EXPECT_TRUE(c->Has("dbeMES"));
  EXPECT_EQ(c->Text("dtpDT_INI"), "01/01/2025");
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true);
  // Only month and year are corrected; the dates typed before the refusal are used. 01/01/2025
  // follows 31/12/2024, so no question comes up.
  EXPECT_EQ(Salva(*c, "1", "2025", "", ""), Linhas{"Registro salvo com sucesso!"});
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbeMES"); })) << "a successful save closes it";
  // The new row appears without another press of btnPesquisa, after 01/2024 because years rise
  // within a month.
  EXPECT_EQ(Lista(*c), (Linhas{"12/2023", "12/2024", "11/2024", "01/2024", "01/2025"}));
}

}  // namespace
}  // namespace orv
