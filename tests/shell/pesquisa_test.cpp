// Data entry by code over the session protocol on a real database: the field lookup and its edit-box
// twin, the search and list dialogs opened from fields and edit boxes (nested ones included), the
// remembered search mode, and the required and recommended patient fields.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "shell/f_pesq_lista.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_pesquisa.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using orv::test::TfrmTesteBusca;
using web::test::TestClient;

// Stands for a null field in the tables and in what Campo returns. The set-up loop compares it by
// address, so rows must use this constant and not a literal with the same text.
const char* const kNulo = "<nulo>";

// A register the search dialog offers through "Novo": its own search fills its own insurer code.
struct TfrmCadastroTesteDados {
  data::TClientDataSet cdsConvenio{"cdsConvenio"};
};
// The data base class comes before the form in the list, so the dataset exists before the form's
// constructor runs and is destroyed after the form.
class TfrmCadastroTeste : public TfrmCadastroTesteDados, public web::Form {
 public:
  TfrmCadastroTeste() : Form("frmCadastroTeste") {
    cdsConvenio.AddField("CD_CONVENIO", data::FieldType::Integer);
    cdsConvenio.CreateDataSet();
    // Opens a new record, so that the search has a row into whose field it can write the chosen
    // code.
    cdsConvenio.Append();
    auto* buscar = Add<web::Button>("btnBuscarConvenio", "Buscar convênio");
    lblConvenio = Add<web::Label>("lblConvenio");
    // PesquisaCampo returns only once its dialog is closed, so the label then shows the code that
    // reached this form's own field. The nested search test reads it from there.
    buscar->OnClick = [this] {
      PesquisaCampo("Convênio", "CONVENIOS", "CD_CONVENIO", "NOME", cdsConvenio.FieldByName("CD_CONVENIO"));
      lblConvenio->SetCaption(cdsConvenio.FieldByName("CD_CONVENIO").AsString());
    };
  }
  web::Label* lblConvenio;
};

