// A transaction for a stretch of code on a connection: it joins the connection's open transaction or
// starts one of its own, commits only the one it owns, and rolls that one back when left uncommitted.
#pragma once

#include <vector>

#include "platform/data/sql_connection.h"

namespace orv::data {

class TTransactionScope {
 public:
  enum class TMode {
    Join,     // an open transaction stays its owner's: Commit and Rollback leave it alone
    TakeOver  // the scope ends the open transaction too (a save ends the transaction it runs in)
  };
  explicit TTransactionScope(TSQLConnection& connection, TMode mode = TMode::Join);
  // Rolls back an owned transaction that was not committed.
  ~TTransactionScope();
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

  bool Owns() const { return owns_; }
  TSQLConnection& Connection() const { return connection_; }
  db::Transaction& Transaction() { return connection_.Transaction(); }
  // Commits an owned transaction; on a joined one does nothing.
  void Commit();
  // Commits the owned transactions of scopes on different connections as one, in two phases: all are
  // kept or none (as TSQLConnection::CommitTogether, whose members left prepared it returns). Joined scopes
  // are left to their owners.
  static std::vector<TSQLConnection::TLeftPrepared> CommitTogether(const std::vector<TTransactionScope*>& scopes,
                                                                   const std::string& group = {},
                                                                   const std::function<void()>& prepared = {});
  // Rolls back an owned transaction at once; on a joined one does nothing.
  void Rollback();

 private:
  TSQLConnection& connection_;
  bool owns_;
  bool ended_ = false;
};

// Groups the reads of a stretch of code on a connection in one read-only transaction
// (TSQLConnection::BeginReads) until the scope ends.
class TReadScope {
 public:
  enum class TMode {
    Fresh,      // each read sees what was committed before it
    Remembered  // a query asked again with the same values gives its first result (BeginRememberedReads)
  };
  explicit TReadScope(TSQLConnection& connection, TMode mode = TMode::Fresh)
      : connection_(connection), remembers_(mode == TMode::Remembered) {
    connection_.BeginReads();
    if (remembers_) connection_.BeginRememberedReads();
  }
  ~TReadScope() {
    if (remembers_) connection_.EndRememberedReads();
    connection_.EndReads();
  }
  TReadScope(const TReadScope&) = delete;
  TReadScope& operator=(const TReadScope&) = delete;

 private:
  TSQLConnection& connection_;
  bool remembers_;
};

}  // namespace orv::data
