/*
 * Settles ownership once, on construction, and marks the scope ended when it commits or rolls
 * back, so that a later call or the destructor does nothing more.
 */
#include "platform/data/transaction_scope.h"

namespace orv::data {

TTransactionScope::TTransactionScope(TSQLConnection& connection, TMode mode)
    : connection_(connection), owns_(mode == TMode::TakeOver || !connection.InTransaction()) {
  if (!connection_.InTransaction()) connection_.StartTransaction();
}

TTransactionScope::~TTransactionScope() {
  try {
    Rollback();
  } catch (...) {
  }
}

void TTransactionScope::Commit() {
  if (!owns_ || ended_) return;
  // The mark follows the commit: if this throws, the destructor still rolls back.
  connection_.Commit();
  ended_ = true;
}

std::vector<TSQLConnection::TLeftPrepared> TTransactionScope::CommitTogether(
    const std::vector<TTransactionScope*>& scopes, const std::string& group, const std::function<void()>& prepared) {
  std::vector<TSQLConnection*> connections;
  for (TTransactionScope* s : scopes) {
    if (!s->owns_ || s->ended_) continue;
    // Marked before the group commit, whose outcome may be unclear, so that no destructor rolls a
    // member back afterwards.
    s->ended_ = true;
    connections.push_back(&s->connection_);
  }
  return TSQLConnection::CommitTogether(connections, group, prepared);
}

void TTransactionScope::Rollback() {
  if (!owns_ || ended_) return;
  ended_ = true;
  connection_.Rollback();
}

}  // namespace orv::data
