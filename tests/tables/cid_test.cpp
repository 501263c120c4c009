// The CID register and the CID lookup driven through the session protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "billing/u_dm_ovlu.h"
#include "tables/f_cid.h"
#include "tables/f_pesq_cid.h"
#include "tables/u_cadastro.h"
#include "tables/u_pesquisa.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

class CadastroCID : public ::testing::Test {
 protected:
  void SetUp() override {
    b_ = std::make_unique<BancosTabelas>();
    // The rows differ in what the searches must tell apart: A00 has no point, Z99.9 is inactive,
    // and A10.0 and B10.1 share "10" in the code and "DEZ" in the text. They are not inserted in
    // code order, so a sorted list is not just insertion order. The procedure is linked to one
    // active and one inactive code.
    for (const char* sql : {
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A01.1', 'FEBRE PARATIFOIDE A', 'A', 'S')",
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A00.0', 'COLERA CLASSICA', 'A', 'S')",
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A00', 'COLERA', 'A', 'S')",
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A10.0', 'DEZ PRIMEIRO', 'M', 'S')",
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('B10.1', 'DEZ SEGUNDO', 'F', 'S')",
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('C00.1', 'QUEDA D''AGUA', 'A', 'S')",
             "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('Z99.9', 'INATIVA DEZ', 'A', 'N')",
             "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'A00.0')",
             "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'Z99.9')",
             "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
             "INSERT INTO USUARIOS (CODIGO, NOME) VALUES (5, 'ANA')",
             "INSERT INTO USUARIOS (CODIGO, NOME) VALUES (6, 'BETO')",
         })
      b_->Executa(sql);
  }

  // Returns once the code edit exists, but with no search made, so the list is still empty. Tests
  // that need rows click btnPesquisa themselves.
  std::unique_ptr<TestClient> AbreCID(const std::string& usuario = "1") {
    auto c = b_->Abre(usuario);
    c->Click("btnAbreCID");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("edCodigo"); }));
    return c;
  }
  // The codes of the register's list, in its order, and the record tab's code.
  static std::vector<std::string> Lista(TestClient& c) {
    std::vector<std::string> out;
    c.Run([&] {
      data::TClientDataSet& l = frmCID().cdsLista;
      // Before the first search the dataset may be closed; that counts as an empty list.
      if (!l.Active()) return;
      // Reading the list moves its cursor, and tests go on to use the current row. The record
      // number is therefore saved and restored, with the controls disabled so that the walk does
      // not show on the form. An empty list has no record to go back to, hence the test on rec.
      const int rec = l.RecNo();
      l.DisableControls();
      for (l.First(); !l.Eof(); l.Next()) out.push_back(l.FieldByName("CD_CID").AsString());
      if (rec > 0) l.SetRecNo(rec);
      l.EnableControls();
    });
    return out;
  }
  // Reads the record dataset in the data module, not the list, so comparing it with Lista shows
  // whether moving in the list really loaded the record. A closed or empty dataset gives an empty
  // string.
  static std::string Registro(TestClient& c, const std::string& campo = "CD_CID") {
    std::string v;
    c.Run([&] {
      data::TClientDataSet& r = dmOvlu().cdsCID;
      if (r.Active() && !r.IsEmpty()) v = r.FieldByName(campo).AsString();
    });
    return v;
  }
  static bool Visivel(TestClient& c, const std::string& nome) {
    // A control whose hidden property was never sent counts as visible.
    const auto h = c.Prop(nome, "hidden");
    return h.is_null() || h == false;
  }

  std::unique_ptr<BancosTabelas> b_;
};

