/*
 * Exercises the data module against real Firebird databases: key counters, saves that span the
 * main, photo and log databases, provider-built SQL, change-log texts and filters. The suite
 * creates three databases once; before each fixture test the rows are cleared and a new module is
 * built that collects its messages in a vector. A typical test registers a client dataset, fills
 * it through the shared reader, posts edits, calls GravaDados and then looks through a separate
 * attachment, which sees just what was committed. The crash tests run this same executable again
 * with ORV_2PC_FILHO set, and the fixture then creates no databases and works on the parent's.
 * Parent and child must agree on the request's line order, the row values and the exit codes.
 */
#include "shell/u_dm_principal.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/data/errors.h"
#include "model/u_classe_pk.h"
#include "shell/u_arquivos.h"
#include "tests/support/child.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;
using test::TestDatabase;

// The change log refuses an entry that names "semlog".
const char* const kTabelasLog[] = {
    "CREATE EXCEPTION E_SEM_LOG 'entrada de LOG recusada'",
    "CREATE TRIGGER SEM_LOG FOR LOG BEFORE INSERT AS BEGIN "
    "IF (NEW.LOG CONTAINING 'semlog') THEN EXCEPTION E_SEM_LOG; END",
};

// A header table with details, and a table without a primary key.
const char* const kTabelas[] = {
    "CREATE TABLE TESTE_CONTAS (ID INTEGER NOT NULL, NOME VARCHAR(40), VALOR NUMERIC(15,2), REAL_ DOUBLE PRECISION, "
    "DT DATE, OBS VARCHAR(20), CONSTRAINT PK_TESTE_CONTAS PRIMARY KEY (ID))",
    "CREATE TABLE TESTE_LANCTOS (ID INTEGER NOT NULL, ID_CONTA INTEGER NOT NULL, QTD INTEGER, "
    "CONSTRAINT PK_TESTE_LANCTOS PRIMARY KEY (ID), "
    "CONSTRAINT FK_TESTE_LANCTOS_CONTA FOREIGN KEY (ID_CONTA) REFERENCES TESTE_CONTAS (ID))",
    "CREATE TABLE SEMCHAVE (A INTEGER, B VARCHAR(10))",
    "CREATE TABLE DUPLA (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK_DUPLA PRIMARY KEY (A, B))",
    // The commit check reads by the index: a row a save left in limbo is not read.
    "CREATE INDEX TESTE_CONTAS_NOME ON TESTE_CONTAS (NOME)",
    "CREATE EXCEPTION E_RECUSA 'commit recusado'",
    // A transaction that leaves an account named "recusa" cannot commit.
    "CREATE TRIGGER RECUSA_COMMIT ON TRANSACTION COMMIT AS BEGIN "
    "IF (EXISTS (SELECT 1 FROM TESTE_CONTAS WHERE NOME = 'recusa')) THEN EXCEPTION E_RECUSA; END",
};

// The same in the photo database, over a table of its own.
const char* const kTabelasFoto[] = {
    "CREATE TABLE TESTE_FOTO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
    "CREATE INDEX TESTE_FOTO_NOME ON TESTE_FOTO (NOME)",
    "CREATE EXCEPTION E_RECUSA 'commit da foto recusado'",
    "CREATE TRIGGER RECUSA_COMMIT ON TRANSACTION COMMIT AS BEGIN "
    "IF (EXISTS (SELECT 1 FROM TESTE_FOTO WHERE NOME = 'recusa')) THEN EXCEPTION E_RECUSA; END",
};

// TipoSQL 1 opens the table's columns with no rows, which is how tests get an empty dataset to
// append to; any other value reads the whole table in key order. CamposChave is what later limits
// a generated WHERE to the ID column.
class EntidadeContas : public TClasse_Base {
 public:
  std::string Get_SQL(const std::string&, int TipoSQL) const override {
    // ID is NOT NULL in the table, so "ID IS NULL" can match no row while the result still
    // describes all the columns.
    return TipoSQL == 1 ? "SELECT * FROM TESTE_CONTAS WHERE ID IS NULL" : "SELECT * FROM TESTE_CONTAS ORDER BY ID";
  }
  void SetFieldProperty(TClientDataSet&, const std::string&, const std::string&) const override {}
  std::vector<std::string> CamposChave() const override { return {"ID"}; }
};

// The detail side of the header and detail pair. Its ID_CONTA has a foreign key to TESTE_CONTAS,
// so a header must be applied before its details, and a wrong account number is a ready way to
// make a save fail.
class EntidadeLanctos : public TClasse_Base {
 public:
  std::string Get_SQL(const std::string&, int TipoSQL) const override {
    return TipoSQL == 1 ? "SELECT * FROM TESTE_LANCTOS WHERE ID IS NULL" : "SELECT * FROM TESTE_LANCTOS ORDER BY ID";
  }
  void SetFieldProperty(TClientDataSet&, const std::string&, const std::string&) const override {}
  std::vector<std::string> CamposChave() const override { return {"ID"}; }
};

// Ignores both arguments and selects no rows: the photo dataset is used for inserting, and the
// results are checked with direct queries.
class EntidadeFoto : public TClasse_Base {
 public:
  std::string Get_SQL(const std::string&, int) const override { return "SELECT * FROM TESTE_FOTO WHERE ID IS NULL"; }
  void SetFieldProperty(TClientDataSet&, const std::string&, const std::string&) const override {}
  std::vector<std::string> CamposChave() const override { return {"ID"}; }
};

// Kept at namespace scope so that they outlive each test's module, whose providers are configured
// with references to them.
const EntidadeContas kContas;
const EntidadeLanctos kLanctos;
const EntidadeFoto kFoto;

// The databases are static and shared by the suite, while configuration, session, module and
// messages belong to one test. dm_ is declared after config_ and mm_, so it is destroyed before
// the two objects it was built from.
class DmPrincipalTest : public ::testing::Test {
 protected:
  // The crash test's children work on their parent's databases and make none of their own: they end
  // without cleaning up.
  static bool Filho() { return std::getenv("ORV_2PC_FILHO") != nullptr; }

  // Runs once for the suite. In a child process it returns at once and the three static pointers
  // stay null, so a child must not call Conta without a database or LinhasLog.
  static void SetUpTestSuite() {
    if (Filho()) return;
    main_ = new TestDatabase(schema::DatabaseKind::Main);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    foto_ = new TestDatabase(schema::DatabaseKind::Photo);
    // The crash test's child opens these files.
    for (auto* db : {main_, log_, foto_}) db->ReleaseKeeper();
    auto att = main_->Open();
    // Each statement commits on its own because later ones use the objects of earlier ones: the
    // foreign key needs TESTE_CONTAS, and the commit trigger needs both that table and E_RECUSA.
    // The array order therefore matters.
    for (const char* ddl : kTabelas) {
      auto tx = att->Start();
      att->ExecuteImmediate(*tx, ddl);
      tx->Commit();
    }
    auto fatt = foto_->Open();
    for (const char* ddl : kTabelasFoto) {
      auto tx = fatt->Start();
      fatt->ExecuteImmediate(*tx, ddl);
      tx->Commit();
    }
    auto latt = log_->Open();
    for (const char* ddl : kTabelasLog) {
      auto tx = latt->Start();
      latt->ExecuteImmediate(*tx, ddl);
      tx->Commit();
    }
  }
  // In a child these pointers are null, and deleting null does nothing.
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete foto_;
  }

  // Takes one of two paths. A child gets just the lock wait, the login and the user; its test body
  // reads the database paths and builds dm_ itself. The parent empties the tables and builds a new
  // module. The crash test also calls this by hand between its cases, so it must stay repeatable.
  void SetUp() override {
    config_.espera_bloqueio = 2;
    mm_.US_LOGIN = "ADMIN";
    if (Filho()) {
      config_.usuario = "SYSDBA";  // the test databases' user
      return;
    }
    auto att = main_->Open();
    auto tx = att->Start();
    // Details go before accounts because of the foreign key. Emptying PK makes the counters start
    // again, which is why tests can expect exact keys such as 1 or 42. The photo table is not
    // cleared here, so tests that fill it must allow for earlier rows or delete them.
    for (const char* sql : {"DELETE FROM TESTE_LANCTOS", "DELETE FROM TESTE_CONTAS", "DELETE FROM PK", "DELETE FROM DUPLA"})
      att->Execute(*tx, sql);
    tx->Commit();
    auto latt = log_->Open();
    auto ltx = latt->Start();
    latt->Execute(*ltx, "DELETE FROM LOG");
    ltx->Commit();

    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = foto_->options().location;
    dm_ = std::make_unique<Tdm>(mm_, config_);
    // Messages are collected instead of shown, so a test can check both their text and how many a
    // failed save produced.
    dm_->Mensagens = [this](const std::string& texto, TipoMensagem) { mensagens_.push_back(texto); };
  }

  // A client dataset of the data module bound to its provider by name.
  void Registra(TClientDataSet& cds, const TClasse_Base& classe, const std::string& tabela, const std::string& dsp) {
    // Puts the provider on the main connection, so photo datasets do these steps by hand with
    // CnxFoto. Names must pair up: a dataset "cdsConta" finds the provider "dspConta" when its
    // ProviderName is empty. The events are assigned after the provider and the dataset have been
    // added.
    auto& p = dm_->AddProvider(dsp, &dm_->Conexao);
    dm_->ConfiguraProvider(p, classe, tabela, "ID");
    dm_->AddDataSet(cds);
    dm_->AtribuiEventosProvider(*dm_);
    dm_->AtribuiEventosCDS(*dm_);
  }

  // Reads through the module's shared reader and hands the result to cds. The reader keeps its own
  // parameters, so a statement with named parameters needs cdsGet_Data.Params set before this
  // call.
  void Abre(TClientDataSet& cds, const std::string& sql) {
    dm_->cdsGet_Data.CommandText = sql;
    dm_->OpenSetDataTo(dm_->cdsGet_Data, cds);
  }
  // The same path through the photo database's reader; the SQL must name tables of that database.
  void AbreFoto(TClientDataSet& cds, const std::string& sql) {
    dm_->cdsGet_Foto.CommandText = sql;
    dm_->OpenSetDataTo(dm_->cdsGet_Foto, cds);
  }

  // Opens an attachment of its own, so uncommitted work of the module under test is not counted.
  // It returns the first column of the first row, whether a count or a stored value. The query
  // must yield a row: use COUNT, or COALESCE over MAX, when there may be nothing to find.
  int64_t Conta(const std::string& sql, TestDatabase* db = nullptr) {
    auto att = (db ? db : main_)->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, sql);
    st->Open(*tx);
    st->Fetch();
    return st->GetInt(0);
  }

  // Returns action and text in ID order, so index 0 is the oldest entry. User and table are
  // selected but not returned; tests that need them run their own query. Entries of a transaction
  // that has not committed are not in the result.
  std::vector<std::pair<std::string, std::string>> LinhasLog() {
    auto att = log_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT ACAO, LOG, USUARIO, TABELA FROM LOG ORDER BY ID");
    st->Open(*tx);
    std::vector<std::pair<std::string, std::string>> out;
    while (st->Fetch()) out.emplace_back(st->GetText(0), st->GetText(1));
    return out;
  }

  static TestDatabase* main_;
  static TestDatabase* log_;
  static TestDatabase* foto_;
  Configuracao config_;
  TuMM mm_;
  std::unique_ptr<Tdm> dm_;
  std::vector<std::string> mensagens_;
};
TestDatabase* DmPrincipalTest::main_ = nullptr;
TestDatabase* DmPrincipalTest::log_ = nullptr;
TestDatabase* DmPrincipalTest::foto_ = nullptr;