// The two databases are shared by the whole suite, while each test gets a session and client of
// its own. The test body runs on a different thread from the session, so it touches forms, fields
// and the list of modal forms only inside c_->Run or from an action the form runs itself.
class Pesquisa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new orv::test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new orv::test::TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    // The rows are chosen for the cases below: one code holds a quote and is the only inactive
    // one, so it serves the quoting and the filter tests. The counts expected there, such as
    // "1/3", rely on TU_CBO having exactly these three rows.
    for (const char* sql : {
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'MEDICO CLINICO', 'S')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('322205', 'TECNICO DE ENFERMAGEM', 'S')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('12''3', 'CBO COM ASPA', 'N')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (1, 'UNIMED SERRA')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (2, 'BRADESCO SAUDE')",
             "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (1, 'A1', 'PLANO OURO')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010072', 'CONSULTA MEDICA')",
             "INSERT INTO CADSOCIAL_OBRIGATORIOS (CAMPO, DESCRICAO, FLG_PACIENTE, FLG_FLUTUANTE) "
             "VALUES ('NOME', 'Nome', 'S', 'N')",
             "INSERT INTO CADSOCIAL_OBRIGATORIOS (CAMPO, DESCRICAO, FLG_PACIENTE, FLG_FLUTUANTE) "
             "VALUES ('CPF', 'CPF', 'X', 'X')",
             "INSERT INTO CADSOCIAL_OBRIGATORIOS (CAMPO, DESCRICAO, FLG_PACIENTE, FLG_FLUTUANTE) "
             "VALUES ('CAMPO_INEXISTENTE', 'Outro', 'S', 'S')",
         })
      att->Execute(*tx, sql);
    // The sessions use connections of their own and see these rows only once they are committed.
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    c_ = std::make_unique<TestClient>(orv::test::SessaoBusca(config_));
    // The main form is built on the session's worker, so its button must have reached the client
    // before the form is fetched.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    // The cast is unchecked: the session made by SessaoBusca must have a TfrmTesteBusca as its
    // main form. The pointer belongs to that session and is valid only while the session lives.
    c_->Run([&] { form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm()); });
  }

  // Runs `acao` from the test form's button, so that its dialogs can be answered meanwhile.
  void Inicia(std::function<std::string()> acao) {
    // The action is stored in the form and runs later, on the session's side. Whatever it captures
    // by reference must live until its dialogs are closed.
    c_->Run([&] { form_->Acao = std::move(acao); });
    c_->Click("btnAcao");
  }
  // The browser id of a control of the modal form `nivel` places below the top one.
  std::string IdModal(const std::string& nome, size_t nivel = 0) {
    // Stays empty when there is no such modal form or it has no such control, which lets callers
    // poll with WaitFor until a dialog is up.
    std::string id;
    c_->Run([&] {
      const auto& modais = web::Session::Current().ModalForms();
      // Also keeps the unsigned index below from wrapping. With two modal forms, nivel 0 gives
      // index 1, the top one, and nivel 1 gives index 0.
      if (modais.size() <= nivel) return;
      if (web::Control* ctl = modais[modais.size() - 1 - nivel]->FindComponent(nome)) id = ctl->Id();
    });
    return id;
  }
  // The caption of a label of the modal form `nivel` places below the top one.
  std::string TextoModal(const std::string& nome, size_t nivel = 0) {
    std::string texto;
    c_->Run([&] {
      const auto& modais = web::Session::Current().ModalForms();
      if (modais.size() <= nivel) return;
      // A control that is not a label gives an empty text, just as a missing one does.
      if (auto* l = dynamic_cast<web::Label*>(modais[modais.size() - 1 - nivel]->FindComponent(nome)))
        texto = l->Caption();
    });
    return texto;
  }
  // Every frame the session pushed from work run outside events is in: an event sent after it is answered.
  void Sincroniza() {
    c_->Send(c_->Id("lblResultado"), "nada");
    ASSERT_TRUE(c_->WaitIdle());
  }
  size_t Modais() {
    size_t n = 0;
    c_->Run([&] { n = web::Session::Current().ModalForms().size(); });
    return n;
  }
  // Types `texto` in the top search dialog, with its mode, and searches.
  void Busca(const std::string& texto, const std::string& modo = "Começando com") {
    // A failed ASSERT here leaves only this helper, not the test that called it, so the test goes
    // on and may fail again further down.
    ASSERT_TRUE(c_->WaitFor([&] { return !IdModal("edConteudo").empty(); }));
    // The typed text and the mode travel with the click in one message, so the search cannot run
    // before they are set.
    c_->Send(IdModal("btnPesquisa"), "click", "", {{IdModal("edConteudo"), texto}, {IdModal("cmbOpcao"), modo}});
    ASSERT_TRUE(c_->WaitIdle());
  }
  std::string Campo(const char* nome) {
    std::string v;
    c_->Run([&] {
      data::TField& f = form_->cdsCadastro.FieldByName(nome);
      // Turns null into its marker, so that a cleared field can be told from one holding an empty
      // text.
      v = f.IsNull() ? kNulo : f.AsString();
    });
    return v;
  }

  static orv::test::TestDatabase* main_;
  static orv::test::TestDatabase* log_;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  TfrmTesteBusca* form_ = nullptr;
};
orv::test::TestDatabase* Pesquisa::main_ = nullptr;
orv::test::TestDatabase* Pesquisa::log_ = nullptr;

