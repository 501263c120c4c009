/*
 * Checks who ends a transaction on a connection and which transaction its reads run in. The tests
 * write through one shared connection and count the rows from a separate attachment, so what is
 * committed can be told apart from what is merely pending; two counters fed by the connection's
 * events tell how often it committed or rolled back. Scopes are tried as owner, as guest of an
 * open transaction and as one that takes it over, then read scopes are tried with fresh and with
 * remembered results. The last tests put a provider with a throwing error handler on the same
 * connection, with and without a scope around it. The table is emptied before each test, so row
 * counts are absolute.
 */
#include "platform/data/transaction_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/data/sql_provider.h"
#include "tests/support/test_database.h"

namespace orv::data {
namespace {

using orv::test::TestDatabase;
using TMode = TTransactionScope::TMode;

// The database and its objects live for the whole suite, while the connection and its counters
// belong to one test. Anything a test commits stays in the table until the next SetUp deletes it.
class TransactionScopeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = db_->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "CREATE TABLE ESCOPO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
    // The table is committed before the procedure is created in a second transaction, because the
    // procedure's body names the table.
    tx->Commit();
    tx = att->Start();
    // A selectable procedure that writes.
    att->ExecuteImmediate(*tx, "CREATE PROCEDURE GRAVA_ESCOPO (ID INTEGER) RETURNS (N INTEGER) AS BEGIN "
                               "INSERT INTO ESCOPO (ID) VALUES (:ID); N = 1; SUSPEND; END");
    tx->Commit();
  }
  static void TearDownTestSuite() { delete db_; }

  // The cleaning goes through an attachment of its own, so it neither opens `cnx_` nor adds to
  // `commits_`, which must be 0 when the test body begins.
  void SetUp() override {
    auto att = db_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "DELETE FROM ESCOPO");
    tx->Commit();
    cnx_.Params = db_->options();
    cnx_.AfterCommit = [this](TSQLConnection&) { ++commits_; };
    cnx_.AfterRollback = [this](TSQLConnection&) { ++rollbacks_; };
  }

  void Insere(int id) { cnx_.ExecuteDirect("INSERT INTO ESCOPO (ID) VALUES (:ID)", {{"ID", Variant(id)}}); }

  // Rows committed, as another attachment sees them.
  int64_t Gravadas() {
    auto att = db_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT COUNT(*) FROM ESCOPO");
    st->Open(*tx);
    st->Fetch();
    return st->GetInt(0);
  }

  static TestDatabase* db_;
  TSQLConnection cnx_{"cnx"};
  int commits_ = 0, rollbacks_ = 0;
};
TestDatabase* TransactionScopeTest::db_ = nullptr;

