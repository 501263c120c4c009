// The short register of floating patients driven through the session protocol on real main, photo and log
// databases: the numbering above a million, the save's checks, the list search, the box rules, the move
// into the main register, the delete with its reference check, and the patient search's two buttons.
#include <gtest/gtest.h>

#include "patients/f_mostra_pacientes_encontrados.h"
#include "patients/f_paciente.h"
#include "patients/f_paciente_flutuante.h"
#include "patients/f_pesquisa_cadsus.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/base/datetime.h"
#include "platform/web/session.h"
#include "shell/u_fonetica.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/fake_servico.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// Fixture for the floating patients' register. The databases live for the whole suite, while rows,
// config_ and the client are per test. A test inserts its rows first, then calls Abre or Sessao,
// then drives boxes and buttons through c_ and compares messages, dataset fields and committed
// rows. c_ is a member, so its session ends before TearDownTestSuite deletes the databases.
class FormFlutuante : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    foto_ = new test::TestDatabase(schema::DatabaseKind::Photo);
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete foto_;
  }
  // Works on an attachment of its own and commits before returning, so the rows are there for the
  // session's separate connection. Being static, it can also be used from lambdas that capture
  // nothing.
  static void Executa(const std::string& sql, std::vector<db::Value> valores = {}) {
    auto att = main_->Open();
    auto tx = att->Start();
    if (valores.empty()) att->ExecuteImmediate(*tx, sql);
    else att->Execute(*tx, sql, valores);
    tx->Commit();
  }
  // Gives one string per row with the columns joined by '|', as in "1000001|LUIZ
  // VISITANTE|M|T|T|1".
  static Linhas Banco(const std::string& sql) { return test::LinhasDe(*main_, sql); }
  // A patient row; `flutuante` 'T' for a floating one.
  static void Paciente(int matricula, const std::string& nome, const char* flutuante, const std::string& colunas = "",
                       const std::string& valores = "") {
    // `colunas` and `valores` are spliced into the statement as they are, so both must start with
    // a comma and list the same number of items. NOME_FONETICO is filled here because a row
    // inserted directly does not pass through the form's save.
    Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, FLG_FLUTUANTE" + colunas +
                ") VALUES (?, ?, ?, 'T', '" + flutuante + "'" + valores + ")",
            {db::Value(int64_t{matricula}), db::Value(nome), db::Value(GeraFonetica(nome, false))});
  }

  void SetUp() override {
    // Rows that name a patient go before CADSOCIAL, and RUAS, which names a neighbourhood, goes
    // before REGIAO. Changing the order can break on references between the tables.
    for (const char* t : {"CADSOCIAL_CADUNI", "FICHAATENDIMENTO", "CONTAS", "CADSOCIAL", "RUAS", "REGIAO",
                          "CADSOCIAL_OBRIGATORIOS"})
      Executa(std::string("DELETE FROM ") + t);
    // Without this the numbering could carry on from an earlier test, and the tests that expect
    // 1000001 for their first new patient would depend on the order they run in.
    Executa("DELETE FROM PK WHERE TABELA STARTING WITH 'CADSOCIAL'");
    Executa("UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = 'N', FLG_LIBERA_SETOR = 'S', FLG_CADSOCIAL_ACENTOS = 'S'");
    Executa("UPDATE CADUNI SET CD_UNIDADE_CADASTRO = NULL, FLG_AVISO_PSF = NULL");
    // Sessao hands config_ over when it builds the client, so a test that changes a setting, such
    // as the lookup's address, must do it before opening a session.
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = foto_->options().location;
  }

  // A session of the first unit whose test form's action is `acao`.
  void Sessao(std::function<std::string()> acao) {
    // Replaces any client of an earlier call, so a test may open several sessions in turn. The
    // recorded messages belong to the client: after a new call the counts of Mensagens and
    // Perguntas start again from zero.
    c_ = std::make_unique<TestClient>([base = test::SessaoBusca(config_)](web::Session& s, const web::QueryParams& q) {
      auto form = base(s, q);
      auto caixa = [](const std::string& texto, TipoMensagem tipo) { MostraMensagemIcone(texto, static_cast<int>(tipo)); };
      // Messages of the data module and uncaught exceptions both end in MostraMensagemIcone, so a
      // check that throws and one that only warns are read the same way, through Ultima and Viu.
      s.Single<TSessaoOrvalune>().dm->Mensagens = caixa;
      s.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
      return form;
    });
    // A failed ASSERT in a helper leaves only that helper, and the test itself goes on. After a
    // failure here, later errors in the same test are usually just consequences.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    // dm(), Session::Current() and the form accessors belong to a session, so code that uses them
    // goes through Run. The unit is opened before the action is stored, because the forms save
    // with it: CD_UNIDADE_ORIGEM comes out as 1.
    c_->Run([&] {
      dm().AbreUnidadeAtual(1);
      static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm())->Acao = acao;
    });
  }
  // The register shown in `modo` (for 2 on `matricula`).
  void Abre(int modo, int matricula = 0) {
    // The action is stored and runs later, at the click on btnAcao, so it takes copies of the two
    // arguments.
    Sessao([modo, matricula] {
      TfrmPaciente_Flutuante& f = frmPaciente_Flutuante();
      // Tag and key box are set before ShowModal because the form acts on them as it opens: 1
      // starts a new patient, 2 edits the one whose number is in edPaciente, and 0 opens with no
      // record. A `matricula` of 0 leaves the box empty.
      f.SetTag(modo);
      f.edPaciente->SetText(matricula ? std::to_string(matricula) : "");
      f.ShowModal();
      return std::string("fechou");
    });
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbeNOME"); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  // The box rules run when a box is left, so typing alone does not trigger them. Pass false for
  // `sai` to change the value without that event.
  void Digita(const std::string& caixa, const std::string& valor, bool sai = true) {
    c_->Change(caixa, valor);
    if (sai) c_->Send(c_->Id(caixa), "exit");
    c_->WaitIdle();
  }
  void Clica(const std::string& botao) {
    c_->Click(botao);
    c_->WaitIdle();
  }
  // Answers a question box. The button is named after its caption, as in "btnSim" or "btnNão", and
  // is waited for because the question may come a moment after the action that raises it.
  void Responde(const char* botao) {
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(botao); }));
    c_->Click(botao);
    c_->WaitIdle();
  }
  // The form named `nome` was shown.
  bool Mostrou(const std::string& nome) {
    // Entries start with the form's name and a colon. Including the colon in the comparison keeps
    // "frmPaciente" from matching "frmPaciente_Flutuante".
    for (const std::string& f : c_->FormsShown())
      if (f.rfind(nome + ":", 0) == 0) return true;
    return false;
  }
  std::string Ultima() { return test::UltimaMensagem(*c_); }
  // Polls for up to three seconds until the newest message is exactly `texto`. A message already
  // showing satisfies it at once, so when the same text is expected twice, compare the message
  // count as well.
  bool Viu(const std::string& texto) { return c_->WaitFor([&] { return Ultima() == texto; }, std::chrono::milliseconds(3000)); }
  // Counts and texts of questions are kept apart from plain messages by their kind, "MessageDlg".
  // This lets a test prove that something was refused without asking.
  std::string Pergunta() { return test::UltimaMensagem(*c_, "MessageDlg"); }
  size_t Perguntas() { return test::Mensagens(*c_, "MessageDlg").size(); }
  std::string Campo(const std::string& campo) {
    std::string v;
    c_->Run([&] {
      data::TClientDataSet& r = dm().cdsFlutuante;
      // A new record can sit in a dataset that still counts as empty, so the insert state is
      // accepted too. Otherwise a closed or empty dataset gives "<fechado>", which cannot be
      // mistaken for a blank field.
      v = r.Active() && (!r.IsEmpty() || r.State() == data::dsInsert) ? r.FieldByName(campo).AsString() : "<fechado>";
    });
    return v;
  }
  void Define(const std::string& campo, const std::string& valor) {
    c_->Run([&] { dm().cdsFlutuante.FieldByName(campo).SetAsString(valor); });
  }
  bool Editando() {
    bool e = false;
    // True for insert and edit alike; only an open dataset outside browse state counts.
    c_->Run([&] { e = dm().cdsFlutuante.Active() && dm().cdsFlutuante.State() != data::dsBrowse; });
    return e;
  }
  Linhas Lista() {
    Linhas out;
    c_->Run([&] {
      data::TClientDataSet& l = frmPaciente_Flutuante().cdsLista;
      if (!l.Active() || l.IsEmpty()) return;
      // The form's record follows the list's current row, so the walk has to end where it began.
      // Without the return, calling Lista would change what Campo reads next.
      const int atual = l.RecNo();
      for (l.First(); !l.Eof(); l.Next()) out.push_back(l.FieldByName("NMATRICULA").AsString());
      l.SetRecNo(atual);
    });
    return out;
  }
  // Writes all three boxes each time so that nothing remains from the previous search. It sends no
  // exit event, because leaving the key box already starts a search by itself and clears the name.
  void Pesquisa(const std::string& matricula, const std::string& nome = "", const std::string& nascimento = "") {
    c_->Change("edPaciente", matricula);
    c_->Change("edNome", nome);
    c_->Change("edNascimento", nascimento);
    Clica("btnPesquisa");
  }
  // Fills what the save demands of any new patient: name, sex and date of birth. Fields required
  // through CADSOCIAL_OBRIGATORIOS are left to the test.
  void NovoBasico(const std::string& nome, const std::string& nascimento = "10/05/1980") {
    Digita("dbeNOME", nome);
    Digita("dbcSEXO", "M", false);
    Digita("dbeDATANASCIMENTO", nascimento);
  }
  // The caption of the found list once it shows; the list is closed.
  std::string ListaEncontrados() {
    // When no list appears within three seconds the result is "<nenhuma>", so the comparison in
    // the test fails with a readable value instead of hanging.
    if (!c_->WaitFor([&] { return c_->Has("btnCancelarMostra"); }, std::chrono::milliseconds(3000))) return "<nenhuma>";
    c_->WaitIdle();
    std::string legenda;
    c_->Run([&] { legenda = frmMostra_Pacientes_Encontrados().Caption(); });
    // The list must be closed before the test types again, since it stands in front of the
    // register.
    Clica("btnCancelarMostra");
    return legenda;
  }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  static test::TestDatabase* foto_;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
};
test::TestDatabase* FormFlutuante::main_ = nullptr;
test::TestDatabase* FormFlutuante::log_ = nullptr;
test::TestDatabase* FormFlutuante::foto_ = nullptr;