// ---- Key generator ----

TEST_F(DmPrincipalTest, GeraIDFirstUseContinuesAfterTheTablesKeys) {
  // Inserting 41 before 7 tells the highest key from the latest one: the first number must be 42,
  // not 8. The table name is passed in lower case and the counter row is then looked up in upper
  // case, so both spellings share one counter.
  dm_->ExecutaSQLComExcecao("INSERT INTO TESTE_CONTAS (ID) VALUES (41)");
  dm_->ExecutaSQLComExcecao("INSERT INTO TESTE_CONTAS (ID) VALUES (7)");
  EXPECT_EQ(dm_->GeraID("teste_contas"), 42);
  EXPECT_EQ(dm_->GeraID("teste_contas"), 43);
  EXPECT_EQ(Conta("SELECT ID FROM PK WHERE TABELA = 'TESTE_CONTAS'"), 43);
  // With no table of that name to look at, counting begins at 1. DUPLA below also begins at 1,
  // since a two-column key gives no single number to continue from.
  EXPECT_EQ(dm_->GeraID("PRODUCAO-12"), 1) << "a per-unit counter names no table";
  EXPECT_EQ(dm_->GeraID("PRODUCAO-12"), 2);
  EXPECT_EQ(dm_->GeraID("TESTE_LANCTOS"), 1) << "an empty single-key table";
  EXPECT_EQ(dm_->GeraID("DUPLA"), 1) << "a composite key";
}

TEST_F(DmPrincipalTest, GeraIDFromANullCounter) {
  // The row exists but its number is null, which must count as zero: the first call gives 1 and
  // stores it, and the second gives 2.
  dm_->ExecutaSQLComExcecao("INSERT INTO PK (TABELA, ID) VALUES ('X', NULL)");
  EXPECT_EQ(dm_->GeraID("x"), 1);
  EXPECT_EQ(Conta("SELECT ID FROM PK WHERE TABELA = 'X'"), 1);
  EXPECT_EQ(dm_->GeraID("x"), 2);
}

TEST_F(DmPrincipalTest, GeraIDSkipsNumbersAnotherSessionTook) {
  dm_->ExecutaSQLComExcecao("INSERT INTO PK (TABELA, ID) VALUES ('Y', 10)");
  // Another session moves the counter to 12 while this one still holds 10 in its read.
  dm_->Conexao.StartTransaction();
  // The module's transaction is already open when the other session commits 12. The next number
  // must be 13; an answer of 11 would mean the counter went by the old value and handed out a
  // number already passed.
  auto other = main_->Open();
  {
    auto tx = other->Start();
    other->Execute(*tx, "UPDATE PK SET ID = 12 WHERE TABELA = 'Y'");
    tx->Commit();
  }
  EXPECT_EQ(dm_->GeraID("Y"), 13);
  dm_->Conexao.Commit();
}

TEST_F(DmPrincipalTest, GeraIDFailureMessage) {
  // Closing after the path change forces the next use to connect again, and that connection fails.
  // The error must reach the caller under the fixed prefix, with the database's own text after it.
  dm_->Conexao.Params.location = "/nao/existe.fdb";
  dm_->Conexao.Close();
  try {
    dm_->GeraID("TESTE_CONTAS");
    FAIL();
  } catch (const std::exception& e) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the prefix and leaves the rest free.
    EXPECT_EQ(std::string(e.what()).rfind("[Server error: 6191] Erro ao gerar identificador de registro!\r-> ", 0), 0u)
        << e.what();
  }
}

TEST_F(DmPrincipalTest, GeraIDWaitsForAHeldCounterNoLongerThanTheLockWait) {
  dm_->ExecutaSQLComExcecao("INSERT INTO PK (TABELA, ID) VALUES ('TRAVA', 1)");
  // Another session holds the counter's row (espera_bloqueio is 2).
  auto outra = main_->Open();
  // The uncommitted update locks the row. This transaction has to stay open until the time has
  // been measured, which is why the rollback comes last.
  auto tx = outra->Start();
  outra->Execute(*tx, "UPDATE PK SET ID = 5 WHERE TABELA = 'TRAVA'");
  const auto inicio = std::chrono::steady_clock::now();
  try {
    dm_->GeraID("TRAVA");
    ADD_FAILURE() << "a held counter gives no number";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("[Server error: 6191] Erro ao gerar identificador de registro!\r-> ", 0), 0u)
        << e.what();
  }
  // With a wait of 2 seconds, the lower limit of 1.5 shows that the call did wait, with room for
  // timer differences. The upper limit of 5 would be passed if, say, three tries each waited the
  // full 2 seconds.
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_GE(segundos, 1.5);
  EXPECT_LT(segundos, 5.0) << "the wait is espera_bloqueio in all, not per try";
  tx->Rollback();
}

TEST_F(DmPrincipalTest, GeraIDRolledBackWithTheSave) {
  // The counter's row is written in the caller's transaction, so a rollback gives the number back
  // and 1 is handed out twice. That is acceptable because whatever used the first 1 was rolled
  // back too.
  dm_->Conexao.StartTransaction();
  EXPECT_EQ(dm_->GeraID("Z"), 1);
  dm_->Conexao.Rollback();
  EXPECT_EQ(dm_->GeraID("Z"), 1);

  // A block goes back whole; the next transaction reserves its own.
  dm_->Conexao.StartTransaction();
  // The counter stands at 1, so a block of five covers 2 to 6, and the following calls use it up
  // without changing what other sessions see. After the rollback a block of two covers 2 and 3;
  // only 2 is used, the row is committed as 3, and the next number is 4. "z" and "Z" are the same
  // counter.
  dm_->ReservaIDs("z", 5);
  for (int n = 2; n <= 6; ++n) EXPECT_EQ(dm_->GeraID("Z"), n);
  EXPECT_EQ(Conta("SELECT ID FROM PK WHERE TABELA = 'Z'"), 1) << "the block is not committed yet";
  dm_->Conexao.Rollback();
  dm_->Conexao.StartTransaction();
  dm_->ReservaIDs("Z", 2);
  EXPECT_EQ(dm_->GeraID("Z"), 2);
  dm_->Conexao.Commit();
  EXPECT_EQ(Conta("SELECT ID FROM PK WHERE TABELA = 'Z'"), 3) << "the row holds the block's last number";
  EXPECT_EQ(dm_->GeraID("Z"), 4) << "the unused rest of a committed block is skipped";
}

// Two sessions draw 1,000 numbers each; with `blocos` in transactions of 1 to 9 numbers announced
// beforehand and all used, so that together they take exactly 1..2000.
void Concorrentes(const db::ConnectOptions& principal, const db::ConnectOptions& log, bool blocos = false) {
  Configuracao cfg;
  cfg.banco = principal.location;
  cfg.usuario = principal.user;
  cfg.senha = principal.password;
  cfg.banco_log = log.location;
  cfg.usuario_log = log.user;
  cfg.senha_log = log.password;
  cfg.espera_bloqueio = 5;
  std::vector<int> a, b;
  // Each thread builds its own session and module and writes to its own vector, so the threads
  // share nothing but the read-only configuration and the databases.
  auto run = [&](std::vector<int>& out) {
    TuMM mm;
    Tdm dm(mm, cfg);
    if (!blocos) {
      for (int i = 0; i < 1000; ++i) out.push_back(dm.GeraID("CORRIDA"));
      return;
    }
    // Block sizes run 1 to 9 and start over, since 9 % 9 + 1 is 1. One round takes 45 numbers, 22
    // rounds take 990, and blocks of 1, 2, 3 and 4 complete the 1,000. The min would cut the last
    // block short if the total were changed.
    for (int k = 1; out.size() < 1000; k = k % 9 + 1) {
      const int n = std::min<int>(k, 1000 - static_cast<int>(out.size()));
      dm.Conexao.StartTransaction();
      dm.ReservaIDs("CORRIDA", n);
      for (int i = 0; i < n; ++i) out.push_back(dm.GeraID("CORRIDA"));
      dm.Conexao.Commit();
    }
  };
  std::thread t1(run, std::ref(a));
  std::thread t2(run, std::ref(b));
  t1.join();
  t2.join();
  // Merging both lists into a set drops duplicates, so a size of 2,000 rules out a repeat within
  // one session as well as between the two.
  std::set<int> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  EXPECT_EQ(all.size(), 2000u) << "two sessions never get the same number";
  EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
  EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
  // 2,000 different numbers counted up from 1 with a highest of 2,000 leave no room for a gap.
  // Without blocks the highest number is not checked.
  if (blocos) { EXPECT_EQ(*all.rbegin(), 2000) << "blocks used up leave no gaps"; }
}

