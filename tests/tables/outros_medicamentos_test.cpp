// The attachment-type and other-medicine registers driven through the session protocol: searches, the
// required names, the creation mode and the merge of two medicines.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "model/u_classe_cadsocial_continuo.h"
#include "platform/web/controls.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tables/f_outros_medicamentos.h"
#include "tables/f_tipo_anexo.h"
#include "tables/u_cadastro.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MarcaLinhas;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// Gives the tests three ways in: the two registers as ordinary windows, and the medicine register
// as a modal form in creation mode.
class TfrmHospedeiroMedicamentos : public web::Form {
 public:
  TfrmHospedeiroMedicamentos() : Form("frmHospedeiro") {
    SetCaption("Teste");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnAbreTipo", "Tipos")->OnClick = [] { frmTipo_Anexo().Show(); };
    Add<web::Button>("btnAbreMed", "Medicamentos")->OnClick = [] { frmOutros_Medicamentos().Show(); };
    Add<web::Button>("btnNovoMed", "Novo medicamento")->OnClick = [this] {
      TfrmOutros_Medicamentos& f = frmOutros_Medicamentos();
      // Set before `ShowModal` and cleared afterwards, because the same form is also opened as an
      // ordinary window, where the creation mode must not be active.
      f.SetTag(kTagInsercaoRapida);
      const int r = f.ShowModal();
      f.SetTag(0);
      // Runs after the modal form has closed: the name of the new medicine is read back from
      // `edNome`. While the form is open the label stays empty, which the test of a refused save
      // relies on.
      lblResultado->SetCaption(std::to_string(r) + " " + f.edNome->Text());
    };
  }
  web::Label* lblResultado;
};

// Medicine 10 has two prescription rows and one continuous-use row, 11 has none, and 12 is
// inactive with one of each. In CADSOCIAL_CONTINUO the item number equals the medicine code, a
// rule the merge has to keep.
class Registros : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO, FLAG_ORIGEM) VALUES (1, 'EXAME DE SANGUE', 'P')",
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO, FLAG_ORIGEM) VALUES (2, 'RAIO X', 'P')",
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO, FLAG_ORIGEM) VALUES (3, 'LAUDO DO EXAME', 'P')",
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO, FLAG_ORIGEM) VALUES (4, 'TERMO D''ACORDO', 'P')",
             "INSERT INTO UNIDADE (UNID1, UNIDADE) VALUES ('CP', 'COMPRIMIDO')",
             "INSERT INTO APLICACAO_MEDICACAO (CD_APLICACAO, DE_APLICACAO) VALUES (1, 'ORAL')",
             "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('10', 'CHA DE ERVAS', 'CP', 'S')",
             "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('11', 'CHA DE CAMOMILA', 'CP', 'S')",
             "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('12', 'XAROPE CASEIRO', 'CP', 'N')",
             "INSERT INTO RECEITA_ITEM (CD_UNIDADE, ANO_RECEITA, CD_RECEITA, CD_ITEM, CD_MEDICAMENTO) VALUES (1, 2026, 1, 1, '10')",
             "INSERT INTO RECEITA_ITEM (CD_UNIDADE, ANO_RECEITA, CD_RECEITA, CD_ITEM, CD_MEDICAMENTO) VALUES (1, 2026, 2, 1, '10')",
             "INSERT INTO RECEITA_ITEM (CD_UNIDADE, ANO_RECEITA, CD_RECEITA, CD_ITEM, CD_MEDICAMENTO) VALUES (1, 2026, 2, 2, '12')",
             "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (7, 10, '10')",
             "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (8, 12, '12')",
         })
      b_.Executa(sql);
  }
  // Opens a register in a session of its own and waits for `campo`, which should be a control of
  // that register and not of the host.
  std::unique_ptr<TestClient> Abre(const std::string& botao, const std::string& campo) {
    auto c = b_.Abre("1", [] { return std::make_unique<TfrmHospedeiroMedicamentos>(); });
    c->Click(botao);
    EXPECT_TRUE(c->WaitFor([&] { return c->Has(campo); }));
    return c;
  }
  static Linhas Tipos(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmTipo_Anexo().cdsLista; }, "DE_TIPO_ANEXO");
  }
  static Linhas Medicamentos(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmOutros_Medicamentos().cdsLista; }, "CD_MEDICAMENTO");
  }
  // Lists who refers to which medicine as sorted text, so that a before and after can be compared
  // in one step. "uso " marks the continuous-use rows, which could otherwise be taken for
  // prescriptions.
  Linhas Usos() {
    Linhas out = b_.Linhas("SELECT CD_RECEITA || '/' || CD_ITEM || ' ' || CD_MEDICAMENTO FROM RECEITA_ITEM ORDER BY 1");
    for (const std::string& l :
         b_.Linhas("SELECT NMATRICULA || '/' || CD_ITEM || ' ' || CD_MEDICAMENTO FROM CADSOCIAL_CONTINUO ORDER BY 1"))
      out.push_back("uso " + l);
    return out;
  }
  BancosTabelas b_;
};