TEST_F(FormFlutuante, NewPatientsAreCheckedAndNumberedAboveAMillion) {
  // Requires the mother's name through the configuration table, flagged for floating patients and
  // not for the main register. DESCRICAO is the text that appears in the message.
  Executa("INSERT INTO CADSOCIAL_OBRIGATORIOS (CAMPO, DESCRICAO, FLG_PACIENTE, FLG_FLUTUANTE) "
          "VALUES ('MAE', 'Nome da Mãe', 'N', 'S')");
  Abre(1);
  EXPECT_TRUE(Editando()) << "mode 1 starts a new patient";
  struct Passo {
    const char* caixa;  // typed before saving ("" for nothing)
    const char* valor;
    const char* mensagem;
  };
  // Each step fills one more box and saves again, so the complaint moves on by one: name, sex,
  // date of birth, then the configured field. Reordering the rows would break the test, as earlier
  // values stay in the form.
  const Passo passos[] = {
      {"", "", "O nome do paciente é obrigatório!"},
      {"dbeNOME", "LUIZ VISITANTE", "O sexo do paciente é obrigatório!"},
      {"dbcSEXO", "M", "A data de nascimento do paciente é obrigatória!"},
      {"dbeDATANASCIMENTO", "10/05/1980", "O Campo Nome da Mãe é obrigatório!"},
      {"dbeMAE", "ROSA VISITANTE", "Registro salvo com sucesso!"},
  };
  for (const Passo& p : passos) {
    if (*p.caixa) Digita(p.caixa, p.valor, std::string(p.caixa) != "dbcSEXO");
    Clica("btnSalvar");
    EXPECT_TRUE(Viu(p.mensagem)) << p.mensagem << " / " << Ultima();
    // A refused save must leave the patient still being entered and no row in the table, so what
    // was typed is not lost and nothing is half saved.
    if (std::string(p.mensagem) != "Registro salvo com sucesso!") {
      EXPECT_TRUE(Editando()) << p.mensagem;
      EXPECT_TRUE(Banco("SELECT NMATRICULA FROM CADSOCIAL").empty()) << p.mensagem;
    }
  }
  // The flags and the unit were never typed: the save itself marks the patient as floating and
  // active and records unit 1, opened in Sessao.
  EXPECT_EQ(Banco("SELECT NMATRICULA, NOME, SEXO, FLG_FLUTUANTE, ATIVO, CD_UNIDADE_ORIGEM FROM CADSOCIAL"),
            (Linhas{"1000001|LUIZ VISITANTE|M|T|T|1"}));
  EXPECT_FALSE(Editando()) << "browse state after the save";
  EXPECT_EQ(c_->Text("edNome"), "LUIZ VISITANTE") << "the empty list searches the saved name";
  EXPECT_EQ(Lista(), (Linhas{"1000001"}));
  EXPECT_EQ(Campo("NMATRICULA"), "1000001");

  Clica("btnIncluir");
  NovoBasico("ISAAC VISITANTE");
  // The mother's name is still required in this session, so without it the second save would be
  // refused and 1000002 never given.
  Digita("dbeMAE", "ROSA");
  Clica("btnSalvar");
  EXPECT_EQ(Banco("SELECT NMATRICULA FROM CADSOCIAL WHERE NOME = 'ISAAC VISITANTE'"), (Linhas{"1000002"}));
  c_->Run([] { EXPECT_TRUE(frmPaciente_Flutuante().Showing()) << "the form stays open after a save"; });
}