TEST_F(DmPrincipalTest, GeraIDTwoSessionsRacing) {
  Concorrentes(main_->options(), log_->options());
  // The second run expects its highest number to be exactly 2,000, so the counter left by the
  // first run has to go.
  dm_->ExecutaSQLComExcecao("DELETE FROM PK");
  Concorrentes(main_->options(), log_->options(), true);
}

// Repeats the race with databases on a server, where the sessions meet across real connections. It
// is a plain test without the fixture, so it makes its own databases and is skipped when no server
// is configured.
TEST(GeraIDServidor, TwoSessionsRacingOnTheServer) {
  auto main = TestDatabase::OnServer(schema::DatabaseKind::Main);
  if (!main) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
  auto log = TestDatabase::OnServer(schema::DatabaseKind::Log);
  Concorrentes(main->options(), log->options());
  // A new main database starts the counter at 1 again, which the exact check on blocks depends on.
  // The log database can be shared by both runs.
  auto main2 = TestDatabase::OnServer(schema::DatabaseKind::Main);
  Concorrentes(main2->options(), log->options(), true);
}

// ---- Provider, transactional save and change log ----

TEST_F(DmPrincipalTest, HeaderAndDetailsSaveWithTheGeneratedKey) {
  TClientDataSet cdsConta("cdsConta"), cdsLancto("cdsLancto");
  Registra(cdsConta, kContas, "TESTE_CONTAS", "dspConta");
  Registra(cdsLancto, kLanctos, "TESTE_LANCTOS", "dspLancto");
  // Details take the header's new key while theirs is still 0.
  auto* dspConta = dm_->FindProvider("dspConta");
  // The handler that Registra attached is copied before it is replaced, and the wrapper calls it
  // first so that the detail still gets its own key. Capturing it by reference would refer to a
  // local that the new handler is meant to stand apart from; the copy keeps the old one callable.
  auto before = dm_->FindProvider("dspLancto")->BeforeUpdateRecord;
  dm_->FindProvider("dspLancto")->BeforeUpdateRecord = [&, before](data::TSQLProvider& p, data::TDeltaRecord& d,
                                                                   data::UpdateKind k, bool& applied) {
    before(p, d, k, applied);
    // The header provider's Tag carries the key given to the inserted header. This works only if
    // the header is applied first, which is why cdsConta comes before cdsLancto in the call to
    // GravaDados.
    auto& fk = d.FieldByName("ID_CONTA");
    if (k == data::UpdateKind::Insert && fk.Value().AsInt64() == 0) fk.SetNewValue(Variant(dspConta->Tag));
  };
  Abre(cdsConta, kContas.Get_SQL(kSGBD, 1));
  Abre(cdsLancto, kLanctos.Get_SQL(kSGBD, 1));
  EXPECT_TRUE(cdsConta.ProviderName.empty()) << "the reader empties a module's provider name";

  cdsConta.Append();
  // An ID of 0 asks the save to generate the key. Other tests post a nonzero ID when they want to
  // choose the key themselves.
  cdsConta.FieldByName("ID").SetAsInteger(0);
  cdsConta.FieldByName("NOME").SetAsString("Conceição");
  cdsConta.FieldByName("VALOR").SetAsCurrency(*Decimal::Parse("1234.56"));
  cdsConta.Post();
  for (int q : {3, 5}) {
    cdsLancto.Append();
    cdsLancto.FieldByName("ID").SetAsInteger(0);
    cdsLancto.FieldByName("ID_CONTA").SetAsInteger(0);
    cdsLancto.FieldByName("QTD").SetAsInteger(q);
    cdsLancto.Post();
  }
  EXPECT_EQ(dm_->GravaDados({&cdsConta, &cdsLancto}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  EXPECT_EQ(cdsConta.ChangeCount(), 0);
  EXPECT_EQ(cdsConta.FieldByName("ID").AsInteger(), 1) << "the generated key comes back into the client row";
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_LANCTOS WHERE ID_CONTA = 1"), 2);
  EXPECT_EQ(Conta("SELECT SUM(QTD) FROM TESTE_LANCTOS"), 8);
  EXPECT_EQ(Conta("SELECT ID FROM PK WHERE TABELA = 'TESTE_LANCTOS'"), 2) << "one block of exactly the new rows";
  // One entry for the header and one for each of the two details.
  EXPECT_EQ(LinhasLog().size(), 3u);
}

TEST_F(DmPrincipalTest, AFailedSaveRestoresEveryDatasetAndWritesNothing) {
  dm_->ExecutaSQLComExcecao("INSERT INTO TESTE_CONTAS (ID, NOME) VALUES (1, 'um')");
  TClientDataSet a("cdsA"), b("cdsB"), c("cdsC");
  Registra(a, kContas, "TESTE_CONTAS", "dspA");
  Registra(b, kLanctos, "TESTE_LANCTOS", "dspB");
  Registra(c, kContas, "TESTE_CONTAS", "dspC");
  // The three datasets play different parts: a changes an existing row and applies, b breaks the
  // foreign key, and c comes after the failure. The save must leave all three as they were,
  // whatever point each had reached.
  Abre(a, "SELECT * FROM TESTE_CONTAS WHERE ID = 1");
  Abre(b, kLanctos.Get_SQL(kSGBD, 1));
  Abre(c, kContas.Get_SQL(kSGBD, 1));
  a.Edit();
  a.FieldByName("NOME").SetAsString("alterado");
  a.Post();
  b.Append();
  b.FieldByName("ID").SetAsInteger(0);
  b.FieldByName("ID_CONTA").SetAsInteger(999);  // no such account: the foreign key refuses it
  b.Post();
  c.Append();
  c.FieldByName("ID").SetAsInteger(50);
  c.Post();
  // Whole packets are copied after the posts and before the save, so the comparison below covers
  // rows and pending changes together and not just a few fields.
  const data::TDataPacket pa = a.Data(), pb = b.Data(), pc = c.Data();

  EXPECT_GT(dm_->GravaDados({&a, &b, &c}), 0);
  EXPECT_TRUE(a.Data() == pa) << "the applied first dataset has its pending change back";
  EXPECT_TRUE(b.Data() == pb);
  EXPECT_TRUE(c.Data() == pc);
  EXPECT_EQ(a.ChangeCount(), 1);
  EXPECT_EQ(b.FieldByName("ID").AsInteger(), 0) << "keys set during the failed attempt are gone";
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'alterado'"), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_LANCTOS"), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM PK"), 0) << "the counter's row went with the rollback";
  EXPECT_TRUE(LinhasLog().empty()) << "no audit row for what was rolled back";
  // One failure gives one message; the datasets around it must not add their own.
  ASSERT_EQ(mensagens_.size(), 1u);
  EXPECT_NE(mensagens_[0].find("Erro de chave estrangeira"), std::string::npos) << mensagens_[0];

  // Corrected, the same datasets save.
  b.Edit();
  b.FieldByName("ID_CONTA").SetAsInteger(1);
  b.Post();
  EXPECT_EQ(dm_->GravaDados({&a, &b, &c}), 0);
  // Row 1, updated through a, and row 50, inserted through c. The accounts dataset a adds no new
  // row.
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 2);
}