// Each row fills the record, runs one lookup and compares the fields, the message and the focus it
// leaves behind.
TEST_F(Pesquisa, ValidaCampoTabelaFillsClearsAndComplains) {
  struct Caso {
    const char* nome;
    // Fields not named here start out null, as the loop clears the whole record first.
    std::vector<std::pair<const char*, const char*>> antes;  // fields set first (kNulo: null)
    // In the order ValidaCampoTabela takes them, with the message text between recebe and tipo.
    // tipo has one letter for each key column: "IS" reads the first as a whole number and the
    // second as text.
    const char *tabela, *pk, *lookup, *recebe, *tipo, *campo, *grid;
    // Only the fields named here are compared after the call.
    std::vector<std::pair<const char*, const char*>> depois;
    bool mensagem, foco;
  };
  // A table that does not exist proves that nothing was read: reading it would fail.
  const Caso casos[] = {
      {"a cleared code clears the description without reading", {{"CD_CBO", kNulo}, {"DE_CBO", "ANTIGA"}},
       "TABELA_INEXISTENTE", "CD_CBO", "DE_CBO", "DE_CBO", "S", "CD_CBO", "N", {{"DE_CBO", kNulo}}, false, false},
      {"a code found fills its description", {{"CD_CBO", "225125"}}, "TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "S",
       "CD_CBO", "N", {{"CD_CBO", "225125"}, {"DE_CBO", "MEDICO CLINICO"}}, false, false},
      {"one column copied into two fields by position", {{"CD_CBO", "322205"}}, "TU_CBO", "CD_CBO", "DE_CBO,DE_CBO",
       "DE_CBO,PROFISSAO", "S", "CD_CBO", "N",
       {{"DE_CBO", "TECNICO DE ENFERMAGEM"}, {"PROFISSAO", "TECNICO DE ENFERMAGEM"}}, false, false},
      {"a code not found clears code and description, alerts and focuses the field",
       {{"CD_CBO", "999999"}, {"DE_CBO", "ANTIGA"}}, "TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "S", "CD_CBO", "N",
       {{"CD_CBO", kNulo}, {"DE_CBO", kNulo}}, true, true},
      {"in a grid the focus stays", {{"CD_CBO", "999999"}}, "TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "S", "CD_CBO",
       "S", {{"CD_CBO", kNulo}}, true, false},
      {"a composite key: a number and a text", {{"CD_CONVENIO", "1"}, {"CD_PLANO", "A1"}}, "PLANOS",
       "CD_CONVENIO,CD_PLANO", "DE_PLANO", "DE_PLANO", "IS", "CD_PLANO", "S", {{"DE_PLANO", "PLANO OURO"}}, false,
       false},
      {"a composite key not found", {{"CD_CONVENIO", "2"}, {"CD_PLANO", "A1"}, {"DE_PLANO", "X"}}, "PLANOS",
       "CD_CONVENIO,CD_PLANO", "DE_PLANO", "DE_PLANO", "IS", "CD_PLANO", "S",
       {{"CD_PLANO", kNulo}, {"DE_PLANO", kNulo}}, true, false},
      {"CD_PROCED with kind S compares as a pattern", {{"CD_PROCED", "030101007%"}}, "CADPROCED", "CD_PROCED", "NOME",
       "NOME_PROC", "S", "CD_PROCED", "S", {{"NOME_PROC", "CONSULTA MEDICA"}}, false, false},
      {"another field with a percent sign compares equal", {{"CODIGO_TEXTO", "2251%"}}, "TU_CBO", "CD_CBO",
       "DE_CBO", "DE_CBO", "S", "CODIGO_TEXTO", "S", {{"CODIGO_TEXTO", kNulo}}, true, false},
      {"12a is no whole number: nothing is read", {{"CODIGO_TEXTO", "12a"}}, "TABELA_INEXISTENTE", "CD_CONVENIO",
       "NOME", "", "I", "CODIGO_TEXTO", "S", {{"CODIGO_TEXTO", kNulo}}, true, false},
      {"a whole number under I", {{"CODIGO_TEXTO", " 2"}}, "CONVENIOS", "CD_CONVENIO", "NOME", "NOME", "I",
       "CODIGO_TEXTO", "S", {{"NOME", "BRADESCO SAUDE"}}, false, false},
      {"a code holding a quote is looked up", {{"CD_CBO", "12'3"}}, "TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "S",
       "CD_CBO", "N", {{"DE_CBO", "CBO COM ASPA"}}, false, false},
  };
  for (const Caso& k : casos) {
    // The client keeps all it has received since the session began, so messages and focus moves
    // are judged by how much the lists grow.
    const size_t mensagens = orv::test::Mensagens(*c_).size();
    const size_t focos = orv::test::Focos(*c_).size();
    c_->Run([&] {
      data::TClientDataSet& ds = form_->cdsCadastro;
      // Clears what the previous row left, so that a field found filled was filled by this row.
      for (size_t i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).Clear();
      for (auto [nome, valor] : k.antes) {
        // Compares pointers, which works because the rows use the kNulo constant itself.
        if (valor == kNulo) {
          ds.FieldByName(nome).Clear();
        } else {
          ds.FieldByName(nome).SetAsString(valor);
        }
      }
      ValidaCampoTabela(k.tabela, k.pk, k.lookup, k.recebe, "Código não encontrado!", k.tipo,
                        &ds.FieldByName(k.campo), k.grid);
    });
    // The lookup ran through Run and not in answer to a browser event, so its message and focus
    // frames may still be on their way.
    Sincroniza();
    for (auto [nome, valor] : k.depois) EXPECT_EQ(Campo(nome), valor) << k.nome << ": " << nome;
    auto vistas = orv::test::Mensagens(*c_);
    ASSERT_EQ(vistas.size(), mensagens + (k.mensagem ? 1 : 0)) << k.nome;
    if (k.mensagem) { EXPECT_EQ(vistas.back(), "Código não encontrado!") << k.nome; }
    auto f = orv::test::Focos(*c_);
    // Asks for a new focus move that ends on dbeCBO. A row that expects none would still accept a
    // move to some other control.
    EXPECT_EQ(f.size() > focos && f.back() == c_->Id("dbeCBO"), k.foco) << k.nome;
  }
}