TEST_F(CadastroCID, SearchListsCodesWithAPointByCodeAndTextAsValues) {
  struct Caso {
    std::string codigo, nome;
    std::vector<std::string> esperado;
  };
  // The register leaves out A00, which has no point, but does list the inactive Z99.9. Code and
  // text must both match: "DEZ" alone finds three rows, and adding "A1" leaves A10.0. A quote in
  // either edit is part of the searched text.
  const Caso casos[] = {
      {"", "", {"A00.0", "A01.1", "A10.0", "B10.1", "C00.1", "Z99.9"}},
      {"A0", "", {"A00.0", "A01.1"}},
      {"", "dez", {"A10.0", "B10.1", "Z99.9"}},
      {"", "D'AGUA", {"C00.1"}},
      {"A'", "", {}},
      {"A1", "DEZ", {"A10.0"}},
  };
  auto c = AbreCID();
  for (const Caso& k : casos) {
    Clica(*c, "btnPesquisa", {{"edCodigo", k.codigo}, {"edNome", k.nome}});
    EXPECT_EQ(Lista(*c), k.esperado) << k.codigo << "/" << k.nome;
    // The navigation panel shows only while there are rows to move through.
    EXPECT_EQ(Visivel(*c, "pnNavegar"), !k.esperado.empty()) << k.codigo << "/" << k.nome;
    if (!k.esperado.empty()) {
      EXPECT_EQ(Registro(*c), k.esperado.front()) << "the record tab shows the list's row";
      EXPECT_EQ(c->Text("lblRegistro"), "1/" + std::to_string(k.esperado.size()));
    }
  }
  // Enter in the description edit searches too.
  c->Send(c->Id("edNome"), "enter", "PARATIFOIDE", {{c->Id("edCodigo"), ""}});
  c->WaitIdle();
  EXPECT_EQ(Lista(*c), std::vector<std::string>{"A01.1"});
}

TEST_F(CadastroCID, NavigationLoadsEachRowAndInactiveRowsAreGrey) {
  auto c = AbreCID();
  Clica(*c, "btnPesquisa");
  Clica(*c, "btnUltimo");
  EXPECT_EQ(Registro(*c), "Z99.9");
  EXPECT_EQ(c->Text("lblRegistro"), "6/6");
  // Each move must also reload the record. The list is in code order, so the row before Z99.9 is
  // C00.1 and the second row is A01.1.
  Clica(*c, "btnAnterior");
  EXPECT_EQ(Registro(*c), "C00.1");
  Clica(*c, "btnPrimeiro");
  Clica(*c, "btnProximo");
  EXPECT_EQ(Registro(*c), "A01.1");
  // The colours start at -1 so that an untouched value can be recognised. The handler is called
  // directly on the last row, inactive Z99.9, and on the first, active A00.0; only the inactive
  // one may change the font colour.
  int fundo = -1, fonte = -1, fundo_ativo = -1, fonte_ativo = -1;
  c->Run([&] {
    TfrmCID& f = frmCID();
    f.cdsLista.Last();
    f.dbgLista->OnRowColor(f.cdsLista, fundo, fonte);
    f.cdsLista.First();
    f.dbgLista->OnRowColor(f.cdsLista, fundo_ativo, fonte_ativo);
  });
  EXPECT_NE(fonte, -1) << "an inactive row has its own colour";
  EXPECT_EQ(fonte_ativo, -1);
}

TEST_F(CadastroCID, SaveChecksRequiredFieldsAndAFailedSaveKeepsEditing) {
  auto c = AbreCID();
  Clica(*c, "btnIncluir");
  // The first save runs on an empty form and meets the required-field check. The second has its
  // fields filled but repeats an existing code.
  Clica(*c, "btnSalvar");
  c->Change("dbeCD_CID", "A00.0");
  c->Change("dbeDESCRICAO", "DUPLICADO");
  Clica(*c, "btnSalvar");
  auto m = MensagensDaSessao(*c);
  // One message from each save at least. Only the first text is compared, since it is the form's
  // own.
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m.front(), "O código da doença é obrigatório!");
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true) << "a refused save stays in the editing state";
  EXPECT_EQ(b_->Linhas("SELECT DESCRICAO FROM CID WHERE CD_CID = 'A00.0'"), std::vector<std::string>{"COLERA CLASSICA"});
}