// Runs this test program's `teste` as a child with ORV_2PC_FILHO set to `pedido`; its exit code.
int CorreFilho(const std::string& pedido, const char* teste = "DmPrincipalTest.FilhoDoTesteDeQueda") {
  // Resolves the running program's own path on Linux, so the child is the same build with the same
  // tests.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filtro = std::string("--gtest_filter=") + teste;
  std::string var = "ORV_2PC_FILHO=" + pedido;
  // argv and envp hold raw pointers into exe, filtro and var. These strings must not change or go
  // out of scope before posix_spawn returns.
  std::vector<char*> argv = {exe.data(), filtro.data(), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(var.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  // A child that could not be started, or that was ended by a signal, gives -1, so it can't pass
  // for success. From the crash child, 0 means it did its step, 3 that the expected commit point
  // was not reached, and 4 that a check inside it failed.
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a crash test asks its child: the three databases, the step and, for databases on the server,
// "servidor".
std::string Pedido(const TestDatabase& principal, const TestDatabase& log, const TestDatabase& foto, const char* etapa,
                   bool servidor = false) {
  // FilhoDoTesteDeQueda reads these lines back in the same order: main, log, photo, step, and
  // optionally "servidor". Without the last one its fifth read leaves an empty string, which means
  // embedded databases. Change both places together.
  return principal.options().location + "\n" + log.options().location + "\n" + foto.options().location + "\n" +
         etapa + (servidor ? "\nservidor" : "");
}

// Ends every other attachment to the server database at `location`, as a lost connection would.
void DerrubaConexoes(const std::string& location) {
  // ServerOptions is dereferenced without a check, so call this only where a server is configured.
  // The steps that use it are requested by the server test alone, which skips itself otherwise.
  db::ConnectOptions o = *test::ServerOptions();
  o.location = location;
  auto adm = db::Attachment::Open(o);
  auto tx = adm->Start();
  // Firebird closes a connection when its row is deleted from MON$ATTACHMENTS. The condition
  // spares this connection and the engine's own ones.
  adm->Execute(*tx, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
  tx->Commit();
}

// The exact message expected when the main database is lost before its commit is known; the child
// compares the whole text.
const char* const kGravacaoIncerta = "Não foi possível confirmar a gravação; confira o registro antes de gravar de novo.";
// State 1 in RDB$TRANSACTIONS is a transaction in limbo: prepared in the first phase and waiting
// to be committed or rolled back.
const char* const kLimbo = "SELECT COUNT(*) FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_STATE = 1";

// The children of the crash tests below, on the parent's databases: "preparado" and "decidido" save a row
// in each database, with its change log, and die between the two phases of the commit or just after the
// main database's commit; "foto_morta" and "principal_morto" lose the photo database's attachment after
// the main commit, or the main one's before it, and check what the save reported; "log_morto" loses the
// log database's after the main commit, before the change log commits; "foto_revista" is
// "foto_morta" followed by another session of the same process connecting; "inicio" is the
// module's next start, reading from the main and photo databases.
TEST_F(DmPrincipalTest, FilhoDoTesteDeQueda) {
  // In an ordinary run the variable is not set and the test skips itself. Each step ends through
  // _Exit, so nothing after this body runs in a child: no fixture teardown and no summary of the
  // test program.
  const char* pedido = std::getenv("ORV_2PC_FILHO");
  if (!pedido) GTEST_SKIP() << "run by the crash tests";
  std::istringstream in(pedido);
  std::string etapa, onde;
  std::getline(in, config_.banco);
  std::getline(in, config_.banco_log);
  std::getline(in, config_.banco_fotos);
  std::getline(in, etapa);
  std::getline(in, onde);
  if (onde == "servidor") {
    const db::ConnectOptions servidor = *test::ServerOptions();
    config_.usuario = config_.usuario_log = servidor.user;
    config_.senha = config_.senha_log = servidor.password;
  }
  dm_ = std::make_unique<Tdm>(mm_, config_);
  dm_->Mensagens = [this](const std::string& texto, TipoMensagem) { mensagens_.push_back(texto); };
  TClientDataSet conta("cdsConta"), foto("cdsFoto");
  Registra(conta, kContas, "TESTE_CONTAS", "dspConta");
  // Done by hand because Registra would tie the provider to the main connection.
  auto& p = dm_->AddProvider("dspFoto", &dm_->CnxFoto);
  dm_->ConfiguraProvider(p, kFoto, "TESTE_FOTO", "ID");
  dm_->AddDataSet(foto);
  dm_->AtribuiEventosCDS(*dm_);
  // These two reads connect to the main and photo databases. For "inicio" they are the whole job:
  // connecting is what ends the transactions an earlier process left in limbo.
  Abre(conta, kContas.Get_SQL(kSGBD, 1));
  AbreFoto(foto, kFoto.Get_SQL(kSGBD, 1));
  if (etapa == "inicio") {
    // _Exit runs no destructors, so the module is released by hand first and its databases are
    // closed in order.
    dm_.reset();
    std::_Exit(::testing::Test::HasFailure() ? 4 : 0);
  }
  conta.Append();
  // The account takes a generated key, so the parent looks for it by the name "interrompida"; the
  // photo row has the fixed key 77 and is looked up by that.
  conta.FieldByName("ID").SetAsInteger(0);
  conta.FieldByName("NOME").SetAsString("interrompida");
  conta.Post();
  foto.Append();
  foto.FieldByName("ID").SetAsInteger(77);
  foto.FieldByName("NOME").SetAsString("interrompida");
  foto.Post();
  if (etapa == "foto_morta" || etapa == "foto_revista" || etapa == "principal_morto" || etapa == "log_morto") {
    // True for the three steps that lose a database after the main commit, "log_morto" included,
    // and false for "principal_morto". The hook's argument is false between the two phases and
    // true just after the main commit, so comparing the two picks the moment. For "log_morto" that
    // means d is true and the log database is the target.
    const bool foto_morta = etapa != "principal_morto";
    const std::string alvo = etapa == "log_morto" ? config_.banco_log : foto_morta ? config_.banco_fotos : config_.banco;
    // Both values are captured by copy, because the module calls the hook from inside the save. It
    // is cleared right after, or the later connections and commits of "foto_revista" could set it
    // off again.
    db::Transaction::SetCommitHookForTests([foto_morta, alvo](bool d) {
      if (d == foto_morta) DerrubaConexoes(alvo);
    });
    const int falhas = dm_->GravaDados({&conta, &foto});
    db::Transaction::SetCommitHookForTests({});
    if (foto_morta) {
      // Once the main database has committed, the save counts as done, even though another
      // database's part may still be waiting. The user gets no message and the dataset has nothing
      // pending.
      EXPECT_EQ(falhas, 0) << "the main database committed: the save is done";
      EXPECT_TRUE(mensagens_.empty()) << mensagens_.front();
      EXPECT_EQ(conta.ChangeCount(), 0);
    } else {
      // With the main connection gone before its answer, neither success nor rollback can be
      // claimed. The save reports failure with the "confira o registro" text and keeps both
      // datasets' changes.
      EXPECT_GT(falhas, 0);
      EXPECT_EQ(mensagens_, std::vector<std::string>{kGravacaoIncerta});
      EXPECT_EQ(conta.ChangeCount(), 1) << "the screens keep their changes";
      EXPECT_EQ(foto.ChangeCount(), 1);
    }
    if (etapa == "foto_revista") {
      // Another session of this process connects to the pair while the process still runs.
      Tdm outra(mm_, config_);
      outra.CnxFoto.Open();
    }
    std::_Exit(::testing::Test::HasFailure() ? 4 : 0);
  }
  const bool decidido = etapa == "decidido";
  // Ending inside the hook leaves no chance for destructors or rollbacks, just as in a crash. Exit
  // code 0 is thus the planned ending, and reaching the 3 below means the hook never met its
  // moment.
  db::Transaction::SetCommitHookForTests([decidido](bool d) {
    if (d == decidido) std::_Exit(0);
  });
  dm_->GravaDados({&conta, &foto});
  std::_Exit(3);
}

TEST_F(DmPrincipalTest, ACrashBetweenThePhasesOfASaveIsEndedAtTheNextStart) {
  test::UnshardChildren();
  auto filho = [&](const char* etapa) { return CorreFilho(Pedido(*main_, *log_, *foto_, etapa)); };
  const std::string limbo = kLimbo;
  struct Caso {
    const char* etapa;
    bool gravada;
  };
  // Dying before the main commit must leave nothing saved; dying after it must leave everything
  // saved. The main database's commit is the point that decides for all three.
  for (Caso c : {Caso{"preparado", false}, Caso{"decidido", true}}) {
    SCOPED_TRACE(c.etapa);
    // Clears what the previous case left and builds a module again, since the loop releases it
    // further down. The photo table is emptied separately because SetUp does not touch it.
    SetUp();
    {
      auto att = foto_->Open();
      auto tx = att->Start();
      att->Execute(*tx, "DELETE FROM TESTE_FOTO");
      tx->Commit();
    }
    const size_t entradas_log = LinhasLog().size();
    dm_.reset();  // an embedded database is open in one process at a time
    ASSERT_EQ(filho(c.etapa), 0);
    // The three counts are added up because which databases still hold a prepared part depends on
    // where the child died.
    EXPECT_GT(Conta(limbo) + Conta(limbo, foto_) + Conta(limbo, log_), 0) << "the child left nothing in limbo";

    // The module's next start ends them as the main database decided.
    ASSERT_EQ(filho("inicio"), 0);
    for (TestDatabase* db : {main_, foto_, log_}) EXPECT_EQ(Conta(limbo, db), 0);
    const int64_t n = c.gravada ? 1 : 0;
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'interrompida'"), n);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO WHERE ID = 77", foto_), n);
    // A kept save has two entries, one for the account and one for the photo; a rolled-back one
    // has none.
    EXPECT_EQ(LinhasLog().size(), entradas_log + (c.gravada ? 2 : 0)) << "the change log follows the save";
  }
  // The decided case leaves photo 77 committed. The test that saves over both databases counts the
  // whole photo table, so the row must not stay behind.
  auto att = foto_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "DELETE FROM TESTE_FOTO");
  tx->Commit();
}

TEST_F(DmPrincipalTest, AnInterruptedSaveIsEndedOnlyByItsOwnMainDatabase) {
  test::UnshardChildren();
  // A second main database sharing the log and photo databases.
  TestDatabase outro(schema::DatabaseKind::Main);
  outro.ReleaseKeeper();
  {
    // The child opens TESTE_CONTAS at its start, so the second main database needs the same
    // tables, though it holds no part of the interrupted save.
    auto att = outro.Open();
    for (const char* ddl : kTabelas) {
      auto tx = att->Start();
      att->ExecuteImmediate(*tx, ddl);
      tx->Commit();
    }
  }
  {
    auto att = foto_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "DELETE FROM TESTE_FOTO");
    tx->Commit();
  }
  const size_t entradas_log = LinhasLog().size();
  dm_.reset();
  // The child dies before the main commit, so the right outcome for the group is a rollback. Only
  // the main database that took part in the save can tell.
  ASSERT_EQ(CorreFilho(Pedido(*main_, *log_, *foto_, "preparado")), 0);
  ASSERT_GT(Conta(kLimbo, foto_), 0);
  ASSERT_GT(Conta(kLimbo, log_), 0);

  // Starting on the other main database connects to the same photo and log files. Ending the parts
  // there would be deciding without knowledge of the save, so both must still be in limbo
  // afterwards.
  ASSERT_EQ(CorreFilho(Pedido(outro, *log_, *foto_, "inicio")), 0);
  EXPECT_GT(Conta(kLimbo, foto_), 0) << "a session on another main database leaves the group alone";
  EXPECT_GT(Conta(kLimbo, log_), 0);

  ASSERT_EQ(CorreFilho(Pedido(*main_, *log_, *foto_, "inicio")), 0);
  for (TestDatabase* db : {main_, foto_, log_}) EXPECT_EQ(Conta(kLimbo, db), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'interrompida'"), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO WHERE ID = 77", foto_), 0);
  EXPECT_EQ(LinhasLog().size(), entradas_log) << "its own main database rolled the group back";
}

