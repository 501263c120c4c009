// Connections that take their attachment from a pool: they give it back between uses only while no
// transaction is open, and stay open for their callers.
#include "platform/data/sql_connection.h"

#include <gtest/gtest.h>

#include "tests/support/test_database.h"

namespace orv::data {
namespace {

using orv::test::TestDatabase;

// The server's number of the attachment the connection works on now.
int64_t ConnectionId(TSQLConnection& cnx) { return orv::test::ConnectionId(cnx.Attachment()); }

// The database with its POOL_T table is made once for the suite, but gtest builds a new fixture
// object for each test, so the pool, both connections and the connect counter start afresh. Counts
// of idle attachments therefore never carry over from one test to the next.
class SqlConnectionPoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = db_->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "CREATE TABLE POOL_T (ID INTEGER NOT NULL PRIMARY KEY)");
    tx->Commit();
  }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    // Nothing here opens a connection: the tests let the first use of `a_` or `b_` take an
    // attachment, so the options and the pool have to be in place before that.
    for (TSQLConnection* c : {&a_, &b_}) {
      c->Params = db_->options();
      c->Pool = pool_;
      c->AfterConnect = [this](TSQLConnection&) { ++connects_; };
    }
  }

  static TestDatabase* db_;
  std::shared_ptr<db::AttachmentPool> pool_ = std::make_shared<db::AttachmentPool>();
  TSQLConnection a_{"a"}, b_{"b"};
  int connects_ = 0;
};
TestDatabase* SqlConnectionPoolTest::db_ = nullptr;

TEST_F(SqlConnectionPoolTest, AReleasedAttachmentServesTheNextStatementOfAnyConnection) {
  // Idle attachments step by step: 0 while `a_` holds the first, 1 after its release, 0 again once
  // `b_` takes it, and 2 when both connections close, since `a_` had to open a second one
  // meanwhile.
  int64_t first = ConnectionId(a_);
  EXPECT_EQ(pool_->Idle(), 0u);
  a_.Release();
  EXPECT_EQ(pool_->Idle(), 1u);
  EXPECT_TRUE(a_.Connected());

  EXPECT_EQ(ConnectionId(b_), first) << "the other connection takes the one given back";
  EXPECT_EQ(ConnectionId(a_), ConnectionId(a_)) << "a connection keeps what it took until released";
  EXPECT_NE(ConnectionId(a_), first) << "while the other holds it, a new one is opened";
  EXPECT_EQ(connects_, 2) << "one connect per connection, not per attachment taken";

  a_.Close();
  b_.Close();
  EXPECT_EQ(pool_->Idle(), 2u) << "closing gives back as well";
  EXPECT_FALSE(a_.Connected());
}

TEST_F(SqlConnectionPoolTest, AnOpenTransactionKeepsItsAttachment) {
  a_.StartTransaction();
  a_.ExecuteDirect("INSERT INTO POOL_T (ID) VALUES (1)");
  int64_t holding = ConnectionId(a_);
  // With the transaction still open this release gives nothing back. The same call after the
  // commit does, which is why the idle count goes from 0 to 1 only then.
  a_.Release();
  EXPECT_EQ(pool_->Idle(), 0u);
  EXPECT_EQ(ConnectionId(a_), holding);
  a_.Commit();
  a_.Release();
  EXPECT_EQ(pool_->Idle(), 1u);
  b_.Query("SELECT COUNT(*) FROM POOL_T");
  EXPECT_EQ(ConnectionId(b_), holding);
  EXPECT_EQ(pool_->Idle(), 0u);
}

TEST_F(SqlConnectionPoolTest, WithoutAPoolReleaseKeepsTheAttachment) {
  TSQLConnection own{"own"};
  own.Params = db_->options();
  int64_t id = ConnectionId(own);
  own.Release();
  EXPECT_EQ(ConnectionId(own), id);
}

}  // namespace
}  // namespace orv::data
