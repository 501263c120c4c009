// The patient merge over the session protocol on real main, photo and log databases: two patients
// with rows in the re-pointed tables, reached from the patient search's marked rows; every table
// checked after the merge, and a failure late in the main database or at the photo database's
// commit leaving all three databases as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "patients/f_pesquisa_paciente.h"
#include "patients/f_unifica_pacientes.h"
#include "patients/u_unifica_pacientes.h"
#include "platform/web/session.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_fonetica.h"
#include "shell/u_mensagens.h"
#include "shell/u_arquivos.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;
using Tabela = std::vector<std::vector<std::string>>;

// The two patient numbers of every test: rows of kOrigem are merged into kMantido. The expected
// rows in Casos(), some SQL in SetUp and the form checks spell out 10 and 20 as literals, so a new
// value here has to be carried to them as well.
constexpr int kOrigem = 10;
constexpr int kMantido = 20;

// One row of the origin (and, for the rules that compare, of the kept patient) in a re-pointed table;
// `?` is the patient. `depois` is what the check query reads after the merge.
struct CasoFrmUnificaPacientesTest {
  // Serves three ends: Tabelas() empties this table, Estado() puts the name in front of each of
  // its rows, and a failed check prints it.
  const char* tabela;
  // Each statement runs on its own with one bound value, kOrigem, so it must hold exactly one `?`.
  std::vector<std::string> origem;
  // Run the same way with kMantido bound. Left empty where the kept patient needs no row of its
  // own for the rule under test.
  std::vector<std::string> mantido;
  // Most of these queries have no filter on the patient, so a row left behind on number 10, or one
  // too many, shows up as a difference. Estado() runs them before the merge too, and a query that
  // returns several rows needs a fixed order.
  const char* consulta;
  // Compared as text, column by column, with what Linhas() returns: numbers are written as strings
  // and a null as "<null>".
  Tabela depois;
};