// On the server: an attachment lost in the middle of the commit.
TEST_F(DmPrincipalTest, ASaveThatLosesADatabaseInItsCommitReportsWhatTheMainDatabaseDid) {
  auto principal = TestDatabase::OnServer(schema::DatabaseKind::Main);
  if (!principal) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
  test::UnshardChildren();
  auto log = TestDatabase::OnServer(schema::DatabaseKind::Log);
  auto foto = TestDatabase::OnServer(schema::DatabaseKind::Photo);
  // The children end the other attachments of a database: the test keeps none open.
  for (TestDatabase* db : {principal.get(), log.get(), foto.get()}) db->ReleaseKeeper();
  // The log database gets no extra statements here: no case on the server needs the trigger that
  // refuses entries.
  for (auto [db, ddls] : {std::pair{principal.get(), std::vector<const char*>(std::begin(kTabelas), std::end(kTabelas))},
                          std::pair{foto.get(), std::vector<const char*>(std::begin(kTabelasFoto), std::end(kTabelasFoto))}}) {
    auto att = db->Open();
    for (const char* ddl : ddls) {
      auto tx = att->Start();
      att->ExecuteImmediate(*tx, ddl);
      tx->Commit();
    }
  }
  // The child is the same executable, so it appends to the same log file that the parent reads
  // here.
  const std::string arquivo = PastaModulo() + "ExceptLog.txt";
  struct Caso {
    const char* etapa;
    bool gravada;
    bool revista;  // the pair is connected again in the same process
  };
  for (Caso c : {Caso{"foto_morta", true, false}, Caso{"foto_revista", true, true},
                 Caso{"principal_morto", false, false}, Caso{"log_morto", true, false}}) {
    SCOPED_TRACE(c.etapa);
    // The file grows from case to case and from run to run. Its size is noted before the child
    // runs, and later reading starts at that offset, so old lines can't satisfy a check.
    const auto tamanho = std::filesystem::exists(arquivo) ? std::filesystem::file_size(arquivo) : 0;
    // The LOG table is not emptied between cases, so each one compares with the count it started
    // from.
    const int64_t log_antes = Conta("SELECT COUNT(*) FROM LOG", log.get());
    ASSERT_EQ(CorreFilho(Pedido(*principal, *log, *foto, c.etapa, true)), 0);
    const bool log_morto = std::string_view(c.etapa) == "log_morto";
    if (log_morto) {
      EXPECT_EQ(Conta(kLimbo, principal.get()), 0);
      EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'interrompida'", principal.get()), 1);
      EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO WHERE ID = 77", foto.get()), 1);
      // Its rows cannot be read while their transaction is in limbo.
      EXPECT_EQ(Conta(kLimbo, log.get()), 1) << "the change log waits, prepared";
      std::ifstream in(arquivo, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(tamanho));
      const std::string novo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Two entries wait because the save had two rows. The text must say that they are prepared
      // and waiting, and the next check makes sure it does not also call them unwritten.
      EXPECT_NE(novo.find("2 entradas de LOG aguardam, preparadas, a confirmação na próxima conexão ao banco de LOG: "),
                std::string::npos)
          << novo;
      EXPECT_EQ(novo.find("não gravadas"), std::string::npos) << novo;
    } else if (c.gravada) {
      EXPECT_EQ(Conta(kLimbo, principal.get()), 0);
      EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'interrompida'", principal.get()), 1);
      EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOG", log.get()), log_antes + 2) << "the change log committed with the save";
      std::ifstream in(arquivo, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(tamanho));
      const std::string novo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The line must name the photo database's location, so that whoever reads the file knows
      // where the prepared part is waiting.
      EXPECT_NE(novo.find("pendente em " + foto->options().location), std::string::npos) << novo;
      if (c.revista) {
        // The save that left the part is over: the next connection to the pair ends it, without a restart.
        EXPECT_EQ(Conta(kLimbo, foto.get()), 0) << "the pair was checked again";
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO WHERE ID = 77", foto.get()), 1);
        EXPECT_NE(novo.find("do banco de fotos confirmada."), std::string::npos) << novo;
      } else {
        EXPECT_EQ(Conta(kLimbo, foto.get()), 1) << "the photo's part waits, prepared";
      }
    } else {
      // Each database holds exactly one prepared transaction. Rolling back the photo or log part
      // at this stage could contradict a main commit whose answer was merely lost.
      for (TestDatabase* db : {principal.get(), log.get(), foto.get()})
        EXPECT_EQ(Conta(kLimbo, db), 1) << "nothing is undone while the main commit is unknown";
    }

    // A fresh start must clear all the limbo left by the case, with the outcome taken from the
    // main database. For "principal_morto" that is a rollback, so n is 0 and the log count returns
    // to its start.
    ASSERT_EQ(CorreFilho(Pedido(*principal, *log, *foto, "inicio", true)), 0);
    for (TestDatabase* db : {principal.get(), log.get(), foto.get()}) EXPECT_EQ(Conta(kLimbo, db), 0);
    const int64_t n = c.gravada ? 1 : 0;
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'interrompida'", principal.get()), n);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO WHERE ID = 77", foto.get()), n);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOG", log.get()), log_antes + 2 * n) << "a rolled-back save leaves no log";
    // Each case saves photo 77 and an account named "interrompida" again, so leftovers would break
    // the key or the counts of the next case.
    for (TestDatabase* db : {principal.get(), foto.get()}) {
      auto att = db->Open();
      auto tx = att->Start();
      att->Execute(*tx, db == foto.get() ? "DELETE FROM TESTE_FOTO" : "DELETE FROM TESTE_CONTAS");
      tx->Commit();
    }
  }
}

TEST_F(DmPrincipalTest, ASaveWhoseLogCannotBeWrittenKeepsNothing) {
  TClientDataSet conta("cdsConta");
  Registra(conta, kContas, "TESTE_CONTAS", "dspConta");
  Abre(conta, kContas.Get_SQL(kSGBD, 1));
  conta.Append();
  conta.FieldByName("ID").SetAsInteger(0);
  // The entry for an inserted row lists its column values, so this name ends up in the log text
  // and sets off the SEM_LOG trigger. The account row itself is valid; it is the log alone that
  // refuses.
  conta.FieldByName("NOME").SetAsString("semlog");
  conta.Post();
  EXPECT_GT(dm_->GravaDados({&conta}), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 0) << "no row without its change log";
  EXPECT_TRUE(LinhasLog().empty());
  EXPECT_EQ(conta.ChangeCount(), 1) << "the screen keeps the change";
  ASSERT_EQ(mensagens_.size(), 1u);
  EXPECT_NE(mensagens_[0].find("entrada de LOG recusada"), std::string::npos) << mensagens_[0];
  EXPECT_FALSE(dm_->Conexao.InTransaction());

  // Corrected, it saves with its log.
  mensagens_.clear();
  conta.Edit();
  // "com log" does not contain "semlog", so the same row now passes the trigger.
  conta.FieldByName("NOME").SetAsString("com log");
  conta.Post();
  EXPECT_EQ(dm_->GravaDados({&conta}), 0) << (mensagens_.empty() ? "" : mensagens_.front());
  EXPECT_EQ(LinhasLog().size(), 1u);
}

TEST_F(DmPrincipalTest, ASaveOverBothDatabasesCommitsBothOrNeither) {
  TClientDataSet conta("cdsConta"), foto("cdsFoto");
  Registra(conta, kContas, "TESTE_CONTAS", "dspConta");
  auto& p = dm_->AddProvider("dspFoto", &dm_->CnxFoto);
  dm_->ConfiguraProvider(p, kFoto, "TESTE_FOTO", "ID");
  dm_->AddDataSet(foto);
  dm_->AtribuiEventosCDS(*dm_);
  struct Caso {
    const char* nome_conta;
    const char* nome_foto;
    bool grava;
  };
  int id = 0;
  // The name "recusa" makes that database's commit trigger raise an error after all the rows were
  // applied without trouble. The first case refuses in the main database, the second in the photo
  // database, and the third lets both commit.
  for (Caso c : {Caso{"recusa", "ok", false}, Caso{"ok", "recusa", false}, Caso{"ok", "ok", true}}) {
    SCOPED_TRACE(std::string(c.nome_conta) + "/" + c.nome_foto);
    mensagens_.clear();
    const size_t entradas_log = LinhasLog().size();
    // Opening again replaces the contents, so the pending row of the previous refused case is gone
    // and each case starts with one new row per dataset.
    Abre(conta, kContas.Get_SQL(kSGBD, 1));
    AbreFoto(foto, kFoto.Get_SQL(kSGBD, 1));
    conta.Append();
    conta.FieldByName("ID").SetAsInteger(0);  // from the counter, inside the save's transaction
    conta.FieldByName("NOME").SetAsString(c.nome_conta);
    conta.Post();
    foto.Append();
    foto.FieldByName("ID").SetAsInteger(++id);
    foto.FieldByName("NOME").SetAsString(c.nome_foto);
    foto.Post();
    // COALESCE over MAX gives 0 when the counter has no row yet, so Conta always has a row to
    // read. After a refused save the value must be the same as here.
    const int64_t contador = Conta("SELECT COALESCE(MAX(ID), 0) FROM PK WHERE TABELA = 'TESTE_CONTAS'");

    const int falhas = dm_->GravaDados({&conta, &foto});
    EXPECT_FALSE(dm_->Conexao.InTransaction());
    EXPECT_FALSE(dm_->CnxFoto.InTransaction());
    if (c.grava) {
      EXPECT_EQ(falhas, 0) << (mensagens_.empty() ? "" : mensagens_.front());
      EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 1);
      EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO", foto_), 1);
      EXPECT_EQ(conta.ChangeCount(), 0);
      EXPECT_EQ(foto.ChangeCount(), 0);
      EXPECT_EQ(LinhasLog().size(), entradas_log + 2) << "both rows are in the change log";
      continue;
    }
    EXPECT_GT(falhas, 0);
    ASSERT_FALSE(mensagens_.empty());
    // Both exception texts, "commit recusado" and "commit da foto recusado", contain this word, so
    // one check serves for either database.
    EXPECT_NE(mensagens_.back().find("recusado"), std::string::npos) << mensagens_.back();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_FOTO", foto_), 0) << "the photo row went with the main rollback";
    EXPECT_EQ(Conta("SELECT COALESCE(MAX(ID), 0) FROM PK WHERE TABELA = 'TESTE_CONTAS'"), contador)
        << "the counter hands the same number out again";
    EXPECT_EQ(conta.ChangeCount(), 1) << "the screens keep their changes";
    EXPECT_EQ(foto.ChangeCount(), 1);
    EXPECT_EQ(LinhasLog().size(), entradas_log) << "the change log of a refused commit went with it";
  }
}