TEST_F(CadastroCID, InsertIntoAnEmptyListShowsTheNewRowAndLogsIt) {
  auto c = AbreCID();
  Clica(*c, "btnIncluir");
  c->Change("dbeCD_CID", "X01.0");
  c->Change("dbeDESCRICAO", "NOVA DOENCA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // After the insert the form puts the new description in the search edit, which is why a list
  // that was never searched now holds exactly the new row.
  EXPECT_EQ(c->Text("edNome"), "NOVA DOENCA");
  EXPECT_EQ(Lista(*c), std::vector<std::string>{"X01.0"});
  EXPECT_EQ(Registro(*c), "X01.0");
  EXPECT_EQ(b_->Linhas("SELECT DESCRICAO FROM CID WHERE CD_CID = 'X01.0'"), std::vector<std::string>{"NOVA DOENCA"});
  EXPECT_EQ(b_->Linhas("SELECT TABELA FROM LOG", true), std::vector<std::string>{"CID"});
}

TEST_F(CadastroCID, CancelAfterAlterShowsTheStoredValues) {
  auto c = AbreCID();
  // "A01" matches A01.1 alone, so that is the row being altered.
  Clica(*c, "btnPesquisa", {{"edCodigo", "A01"}});
  Clica(*c, "btnAlterar");
  EXPECT_EQ(c->Prop("dbeCD_CID", "disabled"), true) << "the key cannot change";
  c->Change("dbeDESCRICAO", "MUDADA");
  // Proves that the edit had reached the dataset before the cancel. Without this, the checks below
  // would also pass if the change had never arrived.
  EXPECT_EQ(Registro(*c, "DESCRICAO"), "MUDADA");
  Clica(*c, "btnCancelar");
  EXPECT_EQ(Registro(*c, "DESCRICAO"), "FEBRE PARATIFOIDE A");
  EXPECT_EQ(c->Text("dbeDESCRICAO"), "FEBRE PARATIFOIDE A");
  EXPECT_EQ(b_->Linhas("SELECT DESCRICAO FROM CID WHERE CD_CID = 'A01.1'"),
            std::vector<std::string>{"FEBRE PARATIFOIDE A"});
}

TEST_F(CadastroCID, DeletingTheLastRowAndTheOnlyRow) {
  auto c = AbreCID();
  // Two rows match, A00.0 and A01.1, so the two deletions cover first the last row of a list and
  // then its only row.
  Clica(*c, "btnPesquisa", {{"edCodigo", "A0"}});
  Clica(*c, "btnUltimo");
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja excluir a doença FEBRE PARATIFOIDE A ?");
  Clica(*c, "btnSim");
  EXPECT_EQ(Lista(*c), std::vector<std::string>{"A00.0"});
  EXPECT_EQ(Registro(*c), "A00.0") << "the cursor stands on the new last row";
  Clica(*c, "btnExcluir");
  Clica(*c, "btnSim");
  EXPECT_TRUE(Lista(*c).empty());
  EXPECT_FALSE(Visivel(*c, "pnNavegar"));
  // A00 also starts with A0 but was never in the list, so it must survive: a deletion removes the
  // selected code and not everything the search text matches.
  EXPECT_EQ(b_->Linhas("SELECT CD_CID FROM CID WHERE CD_CID STARTING WITH 'A0' ORDER BY 1"),
            std::vector<std::string>{"A00"});
  // With nothing left to select, the button answers with a message and asks no question.
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Nenhum registro foi selecionado!");
}

TEST_F(CadastroCID, RightsShowTheButtonsOfThePermissionRow) {
  b_->Executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, INC, ALT, EXC) VALUES (5, 'F_CID', 'S', 'S', 'N')");
  struct Caso {
    std::string usuario;
    bool excluir;
  };
  // User 5 has a permission row that denies deletion only. User 6 has no row for this screen, and
  // then all three buttons show.
  for (const Caso& k : {Caso{"5", false}, Caso{"6", true}}) {
    auto c = AbreCID(k.usuario);
    EXPECT_TRUE(Visivel(*c, "btnIncluir")) << k.usuario;
    EXPECT_TRUE(Visivel(*c, "btnAlterar")) << k.usuario;
    EXPECT_EQ(Visivel(*c, "btnExcluir"), k.excluir) << k.usuario;
  }
}

