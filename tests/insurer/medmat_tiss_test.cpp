// The TISS coding of stock drugs and materials: the four lists of active products by code, the codes typed
// and saved (or kept on "No", or kept with the error when the database refuses them), Cancelar, no row
// added, and the prints.
#include <gtest/gtest.h>

#include <filesystem>

#include "insurer/f_medicamento_material_tiss.h"
#include "billing/u_dm_ovlu.h"
#include "shell/u_sessao.h"
#include "tests/platform/report/run_tool.h"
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
using ListaDoForm = data::TClientDataSet TfrmMedMat_TISSDados::*;

// Start form of the test session. Its button shows the coding form from inside the session, so the
// tests reach that form by a click and then act on the session's own instance.
class TfrmChamaTiss : public web::Form {
 public:
  TfrmChamaTiss() : web::Form("frmChamaTiss") {
    Add<web::Button>("btnAbre", "Codificação")->OnClick = [] { frmMedMat_TISS().Show(); };
  }
};

// GoogleTest builds a new fixture object for each test, so b_ and the rows of SetUp are made again
// each time. The tests count on this: one saves codes and another adds a trigger to CADEST.
class CodificacaoTiss : public ::testing::Test {
 protected:
  // Each row stands for one case. 00001 and 00010 have a code, 00002 has an empty one, and 00003
  // and 00011 have none at all. 00004 and 00012 are inactive, so they must stay out of the lists
  // whether coded or not. 00003 also carries the key 678123450001, which is CD_LABO 678, CD_MEDI
  // 12345 and CD_APRE 0001 of the BRASINDICE row joined in that order.
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, CD_CADEST_TISS) "
             "VALUES ('00001', 1, 'AMOXICILINA', 'CX', 'P', 'T', 'T1')",
             "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, CD_CADEST_TISS) "
             "VALUES ('00002', 2, 'BUSCOPAN', 'AMP', 'P', 'T', '')",
             "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, BRASINDICE) "
             "VALUES ('00003', 3, 'CEFALEXINA', 'CP', 'P', 'T', '678123450001')",
             "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO, CD_CADEST_TISS) "
             "VALUES ('00004', 4, 'DIPIRONA', 'P', 'F', 'T4')",
             "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO, CD_CADEST_TISS) "
             "VALUES ('00010', 10, 'GAZE', 'M', 'T', 'T10')",
             "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO) VALUES ('00011', 11, 'LUVA', 'M', 'T')",
             "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO) "
             "VALUES ('00012', 12, 'ESPARADRAPO', 'M', 'F')",
             "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, CD_TISS) "
             "VALUES ('12345', '678', '0001', 'CEFALEXINA 500', 'B77')",
         })
      b_.Executa(sql);
  }
  // Returns once the grid dbgMedNC is on the page, because the helpers below read the datasets of
  // a form that must already be open.
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<TfrmChamaTiss>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbgMedNC"); }));
    return c;
  }
  // The list is passed as a member pointer and resolved inside the callback, so the caller needs
  // no form object. The fields of a row are joined with "|": a coded drug reads "00001|T1" and one
  // without a code "00002|".
  static Linhas L(TestClient& c, ListaDoForm lista, const std::string& campos = "CADPRO|CD_CADEST_TISS") {
    return Coluna(c, [lista]() -> data::TClientDataSet& { return frmMedMat_TISS().*lista; }, campos);
  }
  // Counts the changes that the dataset holds but has not yet saved. The count is taken through
  // Run, in the session that owns the form.
  static int Pendentes(TestClient& c, ListaDoForm lista) {
    int n = 0;
    c.Run([&] { n = (frmMedMat_TISS().*lista).ChangeCount(); });
    return n;
  }
  // Sends the edit event of a grid cell. Rows count from 1, so "2" in dbgMedNC is 00003. The code
  // only reaches the dataset here; storing it takes btnSalvar and a "Sim".
  static void Codifica(TestClient& c, const std::string& grade, const std::string& linha, const std::string& codigo) {
    c.Send(c.Id(grade), "edit", codigo, {}, {{"r", linha}, {"f", "CD_CADEST_TISS"}});
    c.WaitIdle();
  }
  BancosTabelas b_;
};