TEST_F(DmPrincipalTest, SaveEdgeCases) {
  TClientDataSet inativo("cdsInativo"), a("cdsA");
  Registra(a, kContas, "TESTE_CONTAS", "dspA");
  Abre(a, kContas.Get_SQL(kSGBD, 1));
  a.Append();
  a.FieldByName("ID").SetAsInteger(5);
  a.Post();
  // The dataset cdsInativo was neither opened nor registered, and it must not stop the one after
  // it from being saved.
  EXPECT_EQ(dm_->GravaDados({&inativo, &a}), 0) << "an inactive dataset is skipped";
  EXPECT_EQ(dm_->GravaDados({&a}), 0) << "nothing pending";
  EXPECT_FALSE(dm_->Conexao.InTransaction());

  // A save joins a transaction that is already open and ends it.
  dm_->Conexao.StartTransaction();
  a.Edit();
  a.FieldByName("NOME").SetAsString("x");
  a.Post();
  EXPECT_EQ(dm_->GravaDados({&a}), 0);
  EXPECT_FALSE(dm_->Conexao.InTransaction());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS WHERE NOME = 'x'"), 1);
}

TEST_F(DmPrincipalTest, AnUpdateErrorHandlerThatThrowsFailsTheSaveAndLeavesNoTransaction) {
  TClientDataSet a("cdsA");
  Registra(a, kContas, "TESTE_CONTAS", "dspA");
  Abre(a, kContas.Get_SQL(kSGBD, 1));  // connects, which attaches the module's own handlers
  // The replacement must come after the connection, or the module's own handler would take its
  // place.
  dm_->FindProvider("dspA")->OnUpdateError = [](data::TSQLProvider&, data::TDeltaRecord&, const std::exception&,
                                                data::UpdateKind, data::TResolverResponse&) {
    throw std::runtime_error("o tratador falhou");
  };
  // The first row with key 4 is applied, and the second breaks the primary key. That error calls
  // the handler, which throws in turn while one row is already written.
  for (int id : {4, 4}) {  // the second row repeats the key
    a.Append();
    a.FieldByName("ID").SetAsInteger(id);
    a.Post();
  }
  const data::TDataPacket antes = a.Data();
  EXPECT_GT(dm_->GravaDados({&a}), 0);
  EXPECT_FALSE(dm_->Conexao.InTransaction());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 0) << "the row applied before the failure was rolled back";
  EXPECT_TRUE(a.Data() == antes);
  EXPECT_TRUE(LinhasLog().empty()) << "the log entry of the applied row went with the rollback";
  ASSERT_EQ(mensagens_.size(), 1u);
  EXPECT_NE(mensagens_[0].find("o tratador falhou"), std::string::npos) << "the save reports it as its failure";

  // Alone, the provider's own transaction goes with the exception too.
  EXPECT_THROW(a.ApplyUpdates(0), std::runtime_error);
  EXPECT_FALSE(dm_->Conexao.InTransaction());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 0);
}

TEST_F(DmPrincipalTest, ExecDiretoFDLeavesAnOpenTransactionToItsOwner) {
  // Without an open transaction the method runs and commits on its own, and a statement that fails
  // gives false instead of an exception.
  EXPECT_TRUE(dm_->ExecDiretoFD("INSERT INTO TESTE_CONTAS (ID) VALUES (1)"));
  EXPECT_FALSE(dm_->Conexao.InTransaction());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 1) << "its own transaction is committed";
  EXPECT_FALSE(dm_->ExecDiretoFD("ERRADO"));

  dm_->Conexao.StartTransaction();
  // Row 2 is pending in the caller's transaction and the repeated key 1 fails beside it. Outside,
  // the count stays 1 until the caller decides, and after the rollback it is still 1.
  EXPECT_TRUE(dm_->ExecDiretoFD("INSERT INTO TESTE_CONTAS (ID) VALUES (2)"));
  EXPECT_FALSE(dm_->ExecDiretoFD("INSERT INTO TESTE_CONTAS (ID) VALUES (1)")) << "a repeated key";
  ASSERT_TRUE(dm_->Conexao.InTransaction()) << "neither the success nor the failure ended the caller's transaction";
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 1) << "nothing committed";
  dm_->Conexao.Rollback();
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 1);
}

TEST_F(DmPrincipalTest, GravaDadosRetornoTriesEveryDataset) {
  TClientDataSet a("cdsA"), b("cdsB");
  Registra(a, kContas, "TESTE_CONTAS", "dspA");
  Registra(b, kContas, "TESTE_CONTAS", "dspB");
  Abre(a, kContas.Get_SQL(kSGBD, 1));
  Abre(b, kContas.Get_SQL(kSGBD, 1));
  for (int id : {7, 7}) {  // the second row repeats the key
    a.Append();
    a.FieldByName("ID").SetAsInteger(id);
    a.Post();
  }
  b.Append();
  b.FieldByName("ID").SetAsInteger(8);
  b.Post();
  // Starts at -1 so that the check shows the method really wrote the count.
  int falhas = -1;
  // Goes on to b after a has failed, so the user sees all the problems at once. One failure is
  // still enough to roll everything back, and b's valid row 8 becomes pending again.
  dm_->GravaDadosRetorno({&a, &b}, false, falhas);
  EXPECT_EQ(falhas, 1);
  EXPECT_EQ(mensagens_.size(), 1u) << "the later dataset was tried too, and only the duplicate failed";
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 0) << "rolled back";
  EXPECT_EQ(a.ChangeCount(), 2) << "pending changes restored after the rollback";
  EXPECT_EQ(b.ChangeCount(), 1);
}

TEST_F(DmPrincipalTest, ProviderStatements) {
  TClientDataSet a("cdsA");
  Registra(a, kContas, "TESTE_CONTAS", "dspA");
  dm_->ExecutaSQLComExcecao("INSERT INTO TESTE_CONTAS (ID, NOME, OBS) VALUES (1, 'um', NULL)");
  // EXTRA is a column of the result but not of the table. Generated statements have to leave it
  // out or the database would refuse them.
  Abre(a, "SELECT C.*, 'extra' AS EXTRA FROM TESTE_CONTAS C");
  a.Edit();
  a.FieldByName("NOME").SetAsString("novo");
  a.Post();
  std::vector<data::TDeltaRow> rows = a.Delta();
  ASSERT_EQ(rows.size(), 1u);
  // Same view of the delta as the provider builds it.
  auto& p = *dm_->FindProvider("dspA");
  std::vector<data::TDeltaField> fields;
  // Pairs each column's old and new value by position; FieldDefs and the row's two value lists
  // share one column order.
  for (size_t col = 0; col < a.FieldDefs.size(); ++col) {
    data::TDeltaField f;
    f.FieldName = a.FieldDefs[col].Name;
    f.DataType = a.FieldDefs[col].DataType;
    f.OldValue = rows[0].OldValues[col];
    f.NewValue = rows[0].NewValues[col];
    fields.push_back(f);
  }
  data::TDeltaRecord delta("cdsA", data::UpdateKind::Modify, fields);
  // Applies the entity's key list to the delta, which is why the next statement looks for the row
  // by ID alone.
  kContas.SetProviderFlags(delta);
  auto cmd = p.BuildCommand(delta, "TESTE_CONTAS");
  // SET names just the column whose value changed. The values follow the question marks: the new
  // name first, then the key.
  EXPECT_EQ(cmd.sql, "UPDATE TESTE_CONTAS SET NOME = ? WHERE ID = ?");
  ASSERT_EQ(cmd.values.size(), 2u);
  EXPECT_EQ(cmd.values[0].AsText(), "novo");

  // WHERE on every column (default flags): a null is compared with IS NULL, a column the table lacks is left out.
  for (size_t i = 0; i < delta.FieldCount(); ++i) delta.Fields(i).ProviderFlags = data::pfInUpdate | data::pfInWhere;
  delta.FieldByName("ID").ProviderFlags |= data::pfInKey;
  cmd = p.BuildCommand(delta, "TESTE_CONTAS");
  EXPECT_NE(cmd.sql.find("OBS IS NULL"), std::string::npos) << cmd.sql;
  EXPECT_EQ(cmd.sql.find("EXTRA"), std::string::npos) << cmd.sql;

  // With neither key nor WHERE flags there is no condition to write, and an UPDATE without one
  // would change the whole table. BuildCommand must throw instead.
  for (size_t i = 0; i < delta.FieldCount(); ++i) delta.Fields(i).ProviderFlags = data::pfInUpdate;
  EXPECT_THROW(p.BuildCommand(delta, "TESTE_CONTAS"), data::EDatabaseError) << "no key: refused";

  // A row changed by someone else (zero rows affected) fails the save.
  dm_->ExecutaSQLComExcecao("DELETE FROM TESTE_CONTAS");
  EXPECT_GT(dm_->GravaDados({&a}), 0);
  ASSERT_FALSE(mensagens_.empty());
  EXPECT_NE(mensagens_.back().find("Registro não encontrado ou alterado por outro usuário"), std::string::npos);
}