TEST_F(CadastroCID, ThePrintoutShowsTitleCountAndIssueTime) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  auto c = AbreCID();
  // No search has been made yet, so there is nothing to print and the click must pass without a
  // message.
  Clica(*c, "btnImprimir");
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << "an empty list prints nothing";
  // "A" lists A00.0, A01.1 and A10.0. A00 is left out for lack of a point, which is why the
  // printed count below is 3 and not 4.
  Clica(*c, "btnPesquisa", {{"edCodigo", "A"}});
  Clica(*c, "btnImprimir");
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"Relação de Doenças (C.I.D. 10)", "A00.0", "A10.0", "FEBRE PARATIFOIDE A", "Quantidade:",
                            "Emitido em "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+3\\b"))) << texto;
}

TEST(PosicaoAposPesquisa, KeepsTheNumberOrTheOneBeforeIt) {
  struct Caso {
    int anterior, total, esperado;
  };
  // A position that still exists is kept, as 3 of 5. One just past the end steps back, so 5 with 4
  // rows gives 4, which is the case after deleting the last row. Anything further out gives 1, and
  // the result is 1 even for an empty list.
  for (const Caso& k : {Caso{3, 5, 3}, Caso{5, 4, 4}, Caso{9, 3, 1}, Caso{1, 0, 1}, Caso{0, 4, 1}})
    EXPECT_EQ(PosicaoAposPesquisa(k.anterior, k.total), k.esperado) << k.anterior << "/" << k.total;
}

TEST(IndicePreferencia, ANonNumberCountsAsTheDefault) {
  struct Caso {
    std::string valor;
    int esperado;
  };
  // The second argument is the number of choices, so only 0 and 1 are valid here. Numbers outside
  // that range, such as 7 and -1, and text that is only partly a number, such as "1a", give 0.
  for (const Caso& k : {Caso{"1", 1}, Caso{"0", 0}, Caso{"X", 0}, Caso{"", 0}, Caso{"1a", 0}, Caso{"7", 0},
                        Caso{"-1", 0}})
    EXPECT_EQ(IndicePreferencia(k.valor, 2), k.esperado) << k.valor;
}

// --- the lookup ---

const char* const kCampos[] = {"Descrição", "Código"};
// The order matters: positions in these two arrays are the indexes stored as user preferences,
// where 1 means "Código" for the field and "Contendo" for the option.
const char* const kOpcoes[] = {"Começando", "Contendo"};

// Inherits the register's test data. Its own Lista hides the inherited one, so in these tests the
// plain name reads the lookup's dataset instead of the register's.
class PesquisaCID : public CadastroCID {
 protected:
  // The procedure code is sent together with the click. An empty one opens the lookup without the
  // compatibility filter.
  std::unique_ptr<TestClient> AbrePesquisa(const std::string& procedimento, const std::string& usuario = "1") {
    auto c = b_->Abre(usuario);
    Clica(*c, "btnPesqCID", {{"edProc", procedimento}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("edConteudo"); }));
    return c;
  }
  static std::vector<std::string> Lista(TestClient& c) {
    std::vector<std::string> out;
    c.Run([&] {
      data::TClientDataSet& l = frmPesq_CID().cdsPesquisa;
      if (!l.Active()) return;
      const int rec = l.RecNo();
      l.DisableControls();
      for (l.First(); !l.Eof(); l.Next()) out.push_back(l.FieldByName("CD_CID").AsString());
      if (rec > 0) l.SetRecNo(rec);
      l.EnableControls();
    });
    return out;
  }
};