TEST_F(Pesquisa, BuscaDescricaoFillsOrClearsTheEdits) {
  struct Caso {
    const char *codigo, *mensagem, *codigo_depois, *descricao_depois;
    bool mostra;
  };
  // A blank code is no error: it stays as typed, the description is emptied and no message
  // appears. An unknown code empties both boxes, and an empty message text keeps that silent, as
  // the last row shows.
  const Caso casos[] = {
      {"225125", "CBO não encontrado!", "225125", "MEDICO CLINICO", false},
      {"12'3", "", "12'3", "CBO COM ASPA", false},
      {"  ", "CBO não encontrado!", "  ", "", false},
      {"999999", "CBO não encontrado!", "", "", true},
      {"999999", "", "", "", false},
  };
  for (const Caso& k : casos) {
    const size_t mensagens = orv::test::Mensagens(*c_).size();
    std::string codigo, descricao;
    c_->Run([&] {
      form_->edCodigo->SetText(k.codigo);
      // An old description, so that a call which forgot to clear it would be noticed.
      form_->edDescricao->SetText("ANTIGA");
      BuscaDescricao("TU_CBO", "CD_CBO", "DE_CBO", *form_->edCodigo, form_->edDescricao, k.mensagem);
      codigo = form_->edCodigo->Text();
      descricao = form_->edDescricao->Text();
    });
    Sincroniza();
    EXPECT_EQ(codigo, k.codigo_depois) << k.codigo;
    EXPECT_EQ(descricao, k.descricao_depois) << k.codigo;
    auto vistas = orv::test::Mensagens(*c_);
    ASSERT_EQ(vistas.size(), mensagens + (k.mostra ? 1 : 0)) << k.codigo;
    if (k.mostra) { EXPECT_EQ(vistas.back(), k.mensagem); }
  }
}

// The same action runs twice, so the second dialog shows what the first one remembered for the
// table.
TEST_F(Pesquisa, TheSearchDialogFindsByContainsAndOffersTheModeAgain) {
  auto acao = [this] {
    PesquisaEdit("CBO", "TU_CBO", "CD_CBO", "DE_CBO", *form_->edCodigo);
    return form_->edCodigo->Text();
  };
  Inicia(acao);
  // The lower-case text occurs only inside TECNICO DE ENFERMAGEM, which shows both the contains
  // mode and a search that ignores case.
  Busca("enferm", "Contendo");
  EXPECT_EQ(c_->Text("pnRecNo"), "1/1");
  EXPECT_EQ(c_->Prop("frmPesquisa_Simples", "caption"), ".: Pesquisando CBO");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "322205"; }));
  // The next search of the table offers "Contendo"; starting with the same text finds nothing.
  Inicia(acao);
  ASSERT_TRUE(c_->WaitFor([&] { return !IdModal("cmbOpcao").empty(); }));
  // The dialog is modal on the server a moment before its frame reaches the client.
  c_->WaitFor([&] { return c_->Text("cmbOpcao") == "Contendo"; });
  EXPECT_EQ(c_->Text("cmbOpcao"), "Contendo");
  // No description starts with this text, so the list is empty and the OK button must be disabled.
  Busca("enferm", "Começando com");
  EXPECT_EQ(c_->Text("pnRecNo"), "0/0");
  EXPECT_EQ(c_->Prop("btnOk", "disabled"), true);
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(orv::test::UltimaMensagem(*c_), "Nenhum Registro foi Selecionado!");
}