// Goes through search, insert, refusal, save and delete in one session; the counts further down
// build on the four rows of `SetUp`.
TEST_F(Registros, TypeSearchFindsTheWordAnywhereAndTheDescriptionIsRequired) {
  auto c = Abre("btnAbreTipo", "edNome");
  EXPECT_EQ(Tipos(*c), Linhas{}) << "the list stays empty until the first search";
  // The text is trimmed and matched anywhere: "  X  " also finds the X in EXAME. Results come in
  // key order, not alphabetical. Quotes are plain text, and the empty search placed last lists the
  // four rows, which also shows that the case before it deleted nothing.
  const std::pair<std::string, Linhas> casos[] = {
      {"exame", {"EXAME DE SANGUE", "LAUDO DO EXAME"}},
      {"  X  ", {"EXAME DE SANGUE", "RAIO X", "LAUDO DO EXAME"}},
      {"D'A", {"TERMO D'ACORDO"}},
      {"'; DELETE FROM TIPO_ANEXO --", {}},
      {"", {"EXAME DE SANGUE", "RAIO X", "LAUDO DO EXAME", "TERMO D'ACORDO"}},
  };
  for (const auto& [texto, esperado] : casos) {
    Clica(*c, "btnPesquisa", {{"edNome", texto}});
    EXPECT_EQ(Tipos(*c), esperado) << texto;
  }
  Clica(*c, "btnIncluir");
  // Blanks alone must count as an empty description, and the unchanged count of 4 below shows that
  // nothing was written.
  c->Change("dbeDE_TIPO_ANEXO", "   ");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O tipo de documento é obrigatório");
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM TIPO_ANEXO"), Linhas{"4"});
  c->Change("dbeDE_TIPO_ANEXO", "RECEITA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  const Linhas novo = b_.Linhas("SELECT ID_TIPO_ANEXO FROM TIPO_ANEXO WHERE DE_TIPO_ANEXO = 'RECEITA'");
  ASSERT_EQ(novo.size(), 1u);
  EXPECT_GT(std::stoi(novo[0]), 0) << "the key comes from the counter";
  // One logged entry for the one insert: the refused attempt leaves no trace in the log.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM LOG WHERE TABELA = 'TIPO_ANEXO'", true), Linhas{"1"});

  // Narrows the list to RAIO X, which makes it the current row; the question that follows must
  // name it, and the row is deleted after "btnSim".
  Clica(*c, "btnPesquisa", {{"edNome", "raio"}});
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja excluir o tipo de anexo RAIO X ?");
  Clica(*c, "btnSim");
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM TIPO_ANEXO WHERE ID_TIPO_ANEXO = 2"), Linhas{"0"});
}

// The direction of the merge depends on the cursor: 10 is clicked first and 11 last, so 11 is
// kept, although 10 is the one in use.
TEST_F(Registros, MergeKeepsTheLastClickedAndMovesPrescriptionsAndContinuousUse) {
  auto c = Abre("btnAbreMed", "edNome");
  Clica(*c, "btnPesquisa", {{"edNome", "cha"}});
  ASSERT_EQ(Medicamentos(*c), (Linhas{"10", "11"}));
  MarcaLinhas(*c, "dbgLista", {1, 2});
  Clica(*c, "btnUnificar");
  // The count covers prescriptions alone: medicine 10 has 2 of them, and the continuous-use row of
  // patient 7 is not added to make 3.
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "Deseja realmente substituir o medicamento: <br><br>10-CHA DE ERVAS com 2 referência(s)<br><br>Pelo "
            "medicamento: <br><br>11-CHA DE CAMOMILA com 0 referência(s)<br><br><br>Atenção, pois esta alteração "
            "não terá como ser desfeita!<br><br>Confirma mesmo assim? ?");
  Clica(*c, "btnSim");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Unificação realizada com sucesso!");
  // Patient 7 goes from item 10 with medicine 10 to item 11 with medicine 11. Rows of medicine 12
  // took no part and stay as they were.
  EXPECT_EQ(Usos(), (Linhas{"1/1 11", "2/1 11", "2/2 12", "uso 7/11 11", "uso 8/12 12"}))
      << "the continuous-use row takes the kept medicine's item number";
  EXPECT_EQ(b_.Linhas("SELECT CD_MEDICAMENTO FROM CADEST_OUTROS ORDER BY 1"), (Linhas{"11", "12"}));
  // The list is read again with the same search text, so 10 is gone and 12, whose name lacks
  // "CHA", still does not appear.
  EXPECT_EQ(Medicamentos(*c), Linhas{"11"});
}

