/*
 * Statements reach the database by one of three paths: the caller's transaction, the shared
 * read-only one while reads are grouped, or a short one committed around a single piece of work.
 * Query picks the path and prepares the text, and ReadAll copies the fetched rows into a packet
 * whose column layout EmptyResult keeps per text. With a pool the attachment may leave between
 * statements, so code that runs statements reaches it through Attachment(), not att_. Transactions
 * end before the attachment is given back. The conversion functions at the end translate values
 * both ways and describe result columns.
 */
#include "platform/data/sql_connection.h"

#include "platform/base/text.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "platform/data/errors.h"
#include "platform/data/query_key.h"
#include "platform/db/two_phase.h"

namespace orv::data {

TSQLConnection::~TSQLConnection() {
  try {
    // An exception leaving a destructor would end the program, so whatever Close still throws
    // stops here.
    Close();
  } catch (...) {
  }
}

std::unique_ptr<db::Attachment> TSQLConnection::Acquire() {
  return Pool ? Pool->Take(Params) : db::Attachment::Open(Params);
}

void TSQLConnection::GiveBack() {
  if (Pool && att_) Pool->Give(Params, std::move(att_));
  // After a Give the pointer is already empty; without a pool this is what destroys the
  // attachment.
  att_.reset();
}

void TSQLConnection::Open() {
  if (connected_) return;
  // Runs before Params is read, so a handler can still fill it in. It must not run statements:
  // connected_ is still false and Attachment() would enter Open again.
  if (BeforeConnect) BeforeConnect(*this);
  att_ = Acquire();
  // Set before AfterConnect, so a handler's statements find the connection open. If Acquire
  // throws, the flag stays false and the next use starts over from BeforeConnect.
  connected_ = true;
  if (AfterConnect) AfterConnect(*this);
}

void TSQLConnection::Close() {
  // Both transactions end while their attachment is still held. A failing rollback is swallowed so
  // that the caches are still emptied and the attachment still given back.
  EndReadTransaction();
  if (tx_) {
    try {
      Rollback();
    } catch (...) {
    }
    tx_.reset();
  }
  table_columns_.clear();
  shapes_.clear();
  remembered_.clear();
  GiveBack();
  connected_ = false;
}

void TSQLConnection::Release() {
  // The grouped reads' transaction lives on this attachment, so it cannot leave while reads_ is
  // above zero.
  if (!Pool || InTransaction() || reads_ > 0) return;
  tx_.reset();
  GiveBack();
}

db::Attachment& TSQLConnection::Attachment() {
  Open();
  // After Release the connection still counts as open but holds no attachment; a new one is taken
  // without running the connect hooks again.
  if (!att_) att_ = Acquire();
  return *att_;
}

void TSQLConnection::StartTransaction() {
  if (InTransaction()) throw EDatabaseError(Name + ": uma transação já está ativa");
  // Results read before the transaction could be out of date once it has written.
  remembered_.clear();
  tx_ = Attachment().Start({.read_only = false, .lock_timeout_seconds = LockTimeoutSeconds});
}

void TSQLConnection::Commit() {
  if (!InTransaction()) throw EDatabaseError(Name + ": nenhuma transação ativa");
  // If this throws, tx_ is kept and AfterCommit does not run, so the caller can still call
  // Rollback.
  tx_->Commit();
  tx_.reset();
  if (AfterCommit) AfterCommit(*this);
}

void TSQLConnection::Rollback() {
  if (!tx_) return;
  // Moved out first, so the hook sees no open transaction and tx_ is empty even when the rollback
  // throws.
  std::unique_ptr<db::Transaction> tx = std::move(tx_);
  try {
    tx->Rollback();
  } catch (...) {
    if (AfterRollback) AfterRollback(*this);
    throw;
  }
  if (AfterRollback) AfterRollback(*this);
}

std::vector<TSQLConnection::TLeftPrepared> TSQLConnection::CommitTogether(
    const std::vector<TSQLConnection*>& connections, const std::string& group, const std::function<void()>& prepared) {
  std::vector<TSQLConnection*> open;
  std::vector<db::Transaction*> transactions;
  for (TSQLConnection* c : connections) {
    if (!c || !c->InTransaction()) continue;
    // The two lists grow together, because a member's index in the result is looked up in `open`.
    // From {A, null, B}, B stands at position 1 in both.
    open.push_back(c);
    transactions.push_back(c->tx_.get());
  }
  // A member prepared elsewhere (a writer thread) commits in AfterCommit: the group is committing until then.
  std::optional<db::GroupCommitting> committing;
  if (!group.empty()) committing.emplace(group);
  std::vector<db::MemberLeftPrepared> left;
  try {
    left = db::Transaction::CommitTogether(transactions, group, prepared);
  } catch (const db::UnclearCommit&) {
    // This handler must stand before the catch-all, or an unknown outcome would be announced as a
    // rollback. Each tx_ is emptied before its connection's hook runs.
    for (TSQLConnection* c : open) {
      c->tx_.reset();
      if (c->AfterUnclearCommit) c->AfterUnclearCommit(*c);
    }
    throw;
  } catch (...) {
    for (TSQLConnection* c : open) {
      c->tx_.reset();
      if (c->AfterRollback) c->AfterRollback(*c);
    }
    throw;
  }
  std::vector<TLeftPrepared> out;
  for (const db::MemberLeftPrepared& m : left) out.push_back({open[m.index], m.message});
  for (TSQLConnection* c : open) {
    c->tx_.reset();
    if (c->AfterCommit) c->AfterCommit(*c);
  }
  return out;
}

void TSQLConnection::LeavePrepared() {
  if (!tx_) return;
  tx_->LeavePrepared();
  tx_.reset();
}

db::Transaction& TSQLConnection::Transaction() {
  if (!InTransaction()) throw EDatabaseError(Name + ": nenhuma transação ativa");
  return *tx_;
}

void TSQLConnection::BeginReads() { ++reads_; }

void TSQLConnection::EndReads() {
  // An unmatched call is ignored. After two BeginReads the first EndReads only takes the count
  // from 2 to 1; the second reaches 0 and ends the shared transaction.
  if (reads_ > 0 && --reads_ == 0) {
    remembered_.clear();
    EndReadTransaction();
  }
}

void TSQLConnection::BeginRememberedReads() { ++remembering_; }

void TSQLConnection::EndRememberedReads() {
  if (remembering_ > 0 && --remembering_ == 0) remembered_.clear();
}

void TSQLConnection::EndReadTransaction() {
  std::unique_ptr<db::Transaction> tx = std::move(read_tx_);
  if (!tx || !tx->active()) return;
  try {
    // A read-only transaction has no changes to lose, so a failure to end it is not reported.
    tx->Commit();
  } catch (...) {
  }
}

db::Transaction* TSQLConnection::ReadTransaction() {
  // The caller's transaction comes first even while reads are grouped, so that reads see its
  // uncommitted changes.
  if (InTransaction()) return tx_.get();
  if (reads_ == 0) return nullptr;
  // Started by the first read that needs it, and again if the earlier one is no longer active.
  if (!read_tx_ || !read_tx_->active())
    read_tx_ = Attachment().Start({.read_only = true, .lock_timeout_seconds = LockTimeoutSeconds});
  return read_tx_.get();
}

// `work` must return a value, complete in itself, because a transaction opened here is committed
// before the caller gets it. An exception from `work` skips the Commit. Inside an open transaction
// the commit is left to whoever started it.
template <typename F>
auto TSQLConnection::InSomeTransaction(F&& work) {
  if (InTransaction()) return work(*tx_);
  auto tx = Attachment().Start({.read_only = false, .lock_timeout_seconds = LockTimeoutSeconds});
  auto result = work(*tx);
  tx->Commit();
  return result;
}

void BindParams(db::Statement& stmt, const std::vector<TParam>& params) {
  for (const TParam& p : params) {
    if (!stmt.HasParam(p.Name)) continue;
    // The String type makes strings bind as text; ToDbValue makes bytes of them only for Blob.
    stmt.Bind(p.Name, ToDbValue(p.Value, FieldType::String));
  }
}

int64_t TSQLConnection::ExecuteDirect(std::string_view sql, const std::vector<TParam>& params) {
  // The text may write, so remembered results are dropped before it runs, whether or not it
  // succeeds.
  remembered_.clear();
  return InSomeTransaction([&](db::Transaction& tx) {
    auto stmt = Attachment().Prepare(tx, sql);
    BindParams(*stmt, params);
    return stmt->Execute(tx);
  });
}

TDataPacket TSQLConnection::EmptyResult(std::string_view sql, const std::shared_ptr<db::Statement>& stmt) {
  const std::string key(sql);
  auto it = shapes_.find(key);
  // The same text is not enough: once the old statement is gone lock() gives null, which cannot
  // equal `stmt`, and the columns are read afresh.
  if (it != shapes_.end() && it->second.statement.lock() == stmt) return it->second.empty.EmptyCopy();
  std::vector<ColumnDef> columns;
  for (const auto& c : stmt->Columns()) columns.push_back(ColumnFromDb(c));
  TDataPacket packet = TDataPacket::FromColumns(std::move(columns));
  // Texts run once (values written into them) would pile up.
  constexpr size_t kShapes = 512;
  // With 512 texts held, a new one empties the map first; a known text with a new statement just
  // replaces its own entry.
  if (it == shapes_.end() && shapes_.size() >= kShapes) shapes_.clear();
  shapes_[key] = {stmt, packet.EmptyCopy()};
  return packet;
}

// Runs a prepared statement in `tx` and reads its whole result.
TDataPacket TSQLConnection::ReadAll(std::string_view sql, const std::shared_ptr<db::Statement>& stmt,
                                    const std::vector<TParam>& params, db::Transaction& tx) {
  BindParams(*stmt, params);
  TDataPacket packet = EmptyResult(sql, stmt);
  // A statement that returns no cursor is executed once and gives back a packet without rows.
  if (!stmt->IsSelect()) {
    stmt->Execute(tx);
    return packet;
  }
  stmt->Open(tx);
  std::vector<Variant> row(stmt->ColumnCount());
  while (stmt->Fetch()) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = FromDbValue(stmt->Get(i));
    packet.AppendRow(row);
  }
  stmt->Close();
  return packet;
}

