#include "platform/data/sql_connection.h"

#include "platform/base/text.h"

#include <cctype>

#include "platform/data/errors.h"

namespace orv::data {

TSQLConnection::~TSQLConnection() {
  try {
    Close();
  } catch (...) {
  }
}

std::unique_ptr<db::Attachment> TSQLConnection::Acquire() {
  return Pool ? Pool->Take(Params) : db::Attachment::Open(Params);
}

void TSQLConnection::GiveBack() {
  if (Pool && att_) Pool->Give(Params, std::move(att_));
  att_.reset();
}

void TSQLConnection::Open() {
  if (connected_) return;
  if (BeforeConnect) BeforeConnect(*this);
  att_ = Acquire();
  connected_ = true;
  if (AfterConnect) AfterConnect(*this);
}

void TSQLConnection::Close() {
  if (tx_) {
    try {
      Rollback();
    } catch (...) {
    }
    tx_.reset();
  }
  table_columns_.clear();
  GiveBack();
  connected_ = false;
}

void TSQLConnection::Release() {
  if (!Pool || InTransaction()) return;
  tx_.reset();
  GiveBack();
}

db::Attachment& TSQLConnection::Attachment() {
  Open();
  if (!att_) att_ = Acquire();
  return *att_;
}

void TSQLConnection::StartTransaction() {
  if (InTransaction()) throw EDatabaseError(Name + ": uma transação já está ativa");
  tx_ = Attachment().Start({.read_only = false, .lock_timeout_seconds = LockTimeoutSeconds});
}

void TSQLConnection::Commit() {
  if (!InTransaction()) throw EDatabaseError(Name + ": nenhuma transação ativa");
  tx_->Commit();
  tx_.reset();
  if (AfterCommit) AfterCommit(*this);
}

void TSQLConnection::Rollback() {
  if (!tx_) return;
  std::unique_ptr<db::Transaction> tx = std::move(tx_);
  try {
    tx->Rollback();
  } catch (...) {
    if (AfterRollback) AfterRollback(*this);
    throw;
  }
  if (AfterRollback) AfterRollback(*this);
}

void TSQLConnection::CommitTogether(const std::vector<TSQLConnection*>& connections) {
  std::vector<TSQLConnection*> open;
  std::vector<db::Transaction*> transactions;
  for (TSQLConnection* c : connections) {
    if (!c || !c->InTransaction()) continue;
    open.push_back(c);
    transactions.push_back(c->tx_.get());
  }
  try {
    db::Transaction::CommitTogether(transactions);
  } catch (...) {
    for (TSQLConnection* c : open) {
      c->tx_.reset();
      if (c->AfterRollback) c->AfterRollback(*c);
    }
    throw;
  }
  for (TSQLConnection* c : open) {
    c->tx_.reset();
    if (c->AfterCommit) c->AfterCommit(*c);
  }
}

db::Transaction& TSQLConnection::Transaction() {
  if (!InTransaction()) throw EDatabaseError(Name + ": nenhuma transação ativa");
  return *tx_;
}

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
    stmt.Bind(p.Name, ToDbValue(p.Value, FieldType::String));
  }
}

int64_t TSQLConnection::ExecuteDirect(std::string_view sql, const std::vector<TParam>& params) {
  return InSomeTransaction([&](db::Transaction& tx) {
    auto stmt = Attachment().Prepare(tx, sql);
    BindParams(*stmt, params);
    return stmt->Execute(tx);
  });
}

TDataPacket TSQLConnection::Query(std::string_view sql, const std::vector<TParam>& params) {
  return InSomeTransaction([&](db::Transaction& tx) {
    auto stmt = Attachment().Prepare(tx, sql);
    BindParams(*stmt, params);
    std::vector<ColumnDef> columns;
    for (const auto& c : stmt->Columns()) columns.push_back(ColumnFromDb(c));
    TDataPacket packet = TDataPacket::FromColumns(std::move(columns));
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
    return packet;
  });
}

const std::set<std::string>& TSQLConnection::TableColumns(const std::string& table) {
  std::string key = UpperAscii(table);
  auto it = table_columns_.find(key);
  if (it != table_columns_.end()) return it->second;
  std::set<std::string> columns = InSomeTransaction([&](db::Transaction& tx) {
    auto stmt = Attachment().Prepare(
        tx, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA");
    stmt->Bind("TABELA", db::Value(key));
    stmt->Open(tx);
    std::set<std::string> names;
    while (stmt->Fetch()) names.insert(stmt->GetText(0));
    return names;
  });
  return table_columns_.emplace(key, std::move(columns)).first->second;
}

db::Value ToDbValue(const Variant& v, FieldType type) {
  using K = Variant::Kind;
  switch (v.kind()) {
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