TEST_F(DmPrincipalTest, BindsByNameWhenTheProviderNameIsEmpty) {
  TClientDataSet cdsConta("cdsConta");
  // Registered in capitals and found below as "dspConta": provider names are matched without
  // regard to case. The dataset has no provider until the save looks for it.
  Registra(cdsConta, kContas, "TESTE_CONTAS", "DSPCONTA");
  Abre(cdsConta, kContas.Get_SQL(kSGBD, 1));
  EXPECT_EQ(cdsConta.Provider, nullptr);
  cdsConta.Append();
  cdsConta.FieldByName("ID").SetAsInteger(3);
  cdsConta.Post();
  EXPECT_EQ(dm_->GravaDados({&cdsConta}), 0);
  EXPECT_EQ(cdsConta.Provider, dm_->FindProvider("dspConta"));

  // A reader's own provider name is kept.
  TClientDataSet keep("cdsKeep");
  keep.ProviderName = "dspAux";
  Abre(keep, "SELECT 1 AS X FROM RDB$DATABASE");
  EXPECT_EQ(keep.ProviderName, "dspAux");
}

TEST_F(DmPrincipalTest, ChangeLogTextsWordForWord) {
  TClientDataSet cdsConta("cdsConta");
  Registra(cdsConta, kContas, "TESTE_CONTAS", "dspConta");
  // Ten characters more than the log keeps, set after the module was built: the module must read
  // the login when it writes the entry.
  mm_.US_LOGIN = std::string(40, 'u');
  Abre(cdsConta, kContas.Get_SQL(kSGBD, 1));
  cdsConta.Append();
  cdsConta.FieldByName("ID").SetAsInteger(12);
  cdsConta.FieldByName("NOME").SetAsString("São João");
  cdsConta.FieldByName("REAL_").SetAsFloat(1234.5);
  cdsConta.FieldByName("DT").SetAsDate(Date::FromYMD(2026, 12, 15));
  cdsConta.Post();
  ASSERT_EQ(dm_->GravaDados({&cdsConta}), 0);
  // The same row is inserted, changed and deleted in three saves, which gives one entry of each
  // kind in a known order.
  cdsConta.Edit();
  cdsConta.FieldByName("NOME").Clear();
  cdsConta.FieldByName("OBS").SetAsString("nova");
  cdsConta.Post();
  ASSERT_EQ(dm_->GravaDados({&cdsConta}), 0);
  cdsConta.Delete();
  ASSERT_EQ(dm_->GravaDados({&cdsConta}), 0);

  auto log = LinhasLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].first, "INCLUIU");
  // Unset columns are left out, so VALOR and OBS do not appear. The floating-point value has two
  // decimals with a point, and the date is written day first.
  EXPECT_EQ(log[0].second,
            " -> New PK: ID=12\r\n\r\n---[ Registro Incluído (Web)]---\r\n\r\nID=12\r\nNOME=São João\r\n"
            "REAL_=1234.50\r\nDT=15/12/2026\r\n");
  EXPECT_EQ(log[1].first, "ALTEROU");
  // Only changed columns are listed. A value that was cleared reads "Apagou", and one that was
  // null before reads "Em branco".
  EXPECT_EQ(log[1].second,
            "Old PK: ID=12\r\n\r\n---[ Campo(s) Alterado(s) (Web)]---\r\n\r\nNOME -> Old=São João -> New=Apagou\r\n"
            "OBS -> Old=Em branco -> New=nova\r\n");
  EXPECT_EQ(log[2].first, "EXCLUIU");
  // The deletion lists the row's last values, and NOME is absent because the second save had
  // cleared it.
  EXPECT_EQ(log[2].second,
            "Old PK: ID=12\r\n\r\n---[ Registro Excluído (Web)]---\r\n\r\nID=12\r\nREAL_=1234.50\r\nDT=15/12/2026\r\n"
            "OBS=nova\r\n");

  auto att = log_->Open();
  auto tx = att->Start();
  auto st = att->Prepare(*tx, "SELECT DISTINCT USUARIO, TABELA FROM LOG");
  st->Open(*tx);
  ASSERT_TRUE(st->Fetch());
  EXPECT_EQ(st->GetText(0), std::string(30, 'u')) << "the login is cut to 30 characters";
  EXPECT_EQ(st->GetText(1), "TESTE_CONTAS");
}

TEST_F(DmPrincipalTest, ChangeLogOfModuleEntriesAndSecrets) {
  // The user name has 40 characters, more than the 30 that the log keeps; it must be cut and the
  // entry written all the same.
  dm_->Log_SQL(std::string(40, 'x'), "ENTROU", TAcao::acMsg);
  dm_->Log_Login_Modulo("1", "ADMIN", "Unidade Central", "3", "OVLU");
  dm_->Log_Logout_Modulo("1", "ADMIN", "Unidade Central", "3", "OVLU");
  auto log = LinhasLog();
  ASSERT_EQ(log.size(), 3u) << "a long login no longer loses the entry";
  EXPECT_EQ(log[0].second, "ENTROU (Web)");
  EXPECT_EQ(log[1].first, "MSG");
  EXPECT_EQ(log[1].second, "ENTROU NO MÓDULO OVLU (Web) -> 3-Unidade Central (Web)");
  EXPECT_EQ(log[2].second, "SAIU DO MÓDULO OVLU (Web) -> 3-Unidade Central (Web)");

  std::vector<data::TDeltaField> fields(2);
  fields[0].FieldName = "CODIGO";
  fields[0].DataType = data::FieldType::Integer;
  fields[0].NewValue = Variant(5);
  fields[1].FieldName = "SENHA";
  fields[1].NewValue = Variant("segredo");
  data::TDeltaRecord delta("cdsUsuario", data::UpdateKind::Insert, fields);
  // The table name comes in lower case with a trailing space, and the entry must carry it trimmed
  // and in capitals. Otherwise neither the key lookup nor the secret columns would match.
  EntradaLog e = dm_->MontaLog("ADMIN", "usuarios ", data::UpdateKind::Insert, delta);
  EXPECT_EQ(e.tabela, "USUARIOS");
  EXPECT_NE(e.log.find("SENHA=***"), std::string::npos) << e.log;
  EXPECT_EQ(e.log.find("segredo"), std::string::npos);
  EXPECT_EQ(e.log.rfind(" -> New PK: CODIGO=5\r\n", 0), 0u) << e.log;
  EXPECT_EQ(dm_->MontaLog("ADMIN", "SEMCHAVE", data::UpdateKind::Insert, delta)
                .log.rfind("Tabela não existe... Erro no processo de LOG\r\n", 0),
            0u)
      << "a table without a primary key";
}

TEST_F(DmPrincipalTest, ChangeLogHidesTheValuesOfSecretColumns) {
  struct Case {
    const char* tabela;
    const char* campo;
    bool secreto;
  };
  // Whether a value is hidden depends on table and column together, and case and spaces around the
  // table name do not matter. SENHA2 and CRX show that a name merely resembling a secret one is
  // not hidden.
  const Case cases[] = {
      {"USUARIOS", "SENHA", true},           {"usuarios ", "senha", true},      {"USUARIOS", "SENHA2", false},
      {"DADOSMUNICIPIOS", "CR_CHAVE", true}, {"DADOSMUNICIPIOS", "CRX", false}, {"PACIENTES", "CNS_SENHA", true},
      {"PACIENTES", "NOME", false},          {"USUARIO_CERTIFICADO", "ARQUIVO", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tabela) + "." + c.campo);
    std::vector<data::TDeltaField> fields(2);
    fields[0].FieldName = "ID";
    fields[0].DataType = data::FieldType::Integer;
    fields[0].NewValue = Variant(7);
    fields[1].FieldName = c.campo;
    fields[1].OldValue = Variant("antigo");
    fields[1].NewValue = Variant("novo");
    data::TDeltaRecord delta("cds", data::UpdateKind::Modify, fields);
    const std::string log = dm_->MontaLog("ADMIN", c.tabela, data::UpdateKind::Modify, delta).log;
    // Both the old and the new value must be hidden: showing either would put a secret in the log.
    const std::string esperado = std::string(c.campo) + (c.secreto ? " -> Old=*** -> New=***" : " -> Old=antigo -> New=novo");
    EXPECT_NE(log.find(esperado + "\r\n"), std::string::npos) << log;
  }
}

TEST_F(DmPrincipalTest, TheLogWriterKeepsTheOrderOfShortAndLongEntries) {
  data::TSQLConnection cnx("cnxLog");
  cnx.Params = log_->options();
  // More entries than one hand-over to the thread and than one batch, texts beyond the batch's size among them.
  std::vector<EntradaLog> entradas;
  // Indexes 3, 100, 197 and so on up to 682 get long texts, eight in all, and index 10 has exactly
  // 4,000 characters. Short entries lie around them, so a long one written by another route would
  // show up as a change of order.
  for (int i = 0; i < 700; ++i) {
    std::string texto = "entrada " + std::to_string(i) + " ação";
    if (i % 97 == 3) texto += std::string(4500, 'x');
    if (i == 10) texto = std::string(4000, 'y');  // exactly the batch's size
    // Even indexes have an empty table name, which gives the 350 null names counted below.
    entradas.push_back({"ADMIN", "INCLUIU", i % 2 ? "TESTE_CONTAS" : "", texto});
  }
  {
    // The inner scope ends the writer before the log is read.
    EscritorLog escritor(cnx);
    for (const EntradaLog& e : entradas) escritor.Envia(e);
    escritor.Confirma();
  }
  auto log = LinhasLog();
  ASSERT_EQ(log.size(), entradas.size());
  for (size_t i = 0; i < log.size(); ++i) {
    ASSERT_EQ(log[i].second.size(), entradas[i].log.size()) << "entry " << i;
    ASSERT_EQ(log[i].second, entradas[i].log) << "entry " << i;
  }
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOG WHERE TABELA IS NULL", log_), 350) << "an empty table name is null";

  // A save of more entries than one hand-over goes through the thread; a small one is written on the
  // save's own thread. Either way discarded entries leave nothing, and prepared beside the save's commit
  // the entries stay only when the save has committed.
  size_t escritas = entradas.size();
  // Index 3 is one of the long texts, so the small run of five has a long entry as well.
  for (int n : {300, 5}) {
    SCOPED_TRACE(n);
    EscritorLog descartado(cnx);
    for (int i = 0; i < n; ++i) descartado.Envia(entradas[i]);
    descartado.Descarta();
    EXPECT_EQ(LinhasLog().size(), escritas) << "discarded entries were written";
    EscritorLog escritor(cnx);
    // One writer goes through three rounds, a discarded one first, to show that it can be used
    // again after either ending. With the last round, which skips the first phase, each size adds
    // three times n rows.
    for (bool confirma : {false, true, true}) {
      SCOPED_TRACE(confirma);
      for (int i = 0; i < n; ++i) escritor.Envia(entradas[i]);
      escritor.Prepara(db::Transaction::NewGroup());
      // After Prepara the set of entries is closed. Confirma or Descarta must end it before the
      // writer accepts another.
      EXPECT_THROW(escritor.Envia(entradas[0]), std::logic_error) << "an entry after the end of the save";
      if (confirma) {
        escritor.Confirma();
        escritas += n;
      } else {
        escritor.Descarta();
      }
      ASSERT_EQ(LinhasLog().size(), escritas);
      if (confirma) {
        EXPECT_EQ(LinhasLog().back().second, entradas[static_cast<size_t>(n - 1)].log);
      }
    }
    // Committed without the first phase.
    for (int i = 0; i < n; ++i) escritor.Envia(entradas[i]);
    escritor.Confirma();
    escritas += n;
    ASSERT_EQ(LinhasLog().size(), escritas);
  }
}