// Each parameter adds a separator, its name, another separator, a kind digit and its value. The
// digit keeps the integer 1 apart from the string "1". The order of the parameters counts: the
// same ones listed differently make another key.
std::string QueryKey(std::string_view sql, const std::vector<TParam>& params) {
  std::string key(sql);
  for (const TParam& p : params) {
    key += '\x1f';
    key += p.Name;
    key += '\x1e';
    key += static_cast<char>('0' + static_cast<int>(p.Value.kind()));
    switch (p.Value.kind()) {
      case Variant::Kind::String: key += p.Value.StringRef(); break;
      case Variant::Kind::Float: {
        char digits[32];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double, which fit in 32 characters. It adds no terminator, hence the append by range.
        auto end = std::to_chars(digits, digits + sizeof digits, p.Value.AsDouble()).ptr;
        key.append(digits, end);
        break;
      }
      default: key += p.Value.AsString(); break;
    }
  }
  return key;
}

TDataPacket TSQLConnection::Query(std::string_view sql, const std::vector<TParam>& params) {
  if (!InTransaction() && reads_ > 0) {
    std::string key;
    if (remembering_ > 0) {
      key = QueryKey(sql, params);
      auto it = remembered_.find(key);
      if (it != remembered_.end()) return it->second;
    }
    // Not null here: no transaction is open and reads_ is above zero, so ReadTransaction starts or
    // reuses the shared one.
    db::Transaction& tx = *ReadTransaction();
    auto stmt = Attachment().Prepare(tx, sql);
    // Anything but a select leaves this block unexecuted and is prepared again below, in a
    // transaction that may write.
    if (stmt->IsSelect()) {
      try {
        TDataPacket packet = ReadAll(sql, stmt, params, tx);
        if (remembering_ > 0) remembered_.emplace(std::move(key), packet);
        return packet;
      } catch (const db::Error& e) {
        // A selectable procedure that writes, or a locking select: run again in a transaction of its own.
        if (!e.Has(db::gds::kReadOnlyTransaction)) throw;
      }
    }
    // What runs in a transaction of its own may write.
    remembered_.clear();
  }
  return InSomeTransaction([&](db::Transaction& tx) { return ReadAll(sql, Attachment().Prepare(tx, sql), params, tx); });
}