TEST_F(TransactionScopeTest, AnOwnedScopeCommitsOrRollsBackOnUnwind) {
  {
    TTransactionScope scope(cnx_);
    EXPECT_TRUE(scope.Owns());
    EXPECT_TRUE(cnx_.InTransaction());
    Insere(1);
    scope.Commit();
    scope.Commit();  // once ended, nothing more
  }
  EXPECT_FALSE(cnx_.InTransaction());
  EXPECT_EQ(Gravadas(), 1);
  EXPECT_EQ(commits_, 1);

  // The exception has to leave the block that holds the scope, because it is the scope's
  // destructor that rolls back. Row 2 disappears, so the count stays at the 1 committed above.
  try {
    TTransactionScope scope(cnx_);
    Insere(2);
    throw std::runtime_error("falhou");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(cnx_.InTransaction());
  EXPECT_EQ(Gravadas(), 1) << "the unwound scope rolled back its row";
  EXPECT_EQ(rollbacks_, 1);
}

// The outer scope started the transaction, so the inner ones only join it. Rows 1 and 2 both
// survive to the outer commit, although the second inner scope asked for a rollback and was then
// unwound: a joined scope's Rollback does not undo its work.
TEST_F(TransactionScopeTest, AJoinedScopeLeavesTheOpenTransactionToItsOwner) {
  TTransactionScope outer(cnx_);
  {
    TTransactionScope inner(cnx_);
    EXPECT_FALSE(inner.Owns());
    Insere(1);
    inner.Commit();
  }
  try {
    TTransactionScope inner(cnx_);
    Insere(2);
    inner.Rollback();
    throw std::runtime_error("falhou");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(cnx_.InTransaction()) << "neither the commit nor the unwind of a joined scope ended it";
  EXPECT_EQ(commits_ + rollbacks_, 0);
  EXPECT_EQ(Gravadas(), 0) << "nothing committed yet";
  outer.Commit();
  EXPECT_EQ(Gravadas(), 2);
}

// Taking over makes the scope responsible for work done before it existed. Leaving without a
// commit drops row 1, written before the scope, along with row 2; a commit keeps row 3, also
// written before it.
TEST_F(TransactionScopeTest, ATakeOverScopeEndsTheOpenTransaction) {
  cnx_.StartTransaction();
  Insere(1);
  {
    TTransactionScope scope(cnx_, TMode::TakeOver);
    EXPECT_TRUE(scope.Owns());
    Insere(2);
  }
  EXPECT_FALSE(cnx_.InTransaction());
  EXPECT_EQ(Gravadas(), 0);

  cnx_.StartTransaction();
  Insere(3);
  // The scope is a temporary that ends with this statement. The commit has already ended the
  // transaction by then, so its destructor has nothing left to roll back.
  TTransactionScope(cnx_, TMode::TakeOver).Commit();
  EXPECT_FALSE(cnx_.InTransaction());
  EXPECT_EQ(Gravadas(), 1);
}

// The transaction a read of `cnx_` runs in.
class ReadScopeTest : public TransactionScopeTest {
 protected:
  // Firebird's CURRENT_TRANSACTION gives the number of the transaction the query runs in, so two
  // equal results mean that both reads shared one. RDB$DATABASE serves because it holds a single
  // row.
  int64_t Transacao() {
    TClientDataSet q;
    q.SetData(cnx_.Query("SELECT CURRENT_TRANSACTION AS T FROM RDB$DATABASE"));
    return q.FieldByName("T").AsLargeInt();
  }
  int64_t Contagem() {
    TClientDataSet q;
    q.SetData(cnx_.Query("SELECT COUNT(*) AS N FROM ESCOPO"));
    return q.FieldByName("N").AsLargeInt();
  }
  // A row committed by another attachment.
  void InsereFora(int id) {
    auto att = db_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "INSERT INTO ESCOPO (ID) VALUES (?)", {db::Value(int64_t{id})});
    tx->Commit();
  }
};

TEST_F(ReadScopeTest, ReadsShareOneTransactionAndStillSeeWhatWasCommitted) {
  EXPECT_NE(Transacao(), Transacao()) << "outside a scope each read has a transaction of its own";
  {
    TReadScope leituras(cnx_);
    const int64_t t = Transacao();
    EXPECT_EQ(Transacao(), t);
    {
      TReadScope dentro(cnx_);
      EXPECT_EQ(Transacao(), t) << "a nested scope reads in the same transaction";
    }
    // The end of the nested scope must not end the grouping: the number is still the one read
    // before it began.
    EXPECT_EQ(Transacao(), t) << "the outer scope still groups";
    InsereFora(1);
    // A transaction with a snapshot fixed at the scope's start would count 0 here, so this tells
    // that grouped reads follow what others commit.
    EXPECT_EQ(Contagem(), 1) << "a row committed elsewhere after the scope began is seen";
    Insere(2);
    EXPECT_EQ(Gravadas(), 2) << "a statement that writes is committed at once, as outside a scope";
    EXPECT_EQ(Contagem(), 2);
    EXPECT_FALSE(cnx_.InTransaction());
  }
  EXPECT_FALSE(cnx_.ReadsGrouped());
  EXPECT_EQ(commits_ + rollbacks_, 0) << "the grouped reads' transaction is none of the caller's";
}

TEST_F(ReadScopeTest, RememberedReadsGiveTheFirstResultUntilTheConnectionWritesOrTheScopeEnds) {
  InsereFora(1);
  // The two results for a missing name differ on purpose: "-" means that no row was found, while
  // an empty string means a row whose NOME is null.
  auto nome = [&](int id) {
    TClientDataSet q;
    q.SetData(cnx_.Query("SELECT ID, NOME FROM ESCOPO WHERE ID = :ID", {{"ID", Variant(id)}}));
    return q.IsEmpty() ? std::string("-") : q.FieldByName("NOME").AsString();
  };
  auto renomeiaFora = [&](int id, const char* novo) {
    auto att = db_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE ESCOPO SET NOME = ? WHERE ID = ?",
                 {db::Value(std::string(novo)), db::Value(int64_t{id})});
    tx->Commit();
  };
  renomeiaFora(1, "um");
  {
    TReadScope leituras(cnx_, TReadScope::TMode::Remembered);
    EXPECT_EQ(nome(1), "um");
    EXPECT_EQ(nome(2), "-");
    {
      // A dataset that changes the rows it took leaves the remembered result alone.
      TClientDataSet q;
      q.SetData(cnx_.Query("SELECT ID, NOME FROM ESCOPO WHERE ID = :ID", {{"ID", Variant(1)}}));
      q.Edit();
      q.FieldByName("NOME").SetAsString("mudado");
      q.Post();
    }
    // Both changes come from another attachment, so the connection cannot know of them and keeps
    // answering "um" and "-". The count is a different query text, is really read, and finds 2
    // rows.
    renomeiaFora(1, "outro");
    InsereFora(2);
    EXPECT_EQ(nome(1), "um") << "asked again with the same value: the first result";
    EXPECT_EQ(nome(2), "-");
    EXPECT_EQ(Contagem(), 2) << "another text is read";
    {
      TReadScope dentro(cnx_);
      EXPECT_EQ(nome(1), "um") << "a nested scope of fresh reads still remembers the outer's";
    }
    // Row 3 is not what the next reads ask for; the write by itself is enough to drop the
    // remembered results. Row 2 now shows up with a null name, hence the empty string in place of
    // "-".
    Insere(3);
    EXPECT_EQ(nome(1), "outro") << "a write of the connection forgets what was read";
    EXPECT_EQ(nome(2), "");
    // The read of "outro" above is remembered again by now, so the two "terceiro" checks below can
    // pass only if the open transaction bypasses the memory and its end clears it.
    renomeiaFora(1, "terceiro");
    {
      TTransactionScope gravacao(cnx_);
      EXPECT_EQ(nome(1), "terceiro") << "an open transaction reads for itself";
    }
    EXPECT_EQ(nome(1), "terceiro") << "a transaction it opened forgets as well";
  }
  renomeiaFora(1, "fora");
  TReadScope leituras(cnx_);
  EXPECT_EQ(nome(1), "fora") << "the end of the scope forgot the results";
  renomeiaFora(1, "de novo");
  EXPECT_EQ(nome(1), "de novo") << "fresh grouped reads see each commit";
}