TEST_F(DmPrincipalTest, SharedReaderAndRunners) {
  TClientDataSet destino("cdsDestino");
  // No row has ID -1, but the dataset must still become active and know its columns, since screens
  // open an empty result before adding to it.
  Abre(destino, "SELECT * FROM TESTE_CONTAS WHERE ID = -1");
  EXPECT_TRUE(destino.Active());
  EXPECT_EQ(destino.RecordCount(), 0);
  EXPECT_NE(destino.FindField("NOME"), nullptr) << "an empty result still has the text's fields";
  EXPECT_FALSE(dm_->ExecutaSQL("UPDATE NADA SET X = 1"));
  EXPECT_TRUE(dm_->ExecutaSQL("INSERT INTO TESTE_CONTAS (ID) VALUES (1)")) << "the connection is still usable";
  // Row 2 is committed by itself, the wrong statement stops the list, and row 3 is not reached.
  // With row 1 from above that makes 2 rows.
  EXPECT_FALSE(dm_->ExecutaSQLLista({"INSERT INTO TESTE_CONTAS (ID) VALUES (2)", "ERRADO", "INSERT INTO TESTE_CONTAS (ID) VALUES (3)"}));
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 2) << "statements before the failing one keep their effect";
  EXPECT_THROW(dm_->ExecutaSQLComExcecao("ERRADO"), db::Error);
  EXPECT_EQ(mm_.FB_Versao_Banco, "FireBird 3.0");
  EXPECT_NE(mm_.FB_Versao_Conexao.find("Firebird"), std::string::npos);
}

TEST_F(DmPrincipalTest, MontaFiltroBindsItsValues) {
  for (const char* sql : {"INSERT INTO TESTE_CONTAS (ID, NOME) VALUES (1, 'a')", "INSERT INTO TESTE_CONTAS (ID, NOME) VALUES (2, 'b')",
                          "INSERT INTO TESTE_CONTAS (ID, NOME) VALUES (3, 'D''AVILA')",
                          "INSERT INTO TESTE_CONTAS (ID, NOME) VALUES (12, 'JOAO')",
                          "INSERT INTO TESTE_CONTAS (ID, NOME) VALUES (13, 'JOSE')"})
    dm_->ExecutaSQLComExcecao(sql);
  struct Caso {
    const char* campo;
    const char* tipo;
    const char* valor;
    const char* atual;
    std::vector<int> ids;
  };
  // A comma makes a list and "%" a pattern. The item " b" keeps its space and so matches no name,
  // while numeric items are trimmed. "1%" compares IDs as text and finds 1, 12 and 13. "JO%" is
  // joined to the existing condition, which removes 12.
  const Caso casos[] = {
      {"ID", "I", "1,2", "", {1, 2}},
      {"NOME", "S", "a,b", "", {1, 2}},
      {"NOME", "S", "a, b", "", {1}},  // list items are not trimmed
      {"ID", "N", " 2 , 13 ", "", {2, 13}},
      {"ID", "I", "  ", " WHERE (ID = 3)", {3}},  // blank: the current filter as it is
      {"NOME", "S", "JO%", " WHERE (ID > 12)", {13}},
      {"ID", "I", "1%", "", {1, 12, 13}},
      {"NOME", "S", "D'AVILA", "", {3}},
      {"NOME", "S", "x' OR '1'='1", "", {}},
      // a numeric value that is not numbers, commas and "%" leaves the filter unchanged
      {"ID", "N", "1; DELETE FROM TESTE_CONTAS", " WHERE (ID = 3)", {3}},
      {"ID", "I", "1,2;X", " WHERE (ID = 3)", {3}},
      {"ID", "I", "1.5", " WHERE (ID = 3)", {3}},
      {"ID", "I", "1%'", " WHERE (ID = 3)", {3}},
  };
  for (const Caso& c : casos) {
    // A new list for each case makes the parameter names start at FILTRO1 again.
    std::vector<data::TParam> params;
    std::string filtro = Tdm::MontaFiltro(c.campo, c.tipo, c.valor, c.atual, params);
    // The values travel as parameters, so no quote from a value such as D'AVILA may appear in the
    // statement's text.
    EXPECT_EQ(filtro.find('\''), std::string::npos) << c.valor << ": " << filtro;
    // The parameters must be in the reader before Abre runs the statement that names them.
    dm_->cdsGet_Data.Params = params;
    TClientDataSet lido("cdsLido");
    Abre(lido, "SELECT ID FROM TESTE_CONTAS" + filtro + " ORDER BY ID");
    std::vector<int> ids;
    for (lido.First(); !lido.Eof(); lido.Next()) ids.push_back(lido.FieldByName("ID").AsInteger());
    EXPECT_EQ(ids, c.ids) << c.campo << " " << c.tipo << " \"" << c.valor << "\": " << filtro;
  }
  // All five rows are still there, so the value holding a DELETE was not run as SQL.
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM TESTE_CONTAS"), 5);

  // The text of the conditions, and two filters on one statement.
  std::vector<data::TParam> params;
  std::string filtro = Tdm::MontaFiltro("CD_UNIDADE", "I", "1,2", "", params);
  EXPECT_EQ(filtro, " WHERE (CD_UNIDADE IN (:FILTRO1, :FILTRO2))");
  // Passing the same list again adds to it, and numbering goes on at FILTRO3. Starting over would
  // give two conditions the same parameter name.
  filtro = Tdm::MontaFiltro("NOME", "S", "JO%", filtro, params);
  EXPECT_EQ(filtro, " WHERE (CD_UNIDADE IN (:FILTRO1, :FILTRO2)) AND (NOME LIKE :FILTRO3)");
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[1].Value.AsInt64(), 2);
  EXPECT_EQ(params[2].Value.AsString(), "JO%");
  // The list holds one parameter, already called FILTRO2. The new one becomes FILTRO3 although
  // FILTRO1 is free.
  params = {{"FILTRO2", Variant(0)}};
  EXPECT_EQ(Tdm::MontaFiltro("ID", "I", "5", " WHERE (A = :FILTRO2)", params), " WHERE (A = :FILTRO2) AND (ID = :FILTRO3)")
      << "a name the statement already has is skipped";
}

TEST(Tdm, VersionTextsAndFilters) {
  EXPECT_EQ(Tdm::MapeiaVersaoOds("13.0"), "FireBird OSD 13.0");
  EXPECT_EQ(Tdm::MapeiaVersaoOds("12.0"), "FireBird 3.0");
  // The module's version takes a whole statement and looks for an existing WHERE in any case, then
  // adds WHERE or AND with a space after it. The entity class's version below takes just the
  // conditions and adds no trailing space.
  EXPECT_EQ(Tdm::FiltroSQL("SELECT * FROM X"), "SELECT * FROM X WHERE ");
  EXPECT_EQ(Tdm::FiltroSQL("select * from x where a = 1"), "select * from x where a = 1 AND ");
  EXPECT_EQ(TClasse_Base::FiltroSQL(""), " WHERE");
  EXPECT_EQ(TClasse_Base::FiltroSQL("A = 1"), "A = 1 AND");
}

TEST(EntityClasses, PkAndSystemTables) {
  // The counter's statements are the same for each kind of database, even an unknown one, and an
  // index without a statement gives an empty text.
  for (const char* kind : {"FB", "MSSQL", ""}) {
    EXPECT_EQ(TPk::Classe().Get_SQL(kind, 3), "SELECT ID FROM PK WHERE TABELA = :TABELA");
    EXPECT_EQ(TPk::Classe().Get_SQL(kind, 4), "");
  }
  EXPECT_EQ(TRdbdatabase::Get_SQL("MSSQL", 9), "");
  EXPECT_EQ(TRdbdatabase::Get_SQL("FB", 0), "");
  // Every text prepares against a real database.
  TestDatabase db;
  auto att = db.Open();
  auto tx = att->Start();
  // Preparing checks syntax, tables and columns without running the statement, so no parameter
  // values are needed. Indexes with an empty text are skipped.
  for (int i = 0; i <= 15; ++i) {
    std::string sql = TRdbdatabase::Get_SQL("FB", i);
    if (sql.empty() || i == 13) continue;  // 13 reads a patient table of a later schema
    EXPECT_NO_THROW(att->Prepare(*tx, sql)) << i;
  }
  for (int i : {0, 1, 2, 3, 9}) EXPECT_NO_THROW(att->Prepare(*tx, TPk::Classe().Get_SQL("FB", i))) << i;
}

}  // namespace
}  // namespace orv