const std::set<std::string>& TSQLConnection::TableColumns(const std::string& table) {
  // The upper-case name serves both as cache key and as the value sought in the catalog, where
  // ordinary names are stored in upper case.
  std::string key = UpperAscii(table);
  auto it = table_columns_.find(key);
  if (it != table_columns_.end()) return it->second;
  auto read = [&](db::Transaction& tx) {
    auto stmt = Attachment().Prepare(
        tx, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA");
    stmt->Bind("TABELA", db::Value(key));
    stmt->Open(tx);
    std::set<std::string> names;
    while (stmt->Fetch()) names.insert(stmt->GetText(0));
    stmt->Close();
    return names;
  };
  db::Transaction* grouped = ReadTransaction();
  std::set<std::string> columns = grouped ? read(*grouped) : InSomeTransaction(read);
  // Kept until Close, an empty set included. The returned reference outlives later insertions,
  // since unordered_map does not move its elements, but not a Close.
  return table_columns_.emplace(key, std::move(columns)).first->second;
}

db::Value ToDbValue(const Variant& v, FieldType type) {
  using K = Variant::Kind;
  switch (v.kind()) {
    // Unassigned and null both become SQL null, so a caller to whom "not changed" matters must
    // test for it beforehand, as IsWritten does.
    case K::Unassigned:
    case K::Null: return db::Value();
    case K::Bool: return db::Value(v.AsBool());
    case K::Int: return db::Value(v.AsInt64());
    case K::Float: return db::Value(v.AsDouble());
    case K::Decimal: return db::Value(v.AsDecimal());
    case K::Date: return db::Value(v.AsDate());
    case K::Time: return db::Value(v.AsTime());
    case K::DateTime: return db::Value(v.AsDateTime());
    case K::String:
      if (type == FieldType::Blob) return db::Value(db::Bytes{v.StringRef()});
      return db::Value(v.StringRef());
  }
  return db::Value();
}

Variant FromDbValue(const db::Value& v) {
  using K = db::Value::Kind;
  switch (v.kind()) {
    case K::Null: return Variant::Null();
    case K::Bool: return Variant(v.AsBool());
    case K::Int: return Variant(v.AsInt());
    case K::Double: return Variant(v.AsDouble());
    case K::Decimal: return Variant(v.AsDecimal());
    case K::Text: return Variant(v.AsText());
    // Bytes come back as a string variant; only the column's type still tells a blob from text.
    case K::Bytes: return Variant(v.AsBytes().data);
    case K::Date: return Variant(v.AsDate());
    case K::Time: return Variant(v.AsTime());
    case K::Timestamp: return Variant(v.AsTimestamp());
  }
  return Variant::Null();
}

ColumnDef ColumnFromDb(const db::ColumnInfo& c) {
  ColumnDef d;
  d.name = c.alias.empty() ? c.name : c.alias;
  if (!c.relation.empty() && !c.name.empty()) d.origin = c.relation + "." + c.name;
  // An expression has no relation behind it, so it is not required even when described as not
  // nullable.
  d.required = !c.nullable && !c.relation.empty();
  switch (c.kind) {
    case db::ColumnType::Text:
      d.type = FieldType::String;
      d.size = static_cast<int>(c.length);
      break;
    case db::ColumnType::Integer:
      d.type = c.length == 2 ? FieldType::Smallint : (c.length == 4 ? FieldType::Integer : FieldType::Largeint);
      break;
    case db::ColumnType::Decimal:
      d.type = FieldType::Decimal;
      d.size = c.scale;
      // The digits that are sure to fit the storage: 2 bytes reach 32767, so 4; 4 bytes reach
      // 2147483647, so 9. A NUMERIC(15,2) held in 8 bytes therefore gets 18, not 15.
      d.precision = c.length == 2 ? 4 : (c.length == 4 ? 9 : 18);
      break;
    case db::ColumnType::Double: d.type = FieldType::Float; break;
    case db::ColumnType::Date: d.type = FieldType::Date; break;
    case db::ColumnType::Time: d.type = FieldType::Time; break;
    case db::ColumnType::Timestamp: d.type = FieldType::DateTime; break;
    case db::ColumnType::TextBlob: d.type = FieldType::Memo; break;
    case db::ColumnType::BinaryBlob: d.type = FieldType::Blob; break;
    case db::ColumnType::Boolean: d.type = FieldType::Boolean; break;
    case db::ColumnType::Other:
      d.type = FieldType::String;
      d.size = static_cast<int>(c.length);
      break;
  }
  return d;
}

}  // namespace orv::data