// A patient who had both medicines keeps one row of the kept one; every moved row has the item number
// of its medicine, so that each patient's list saves again after an edit.
TEST_F(Registros, MergeLeavesOneContinuousUseRowPerPatientThatSavesAgain) {
  // Patient 21 uses both medicines, 22 only the one removed and 23 only the one kept. Changing the
  // code alone would leave patient 21 with two rows for medicine 11.
  for (const char* sql : {
           "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (21, 10, '10')",
           "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (21, 11, '11')",
           "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (22, 10, '10')",
           "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (23, 11, '11')",
       })
    b_.Executa(sql);
  auto c = Abre("btnAbreMed", "edNome");
  Clica(*c, "btnPesquisa", {{"edNome", "cha"}});
  ASSERT_EQ(Medicamentos(*c), (Linhas{"10", "11"}));
  MarcaLinhas(*c, "dbgLista", {1, 2});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Unificação realizada com sucesso!");
  // The limit of 20 leaves out patients 7 and 8 from `SetUp`, whose rows are covered by the
  // previous test.
  EXPECT_EQ(b_.Linhas("SELECT NMATRICULA || '/' || CD_ITEM || ' ' || CD_MEDICAMENTO FROM CADSOCIAL_CONTINUO "
                      "WHERE NMATRICULA > 20 ORDER BY 1"),
            (Linhas{"21/11 11", "22/11 11", "23/11 11"}));
  for (int paciente : {21, 22, 23}) {
    // Starts at -1, so the expectation of 0 can be met only by a save that really ran.
    int falhas = -1;
    c->Run([&] {
      Tdm& d = dm();
      // Loads and saves through the data module's own query and dataset, because a row can look
      // right in the table and still be refused when the register writes it back.
      d.AbreConsulta(d.cdsPacUso, TCadsocial_continuo::Classe().Get_SQL(kSGBD, 2),
                     {{"NMATRICULA", data::Variant(int64_t{paciente})}});
      d.cdsPacUso.Edit();
      d.cdsPacUso.FieldByName("POSOLOGIA").SetAsString("1 VEZ AO DIA");
      d.cdsPacUso.Post();
      falhas = d.GravaDados({&d.cdsPacUso});
      // Closed after each patient, as the same dataset is opened again with the next number.
      d.cdsPacUso.Close();
    });
    EXPECT_EQ(falhas, 0) << paciente;
  }
  EXPECT_EQ(b_.Linhas("SELECT NMATRICULA || '/' || CD_ITEM || ' ' || POSOLOGIA FROM CADSOCIAL_CONTINUO "
                      "WHERE NMATRICULA > 20 ORDER BY 1"),
            (Linhas{"21/11 1 VEZ AO DIA", "22/11 1 VEZ AO DIA", "23/11 1 VEZ AO DIA"}));
}

