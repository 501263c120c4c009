// The pool of attachments over embedded databases: what comes back, to whom, how many wait, and one lost
// while it waited.
#include "platform/db/attachment_pool.h"

#include <gtest/gtest.h>

#include "tests/support/test_database.h"

namespace orv::db {
namespace {

using orv::test::ConnectionId;
using orv::test::TestDatabase;

// The two databases are only a source of options and attachments, shared by the suite. Each test
// makes its own pool, so the idle counts begin at 0.
class AttachmentPoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    one_ = new TestDatabase(schema::DatabaseKind::Log);
    two_ = new TestDatabase(schema::DatabaseKind::Log);
  }
  static void TearDownTestSuite() {
    delete one_;
    delete two_;
  }
  static TestDatabase* one_;
  static TestDatabase* two_;
};
TestDatabase* AttachmentPoolTest::one_ = nullptr;
TestDatabase* AttachmentPoolTest::two_ = nullptr;

// The waiting attachment is recognised by its address. A different database or a different user
// with the same database must each get another one and leave the idle count at 1.
TEST_F(AttachmentPoolTest, AnAttachmentGivenBackServesTheNextTakerOfTheSameDatabaseAndCredentials) {
  AttachmentPool pool;
  ConnectOptions other_user = one_->options();
  other_user.user = "OUTRO";
  auto first = pool.Take(one_->options());
  Attachment* given = first.get();
  pool.Give(one_->options(), std::move(first));
  EXPECT_EQ(pool.Idle(), 1u);

  // What is taken in the loop is kept here and not given back, so the idle count speaks only of
  // the first attachment.
  std::vector<std::unique_ptr<Attachment>> others;
  for (const auto& [name, options] : {std::pair{"outro banco", two_->options()}, std::pair{"outro usuário", other_user}}) {
    others.push_back(pool.Take(options));
    EXPECT_NE(others.back().get(), given) << name;
    EXPECT_EQ(pool.Idle(), 1u) << name << ": the one waiting stays for its own";
  }
  auto again = pool.Take(one_->options());
  EXPECT_EQ(again.get(), given);
  EXPECT_NO_THROW(ConnectionId(*again));
}

// With a limit of 2 per database, three given back to the first leave 2 waiting and one to the
// second leaves 1, so 3 wait in all. A limit over the whole pool would leave 2.
TEST_F(AttachmentPoolTest, AtMostTheGivenNumberWaitForEachDatabase) {
  AttachmentPool pool(2);
  std::vector<std::unique_ptr<Attachment>> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(pool.Take(one_->options()));
  taken.push_back(pool.Take(two_->options()));
  pool.Give(two_->options(), std::move(taken.back()));
  // Its pointer was moved into the pool, so the empty entry is removed before the loop gives back
  // the rest.
  taken.pop_back();
  for (auto& att : taken) pool.Give(one_->options(), std::move(att));
  EXPECT_EQ(pool.Idle(), 3u);
}

// The server ends the waiting attachment (as a restart or a dropped network would): the taker gets a
// working one instead of an error.
TEST_F(AttachmentPoolTest, AnAttachmentLostWhileItWaitedIsNotHandedOut) {
  AttachmentPool pool(4, std::chrono::milliseconds(0));
  auto att = pool.Take(one_->options());
  // The number is read before the attachment goes back, since the pool owns it afterwards.
  int64_t lost = ConnectionId(*att);
  pool.Give(one_->options(), std::move(att));

  auto admin = one_->Open();
  auto tx = admin->Start();
  auto kill = admin->PrepareOnce(*tx, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?");
  kill->Bind(0, Value(lost));
  kill->Execute(*tx);
  tx->Commit();

  auto taken = pool.Take(one_->options());
  int64_t id = 0;
  ASSERT_NO_THROW(id = ConnectionId(*taken));
  EXPECT_NE(id, lost);
  // The dead attachment is no longer counted as waiting, and its replacement is with the taker.
  EXPECT_EQ(pool.Idle(), 0u);
}

}  // namespace
}  // namespace orv::db