TEST_F(CodificacaoTiss, ActiveProductsAreListedByGroupAndCode) {
  auto c = Abre();
  struct Caso {
    ListaDoForm lista;
    std::string contador;
    Linhas linhas;
  };
  const Caso casos[] = {
      {&TfrmMedMat_TISSDados::cdsMedC, "pnRecnoMedC", {"00001|T1"}},
      // An empty code counts as none; the Brasindice column is the linked row's TISS code.
      {&TfrmMedMat_TISSDados::cdsMedNC, "pnRecnoMedNc", {"00002|", "00003|"}},
      {&TfrmMedMat_TISSDados::cdsMatC, "pnRecnoMatC", {"00010|T10"}},
      {&TfrmMedMat_TISSDados::cdsMatNC, "pnRecnoMatNc", {"00011|"}},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(L(*c, k.lista), k.linhas) << k.contador;
    // The counter gives the current row and the total, followed by seven spaces that are part of
    // the expected text.
    EXPECT_EQ(c->Text(k.contador), "Item 1 de " + std::to_string(k.linhas.size()) + "       ") << k.contador;
  }
  // BUSCOPAN has no BRASINDICE key, so its CD_TISS is blank, while CEFALEXINA gets B77 through the
  // joined key.
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC, "DISC1|UNID1|CD_TISS"),
            (Linhas{"BUSCOPAN|AMP|", "CEFALEXINA|CP|B77"}));

  // Only "Código TISS" of the lists to code is editable.
  auto editaveis = [&](const std::string& grade) {
    Linhas out;
    // A column description holds the key "e" only when the column can be edited; "f" is its field
    // name.
    for (const auto& col : c->Prop(grade, "cols"))
      if (col.contains("e")) out.push_back(col.value("f", ""));
    return out;
  };
  EXPECT_EQ(editaveis("dbgMedNC"), Linhas{"CD_CADEST_TISS"});
  EXPECT_EQ(editaveis("dbgMatNC"), Linhas{"CD_CADEST_TISS"});
  EXPECT_TRUE(editaveis("dbgMedC").empty());

  // The search goes to the first description beginning with the text; no row is added below the last.
  c->Change("edPesquisa_Med_Nao_Codificados", "cef");
  c->WaitIdle();
  // The search moves the current row and filters nothing, so both drugs are still listed.
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC, "CADPRO").size(), 2u);
  std::string atual;
  c->Run([&] { atual = frmMedMat_TISS().cdsMedNC.FieldByName("CADPRO").AsString(); });
  EXPECT_EQ(atual, "00003");
  // Key 40 is the down arrow, pressed on the last row, where a grid that allows inserts would
  // append an empty one.
  c->Send(c->Id("dbgMedNC"), "key", "40", {}, {{"r", "2"}});
  c->WaitIdle();
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC), (Linhas{"00002|", "00003|"}));
  EXPECT_EQ(Pendentes(*c, &TfrmMedMat_TISSDados::cdsMedNC), 0);
}