// The checks run in order on one open form, and the marks add up: row 1 is marked first, row 2
// later, and both are still marked for the final attempt.
TEST_F(Registros, MergeRefusesOtherThanTwoRowsOrACursorOnNeitherAndRollsBackAFailure) {
  auto c = Abre("btnAbreMed", "edNome");
  Clica(*c, "btnPesquisa");
  ASSERT_EQ(Medicamentos(*c), (Linhas{"10", "11", "12"}));
  const Linhas antes = Usos();
  const std::string instrucoes = "Para realizar a unificação de medicamentos, você precisa escolher dois medicamentos!";
  MarcaLinhas(*c, "dbgLista", {1});
  Clica(*c, "btnUnificar");
  EXPECT_TRUE(UltimaMensagemDaSessao(*c).starts_with(instrucoes)) << "one row";
  MarcaLinhas(*c, "dbgLista", {2});
  // Two rows are marked by now, but the cursor moves to medicine 12. With the cursor on neither of
  // them, there is nothing to tell which one should be kept.
  Clica(*c, "btnUltimo");
  Clica(*c, "btnUnificar");
  EXPECT_TRUE(UltimaMensagemDaSessao(*c).starts_with(instrucoes)) << "the cursor on neither marked row";
  EXPECT_EQ(Usos(), antes);

  b_.Executa("CREATE EXCEPTION E_MED_PRESO 'Medicamento preso'");
  // Makes the database refuse the delete of any medicine, which forces the merge to fail after the
  // user has confirmed it.
  b_.Executa("CREATE TRIGGER MED_PRESO FOR CADEST_OUTROS BEFORE DELETE AS BEGIN EXCEPTION E_MED_PRESO; END");
  // Puts the cursor back on medicine 10, one of the marked rows, so that the merge passes its
  // checks and gets as far as the refused delete.
  Clica(*c, "btnPrimeiro");
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  // Checks only that success is not announced; the wording of the error is left open.
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Unificação realizada com sucesso!");
  EXPECT_EQ(Usos(), antes) << "the moved references roll back with the refused delete";
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CADEST_OUTROS"), Linhas{"3"});
}

TEST_F(Registros, TheActiveBoxCodesAndTheCreationMode) {
  auto c = Abre("btnAbreMed", "edNome");
  // Joins the caption and the colour classes, so that a box with both colours at once, or with
  // none, fails the comparison as well.
  auto ativo = [&] {
    std::string v;
    c->Run([&] {
      web::DBCheckBox* x = frmOutros_Medicamentos().dbxFLG_ATIVO;
      v = std::string(x->HasCls("orv-texto-verde") ? "verde" : "") + (x->HasCls("orv-texto-vermelho") ? "vermelho" : "");
    });
    return c->Text("dbxFLG_ATIVO") + " " + v;
  };
  // A new medicine starts as active, before the user has touched the box.
  Clica(*c, "btnIncluir");
  EXPECT_EQ(ativo(), "Medicamento Ativo verde");
  c->Change("dbxFLG_ATIVO", "false");
  c->WaitIdle();
  EXPECT_EQ(ativo(), "Medicamento Inativo vermelho");

  // The codes are checked against their tables when the edit is left.
  struct Caso {
    std::string edit, valor, mensagem, descricao_edit, descricao;
  };
  // Each code is tried first with an unknown value and then with a valid one, so the second case
  // also shows that the edit recovers after having been cleared.
  const Caso casos[] = {
      {"dbeUNID1", "XX", "Unidade não encontrada!", "dbeUNIDADE", ""},
      {"dbeUNID1", "CP", "", "dbeUNIDADE", "COMPRIMIDO"},
      {"dbeCD_APLICACAO", "9", "Tipo de Aplicação não encontrada!", "dbeDE_APLICACAO", ""},
      {"dbeCD_APLICACAO", "1", "", "dbeDE_APLICACAO", "ORAL"},
  };
  for (const Caso& k : casos) {
    // A valid code produces no message, so the last one in the session would still be that of the
    // case before. Counting first tells a new message from an old one.
    const size_t vistas = MensagensDaSessao(*c).size();
    c->Change(k.edit, k.valor);
    c->Send(c->Id(k.edit), "exit", "", {{c->Id(k.edit), k.valor}});
    c->WaitIdle();
    const Linhas m = MensagensDaSessao(*c);
    EXPECT_EQ(m.size() > vistas ? m.back() : "", k.mensagem) << k.edit << " " << k.valor;
    EXPECT_EQ(c->Text(k.descricao_edit), k.descricao) << k.edit << " " << k.valor;
    if (!k.mensagem.empty()) { EXPECT_EQ(c->Text(k.edit), "") << "a code not found is cleared"; }
  }
  // The insert has to be cancelled and the window closed, because the creation mode below shows
  // the same form again.
  Clica(*c, "btnCancelar");
  Clica(*c, "btnSair");

  // Creation mode: a failed save keeps the form and what was typed; a good one closes it with the name.
  b_.Executa("CREATE EXCEPTION E_NOME_RUIM 'Nome recusado'");
  // Refuses one particular name, so the same form can fail with RECUSADO and then succeed with CHA
  // VERDE without the trigger being dropped.
  b_.Executa(
      "CREATE TRIGGER NOME_RUIM FOR CADEST_OUTROS BEFORE INSERT AS BEGIN IF (NEW.DISC1 = 'RECUSADO') THEN EXCEPTION "
      "E_NOME_RUIM; END");
  c->Click("btnNovoMed");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeDISC1"); }));
  c->WaitIdle();
  EXPECT_EQ(c->Prop("tsCadastro", "notab"), true) << "the list tab is hidden";
  // Three attempts in a row: no name, a name the database refuses, and a good one. The form must
  // stay usable after the first two.
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O nome do medicamento é obrigatório!");
  Clica(*c, "btnSalvar", {{"dbeDISC1", "RECUSADO"}});
  EXPECT_TRUE(c->Has("dbeDISC1")) << "a refused save keeps the form open";
  EXPECT_EQ(c->Text("dbeDISC1"), "RECUSADO");
  // An empty label means `ShowModal` has not returned, so the refused save did not hand a result
  // to the caller.
  EXPECT_EQ(c->Text("lblResultado"), "");
  Clica(*c, "btnSalvar", {{"dbeDISC1", "CHA VERDE"}});
  // The host writes the modal result, a blank and the name, so this text appears only once the
  // form has closed with result 1.
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "1 CHA VERDE"; })) << c->Text("lblResultado");
  EXPECT_EQ(b_.Linhas("SELECT DISC1, FLG_ATIVO FROM CADEST_OUTROS WHERE DISC1 LIKE 'CHA V%'"),
            Linhas{"CHA VERDE|S"});
}