// The shared dialog opened for another table lists that table's rows: nothing of the last list stays.
TEST_F(Pesquisa, TheDialogOpenedForAnotherTableListsItsRows) {
  Inicia([this] {
    PesquisaEdit("CBO", "TU_CBO", "CD_CBO", "DE_CBO", *form_->edCodigo);
    return form_->edCodigo->Text();
  });
  Busca("enferm", "Contendo");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "322205"; }));
  Inicia([this] {
    PesquisaEdit("Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", *form_->edCodigo);
    return form_->edCodigo->Text();
  });
  // Only insurer 2 matches. The "1/1" and the code 2 would both be wrong if columns or rows of the
  // CBO list were still in use.
  Busca("bradesco", "Contendo");
  EXPECT_EQ(c_->Text("pnRecNo"), "1/1");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "2"; })) << c_->Text("lblResultado");
}

TEST_F(Pesquisa, FiltersExtraColumnsAndAnEmptyTextListEveryRow) {
  struct Caso {
    const char* filtro;
    const char* texto;
    int linhas;
  };
  // Of the three rows two are active. The last filter therefore allows two, and "med" as the start
  // of the description narrows them to MEDICO CLINICO.
  const Caso casos[] = {
      {"", "", 3},                                  // every row
      {"FLG_ATIVO = 'S'", "", 2},                   // the filter in brackets
      {" WHERE FLG_ATIVO = 'N'", "", 1},            // a filter with its own WHERE as it is
      {" WHERE FLG_ATIVO = 'S'", "med", 1},         // and the typed text after " AND "
      {"", "O'BRIEN", 0},                           // a quote in the text is a value, no SQL
  };
  for (const Caso& k : casos) {
    // Captures the row of the table by reference. This holds because the dialog is cancelled and
    // the session idle before the loop moves on.
    Inicia([&] {
      // The table has an alias and the columns carry its prefix. The grid's field names are
      // expected without that prefix.
      PesquisaEditFiltro("CBO", "TU_CBO C", "C.CD_CBO", "C.DE_CBO, C.FLG_ATIVO", k.filtro, *form_->edCodigo);
      return form_->edCodigo->Text();
    });
    Busca(k.texto);
    int linhas = -1;
    std::vector<std::string> colunas;
    c_->Run([&] {
      // Read inside Run, on the session's side, while the dialog is still open with the list it
      // found.
      TfrmPesquisa_Simples& f = frmPesquisa_Simples();
      linhas = f.cdsPesquisa.RecordCount();
      for (const auto& col : f.dbgLista->Columns()) colunas.push_back(col.FieldName);
    });
    EXPECT_EQ(linhas, k.linhas) << k.filtro << " " << k.texto;
    EXPECT_EQ(colunas, (std::vector<std::string>{"CD_CBO", "DE_CBO", "FLG_ATIVO"}));
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitIdle());
  }
}

TEST_F(Pesquisa, ALongTableTextFitsThePreferenceKey) {
  const std::string tabela =
      "TU_CBO C LEFT JOIN ESPECIALIDADES E ON E.CD_CBO = C.CD_CBO LEFT JOIN TIPOFICHA T ON T.CD_TIPOFICHA = "
      "E.CD_TIPOFICHA";
  // Both the search and the saving of the mode take the long join text as their table.
  Inicia([&] {
    PesquisaEdit("CBO", tabela, "C.CD_CBO", "C.DE_CBO", *form_->edCodigo);
    return form_->edCodigo->Text();
  });
  Busca("clin", "Contendo");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "225125"; }));
  // A connection of its own sees only committed rows, so the preference must really have been
  // saved and not merely be held by the session.
  auto att = main_->Open();
  auto tx = att->Start();
  auto st = att->Prepare(*tx, "SELECT TELA, VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 1 AND OPCAO = 'OPCAO'");
  st->Open(*tx);
  bool achou = false;
  while (st->Fetch()) {
    // Preferences of other tables may be listed too, so the row is picked by the same key function
    // the dialog uses.
    if (st->GetText(0) != TelaPesquisa(tabela)) continue;
    achou = true;
    EXPECT_EQ(st->GetText(1), "1");
  }
  EXPECT_TRUE(achou) << "the mode was saved under the key cut to the column";
  // The join text is far longer than the 30 characters the key may have, so the cut is certain to
  // have been applied.
  EXPECT_EQ(TelaPesquisa(tabela).size(), 30u);
}