TEST_F(CodificacaoTiss, ASavedCodeMovesToTheCodedList) {
  auto c = Abre();
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não existem alterações a serem salvas!");

  // One edit in each of two lists, so a single save has to cover both datasets.
  Codifica(*c, "dbgMedNC", "2", "T3");
  Codifica(*c, "dbgMatNC", "1", "T11");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Confirma alterações?");
  Clica(*c, "btnNao");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnNao"); }));
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC), (Linhas{"00002|", "00003|T3"})) << "No keeps the typed codes";
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMatNC), Linhas{"00011|T11"});
  // The column is still null in the database and reads as an empty string.
  EXPECT_EQ(b_.Linhas("SELECT CD_CADEST_TISS FROM CADEST WHERE CADPRO = '00003'"), Linhas{""});

  Clica(*c, "btnSalvar");
  Clica(*c, "btnSim");
  EXPECT_EQ(b_.Linhas("SELECT CADPRO, CD_CADEST_TISS FROM CADEST WHERE CADPRO IN ('00003', '00011') ORDER BY 1"),
            (Linhas{"00003|T3", "00011|T11"}));
  // After the save the rows change lists: 00003 joins the coded drugs, and the list of materials
  // to code is left empty.
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedC), (Linhas{"00001|T1", "00003|T3"}));
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC), Linhas{"00002|"});
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMatNC), Linhas{});
  EXPECT_EQ(c->Text("pnRecnoMatNc"), "Item 0 de 0       ");

  // The print of an empty page, and of a page with rows under its title.
  c->Run([] {
    // The print follows the active page at both levels, so the outer and the inner tab are set.
    // MatNC has just lost its only row.
    TfrmMedMat_TISS& f = frmMedMat_TISS();
    f.pgcPrincipal->SetActivePage(f.tsMateriais);
    f.pgcMat->SetActivePage(f.MatNC.pagina);
  });
  // Counting the messages before the click proves that the text checked next comes from this
  // print.
  const size_t antes = MensagensDaSessao(*c).size();
  Clica(*c, "btnImprimir");
  ASSERT_EQ(MensagensDaSessao(*c).size(), antes + 1);
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não há dados para impressão!");
  // The skip ends the test here; the checks above have already run.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  c->Run([] {
    TfrmMedMat_TISS& f = frmMedMat_TISS();
    f.pgcPrincipal->SetActivePage(f.tsMedicamentos);
    f.pgcMed->SetActivePage(f.MedC.pagina);
  });
  Clica(*c, "btnImprimir");
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"RELATÓRIO DE MEDICAMENTOS JÁ CODIFICADOS COM O CÓDIGO TISS/TUSS", "Cód.Red.",
                            "AMOXICILINA", "CEFALEXINA", "B77", "Quantidade:", "Impresso em: "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  // BUSCOPAN still has no code, so it must not appear in the print of coded drugs.
  EXPECT_EQ(texto.find("BUSCOPAN"), std::string::npos) << texto;
}

TEST_F(CodificacaoTiss, ARefusedSaveKeepsTheTypedCodesUntilCancelar) {
  b_.Executa("CREATE EXCEPTION E_TISS_RECUSADO 'codigo TISS recusado'");
  b_.Executa(
      "CREATE TRIGGER CADEST_RECUSA_TISS FOR CADEST BEFORE UPDATE AS BEGIN IF (NEW.CD_CADEST_TISS = 'RUIM') "
      "THEN EXCEPTION E_TISS_RECUSADO; END");
  auto c = Abre();
  // T2 is acceptable and only RUIM trips the trigger, so a drug code left in the table would show
  // that the two lists were not saved together.
  Codifica(*c, "dbgMedNC", "1", "T2");
  Codifica(*c, "dbgMatNC", "1", "RUIM");
  Clica(*c, "btnSalvar");
  Clica(*c, "btnSim");
  EXPECT_NE(UltimaMensagemDaSessao(*c).find("codigo TISS recusado"), std::string::npos) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(b_.Linhas("SELECT CADPRO, CD_CADEST_TISS FROM CADEST WHERE CADPRO IN ('00002', '00011') ORDER BY 1"),
            (Linhas{"00002|", "00011|"}))
      << "one transaction: the drug's code is not stored either";
  // The refused save leaves both edits pending, so the user can correct the code or cancel.
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC), (Linhas{"00002|T2", "00003|"}));
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMatNC), Linhas{"00011|RUIM"});

  Clica(*c, "btnCancelar");
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMedNC), (Linhas{"00002|", "00003|"}));
  EXPECT_EQ(L(*c, &TfrmMedMat_TISSDados::cdsMatNC), Linhas{"00011|"});
  // This message shows that Cancelar also emptied the pending changes, beyond restoring the
  // displayed values.
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não existem alterações a serem salvas!");
}

}  // namespace
}  // namespace orv