TEST_F(ReadScopeTest, AnOpenTransactionInsideTheScopeServesItsReads) {
  TReadScope leituras(cnx_);
  // Reading the number first makes sure that the group's transaction already exists when the
  // writing scope opens its own.
  const int64_t grupo = Transacao();
  {
    TTransactionScope gravacao(cnx_);
    EXPECT_TRUE(gravacao.Owns()) << "the grouped reads' transaction is not the connection's open one";
    Insere(1);
    EXPECT_NE(Transacao(), grupo);
    EXPECT_EQ(Contagem(), 1) << "the read sees the open transaction's own row";
    EXPECT_EQ(Gravadas(), 0);
  }
  EXPECT_EQ(Contagem(), 0) << "rolled back";
  // The group's transaction outlived the one that was opened and rolled back inside it, so later
  // reads return to the same number.
  EXPECT_EQ(Transacao(), grupo);
}

// The procedure inserts a row while looking like a plain query. The first call has committed ID 7,
// so the second one meets the primary key and throws.
TEST_F(ReadScopeTest, ASelectThatWritesRunsInATransactionOfItsOwn) {
  TReadScope leituras(cnx_);
  TClientDataSet q;
  q.SetData(cnx_.Query("SELECT N FROM GRAVA_ESCOPO(:ID)", {{"ID", Variant(7)}}));
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
  EXPECT_EQ(Gravadas(), 1) << "its row was written and committed";
  EXPECT_THROW(cnx_.Query("SELECT N FROM GRAVA_ESCOPO(:ID)", {{"ID", Variant(7)}}), db::Error)
      << "its own error (a repeated key) still reaches the caller";
}