TEST_F(Registros, ThePrintoutsListTheSearchedRowsWithTheirCount) {
  // The check reads the text of the PDF with an external tool; on a machine without it the test is
  // skipped, not failed.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    std::string abre, campo, busca;
    std::vector<std::string> partes;
    std::string quantidade;
  };
  // The first case searches, so a printout that ignored the filter would count 4 and not 2. The
  // second leaves the text empty and expects 3, which includes the inactive XAROPE CASEIRO.
  const Caso casos[] = {
      {"btnAbreTipo", "dbeDE_TIPO_ANEXO", "EXAME", {"Relação de Tipos de Documento Anexo", "Código", "Descrição",
       "EXAME DE SANGUE", "LAUDO DO EXAME"}, "2"},
      {"btnAbreMed", "dbeDISC1", "", {"Relação de Outros Medicamentos", "Unidade", "CHA DE ERVAS", "XAROPE CASEIRO",
       "CP"}, "3"},
  };
  for (const Caso& k : casos) {
    // A new client for each case, so the cache directory searched below is that of the session
    // which has just printed.
    auto c = Abre(k.abre, k.campo);
    Clica(*c, "btnPesquisa", {{"edNome", k.busca}});
    Clica(*c, "btnImprimir");
    std::filesystem::path pdf;
    for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
      if (e.path().extension() == ".pdf") pdf = e.path();
    // Fatal, because there is no text to extract without a file; the last message of the session
    // tells why nothing was printed.
    ASSERT_FALSE(pdf.empty()) << k.abre << " " << UltimaMensagemDaSessao(*c);
    const std::string texto = report::test::PdfText(pdf);
    for (const std::string& parte : k.partes) EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    // The word boundary keeps an expected 2 from matching 20, and `\s+` allows for whatever
    // spacing the text extraction puts after the label.
    EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+" + k.quantidade + "\\b"))) << texto;
  }
}

}  // namespace
}  // namespace orv