// The list is built once and drives seeding, checking and emptying, so a new table needs just one
// entry here. The entry order is also the order of the inserts and deletes in SetUp. In the
// CADSOCIAL_HISTORICO entry, ids 101 and 102 follow from the counter SetUp sets to 100, and they
// stand for chart numbers O-1 and O-2 of the CADSOCIAL_CADUNI entry; O-1 is recorded although the
// kept patient's M-1 wins there. The date column is read as days from today, so 0 means the row
// was dated on the day of the merge.
const std::vector<CasoFrmUnificaPacientesTest>& Casos() {
  static const std::vector<CasoFrmUnificaPacientesTest> casos = {
      {"AGENDA",
       {"INSERT INTO AGENDA (CD_AGENDA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_AGENDA, NMATRICULA FROM AGENDA",
       {{"1", "20"}}},
      {"AGENDATRANSP",
       {"INSERT INTO AGENDATRANSP (CD_AGENDATRANSP, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_AGENDATRANSP, NMATRICULA FROM AGENDATRANSP",
       {{"1", "20"}}},
      {"AGENDASERV",
       {"INSERT INTO AGENDASERV (CD_AGENDA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_AGENDA, NMATRICULA FROM AGENDASERV",
       {{"1", "20"}}},
      {"FICHAATENDIMENTO",
       {"INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA) VALUES (1, 5, ?)"},
       {},
       "SELECT NFICHA, NMATRICULA FROM FICHAATENDIMENTO",
       {{"5", "20"}}},
      {"AUTO_CUSTO",
       {"INSERT INTO AUTO_CUSTO (ID_AUTO_CUSTO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_AUTO_CUSTO, NMATRICULA FROM AUTO_CUSTO",
       {{"1", "20"}}},
      // Same item number: the origin's goes; another item moves. An other-medicine item has no product.
      {"CADSOCIAL_CONTINUO",
       {"INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CADPRO) VALUES (?, 11, '11')",
        "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (?, 7, '7')",
        "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO, OBSERVACAO) VALUES (?, 8, '8', 'O')"},
       {"INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO, OBSERVACAO) VALUES (?, 8, '8', 'M')"},
       "SELECT NMATRICULA, CD_ITEM, OBSERVACAO FROM CADSOCIAL_CONTINUO ORDER BY CD_ITEM",
       {{"20", "7", "<null>"}, {"20", "8", "M"}, {"20", "11", "<null>"}}},
      {"PRODUCAO",
       {"INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NMATRICULA) VALUES (1, 3, ?)"},
       {},
       "SELECT NPRODUCAO, NMATRICULA FROM PRODUCAO",
       {{"3", "20"}}},
      {"BS_REQUISICAO",
       {"INSERT INTO BS_REQUISICAO (ID_BS_REQUISICAO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_BS_REQUISICAO, NMATRICULA FROM BS_REQUISICAO",
       {{"1", "20"}}},
      {"VACINA",
       {"INSERT INTO VACINA (ID_VACINA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_VACINA, NMATRICULA FROM VACINA",
       {{"1", "20"}}},
      {"EXAMES_REALIZADOS",
       {"INSERT INTO EXAMES_REALIZADOS (ID_EXAME_REALIZADO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_EXAME_REALIZADO, NMATRICULA FROM EXAMES_REALIZADOS",
       {{"1", "20"}}},
      {"RECEITA",
       {"INSERT INTO RECEITA (CD_UNIDADE, ANO_RECEITA, CD_RECEITA, NMATRICULA) VALUES (1, 2026, 4, ?)"},
       {},
       "SELECT CD_RECEITA, NMATRICULA FROM RECEITA",
       {{"4", "20"}}},
      {"INTERNACAO",
       {"INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA) VALUES (1, 1, 1, ?)"},
       {},
       "SELECT ID_INTERNACAO, NMATRICULA FROM INTERNACAO",
       {{"1", "20"}}},
      {"RX_REQUISICAO",
       {"INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, NMATRICULA) VALUES (1, 9, ?)"},
       {},
       "SELECT RX_REQ_NUMERO, NMATRICULA FROM RX_REQUISICAO",
       {{"9", "20"}}},
      // One template per patient: the kept one's stays, the origin's goes.
      {"DIGITAL",
       {"INSERT INTO DIGITAL (NMATRICULA, DIGITAL1) VALUES (?, 'O')"},
       {"INSERT INTO DIGITAL (NMATRICULA, DIGITAL1) VALUES (?, 'M')"},
       "SELECT NMATRICULA, DIGITAL1 FROM DIGITAL",
       {{"20", "M"}}},
      {"SADT",
       {"INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA) VALUES (1, 6, ?)"},
       {},
       "SELECT NFICHA, NMATRICULA FROM SADT",
       {{"6", "20"}}},
      {"EX_REQUISICAO",
       {"INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, NMATRICULA) VALUES (1, 2, ?)"},
       {},
       "SELECT NR_REQUI, NMATRICULA FROM EX_REQUISICAO",
       {{"2", "20"}}},
      {"REQUISICAO",
       {"INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, NMATRICULA) VALUES (1, 2026, 3, ?)"},
       {},
       "SELECT NUMERO, NMATRICULA FROM REQUISICAO",
       {{"3", "20"}}},
      {"ENCAMINHAMENTO",
       {"INSERT INTO ENCAMINHAMENTO (ID_GUIA_ENCA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_GUIA_ENCA, NMATRICULA FROM ENCAMINHAMENTO",
       {{"1", "20"}}},
      {"PSF_HISTORICO",
       {"INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_PSF_HISTORICO, NMATRICULA FROM PSF_HISTORICO WHERE ID_PSF_HISTORICO = 1",
       {{"1", "20"}}},
      {"VIG_EPIDEMIOLOGICA",
       {"INSERT INTO VIG_EPIDEMIOLOGICA (CD_VIGILANCIA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_VIGILANCIA, NMATRICULA FROM VIG_EPIDEMIOLOGICA",
       {{"1", "20"}}},
      {"CONTAS",
       {"INSERT INTO CONTAS (CD_CONTA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_CONTA, NMATRICULA FROM CONTAS",
       {{"1", "20"}}},
      {"SPN_GESTACAO",
       {"INSERT INTO SPN_GESTACAO (CD_GESTACAO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_GESTACAO, NMATRICULA FROM SPN_GESTACAO",
       {{"1", "20"}}},
      {"BS_DOADOR",
       {"INSERT INTO BS_DOADOR (CD_DOADOR, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT CD_DOADOR, NMATRICULA FROM BS_DOADOR",
       {{"1", "20"}}},
      {"VIAGEM_PASSAGEIROS",
       {"INSERT INTO VIAGEM_PASSAGEIROS (ID_VIAGEM_PASSAGEIRO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_VIAGEM_PASSAGEIRO, NMATRICULA FROM VIAGEM_PASSAGEIROS",
       {{"1", "20"}}},
      {"JUDICIAL",
       {"INSERT INTO JUDICIAL (ID_JUDICIAL, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_JUDICIAL, NMATRICULA FROM JUDICIAL",
       {{"1", "20"}}},
      {"DOCUMENTO_ANEXO",
       {"INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_ANEXO, NMATRICULA FROM DOCUMENTO_ANEXO",
       {{"1", "20"}}},
      {"TRANSACOMP",
       {"INSERT INTO TRANSACOMP (ID_TRANSACOMP, NMATRICULA_ACOMP) VALUES (1, ?)"},
       {},
       "SELECT ID_TRANSACOMP, NMATRICULA_ACOMP FROM TRANSACOMP",
       {{"1", "20"}}},
      // The same group session of the same unit: the origin's row goes; another session moves.
      {"COLETIVA_PACIENTES",
       {"INSERT INTO COLETIVA_PACIENTES (CD_UNIDADE, NCOLETIVA, NMATRICULA) VALUES (1, 1, ?)",
        "INSERT INTO COLETIVA_PACIENTES (CD_UNIDADE, NCOLETIVA, NMATRICULA) VALUES (2, 1, ?)"},
       {"INSERT INTO COLETIVA_PACIENTES (CD_UNIDADE, NCOLETIVA, NMATRICULA) VALUES (1, 1, ?)"},
       "SELECT CD_UNIDADE, NCOLETIVA, NMATRICULA FROM COLETIVA_PACIENTES ORDER BY CD_UNIDADE",
       {{"1", "1", "20"}, {"2", "1", "20"}}},
      {"ESPERA",
       {"INSERT INTO ESPERA (ID_ESPERA, NMATRICULA) VALUES (1, ?)"},
       {},
       "SELECT ID_ESPERA, NMATRICULA FROM ESPERA",
       {{"1", "20"}}},
      {"DOMICILIO",
       {"INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_RESPONSAVEL) VALUES "
        "('01', '0001', '01', '0001', ?)"},
       {},
       "SELECT FAMILIA, CD_RESPONSAVEL FROM DOMICILIO WHERE FAMILIA = '0001'",
       {{"0001", "20"}}},
      {"CADSOCIAL_ODONTOGRAMA",
       {"INSERT INTO CADSOCIAL_ODONTOGRAMA (NMATRICULA, CD_DENTE, SITUACAO) VALUES (?, 11, 'O')",
        "INSERT INTO CADSOCIAL_ODONTOGRAMA (NMATRICULA, CD_DENTE, SITUACAO) VALUES (?, 12, 'O')"},
       {"INSERT INTO CADSOCIAL_ODONTOGRAMA (NMATRICULA, CD_DENTE, SITUACAO) VALUES (?, 11, 'M')"},
       "SELECT NMATRICULA, CD_DENTE, SITUACAO FROM CADSOCIAL_ODONTOGRAMA ORDER BY CD_DENTE",
       {{"20", "11", "M"}, {"20", "12", "O"}}},
      // The kept patient has an odontogram: the origin's rows all go.
      {"ODONTOGRAMA",
       {"INSERT INTO ODONTOGRAMA (ID_ODONTOGRAMA, NMATRICULA) VALUES (1, ?)",
        "INSERT INTO ODONTOGRAMA (ID_ODONTOGRAMA, NMATRICULA) VALUES (2, ?)"},
       {"INSERT INTO ODONTOGRAMA (ID_ODONTOGRAMA, NMATRICULA) VALUES (3, ?)"},
       "SELECT ID_ODONTOGRAMA, NMATRICULA FROM ODONTOGRAMA",
       {{"3", "20"}}},
      // The origin's own history moves; the merge adds one row per chart number.
      {"CADSOCIAL_HISTORICO",
       {"INSERT INTO CADSOCIAL_HISTORICO (ID_CADSOCIAL_HISTORICO, NMATRICULA, NMATRICULA_ANTERIOR, CD_UNIDADE, "
        "USOMUN) VALUES (1, ?, 5, 1, 'A-5')"},
       {},
       "SELECT ID_CADSOCIAL_HISTORICO, NMATRICULA, NMATRICULA_ANTERIOR, CD_UNIDADE, USOMUN, "
       "COALESCE(CAST(DATA - CURRENT_DATE AS VARCHAR(10)), 'sem data') FROM CADSOCIAL_HISTORICO ORDER BY 1",
       {{"1", "20", "5", "1", "A-5", "sem data"},
        {"101", "20", "10", "1", "O-1", "0"},
        {"102", "20", "10", "2", "O-2", "0"}}},
      // A chart number where the kept patient has one stays; another moves.
      {"CADSOCIAL_CADUNI",
       {"INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (?, 1, 'O-1')",
        "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (?, 2, 'O-2')"},
       {"INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (?, 1, 'M-1')"},
       "SELECT NMATRICULA, CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI ORDER BY CD_UNIDADE",
       {{"20", "1", "M-1"}, {"20", "2", "O-2"}}},
  };
  return casos;
}

// Tables emptied before each test, in an order the foreign keys allow.
std::vector<std::string> Tabelas() {
  std::vector<std::string> t;
  for (const CasoFrmUnificaPacientesTest& c : Casos()) t.push_back(c.tabela);
  // The patients go last, once the rows that carry their numbers are gone.
  t.push_back("CADSOCIAL");
  return t;
}

// The three databases are created once for the suite and shared by its tests, while SetUp puts
// their rows back and starts a new session for each test. A test that adds rows to a table SetUp
// does not empty has to remove them itself or write them so that they can be written twice.
class FormUnificaPacientes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    foto_ = new test::TestDatabase(schema::DatabaseKind::Photo);
    // While a waiting-list row -1 exists, re-pointing that table fails; while a picture row -1
    // exists, a transaction that changed a picture cannot commit.
    for (const char* ddl :
         {"CREATE EXCEPTION E_RECUSA_ESPERA 'espera recusada'",
          "CREATE TRIGGER RECUSA_ESPERA FOR ESPERA BEFORE UPDATE AS BEGIN "
          "IF (EXISTS (SELECT 1 FROM ESPERA WHERE ID_ESPERA = -1)) THEN EXCEPTION E_RECUSA_ESPERA; END"})
      Executa(main_, ddl);
    // FOTOS_MARCA sets a flag that lives as long as the transaction, and the commit trigger
    // refuses just the transactions that carry it. An insert sets no flag, so adding row -1
    // commits. Deleting row -1 does set it, but by the commit the row is gone and EXISTS is false,
    // so the trap can also be taken away.
    for (const char* ddl :
         {"CREATE EXCEPTION E_RECUSA_FOTO 'commit das fotos recusado'",
          "CREATE TRIGGER FOTOS_MARCA FOR FOTOS AFTER UPDATE OR DELETE AS DECLARE X INTEGER; BEGIN "
          "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'FOTO', '1'); END",
          "CREATE TRIGGER RECUSA_FOTO ON TRANSACTION COMMIT AS BEGIN "
          "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'FOTO') = '1' AND "
          "EXISTS (SELECT 1 FROM FOTOS WHERE NMATRICULA = -1)) THEN EXCEPTION E_RECUSA_FOTO; END"})
      Executa(foto_, ddl);
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete foto_;
  }
  // Uses an attachment and a transaction of its own and commits before it returns, so the session
  // under test, which has other attachments, can see the change in its next transaction.
  static void Executa(test::TestDatabase* db, const std::string& sql, std::vector<db::Value> valores = {}) {
    auto att = db->Open();
    auto tx = att->Start();
    // Statements without values, the DDL among them, are executed directly; with values, they are
    // bound to the `?` marks in order.
    if (valores.empty()) att->ExecuteImmediate(*tx, sql);
    else att->Execute(*tx, sql, valores);
    tx->Commit();
  }
  // Reads through a new attachment, so it sees what was committed and nothing that the session
  // still holds open. A merge that reported success without committing would fail the checks here.
  static Tabela Linhas(test::TestDatabase* db, const std::string& sql) {
    auto att = db->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, sql);
    st->Open(*tx);
    Tabela t;
    while (st->Fetch()) {
      std::vector<std::string> linha;
      // The null mark keeps a null apart from an empty or blank text, which matters for columns
      // such as RG, where the kept patient starts with three spaces.
      for (size_t i = 0; i < st->ColumnCount(); ++i)
        linha.push_back(st->IsNull(i) ? "<null>" : st->GetText(i));
      t.push_back(linha);
    }
    return t;
  }
  // Everything the merge may change, in all three databases.
  static Tabela Estado() {
    // The order of the blocks is part of the contract: the count of the log must stay the last
    // row, because the test of the unclear commit cuts that row off before it compares.
    Tabela t;
    for (const CasoFrmUnificaPacientesTest& c : Casos()) {
      for (auto& linha : Linhas(main_, c.consulta)) {
        // Without the name in front, equal rows of two tables, such as {"1", "20"} for AGENDA and
        // VACINA, could not be told apart in a failure's printout.
        linha.insert(linha.begin(), c.tabela);
        t.push_back(linha);
      }
    }
    for (auto& l : Linhas(main_, "SELECT NMATRICULA, NOME, CPF, RG, NMATRICULA_ANT FROM CADSOCIAL ORDER BY 1")) t.push_back(l);
    // The counter of history ids belongs to the state: a merge that is undone must also give back
    // the numbers it took.
    for (auto& l : Linhas(main_, "SELECT ID FROM PK WHERE TABELA = 'CADSOCIAL_HISTORICO'")) t.push_back(l);
    for (auto& l : Linhas(foto_, "SELECT NMATRICULA, CENTER1 FROM FOTOS ORDER BY 1")) t.push_back(l);
    for (auto& l : Linhas(log_, "SELECT COUNT(*) FROM LOG")) t.push_back(l);
    return t;
  }

  void SetUp() override {
    // The old rows go before the patients are inserted again under the same numbers; otherwise the
    // second test would meet the keys of the first.
    for (const std::string& t : Tabelas()) Executa(main_, "DELETE FROM " + t);
    Executa(main_, "DELETE FROM PK WHERE TABELA = 'CADSOCIAL_HISTORICO'");
    // Starting from a known 100 gives the two history rows of the merge the ids 101 and 102 that
    // Casos() expects.
    Executa(main_, "INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL_HISTORICO', 100)");
    Executa(foto_, "DELETE FROM FOTOS");
    Executa(log_, "DELETE FROM LOG");
    // The names all start with JOAO, so one search lists all three, in the order 10, 20, 30. The
    // kept patient's RG is blank rather than null, to show that spaces count as empty when the
    // merge fills gaps. The third patient is there for the test that marks three rows.
    const std::tuple<int, const char*, const char*, const char*> pacientes[] = {
        {kOrigem, "JOAO DA SILVA", "111.111.111-11", "RG-O"},
        {kMantido, "JOAO SILVA", "222.222.222-22", "   "},
        {30, "JOAO SOUZA", "333.333.333-33", "RG-3"},
    };
    for (auto [matricula, nome, cpf, rg] : pacientes)
      Executa(main_,
              "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, CPF, RG) VALUES (?, ?, ?, 'T', ?, ?)",
              {db::Value(int64_t{matricula}), db::Value(std::string(nome)), db::Value(GeraFonetica(nome, false)),
               db::Value(std::string(cpf)), db::Value(std::string(rg))});
    // Only the origin has a card number, and the kept patient's is left null: together with the
    // blank RG this covers both kinds of empty field the merge fills.
    Executa(main_, "UPDATE CADSOCIAL SET NCARTAO = '700000000000001' WHERE NMATRICULA = 10");
    // Runs after the patients exist, since these rows refer to them, and keeps the order of
    // Casos(). For one table the origin's rows come first, then the kept patient's.
    for (const CasoFrmUnificaPacientesTest& c : Casos()) {
      for (const std::string& sql : c.origem) Executa(main_, sql, {db::Value(int64_t{kOrigem})});
      for (const std::string& sql : c.mantido) Executa(main_, sql, {db::Value(int64_t{kMantido})});
    }
    // Only the origin has pictures: they move.
    Executa(foto_, "INSERT INTO FOTOS (NMATRICULA, CENTER1) VALUES (10, 'O')");

    // The session opens the databases by their location, so it works on the same data as Executa
    // and Linhas, but over its own attachments.
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.senha = main_->options().password;
    config_.banco_log = log_->options().location;
    // An empty user would overwrite the one Configuracao starts with, so it is copied only when
    // the test database names one.
    if (!log_->options().user.empty()) config_.usuario_log = log_->options().user;
    config_.senha_log = log_->options().password;
    config_.banco_fotos = foto_->options().location;
    // The session starts once the rows are in place and config_ is complete.
    c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    c_->Run([&] {
      // The cast is not checked at run time: it relies on SessaoBusca showing a TfrmTesteBusca as
      // its main form. Session::Current() is used inside Run, which executes the code in the
      // client's session.
      form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm());
      // A form of the register: the search with the buttons the user's rights allow.
      form_->Acao = [] {
        // The buttons are set up before ShowModal, which returns only when the search closes.
        // Rights given to the user after the click on btnAcao therefore come too late for this
        // search.
        TfrmPesq_Paciente& f = frmPesq_Paciente();
        f.MostraBotoesCadastro();
        f.ShowModal();
        return std::string("fechou");
      };
    });
  }

  // The search listing the three JOAOs, the origin clicked, the kept one Ctrl+clicked, the merge opened.
  void AbreUnificacao() {
    // Has to stay a void function, because the ASSERT macros leave it with a plain return. The
    // click on btnAcao stays inside ShowModal while the search is open, so the step waits for a
    // box of the search to appear.
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
    c_->Change("cmbCampo", "Nome");
    c_->Change("edConteudo", "JOAO");
    c_->Click("btnPesquisa");
    ASSERT_TRUE(c_->WaitIdle());
    // First record of three: the row numbers clicked below hold only for this list and this order.
    ASSERT_EQ(c_->Text("pnRecNo"), "1/3");
    // Name order: JOAO DA SILVA (10), JOAO SILVA (20), JOAO SOUZA (30).
    c_->Send(c_->Id("dbgFixo"), "rowclick", "1");
    // The plain click marks row 1 and the one with ctrl adds row 2. The merge form then shows 10
    // in edDe, as the origin, and 20 in edPara, as the patient kept.
    c_->Send(c_->Id("dbgFixo"), "rowclick", "2", {}, {{"ctrl", true}});
    c_->Click("btnTrocarProntuario");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnConfirmar"); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Presses the confirm button and answers the question with the button named in `resposta`. It
  // needs the question to appear; when the form refuses before asking, click btnConfirmar
  // directly, as the tests of invalid keys and of the lost right do.
  void Confirma(const char* resposta = "btnSim") {
    c_->Click("btnConfirmar");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(resposta); }));
    c_->Click(resposta);
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Gives the newest message of the session, or an empty text if there was none. It does not tell
  // whether the last step caused it; where that matters, compare the number of messages before and
  // after, as `digita` does.
  std::string Ultima() {
    auto m = test::Mensagens(*c_);
    return m.empty() ? "" : m.back();
  }
  // The wait label is on show when its "hidden" property is not set at all, so a null here means
  // the form is still telling the user to wait.
  bool Aguardando() { return c_->Prop("lbAguarde", "hidden").is_null(); }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  static test::TestDatabase* foto_;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  // Belongs to the session held by c_ and must not be used after c_ is reset.
  TfrmTesteBusca* form_ = nullptr;
};
test::TestDatabase* FormUnificaPacientes::main_ = nullptr;
test::TestDatabase* FormUnificaPacientes::log_ = nullptr;
test::TestDatabase* FormUnificaPacientes::foto_ = nullptr;

TEST_F(FormUnificaPacientes, EveryReferenceOfTheOriginEndsOnTheKeptPatient) {
  AbreUnificacao();
  EXPECT_EQ(c_->Prop("frmUnifica_Pacientes", "caption"), ".: Unificando Pacientes Duplicados ::..");
  // Which of the two marked patients disappears is settled here, before anything is written: 10
  // goes and 20 stays.
  EXPECT_EQ(c_->Text("edDe"), "10");
  EXPECT_EQ(c_->Text("edPara"), "20");
  EXPECT_EQ(c_->Text("dbeDe_NOME"), "JOAO DA SILVA");
  EXPECT_EQ(c_->Text("dbeNOME"), "JOAO SILVA");
  Confirma();
  EXPECT_EQ(Ultima(), "Unificação realizada com sucesso!");
  // The merge form closed; the search lists the kept patient by number.
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnConfirmar"); }));
  // The search changed its own field from "Nome" to "Matrícula" and ran again; with the old text
  // it would list the two JOAOs that are left.
  EXPECT_EQ(c_->Text("cmbCampo"), "Matrícula");
  EXPECT_EQ(c_->Text("pnRecNo"), "1/1");
  EXPECT_EQ(c_->Prop("dbgFixo", "rows")[0]["c"][1], "20");

  // Every table is read again by its own query, so a table the merge skipped fails by name and the
  // others are still checked.
  for (const CasoFrmUnificaPacientesTest& c : Casos()) EXPECT_EQ(Linhas(main_, c.consulta), c.depois) << c.tabela;
  // The kept CPF stays; a blank RG and an empty card take the origin's.
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, CPF, RG, NCARTAO, NMATRICULA_ANT, FLG_REVISAO FROM CADSOCIAL "
                          "WHERE NMATRICULA IN (10, 20)"),
            (Tabela{{"20", "222.222.222-22", "RG-O", "700000000000001", "10", "*"}}));
  // The picture is in another database, so this shows that the second part of the merge was
  // committed too. The query has no filter: a copy left under number 10 would appear as an extra
  // row.
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA, CENTER1 FROM FOTOS"), (Tabela{{"20", "O"}}));
  // Other lines may be in the log by now, from the session itself, so only those that start with
  // the merge's own word are compared.
  EXPECT_EQ(Linhas(log_, "SELECT ACAO, LOG FROM LOG WHERE LOG STARTING WITH 'UNIFICOU'"),
            (Tabela{{"SQL", "UNIFICOU PACIENTES: 10 - JOAO DA SILVA -> 20 - JOAO SILVA (Web)"}}));
}

TEST_F(FormUnificaPacientes, AFailureLateOrAtThePhotoCommitLeavesAllAsItWas) {
  // One way to make the merge fail: `liga` adds the row that arms a trigger made in
  // SetUpTestSuite, `desliga` removes it, and `texto` is the trigger's message, which must reach
  // the user.
  struct Falha {
    const char* nome;
    test::TestDatabase* banco;
    const char* liga;
    const char* desliga;
    const char* texto;
  };
  // The two cases fail at different moments. ESPERA is the 29th entry of Casos(), so the first
  // breaks off while tables are being re-pointed, with earlier changes still to be undone. In the
  // second every statement succeeds and the photo database refuses at its commit, when the other
  // two databases have work of their own pending.
  const Falha falhas[] = {
      {"waiting list, step 29", main_, "INSERT INTO ESPERA (ID_ESPERA) VALUES (-1)",
       "DELETE FROM ESPERA WHERE ID_ESPERA = -1", "espera recusada"},
      {"photo commit", foto_, "INSERT INTO FOTOS (NMATRICULA) VALUES (-1)", "DELETE FROM FOTOS WHERE NMATRICULA = -1",
       "commit das fotos recusado"},
  };
  AbreUnificacao();
  for (const Falha& f : falhas) {
    SCOPED_TRACE(f.nome);
    Executa(f.banco, f.liga);
    // Taken after the trap is armed, because its row -1 is part of what Estado() reads in the
    // ESPERA and FOTOS cases.
    const Tabela antes = Estado();
    Confirma();
    EXPECT_NE(Ultima().find("Falha ao realizar unificação!"), std::string::npos) << Ultima();
    EXPECT_NE(Ultima().find(f.texto), std::string::npos) << Ultima();
    EXPECT_EQ(Estado(), antes);
    EXPECT_FALSE(Aguardando());
    // The form stays open with both records as they were.
    EXPECT_TRUE(c_->Has("btnConfirmar"));
    EXPECT_EQ(c_->Text("edDe"), "10");
    // A successful merge puts RG-O into this blank field, so three spaces show that the record in
    // the form was put back as well as the database.
    EXPECT_EQ(c_->Text("dbeRG"), "   ");
    // The trap has to be removed before the next round; otherwise the second case would fail with
    // the first one's message.
    Executa(f.banco, f.desliga);
  }
  // Repeated, it goes through.
  Confirma();
  EXPECT_EQ(Ultima(), "Unificação realizada com sucesso!");
  // The history rows must still get 101 and 102 after two failed tries, which holds only if each
  // failure gave its counter numbers back.
  for (const CasoFrmUnificaPacientesTest& c : Casos()) EXPECT_EQ(Linhas(main_, c.consulta), c.depois) << c.tabela;
}

// The same merge on the Firebird server, for what a lost attachment does to its commit.
class FormUnificaPacientesNoServidor : public FormUnificaPacientes {
 protected:
  static void SetUpTestSuite() {
    auto principal = test::TestDatabase::OnServer(schema::DatabaseKind::Main, true);
    if (!principal) return;
    main_ = principal.release();
    log_ = test::TestDatabase::OnServer(schema::DatabaseKind::Log).release();
    foto_ = test::TestDatabase::OnServer(schema::DatabaseKind::Photo).release();
    // The test ends the session's attachments: it keeps none of its own.
    for (test::TestDatabase* db : {main_, log_, foto_}) db->ReleaseKeeper();
  }
  static void TearDownTestSuite() {
    FormUnificaPacientes::TearDownTestSuite();
    main_ = log_ = foto_ = nullptr;
  }
  void SetUp() override {
    if (!main_) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
    FormUnificaPacientes::SetUp();
  }
  // Counts the transactions the database lists in limbo, which is state 1 in Firebird: prepared in
  // a two-phase commit, but neither committed nor rolled back. Linhas opens its own attachment, so
  // this works even after the session's attachments were ended.
  static int64_t EmLimbo(test::TestDatabase* db) {
    return std::stoll(Linhas(db, "SELECT COUNT(*) FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_STATE = 1")[0][0]);
  }
};

// The main database's attachment is lost once every part is prepared: whether it committed is not known,
// so nothing is undone, the form keeps both records and says so; the next session rolls it all back.
TEST_F(FormUnificaPacientesNoServidor, AnUnclearCommitLeavesEveryPartPreparedAndSaysSo) {
  // As the program's sessions: the save's messages reach the user in a message box.
  c_->Run([] {
    dm().Mensagens = [](const std::string& texto, TipoMensagem tipo) {
      MostraMensagemIcone(texto, static_cast<int>(tipo));
    };
  });
  AbreUnificacao();
  // Kept for the end of the test, to compare with the state after the prepared parts have been
  // rolled back.
  const Tabela antes = Estado();
  const std::string principal = main_->options().location;
  // The hook acts only on the call made while the outcome is still open; a call with `decidido`
  // true comes too late to make it unclear. The location is captured by value, so the hook does
  // not depend on this function's variables.
  db::Transaction::SetCommitHookForTests([principal](bool decidido) {
    if (decidido) return;
    db::ConnectOptions o = *test::ServerOptions();
    o.location = principal;
    // Deleting rows of MON$ATTACHMENTS makes Firebird end those connections. The work is done from
    // an extra attachment that leaves itself out by CURRENT_CONNECTION, and the system's own
    // attachments are left alone by the flag.
    auto adm = db::Attachment::Open(o);
    auto tx = adm->Start();
    adm->Execute(*tx, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                      "MON$SYSTEM_FLAG = 0");
    tx->Commit();
  });
  Confirma();
  // The hook is set for the whole process, so it must be cleared before any later commit, here or
  // in another test, would run it again.
  db::Transaction::SetCommitHookForTests({});
  EXPECT_EQ(Ultima(), "Não foi possível confirmar a gravação; confira o registro antes de gravar de novo.");
  EXPECT_FALSE(Aguardando());
  EXPECT_TRUE(c_->Has("btnConfirmar"));
  // The form must stay usable for a second look: both numbers and the blank RG are as before,
  // although the databases hold prepared changes.
  EXPECT_EQ(c_->Text("edDe"), "10");
  EXPECT_EQ(c_->Text("dbeRG"), "   ");
  for (test::TestDatabase* db : {main_, foto_, log_}) EXPECT_EQ(EmLimbo(db), 1) << "nothing is undone while unknown";
  // The whole file is read and searched for the sentence, since it may hold entries of other
  // sessions and tests.
  std::ifstream in(PastaModulo() + "ExceptLog.txt", std::ios::binary);
  const std::string registro((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(registro.find("Gravação sem confirmação do banco principal"), std::string::npos);

  // The session ends; the next one connecting ends the group as the main database left it: not committed.
  c_.reset();
  // A second client with the same settings plays the next user to connect.
  TestClient outra(test::SessaoBusca(config_));
  ASSERT_TRUE(outra.WaitFor([&] { return outra.Has("btnAcao"); }));
  // The photo connection is opened by name, so that the check that follows finds all three
  // databases connected to in this session's course.
  outra.Run([] { dm().CnxFoto.Open(); });
  // This has to hold before Estado() is called: Firebird raises an error on reading a row whose
  // newest version belongs to a transaction in limbo.
  for (test::TestDatabase* db : {main_, foto_, log_}) EXPECT_EQ(EmLimbo(db), 0);
  // Everything as before the merge (the log's count last: the session's end may log its own line).
  Tabela agora = Estado();
  // Drops the log's count, the last row of Estado(); `antes` is cut the same way, and the line
  // after checks the log by its content instead.
  agora.pop_back();
  EXPECT_EQ(agora, Tabela(antes.begin(), antes.end() - 1));
  EXPECT_EQ(Linhas(log_, "SELECT COUNT(*) FROM LOG WHERE LOG STARTING WITH 'UNIFICOU'"), (Tabela{{"0"}}));
}

TEST_F(FormUnificaPacientes, KeysThatCannotBeMergedChangeNothing) {
  AbreUnificacao();
  const Tabela antes = Estado();
  // Inside this test the name means this small struct and hides the one of the same name that
  // Casos() uses.
  struct CasoFrmUnificaPacientesTest {
    const char* de;
    const char* para;
    const char* mensagem;
  };
  // Shows the order and kind of the checks: a single space counts as missing, "020" equals "20"
  // because the numbers and not the texts are compared, and "1A" is refused as no number at all.
  const CasoFrmUnificaPacientesTest casos[] = {
      {"", "20", "Informe o prontuário de origem!"},
      {"10", " ", "Informe o prontuário de destino!"},
      {"20", "20", "Os prontuários de origem e destino não podem ser iguais!"},
      {"020", "20", "Os prontuários de origem e destino não podem ser iguais!"},
      {"1A", "20", "Nº de matrícula/prontuário inválido!"},
  };
  for (const CasoFrmUnificaPacientesTest& c : casos) {
    SCOPED_TRACE(std::string(c.de) + " -> " + c.para);
    c_->Run([&] {
      // Looked up by name for each case and checked for null: the form must still be open after
      // the previous refusal.
      auto* f = dynamic_cast<TfrmUnifica_Pacientes*>(web::Session::Current().FindForm("frmUnifica_Pacientes"));
      ASSERT_NE(f, nullptr);
      f->edDe->SetText(c.de);
      f->edPara->SetText(c.para);
    });
    c_->Click("btnConfirmar");
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(Ultima(), c.mensagem);
    // The refusal comes before the question, so no dialog may be open; otherwise the next case
    // would click behind it.
    EXPECT_FALSE(c_->Has("MessageDlg"));
  }
  // A leave that failed leaves the previous origin on show; the merge reads the typed one again.
  c_->Send(c_->Id("edDe"), "exit", "", {{c_->Id("edDe"), "99"}});
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Ultima(), "Não existe paciente com esta matrícula!");
  // The box now says 99 while the name still belongs to 10, so the screen alone does not show
  // which patient would be merged.
  EXPECT_EQ(c_->Text("dbeDe_NOME"), "JOAO DA SILVA");
  c_->Send(c_->Id("edPara"), "exit", "", {{c_->Id("edPara"), "20"}});
  ASSERT_TRUE(c_->WaitIdle());
  // 99 is a valid number and differs from 20, so the question is still asked; the missing patient
  // is reported only after the yes.
  Confirma();
  EXPECT_EQ(Ultima(), "Não existe paciente com esta matrícula!");
  EXPECT_FALSE(Aguardando());
  EXPECT_EQ(Estado(), antes);
  // "No" closes the form and changes nothing.
  c_->Send(c_->Id("edDe"), "exit", "", {{c_->Id("edDe"), "10"}});
  // Number 10 is loaded again so that the "No" is given on a merge that could have gone through.
  ASSERT_TRUE(c_->WaitIdle());
  Confirma("btnNão");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnConfirmar"); }));
  EXPECT_EQ(Estado(), antes);
}

// The kept record's code boxes run the record form's rules: typed codes and codes picked in the search
// dialog show their names, the neighbourhood is padded to five digits, unknown codes, a bad postal code
// and an unknown street are told; the merge saves what they left.
TEST_F(FormUnificaPacientes, TheKeptRecordsCodesRunTheRecordFormsRules) {
  // SetUp does not empty these tables, so the rows are written with UPDATE OR INSERT and the test
  // can meet codes that already exist. The two neighbourhoods lie in different municipalities,
  // 00007 in SAO PAULO and 00008 in RIO DE JANEIRO, so a change of neighbourhood is visible in the
  // municipality boxes.
  for (const char* sql :
       {"UPDATE OR INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP') "
        "MATCHING (CD_MUNICIPIO)",
        "UPDATE OR INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3304557', 'RIO DE JANEIRO', 'RJ') "
        "MATCHING (CD_MUNICIPIO)",
        "UPDATE OR INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00007', 'VILA SETE', '3550308') "
        "MATCHING (CD_BAIRRO)",
        "UPDATE OR INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00008', 'JARDIM OITO', '3304557') "
        "MATCHING (CD_BAIRRO)",
        "UPDATE OR INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (77, 'RUA SETENTA E SETE') MATCHING (CD_LOGRADOURO)",
        "UPDATE OR INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (78, 'RUA SETENTA E OITO') MATCHING (CD_LOGRADOURO)"})
    Executa(main_, sql);
  AbreUnificacao();
  // The postal codes are checked once they were imported.
  c_->Run([] { dm().ImportouCEP = true; });
  // Types a value, leaves the box so that its rule runs, and returns the message this caused, or
  // an empty text if there was none. The count taken beforehand keeps an older message from being
  // taken for a new one. It uses EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  auto digita = [&](const std::string& caixa, const std::string& valor) {
    const size_t antes = test::Mensagens(*c_).size();
    c_->Change(caixa, valor);
    c_->Send(c_->Id(caixa), "exit");
    EXPECT_TRUE(c_->WaitIdle());
    const auto m = test::Mensagens(*c_);
    return m.size() > antes ? m.back() : std::string();
  };
  EXPECT_EQ(digita("dbeCD_BAIRRO", "99"), "Bairro não encontrado!");
  EXPECT_EQ(digita("dbeCD_MUNICIPIO", "9999999"), "Município não encontrado!");
  EXPECT_EQ(digita("dbeCEP", "123"), "O CEP informado é inválido ! <br><br>A operação será cancelada!");
  EXPECT_EQ(digita("dbeCD_LOGRADOURO", "5555"), "Código de Logradouro Inválido");
  // An empty result means the code was accepted without a message.
  EXPECT_EQ(digita("dbeCD_LOGRADOURO", "77"), "");
  EXPECT_EQ(c_->Text("dbeENDERECO"), "RUA SETENTA E SETE");
  EXPECT_EQ(digita("dbeFONE", "11987654321"), "");
  EXPECT_EQ(c_->Text("dbeFONE"), "(11)98765-4321");
  // Sets RIO DE JANEIRO first, so that the switch to SAO PAULO by neighbourhood 7 just below is a
  // real change and not a leftover.
  EXPECT_EQ(digita("dbeCD_MUNICIPIO", "3304557"), "");
  EXPECT_EQ(c_->Text("dbeMUNICIPIO"), "RIO DE JANEIRO");
  EXPECT_EQ(c_->Text("dbeUF"), "RJ");
  EXPECT_EQ(digita("dbeCD_BAIRRO", "7"), "");
  EXPECT_EQ(c_->Text("dbeCD_BAIRRO"), "00007");
  EXPECT_EQ(c_->Text("dbeBAIRRO"), "VILA SETE");
  EXPECT_EQ(c_->Text("dbeMUNICIPIO"), "SAO PAULO") << "the neighbourhood's municipality";
  // A code picked in the search dialog runs the same rules.
  struct Escolha {
    const char* botao;
    const char* texto;
    std::vector<std::pair<const char*, const char*>> caixas;
  };
  for (const Escolha& e :
       std::vector<Escolha>{{"btnBusca_Bairro",
                             "JARDIM OITO",
                             {{"dbeCD_BAIRRO", "00008"},
                              {"dbeBAIRRO", "JARDIM OITO"},
                              {"dbeMUNICIPIO", "RIO DE JANEIRO"},
                              {"dbeUF", "RJ"}}},
                            {"btnBusca_Logradouro",
                             "RUA SETENTA E OITO",
                             {{"dbeCD_LOGRADOURO", "78"}, {"dbeENDERECO", "RUA SETENTA E OITO"}}},
                            {"btnBusca_Municipio",
                             "SAO PAULO",
                             {{"dbeCD_MUNICIPIO", "3550308"}, {"dbeMUNICIPIO", "SAO PAULO"}, {"dbeUF", "SP"}}}}) {
    SCOPED_TRACE(e.botao);
    c_->Click(e.botao);
    // The patient search behind has boxes of the same names: the dialog's own are addressed.
    auto dialogo = [&] {
      // Asks the dialog itself whether it is showing, inside the session; a check by control name
      // could be met by the patient search underneath.
      bool aberto = false;
      c_->Run([&] { aberto = frmPesquisa_Simples().Showing(); });
      return aberto;
    };
    ASSERT_TRUE(c_->WaitFor(dialogo));
    ASSERT_TRUE(c_->WaitIdle());
    std::string conteudo, pesquisa, ok;
    c_->Run([&] {
      TfrmPesquisa_Simples& f = frmPesquisa_Simples();
      conteudo = f.edConteudo->Id();
      pesquisa = f.btnPesquisa->Id();
      ok = f.btnOk->Id();
    });
    // The click carries the box's new content with it, so the search text and the click arrive in
    // one request.
    c_->Send(pesquisa, "click", "", {{conteudo, e.texto}});
    ASSERT_TRUE(c_->WaitIdle());
    // There must be exactly one hit, because the OK button is pressed without choosing a row.
    int linhas = -1;
    c_->Run([&] { linhas = frmPesquisa_Simples().cdsPesquisa.RecordCount(); });
    ASSERT_EQ(linhas, 1);
    c_->Send(ok, "click");
    ASSERT_TRUE(c_->WaitFor([&] { return !dialogo(); }));
    ASSERT_TRUE(c_->WaitIdle());
    for (const auto& [caixa, texto] : e.caixas) EXPECT_EQ(c_->Text(caixa), texto) << caixa;
  }
  // The last pick left neighbourhood 00008 beside municipality 3550308. Typing 7 brings back
  // 00007, which belongs to 3550308, and street 78 stays as picked; these are the values expected
  // in the database below.
  EXPECT_EQ(digita("dbeCD_BAIRRO", "7"), "");
  EXPECT_EQ(c_->Text("dbeCD_BAIRRO"), "00007");
  Confirma();
  EXPECT_EQ(Ultima(), "Unificação realizada com sucesso!");
  // What the rules put in the boxes is what the merge saves: the padded code, the picked street
  // and the phone in its formatted form.
  EXPECT_EQ(Linhas(main_,
                   "SELECT CD_BAIRRO, CD_MUNICIPIO, CD_LOGRADOURO, ENDERECO, FONE FROM CADSOCIAL "
                   "WHERE NMATRICULA = 20"),
            (Tabela{{"00007", "3550308", "78", "RUA SETENTA E OITO", "(11)98765-4321"}}));
}

TEST_F(FormUnificaPacientes, OneOrThreeMarkedRowsShowTheSteps) {
  c_->Click("btnAcao");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
  c_->Change("cmbCampo", "Nome");
  c_->Change("edConteudo", "JOAO");
  c_->Click("btnPesquisa");
  ASSERT_TRUE(c_->WaitIdle());
  // Pairs of row and ctrl key. Each round starts with a plain click, which begins a new selection,
  // so the rounds mark one row and then three.
  for (std::vector<std::pair<int, bool>> cliques : {std::vector<std::pair<int, bool>>{{1, false}},
                                                    {{1, false}, {2, true}, {3, true}}}) {
    for (auto [linha, ctrl] : cliques)
      c_->Send(c_->Id("dbgFixo"), "rowclick", std::to_string(linha), {}, {{"ctrl", ctrl}});
    c_->Click("btnTrocarProntuario");
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_NE(Ultima().find("Para realizar a unificação, você precisa escolher dois pacientes!"), std::string::npos);
    // The merge form must not have opened: the number of marked rows is checked in the search,
    // before any patient is loaded.
    EXPECT_FALSE(c_->Has("btnConfirmar"));
  }
}

// "Unificar Cadastros" shown to a user with the right, which is then taken away in another tab: the merge's
// confirmation reads it again and merges nothing. FATURISTA's profile holds rights of the module.
TEST_F(FormUnificaPacientes, ARightTakenAwayBeforeTheConfirmationMergesNothing) {
  // The right is stored under CODIGO 3 although the session's user is 4, because rights belong to
  // the profile. SetUp does not empty PERMISSAO; the DELETE further down, which this test needs
  // anyway, also removes the row again.
  Executa(main_, "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) "
                 "VALUES (3, 'Cad_Troca_Prontuario', 'OVLU', 'N', 'N', 'N')");
  c_->Run([] {
    // The user is held both as text and as a number, and the two must agree. They are changed
    // before AbreUnificacao, since the search decides on its buttons when it opens.
    UniMainModule().US_CODIGO = "4";
    UniMainModule().CodigoUsuario = 4;
  });
  AbreUnificacao();
  const Tabela antes = Estado();
  // Committed from another attachment while the merge form is already open, as a change made
  // elsewhere would be. Rights remembered from the opening of the form would not notice it.
  Executa(main_, "DELETE FROM PERMISSAO WHERE CODIGO = 3 AND OPCAO = 'Cad_Troca_Prontuario'");
  c_->Click("btnConfirmar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Ultima(), "Você não tem permissão para acessar esta opção.");
  EXPECT_FALSE(c_->Has("MessageDlg")) << "no question is asked";
  EXPECT_EQ(Estado(), antes);
}

// Every patient column of the main schema is re-pointed by the merge or left out for a reason.
TEST(UnificacaoTabelas, EveryPatientColumnIsRepointedOrExempt) {
  // Keyed as TABLE.COLUMN, the same form as the names read from the schema. The reason is there
  // for the reader and is not checked. An exempt column may still be handled by the merge outside
  // the list of steps, as the chart numbers are.
  const std::map<std::string, std::string> isentas = {
      {"CADSOCIAL.NMATRICULA", "the patient itself, deleted last"},
      {"CADSOCIAL.NMATRICULA_ANT", "the number the patient had before, kept as history"},
      {"CADSOCIAL_CADUNI.NMATRICULA", "chart numbers, moved or recorded one by one"},
      {"CADSOCIAL_CIHA.NMATRICULA", "the numbers already sent to the CIHA program, kept as they were sent"},
      {"FATURA_RAAS_TU.NMATRICULA", "lines of a billing file, made again from the sheets at each generation"},
  };
  // A database of its own, created empty from the schema: the test reads the catalogue and needs
  // neither patients nor a session.
  test::TestDatabase banco(schema::DatabaseKind::Main);
  std::set<std::string> passos;
  // Takes the steps from the table the merge itself declares, so adding a step there is enough to
  // satisfy this test.
  for (const TPassoUnificacao& p : kPassosUnificacao) passos.insert(std::string(p.Tabela) + "." + p.Coluna);
  std::vector<std::string> faltam;
  for (const auto& linha :
       [&] {
         // The lambda keeps the attachment, transaction and statement alive while rows are fetched
         // and hands back plain strings. The query leaves out views and system tables, trims the
         // padded catalogue names, and finds patient columns by four fixed names; one with another
         // name has to be added to that list.
         auto att = banco.Open();
         auto tx = att->Start();
         auto st = att->Prepare(*tx,
                                "SELECT TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME) FROM "
                                "RDB$RELATION_FIELDS R JOIN RDB$RELATIONS T ON T.RDB$RELATION_NAME = "
                                "R.RDB$RELATION_NAME WHERE T.RDB$VIEW_BLR IS NULL AND COALESCE(T.RDB$SYSTEM_FLAG, 0) "
                                "= 0 AND TRIM(R.RDB$FIELD_NAME) IN ('NMATRICULA', 'NMATRICULA_ACOMP', "
                                "'CD_RESPONSAVEL', 'NMATRICULA_ANT')");
         st->Open(*tx);
         std::vector<std::string> v;
         while (st->Fetch()) v.push_back(st->GetText(0));
         return v;
       }()) {
    // A new patient column in the schema ends up here until it is either given a merge step or
    // listed as exempt with its reason.
    if (!passos.count(linha) && !isentas.count(linha)) faltam.push_back(linha);
  }
  // The columns are collected first and reported together, so one run names all that are missing.
  EXPECT_TRUE(faltam.empty()) << ::testing::PrintToString(faltam);
}

}  // namespace
}  // namespace orv