TEST_F(ReadScopeTest, EveryResultOfAReaderHasItsOwnRowsAndTheSameColumns) {
  // Wider than the columns a dataset searches one by one, with names repeated in another case.
  std::string colunas;
  // The loop gives 20 columns in pairs such as "C0" (NOME) and "c0" (ID), which differ only in
  // case, and two more for ID make 22. The second name of a pair gets a suffix, so "c0_1" is the
  // ID column at index 1 and "id_1" the one at index 21.
  for (int i = 0; i < 20; ++i) colunas += std::string(i ? ", " : "") + (i % 2 ? "ID AS \"c" : "NOME AS \"C") + std::to_string(i / 2) + "\"";
  const std::string sql = "SELECT " + colunas + ", ID, ID AS \"id\" FROM ESCOPO WHERE ID = :ID";
  Insere(1);
  Insere(2);
  // The value 1 comes back after 2, so rows left over from an earlier result of the same text
  // would show as a wrong ID.
  for (int id : {1, 2, 1}) {
    TClientDataSet q;
    q.SetData(cnx_.Query(sql, {{"ID", Variant(id)}}));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldCount(), 22u);
    EXPECT_EQ(q.Fields(1).FieldName, "c0_1");
    EXPECT_EQ(q.FieldByName("C0_1").AsInteger(), id);
    EXPECT_EQ(q.Fields(21).FieldName, "id_1");
    EXPECT_EQ(q.FieldByName("Id_1").AsInteger(), id);
    EXPECT_EQ(q.FieldByName("c9_1").AsInteger(), id);
  }
}

// A provider whose update-error handler throws: the first row applies, the second repeats its key.
class ProviderHandlerTest : public TransactionScopeTest {
 protected:
  // The base SetUp must run first: it empties the table and gives `cnx_` its options, which
  // opening the dataset needs. Both rows carry ID 1; the dataset accepts that, and only applying
  // them meets the primary key.
  void SetUp() override {
    TransactionScopeTest::SetUp();
    provider_.CommandText = "SELECT ID, NOME FROM ESCOPO";
    provider_.OnUpdateError = [](TSQLProvider&, TDeltaRecord&, const std::exception& e, UpdateKind,
                                 TResolverResponse&) { throw std::runtime_error(std::string("tratador: ") + e.what()); };
    cds_.Provider = &provider_;
    cds_.Open();
    for (int id : {1, 1}) {
      cds_.Append();
      cds_.FieldByName("ID").SetAsInteger(id);
      cds_.Post();
    }
  }
  TSQLProvider provider_{"dspEscopo", &cnx_};
  TClientDataSet cds_{"cdsEscopo"};
};

TEST_F(ProviderHandlerTest, AThrowingHandlerLeavesNoOpenTransaction) {
  EXPECT_THROW(cds_.ApplyUpdates(0), std::runtime_error);
  EXPECT_FALSE(cnx_.InTransaction()) << "the provider's own transaction went with the exception";
  EXPECT_EQ(Gravadas(), 0) << "the row applied before the failure was rolled back";
  // Both rows still count as pending, including the one that had been applied before the rollback,
  // so none of the user's changes is lost.
  EXPECT_EQ(cds_.ChangeCount(), 2);
}

// Here the scope opened the transaction, so the handler's exception passes through the provider
// without ending it. The second throw unwinds the scope, and only that rolls back the row the
// provider had applied.
TEST_F(ProviderHandlerTest, AThrowingHandlerInsideAScopeLeavesItToTheScope) {
  try {
    TTransactionScope save(cnx_);
    EXPECT_THROW(cds_.ApplyUpdates(0), std::runtime_error);
    EXPECT_TRUE(cnx_.InTransaction()) << "the provider leaves the transaction it joined open";
    throw std::runtime_error("a gravação falhou");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(cnx_.InTransaction());
  EXPECT_EQ(Gravadas(), 0);
}

}  // namespace
}  // namespace orv::data