// With tag 99 the rows are there as soon as the dialog opens, which is why no search is typed
// here.
TEST_F(Pesquisa, TagNinetyNineListsEverythingSortedByTheNameColumn) {
  Inicia([&] {
    TfrmPesquisa_Simples& f = frmPesquisa_Simples();
    f.SetTag(99);
    PesquisaEdit("CBO", "TU_CBO C", "C.CD_CBO", "C.DE_CBO, C.FLG_ATIVO", *form_->edCodigo);
    // The dialog is shared within the session, so the tag is put back once PesquisaEdit has
    // returned; otherwise later searches would list everything too.
    f.SetTag(0);
    return form_->edCodigo->Text();
  });
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("pnRecNo") == "1/3"; }));
  std::string primeiro;
  c_->Run([&] { primeiro = frmPesquisa_Simples().cdsPesquisa.FieldByName("DE_CBO").AsString(); });
  // By description the order is CBO COM ASPA, MEDICO CLINICO, TECNICO DE ENFERMAGEM. OK then takes
  // the first row, whose code holds the quote.
  EXPECT_EQ(primeiro, "CBO COM ASPA");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "12'3"; }));
}

TEST_F(Pesquisa, ASearchFromInsideASearchReturnsToItsOwnField) {
  // Passing this class to PesquisaCampo names the register that "Novo" opens. It is captured by
  // reference, so the searches must end before the test does.
  const TClasseFormulario cadastro = ClasseFormulario<TfrmCadastroTeste>("TfrmCadastroTeste");
  auto acao = [&] {
    PesquisaCampo("CBO", "TU_CBO", "CD_CBO", "DE_CBO", form_->cdsCadastro.FieldByName("CD_CBO"), cadastro);
    return form_->cdsCadastro.FieldByName("CD_CBO").AsString();
  };
  Inicia(acao);
  ASSERT_TRUE(c_->WaitFor([&] { return !IdModal("btnNovo").empty(); }));
  // A null property means that the client was never told to hide the button.
  EXPECT_TRUE(c_->Prop("btnNovo", "hidden").is_null());
  // "Novo" opens the register; its own search opens a second dialog on top.
  c_->Send(IdModal("btnNovo"), "click");
  ASSERT_TRUE(c_->WaitFor([&] { return !IdModal("btnBuscarConvenio").empty(); }));
  c_->Send(IdModal("btnBuscarConvenio"), "click");
  // The three are the first search, the register and the register's own search, each waiting for
  // the one above it.
  ASSERT_TRUE(c_->WaitFor([&] { return Modais() == 3; }));
  // Busca and IdModal without a level act on the top form, here the second search dialog.
  Busca("brad");
  c_->Send(IdModal("btnOk"), "click");
  ASSERT_TRUE(c_->WaitFor([&] { return Modais() == 2; }));
  // The register is an instance of its own, not the session's tab instance.
  ASSERT_TRUE(c_->WaitFor([&] { return TextoModal("lblConvenio") == "2"; }));
  // Closing the register lets the first search go on, and it refreshes its list, so a newly
  // entered record would show.
  c_->Send(c_->Id("frmCadastroTeste"), "close");
  ASSERT_TRUE(c_->WaitFor([&] { return Modais() == 1; }));
  // Back in the first dialog, which searched again: all three codes; the second row is chosen.
  EXPECT_EQ(TextoModal("pnRecNo"), "1/3");
  // Row numbers in this message start at 1, so "2" is the second row, 225125.
  c_->Send(IdModal("dbgLista"), "rowclick", "2");
  c_->Send(IdModal("btnOk"), "click");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "225125"; }));
  // The main form has a CD_CONVENIO field as well; it must stay null although the register's field
  // of that name was filled.
  EXPECT_EQ(Campo("CD_CONVENIO"), kNulo) << "the second choice stayed in the register's field";

  // While the register is open as a tab, "Novo" only tells so.
  c_->Run([&] { form_->Add<web::Panel>("UniTabSheetfrmCadastroTeste"); });
  Inicia(acao);
  ASSERT_TRUE(c_->WaitFor([&] { return Modais() == 1; }));
  c_->Send(IdModal("btnNovo"), "click");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(orv::test::UltimaMensagem(*c_), "Este cadastro já está aberto. Feche-o e tente novamente!");
  EXPECT_EQ(Modais(), 1u);
  // Ends the pending action before the test returns, because it still refers to the local
  // variables above.
  c_->Send(IdModal("btnCancelar"), "click");
  ASSERT_TRUE(c_->WaitFor([&] { return Modais() == 0; }));
}