TEST_F(FormFlutuante, EditAndCancel) {
  Paciente(1000005, "MARTA DE FORA", "T", ", SEXO, DATANASCIMENTO", ", 'F', '1975-03-02'");
  Abre(2, 1000005);
  EXPECT_EQ(Lista(), (Linhas{"1000005"}));
  EXPECT_TRUE(Editando()) << "mode 2 edits the given patient";
  Digita("dbeFONE", "3134567890");
  Clica("btnCancelar");
  EXPECT_FALSE(Editando());
  EXPECT_EQ(Campo("FONE"), "") << "the list's patient is read again, without the change";
  Clica("btnAlterar");
  Digita("dbeFONE", "3134567890");
  Clica("btnSalvar");
  EXPECT_TRUE(Viu("Registro salvo com sucesso!"));
  // Ten typed digits are stored formatted: 3134567890 becomes "(31) 3456-7890". The patient stays
  // floating, and the unit that changed him is recorded.
  EXPECT_EQ(Banco("SELECT FONE, FLG_FLUTUANTE, CD_UNIDADE_ALTEROU FROM CADSOCIAL"), (Linhas{"(31) 3456-7890|T|1"}));

  // Nothing to edit or delete before a patient is shown.
  Abre(0);
  for (const char* botao : {"btnAlterar", "btnExcluir"}) {
    // Both buttons give the same text, so the first one's message would pass for the second's. The
    // count has to grow before the text is compared.
    const size_t antes = test::Mensagens(*c_).size();
    Clica(botao);
    ASSERT_TRUE(c_->WaitFor([&] { return test::Mensagens(*c_).size() > antes; }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(Ultima(), "Nenhum registro foi selecionado!") << botao;
  }
}

TEST_F(FormFlutuante, TheListSearchFindsFloatingPatientsOnly) {
  // Same first name and date of birth as 1000001 but not floating, so a search that forgot the
  // flag would show him in the cases below.
  Paciente(10, "ANA DO REGISTRO", "F", ", DATANASCIMENTO", ", '1990-01-01'");
  Paciente(1000001, "ANA DE FORA", "T", ", DATANASCIMENTO", ", '1990-01-01'");
  Paciente(1000002, "ANA BEATRIZ DE FORA", "T", ", DATANASCIMENTO", ", '1991-01-01'");
  Paciente(1000003, "BRUNA DE FORA", "T");
  Abre(0);
  struct Caso {
    const char* matricula;
    const char* nome;
    const char* nascimento;
    Linhas lista;
  };
  // Results come in name order, which puts ANA BEATRIZ (1000002) before ANA DE FORA (1000001).
  // Name and date narrow the search together, a filled key makes the name irrelevant, and key 10
  // finds nothing although that patient exists, because he is not floating.
  const Caso casos[] = {
      {"", "ANA", "", {"1000002", "1000001"}},  // by name, the register's patient left out
      {"", "ana", "01/01/1990", {"1000001"}},
      {"", "", "01/01/1991", {"1000002"}},
      {"1000003", "ANA", "", {"1000003"}},  // the key alone
      {"10", "", "", {}},
  };
  for (const Caso& k : casos) {
    Pesquisa(k.matricula, k.nome, k.nascimento);
    EXPECT_EQ(Lista(), k.lista) << k.matricula << "|" << k.nome << "|" << k.nascimento;
  }
  // The last case left the list empty, so the two ANAs are searched again before moving between
  // rows. The label reads position/total.
  Pesquisa("", "ANA");
  EXPECT_EQ(c_->Text("lblRegistro"), "1/2");
  EXPECT_EQ(Campo("NOME"), "ANA BEATRIZ DE FORA") << "the list's row is the record";
  Clica("btnProximo");
  EXPECT_EQ(Campo("NOME"), "ANA DE FORA");
  EXPECT_EQ(c_->Text("lblRegistro"), "2/2");

  // 31 February fails as a date before any search; with all three boxes empty the search is
  // refused rather than listing the whole register.
  const std::pair<const char*, const char*> falhas[] = {{"31/02/1990", "Data inválida!"},
                                                        {"", "Preencha pelo menos um parâmetro para a pesquisa!"}};
  for (const auto& [nascimento, mensagem] : falhas) {
    Pesquisa("", "", nascimento);
    EXPECT_TRUE(Viu(mensagem)) << Ultima();
  }
  // Leaving the key box searches by it alone.
  c_->Change("edNome", "ANA");
  Digita("edPaciente", "1000003");
  EXPECT_EQ(c_->Text("edNome"), "");
  EXPECT_EQ(Lista(), (Linhas{"1000003"}));
}

TEST_F(FormFlutuante, BoxRulesOfANewPatient) {
  Executa("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00001', 'CENTRO', '3199990')");
  Executa("INSERT INTO RUAS (CD_LOGRADOURO, NOME, CEP, CD_BAIRRO, CD_MUNICIPIO) "
          "VALUES (1, 'RUA SEM FAIXA', '39990-010', '00001', '3199990')");
  // This street has a first number but no last one, and no postal code or neighbourhood. It shows
  // what happens to address fields the street cannot fill.
  Executa("INSERT INTO RUAS (CD_LOGRADOURO, NOME, NR_INI) VALUES (2, 'RUA DO DEZ', 10)");
  Executa("INSERT INTO RUAS (CD_LOGRADOURO, NOME, CEP, NR_INI, NR_FIM) VALUES (39990020, 'RUA DO CEP', '11111-111', 1, 50)");
  Abre(1);
  NovoBasico("CARLOS VISITANTE");

  // Streets: what each fills, and the house numbers its range accepts.
  struct Rua {
    const char* codigo;
    Linhas endereco;  // ENDERECO, CD_BAIRRO, BAIRRO, CEP, CD_MUNICIPIO, MUNICIPIO, UF
    std::vector<std::pair<const char*, bool>> numeros;  // number, accepted
  };
  // The order matters. Street 2 has no address data of its own, so the neighbourhood and postal
  // code expected for it are those left by street 1. Code 39990020 is itself read as the postal
  // code, giving 39990-020 instead of the stored 11111-111.
  const Rua ruas[] = {
      {"1", {"RUA SEM FAIXA", "00001", "CENTRO", "39990-010", "3199990", "SANTA AURORA DO VALE", "MG"},
       {{"1", true}, {"999999", true}}},
      {"2", {"RUA DO DEZ", "00001", "CENTRO", "39990-010", "3199990", "SANTA AURORA DO VALE", "MG"},
       {{"9", false}, {"10", true}, {"99999", true}, {"100000", false}, {"S/N", true}}},
      {"39990020", {"RUA DO CEP", "00001", "CENTRO", "39990-020", "3199990", "SANTA AURORA DO VALE", "MG"},
       {{"51", false}}},
  };
  for (const Rua& r : ruas) {
    Digita("dbeCD_LOGRADOURO", r.codigo);
    Linhas endereco;
    for (const char* c : {"ENDERECO", "CD_BAIRRO", "BAIRRO", "CEP", "CD_MUNICIPIO", "MUNICIPIO", "UF"})
      endereco.push_back(Campo(c));
    EXPECT_EQ(endereco, r.endereco) << r.codigo;
    for (const auto& [numero, aceito] : r.numeros) {
      // An accepted number is one that adds no message, so the count before and after tells the
      // two apart.
      const size_t antes = test::Mensagens(*c_).size();
      Digita("dbeNUMERO", numero);
      EXPECT_EQ(test::Mensagens(*c_).size() == antes, aceito) << r.codigo << " " << numero << ": " << Ultima();
    }
  }
  // Still the message for 51, the last number tried: the street holds 1 to 50, and the text quotes
  // that range.
  EXPECT_EQ(Ultima(), "Número está fora da faixa permitida para esse logradouro!<br><br>Faixa: 1 à 50");
  Digita("dbeCD_LOGRADOURO", "77");
  EXPECT_TRUE(Viu("Código de logradouro inválido!"));
  ASSERT_TRUE(c_->WaitFor([&] { return Mostrou("frmPesq_Logradouro"); }))
      << "the street search opens";

  // The search opened by the unknown code is modal, so it is cancelled from inside the session
  // before the next boxes are typed.
  c_->Run([] { web::Session::Current().FindForm("frmPesq_Logradouro")->SetModalResult(web::mrCancel); });
  c_->WaitIdle();

  // Telephones: up to seven digits are no number; the card must be valid.
  const std::tuple<const char*, const char*, const char*> fones[] = {
      {"dbeCELULAR", "1234567", ""}, {"dbeCELULAR", "12345678", "(00) 1234-5678"}, {"dbeFONE", "31987654321", "(31)98765-4321"}};
  for (const auto& [caixa, valor, esperado] : fones) {
    Digita(caixa, valor);
    EXPECT_EQ(Campo(std::string(caixa).substr(3)), esperado) << caixa << " " << valor;
  }
  // Fifteen digits, but the weighted sum (weights 15 down to 1) is 7×15 + 4×1 = 109, which is not
  // a multiple of 11. The focus must return to the box.
  Digita("dbeNCARTAO", "700000000000004");
  EXPECT_TRUE(Viu("Número cartão SUS inválido."));
  EXPECT_EQ(test::Focos(*c_).back(), c_->Id("dbeNCARTAO"));
  Digita("dbeNOME", "  CARLOS VISITANTE  ");
  EXPECT_EQ(Campo("NOME"), "CARLOS VISITANTE");

  // F3 on the key box numbers the new patient at once.
  c_->Send(c_->Id("dbeNMATRICULA"), "key", "F3");
  Responde("btnSim");
  EXPECT_EQ(Campo("NMATRICULA"), "1000001");
}

TEST_F(FormFlutuante, TheDuplicateChecksOfANewPatient) {
  Paciente(90, "JOAO DUPLICADO", "F", ", DATANASCIMENTO, MAE", ", '1990-01-01', 'ANA MARIA'");
  const Date hoje = DateTime::Now().date;
  // Born on 1 January 101 years back, so he has completed 101 years on whatever day the test runs.
  const std::string velho = Date::FromYMD(hoje.Year() - 101, 1, 1).FormatBR();
  // Shares first name and date of birth with the patient typed later. A duplicate question would
  // therefore have someone to show, and its absence is due to the age alone.
  Paciente(91, "JOAO CENTENARIO", "F", ", DATANASCIMENTO", ", '" + std::to_string(hoje.Year() - 101) + "-01-01'");

  Abre(1);
  Digita("dbeNOME", "JOAO DUPLICADO");
  EXPECT_EQ(ListaEncontrados(), "Paciente(s) encontrado(s) com o mesmo Nome") << "shown without a question";

  // A name nobody has, so the exact-name list stays away and the date box is what triggers the
  // next check: similar name and same date, which asks before showing.
  Digita("dbeNOME", "JOAO OUTRO");
  Digita("dbeDATANASCIMENTO", "01/01/1990");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSim"); }, std::chrono::milliseconds(3000)));
  EXPECT_EQ(Pergunta(), "Já existe(m) paciente(s) cadastrada(s) com nome parecido e a mesma data de nascimento, deseja "
                        "visualizar?");
  Responde("btnSim");
  EXPECT_EQ(ListaEncontrados(), "Paciente(s) encontrado(s) com nome parecido e a mesma data de nascimento");
  // Leaving the box again with the same date repeats the check, which lets the answer No be tried.
  Digita("dbeDATANASCIMENTO", "01/01/1990");
  Responde("btnNão");
  EXPECT_EQ(test::Focos(*c_).back(), c_->Id("dbeNCARTAO")) << "No goes on to the card";

  // "ANA" matches "ANA MARIA" by first name. With JOAO and the same date of birth, all three parts
  // agree with patient 90.
  Digita("dbeMAE", "ANA");
  EXPECT_EQ(ListaEncontrados(),
            "Paciente(s) encontrado(s) com as mesmas características (1º Nome, 1º Nome da Mãe e Dt.Nascto)");

  // 101 years: the age message and no duplicate question.
  const size_t perguntas = Perguntas();
  Digita("dbeDATANASCIMENTO", velho);
  EXPECT_TRUE(Viu("Verifique a data de nascimento do paciente! Idade: 101 anos")) << Ultima();
  EXPECT_EQ(Perguntas(), perguntas);

  // An edited patient runs none of them.
  Paciente(1000001, "JOAO DUPLICADO", "T", ", DATANASCIMENTO, MAE, SEXO", ", '1990-01-01', 'ANA MARIA', 'M'");
  Abre(2, 1000001);
  Digita("dbeNOME", "JOAO DUPLICADO");
  Digita("dbeDATANASCIMENTO", "01/01/1990");
  Digita("dbeMAE", "ANA MARIA");
  EXPECT_FALSE(c_->Has("btnCancelarMostra"));
  EXPECT_EQ(Perguntas(), 0u);
}

TEST_F(FormFlutuante, DeleteAndTheMoveIntoTheMainRegister) {
  Paciente(1000001, "PAULA ATENDIDA", "T", ", SEXO, DATANASCIMENTO", ", 'F', '1980-01-01'");
  Paciente(1000002, "PAULA SEM NADA", "T", ", SEXO, DATANASCIMENTO", ", 'F', '1980-01-01'");
  Paciente(1000003, "PAULA REMANEJADA", "T", ", SEXO, DATANASCIMENTO", ", 'F', '1980-01-01'");
  // Gives the first patient a row in another table; the second has none, so the same steps end in
  // a refusal for one and a delete for the other.
  Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA) VALUES (1, 5, 1000001)");
  Abre(0);
  // Searches by key, confirms the question, and leaves the result to the caller. The refusal for
  // references comes after the confirmation, so both kinds of patient go through the same steps.
  auto exclui = [&](const char* numero) {
    Pesquisa(numero);
    Clica("btnExcluir");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSim"); }));
    EXPECT_EQ(Pergunta(), "Deseja excluir o paciente " + Campo("NOME") + " ?");
    Responde("btnSim");
  };
  exclui("1000001");
  EXPECT_TRUE(Viu("O paciente possui registros em FICHAATENDIMENTO e não pode ser excluído. Utilize a unificação de "
                  "cadastros."))
      << Ultima();
  exclui("1000002");
  EXPECT_EQ(Banco("SELECT NMATRICULA FROM CADSOCIAL ORDER BY 1"), (Linhas{"1000001", "1000003"}));
  // The key 1000002 is still in the search box, so searching again after the delete finds nobody.
  EXPECT_TRUE(Lista().empty()) << "the search ran again";

  // "&Paciente": the full record in mode 3 makes him a register patient, and he leaves the list.
  Pesquisa("", "PAULA");
  EXPECT_EQ(Lista(), (Linhas{"1000001", "1000003"}));
  // In name order PAULA REMANEJADA follows PAULA ATENDIDA, so the last row is 1000003.
  Clica("btnUltimo");
  Clica("btnPaciente");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSim"); }));
  EXPECT_EQ(Pergunta(), "Deseja remanejar esse paciente flutuante para o cadastro de pacientes do sistema?");
  Responde("btnSim");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbcESUS_SITUACAO"); }));
  c_->WaitIdle();
  std::string tag, editado;
  c_->Run([&] {
    tag = std::to_string(frmPaciente().Tag());
    editado = frmPaciente().cdsPaciente.Active() ? frmPaciente().cdsPaciente.FieldByName("NMATRICULA").AsString() : "";
  });
  EXPECT_EQ(tag + " " + editado, "3 1000003");
  // The handler is called on the record itself, because the short register open behind it also has
  // a btnSalvar and a click by name could reach the wrong one.
  c_->Run([] { frmPaciente().btnSalvarClick(); });
  c_->WaitIdle();
  // The record closes itself after a save in this mode, unlike the short register. The result of
  // the wait is not asserted; the row read below decides.
  c_->WaitFor([&] {
    bool aberto = true;
    c_->Run([&] { aberto = frmPaciente().Showing(); });
    return !aberto;
  });
  c_->WaitIdle();
  EXPECT_EQ(Banco("SELECT FLG_FLUTUANTE FROM CADSOCIAL WHERE NMATRICULA = 1000003"), (Linhas{"F"}));
  EXPECT_EQ(Lista(), (Linhas{"1000001"}));
}

TEST_F(FormFlutuante, TheCardLookupCopiesTheChosenPersonWithHisAddress) {
  test::FakeServico fake;
  fake.Responde(200, test::ReadFile(test::SourceDir() / "tests/fixtures/cadsus/quatro_pessoas.xml"));
  // User and password for the lookup come from the municipality's settings, and they have to be
  // there before the form asks the service.
  Executa("UPDATE DADOSMUNICIPIOS SET CNS_USUARIO = 'usuario.ubs', CNS_SENHA = 'senha-teste'");
  config_.cadsus_endereco = fake.Endereco();
  Abre(1);
  Digita("dbeNOME", "JOSE");
  // The box is not left, so no check runs on it: 123456789 takes the check digits 09, not 01.
  Digita("dbeCPF", "123.456.789-01", false);
  Clica("btnBuscaPacienteCNS");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnConsultar"); }));
  c_->WaitIdle();
  EXPECT_EQ(c_->Text("edCPF"), "123.456.789-01") << "the record's CPF goes to the lookup";
  // The CPF alone (the register's list has a name box too).
  c_->Run([] { frmPesq_Paciente_CNS().edNome->SetText(""); });
  Clica("btnConsultar");
  int linhas = 0;
  c_->WaitFor([&] {
    c_->Run([&] { linhas = frmPesq_Paciente_CNS().cdsLista.Active() ? frmPesq_Paciente_CNS().cdsLista.RecordCount() : 0; });
    return linhas == 3;
  });
  ASSERT_EQ(linhas, 3) << Ultima();
  // The address is copied even with its box unticked.
  c_->Run([] { frmPesq_Paciente_CNS().chEndereco->SetChecked(false); });
  // Taken before the import so that any message it causes can be noticed at the end.
  const size_t mensagens = test::Mensagens(*c_).size();
  c_->Send(c_->Id("dbgCNS"), "rowclick", "2");
  Clica("btnImportar");
  ASSERT_TRUE(c_->WaitFor([&] { return Campo("NOME") == "JOSE DA SILVA"; })) << Campo("NOME");
  c_->WaitIdle();
  // Telephones arrive already formatted, and the person's several card numbers are gathered in
  // USOMUN, while NCARTAO holds a single one.
  const std::pair<const char*, const char*> esperados[] = {
      {"NCARTAO", "700000000000002"}, {"CELULAR", "(11)98765-4321"}, {"FONE", "(11) 3000-1000"},
      {"ENDERECO", "DAS FLORES"},    {"NUMERO", "100"},              {"CEP", "12300-000"},
      {"MAE", "MARIA DA SILVA"},      {"PAI", "ANTONIO DA SILVA"},
      {"USOMUN", "OUTROS CNS: 898001160660001 700000000000002 700000000000003 700000000000004 700000000000005"}};
  for (const auto& [campo, valor] : esperados) EXPECT_EQ(Campo(campo), valor) << campo;
  std::string bairro;
  // The neighbourhood's name goes to a label rather than into the record, since the user still has
  // to choose the matching one.
  c_->Run([&] { bairro = frmPaciente_Flutuante().lblBairro->Caption(); });
  EXPECT_EQ(bairro, "CENTRO") << "the neighbourhood to pick by hand";
  // This counts because the imported card would not pass: 7×15 + 2×1 = 107 is not a multiple of
  // 11. A check triggered by the copying would add a message here.
  EXPECT_EQ(test::Mensagens(*c_).size(), mensagens) << "no check of the CPF or card runs after: " << Ultima();
  EXPECT_TRUE(Editando());
}

TEST_F(FormFlutuante, ThePatientSearchOpensTheRegister) {
  Paciente(1000007, "RITA DE FORA", "T", ", SEXO, DATANASCIMENTO", ", 'F', '1980-01-01'");
  // Opens the patient search instead of the register. Its registration buttons are asked for
  // before ShowModal.
  Sessao([] {
    TfrmPesq_Paciente& f = frmPesq_Paciente();
    f.MostraBotoesCadastro();
    f.ShowModal();
    return std::string("fechou");
  });
  Clica("btnAcao");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
  c_->WaitIdle();
  EXPECT_NE(c_->Prop("btnNovoFlutuante", "hidden"), true) << "the administrator may register floating patients";

  // "Editar Cadastro" on a floating row opens his short register in mode 2.
  c_->Change("cmbCampo", "Nome");
  c_->Change("edConteudo", "RITA");
  Clica("btnPesquisa");
  Clica("btnFichaCadastral");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbmALERTA"); }));
  c_->WaitIdle();
  EXPECT_EQ(Campo("NMATRICULA"), "1000007");
  EXPECT_TRUE(Editando());
  // The search has buttons of the same names.
  c_->Run([] {
    // The patient is in edit state, so the edit is cancelled before the form is closed.
    frmPaciente_Flutuante().btnCancelarClick();
    frmPaciente_Flutuante().Close();
  });
  c_->WaitIdle();

  // A new one: after the register closes, the search looks for his name.
  Clica("btnNovoFlutuante");
  ASSERT_TRUE(c_->WaitFor([&] {
    bool aberto = false;
    c_->Run([&] { aberto = frmPaciente_Flutuante().Showing(); });
    return aberto;
  }));
  c_->WaitIdle();
  EXPECT_TRUE(Editando()) << "mode 1";
  NovoBasico("SILVIO DE FORA");
  Clica("btnSalvar");
  EXPECT_TRUE(Viu("Registro salvo com sucesso!"));
  c_->Run([] { frmPaciente_Flutuante().Close(); });
  // Closing the register hands the saved name back to the search box; the search then runs by
  // itself, without a click.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("edConteudo") == "SILVIO DE FORA"; })) << c_->Text("edConteudo") << " " << Ultima() << " " << Campo("NOME") << c_->FormsShown().size();
  std::string achado;
  c_->WaitFor([&] {
    c_->Run([&] {
      // The shared search, the one showing (the accessor gives a nested one then).
      data::TClientDataSet& l = web::Session::Current().Single<TfrmPesq_Paciente>().cdsLista;
      achado = l.Active() && !l.IsEmpty() ? l.FieldByName("NMATRICULA").AsString() : "";
    });
    return !achado.empty();
  });
  // Numbering starts at 1000001 although 1000007 is in the table, so it does not follow the
  // highest existing number.
  EXPECT_EQ(achado, "1000001") << "the search lists him";
}

// The record and the short register are reached from buttons, never from a menu: in a module where the
// user's profile holds rights, a form's Inserir, Alterar and Excluir follow the rows of its own option,
// none without its row, and each save reads its right again. "&Paciente" edits the patient in the record,
// so it asks for the record's Alterar. FATURISTA's profile (FATURAMENTO) holds rights of the module.
TEST_F(FormFlutuante, TheRegistersFollowTheRightsOfTheirOwnOptions) {
  Paciente(1000003, "PAULA REMANEJADA", "T", ", SEXO, DATANASCIMENTO", ", 'F', '1980-01-01'");
  // Replaces the profile's rows for both options at once, since 'Cad_Pacientes_Flutuante' begins
  // with 'Cad_Pacientes' too. Each string supplies option, module and the three rights as SQL
  // literals.
  const auto direitos = [](const std::vector<std::string>& linhas) {
    Executa("DELETE FROM PERMISSAO WHERE CODIGO = 3 AND OPCAO STARTING WITH 'Cad_Pacientes'");
    for (const std::string& l : linhas)
      Executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, " + l + ")");
  };
  struct Caso {
    std::vector<std::string> linhas;
    const char* flutuante;  // Inserir, Alterar, Excluir shown: "IAE", "-A-"
    const char* cadastro;
  };
  // The two options are independent. In the third case the record's row S, N, S shows "I-E" while
  // the short register's N, N, S shows "--E". With no rows at all, none of the buttons show on
  // either form.
  const Caso casos[] = {
      {{"'Cad_Pacientes_Flutuante', 'OVLU', 'S', 'S', 'S'"}, "IAE", "---"},
      {{"'Cad_Pacientes', 'OVLU', 'N', 'S', 'N'"}, "---", "-A-"},
      {{"'Cad_Pacientes', 'OVLU', 'S', 'N', 'S'", "'Cad_Pacientes_Flutuante', 'OVLU', 'N', 'N', 'S'"}, "--E", "I-E"},
      {{}, "---", "---"},
  };
  const auto mostrados = [](web::Button* i, web::Button* a, web::Button* e) {
    return std::string(i->Visible() ? "I" : "-") + (a->Visible() ? "A" : "-") + (e->Visible() ? "E" : "-");
  };
  // A session of FATURISTA showing `acao`'s form.
  const auto abre = [&](std::function<std::string()> acao, const char* espera) {
    Sessao(acao);
    // The user is switched after the session starts and before the form opens, because the buttons
    // are shown or hidden by this user's rights.
    c_->Run([] {
      UniMainModule().US_CODIGO = "4";
      UniMainModule().CodigoUsuario = 4;
    });
    Clica("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(espera); }));
    c_->WaitIdle();
  };
  // Takes a function instead of a pointer so that the button is looked up inside the session.
  // Clicking by its id avoids confusing the two forms, which have buttons of the same names.
  const auto clica = [&](auto botao) {
    std::string id;
    c_->Run([&] { id = botao()->Id(); });
    c_->Send(id, "click");
    c_->WaitIdle();
  };
  const char* const recusa = "Você não tem permissão para acessar esta opção.";
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.flutuante + std::string(" ") + k.cadastro);
    direitos(k.linhas);
    // Puts the patient back as floating and clears the change date, so a date found later can only
    // come from a save made in this case.
    Executa("UPDATE CADSOCIAL SET FLG_FLUTUANTE = 'T', DT_ALTEROU = NULL WHERE NMATRICULA = 1000003");
    abre(
        [] {
          TfrmPaciente& f = frmPaciente();
          f.SetTag(0);
          f.ShowModal();
          return std::string("fechou");
        },
        "dbcESUS_SITUACAO");
    std::string cadastro;
    c_->Run([&] { cadastro = mostrados(frmPaciente().btnIncluir, frmPaciente().btnAlterar, frmPaciente().btnExcluir); });
    EXPECT_EQ(cadastro, k.cadastro);

    abre(
        [] {
          TfrmPaciente_Flutuante& f = frmPaciente_Flutuante();
          f.SetTag(0);
          f.ShowModal();
          return std::string("fechou");
        },
        "dbeNOME");
    std::string flutuante;
    c_->Run([&] {
      TfrmPaciente_Flutuante& f = frmPaciente_Flutuante();
      flutuante = mostrados(f.btnIncluir, f.btnAlterar, f.btnExcluir);
    });
    EXPECT_EQ(flutuante, k.flutuante);
    Pesquisa("1000003");
    // The second letter is Alterar; without that button there is no edit to try to save.
    if (flutuante[1] == 'A') {
      // A right taken away after Alterar: the save is refused.
      clica([] { return frmPaciente_Flutuante().btnAlterar; });
      ASSERT_TRUE(Editando());
      // The rights vanish while the edit is open, so a save that trusted the earlier reading would
      // go through. The empty DT_ALTEROU below proves that nothing was written.
      direitos({});
      clica([] { return frmPaciente_Flutuante().btnSalvar; });
      EXPECT_TRUE(Viu(recusa)) << Ultima();
      EXPECT_EQ(Banco("SELECT IIF(DT_ALTEROU IS NULL, 'N', 'S') FROM CADSOCIAL WHERE NMATRICULA = 1000003"), (Linhas{"N"}));
      // Leaves the edit and gives the case its rights back, as the "&Paciente" step depends on
      // them.
      clica([] { return frmPaciente_Flutuante().btnCancelar; });
      direitos(k.linhas);
    }

    // "&Paciente" without the record's Alterar asks nothing and opens nothing; with it, the record edits
    // him, and a right taken away before the save writes nothing.
    Clica("btnPaciente");
    if (k.cadastro[1] != 'A') {
      EXPECT_TRUE(Viu(recusa)) << Ultima();
      // The session is new for this form, so zero means that the right was refused before the
      // question about moving the patient was put.
      EXPECT_EQ(Perguntas(), 0u);
      bool aberto = true;
      c_->Run([&] { aberto = frmPaciente().Showing(); });
      EXPECT_FALSE(aberto);
    } else {
      Responde("btnSim");
      ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbcESUS_SITUACAO"); }));
      c_->WaitIdle();
      bool editando = false;
      c_->Run([&] { editando = frmPaciente().cdsPaciente.Active() && frmPaciente().cdsPaciente.State() != data::dsBrowse; });
      EXPECT_TRUE(editando);
      direitos({});
      clica([] { return frmPaciente().btnSalvar; });
      EXPECT_TRUE(Viu(recusa)) << Ultima();
      // Closes the record by its own handlers, for it is still in edit state after the refused
      // save.
      c_->Run([] {
        frmPaciente().btnCancelarClick();
        frmPaciente().Close();
      });
      c_->WaitIdle();
    }
    // Holds in each case: either the record did not open or its save was refused, so the patient
    // is still floating.
    EXPECT_EQ(Banco("SELECT FLG_FLUTUANTE FROM CADSOCIAL WHERE NMATRICULA = 1000003"), (Linhas{"T"}));
  }
  // SetUp does not touch PERMISSAO, so the test removes its own rows for later tests.
  direitos({});
}

}  // namespace
}  // namespace orv