TEST_F(PesquisaCID, SearchesActiveCodesByFieldAndOption) {
  struct Caso {
    int campo, opcao;
    std::string texto;
    std::vector<std::string> esperado;
  };
  // The first two numbers index kCampos and kOpcoes. "SEGUNDO" is found when contained in a
  // description but not as its beginning. The empty text lists all six active codes: unlike the
  // register, the lookup includes A00 and leaves out Z99.9.
  const Caso casos[] = {
      {1, 1, "10", {"A10.0", "B10.1"}},
      {1, 1, "A10.0", {"A10.0"}},
      {0, 0, "dez", {"A10.0", "B10.1"}},
      {0, 1, "SEGUNDO", {"B10.1"}},
      {0, 0, "SEGUNDO", {}},
      {0, 1, "D'AGUA", {"C00.1"}},
      {1, 0, "", {"A00", "A00.0", "A01.1", "A10.0", "B10.1", "C00.1"}},
  };
  auto c = AbrePesquisa("");
  EXPECT_FALSE(c->Prop("pnAdicional", "hidden").is_null()) << "no procedure, no compatibility filter";
  for (const Caso& k : casos) {
    Clica(*c, "btnPesquisa",
          {{"cmbCampo", kCampos[k.campo]}, {"cmbOpcao", kOpcoes[k.opcao]}, {"edConteudo", k.texto}});
    EXPECT_EQ(Lista(*c), k.esperado) << k.texto;
    // OK is disabled exactly when there is no row to return.
    EXPECT_EQ(c->Prop("btnok", "disabled") == true, k.esperado.empty()) << k.texto;
    EXPECT_EQ(c->Text("pnRecNo"), k.esperado.empty() ? "0/0" : "1/" + std::to_string(k.esperado.size()));
  }
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"cmbOpcao", "Começando"}, {"edConteudo", "B"}});
  // A double click accepts the current row just as OK does: the host shows 1 and the code.
  c->Send(c->Id("dbgLista"), "dblclick");
  c->WaitIdle();
  EXPECT_EQ(c->Text("lblResultado"), "1 B10.1");
}

TEST_F(PesquisaCID, CompatibilityFilterStartsTheSearchAndFallsBackToAll) {
  auto c = AbrePesquisa("0301010072");
  // The procedure is linked to A00.0 and Z99.9, but the latter is inactive. The list is already
  // filled although the search button was not clicked.
  EXPECT_EQ(Lista(*c), std::vector<std::string>{"A00.0"}) << "compatible and active only";
  EXPECT_EQ(c->Text("cxCompativeis"), " Mostrar somente CIDs compatíveis com o procedimento: 0301010072");
  Clica(*c, "btncancel");
  // Cancelling gives 2 with no code after it.
  EXPECT_EQ(c->Text("lblResultado"), "2");

  // No code is linked to this procedure, so the opening search finds nothing and the filter
  // switches itself off. The next search then covers all active codes.
  auto d = AbrePesquisa("0999999999");
  EXPECT_TRUE(Lista(*d).empty());
  EXPECT_NE(d->Prop("cxCompativeis", "checked"), true) << "nothing compatible unchecks the box";
  Clica(*d, "btnPesquisa", {{"cmbCampo", "Código"}, {"edConteudo", "A"}});
  EXPECT_EQ(Lista(*d), (std::vector<std::string>{"A00", "A00.0", "A01.1", "A10.0"}));
}

TEST_F(PesquisaCID, ChoicesAreKeptPerUserAndABadStoredValueIsTheDefault) {
  {
    // The inner block ends this session before the same user opens the lookup again, so the
    // choices can only come back from the stored preferences.
    auto c = AbrePesquisa("", "5");
    // The lookup is cancelled, not accepted, and the choices must be kept all the same.
    Clica(*c, "btncancel", {{"cmbCampo", "Código"}, {"cmbOpcao", "Contendo"}});
  }
  b_->Executa("INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) VALUES (6, 'PESQ_CID', 'CAMPO', 'X')");
  auto c5 = AbrePesquisa("", "5");
  EXPECT_EQ(c5->Text("cmbCampo"), "Código");
  EXPECT_EQ(c5->Text("cmbOpcao"), "Contendo");
  // User 6 has "X" stored for the field and nothing for the option; both fall back to the first
  // entry.
  auto c6 = AbrePesquisa("", "6");
  EXPECT_EQ(c6->Text("cmbCampo"), "Descrição");
  EXPECT_EQ(c6->Text("cmbOpcao"), "Começando");
  EXPECT_EQ(b_->Linhas("SELECT OPCAO, VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 5 ORDER BY OPCAO"),
            (std::vector<std::string>{"CAMPO|1", "OPCAO|1"}));
}

}  // namespace
}  // namespace orv