TEST_F(Pesquisa, TheListDialogReturnsTheChosenCode) {
  Inicia([&] {
    // Each item is a code and a text parted by a semicolon. An item without one gets an empty code
    // and the whole item as its text, as the third row checks.
    PesquisaLista("Sexo", {"M;Masculino", "F;Feminino", "Sem separador"}, form_->cdsCadastro.FieldByName("CODIGO_TEXTO"));
    return form_->cdsCadastro.FieldByName("CODIGO_TEXTO").AsString();
  });
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("pnRecNo") == "1/3"; }));
  EXPECT_EQ(c_->Prop("frmPesq_Lista", "caption"), "Sexo");
  auto linhas = c_->Prop("dbgLista", "rows");
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[2]["c"][0], "");
  EXPECT_EQ(linhas[2]["c"][1], "Sem separador");
  c_->Send(c_->Id("dbgLista"), "rowclick", "2");
  // Key 13 is Enter: it accepts the row just as OK would, and "r" carries the row number, again
  // counted from 1.
  c_->Send(c_->Id("dbgLista"), "key", "13", {}, {{"r", "2"}});
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "F"; }));
}

// NOME is marked S in the seeded table and CPF is marked X. An empty S field refuses at once with
// a message, while an empty X field only asks whether to go on.
TEST_F(Pesquisa, RequiredAndRecommendedFields) {
  struct Caso {
    const char* nome;
    const char* cpf;
    const char* resposta;  // the button of the question, "" when none is asked
    const char* resultado;
    const char* mensagem;
  };
  // With the name missing no question follows, since the required field already decides the
  // result. The last row has both fields and passes silently, so the seeded entry for
  // CAMPO_INEXISTENTE does not get in the way.
  const Caso casos[] = {
      {"", "", "", "0", "O Campo Nome é obrigatório!"},
      {"ANA", "", "btnSim", "1", ""},
      {"ANA", "", "btnNão", "0", ""},
      {"ANA", "12345678901", "", "1", ""},
  };
  for (const Caso& k : casos) {
    const size_t mensagens = orv::test::Mensagens(*c_).size();
    const size_t perguntas = orv::test::Mensagens(*c_, "MessageDlg").size();
    Inicia([&] {
      data::TClientDataSet& ds = form_->cdsCadastro;
      ds.FieldByName("NOME").SetAsString(k.nome);
      ds.FieldByName("CPF").SetAsString(k.cpf);
      return std::string(CamposObrigatoriosTela(ds, "FLG_PACIENTE") ? "1" : "0");
    });
    if (*k.resposta) {
      ASSERT_TRUE(c_->WaitFor([&] { return !IdModal(k.resposta).empty(); }));
      // The question exists on the server before its frame reaches the client, so its text is
      // waited for separately from its button.
      ASSERT_TRUE(c_->WaitFor([&] { return orv::test::Mensagens(*c_, "MessageDlg").size() > perguntas; }));
      EXPECT_EQ(orv::test::UltimaMensagem(*c_, "MessageDlg"),
                "O Campo CPF deveria ser preenchido!<br>Deseja continuar mesmo assim?");
      c_->Send(IdModal(k.resposta), "click");
    }
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == k.resultado; })) << k.nome << k.resposta;
    ASSERT_TRUE(c_->WaitIdle());
    auto vistas = orv::test::Mensagens(*c_);
    ASSERT_EQ(vistas.size(), mensagens + (*k.mensagem ? 1 : 0));
    if (*k.mensagem) { EXPECT_EQ(vistas.back(), k.mensagem); }
    // Empties the result, so that the next row's wait cannot be met by the text this one left.
    c_->Run([&] { form_->lblResultado->SetCaption(""); });
  }
}

}  // namespace
}  // namespace orv
