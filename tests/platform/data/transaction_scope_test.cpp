#include "platform/data/transaction_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/data/sql_provider.h"
#include "tests/support/test_database.h"

namespace orv::data {
namespace {

using test::TestDatabase;
using TMode = TTransactionScope::TMode;

class TransactionScopeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = db_->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "CREATE TABLE ESCOPO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
    tx->Commit();
  }
  static void TearDownTestSuite() { delete db_; }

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
  TTransactionScope(cnx_, TMode::TakeOver).Commit();
  EXPECT_FALSE(cnx_.InTransaction());
  EXPECT_EQ(Gravadas(), 1);
}

// A provider whose update-error handler throws: the first row applies, the second repeats its key.
class ProviderHandlerTest : public TransactionScopeTest {
 protected:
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
  EXPECT_EQ(cds_.ChangeCount(), 2);
}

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
