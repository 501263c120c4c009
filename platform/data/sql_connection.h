// A session's database connection: connects when first used, holds at most one open transaction,
// and runs statements inside it or, when none is open, each in a transaction of its own (reads in a
// shared read-only one while reads are grouped).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/db/attachment_pool.h"
#include "platform/db/firebird.h"

namespace orv::data {

class TSQLConnection {
 public:
  explicit TSQLConnection(std::string name = "") : Name(std::move(name)) {}
  ~TSQLConnection();
  TSQLConnection(const TSQLConnection&) = delete;
  TSQLConnection& operator=(const TSQLConnection&) = delete;

  std::string Name;
  db::ConnectOptions Params;
  // Seconds a statement waits for a record locked by another transaction.
  int LockTimeoutSeconds = 10;
  std::function<void(TSQLConnection&)> BeforeConnect, AfterConnect;
  // After the open transaction ended.
  std::function<void(TSQLConnection&)> AfterCommit, AfterRollback;
  // In place of both when a commit group's decision is not known: the transaction stays prepared.
  std::function<void(TSQLConnection&)> AfterUnclearCommit;

  // Where the connection takes its attachment and gives it back; without one it opens its own and keeps
  // it until Close.
  std::shared_ptr<db::AttachmentPool> Pool;

  bool Connected() const { return connected_; }
  void Open();
  // Rolls back an open transaction and detaches (gives the attachment back to the pool).
  void Close();
  // Gives the attachment back to the pool while no transaction is open and no reads are grouped; the
  // connection stays open and the next statement takes one again. Does nothing without a pool.
  void Release();
  db::Attachment& Attachment();

  bool InTransaction() const { return tx_ && tx_->active(); }
  void StartTransaction();
  void Commit();
  void Rollback();
  // Commits the open transactions of several connections (each to its own database) as one, in two
  // phases: all are kept or none. On a failure before the decision every one is rolled back and the
  // error is thrown; when the decision itself is not known (db::UnclearCommit) every one stays prepared.
  // Once the first one committed, every connection runs AfterCommit, and those whose own commit failed
  // are returned with their error, left prepared.
  struct TLeftPrepared {
    TSQLConnection* connection;
    std::string message;
  };
  static std::vector<TLeftPrepared> CommitTogether(const std::vector<TSQLConnection*>& connections,
                                                   const std::string& group = {},
                                                   const std::function<void()>& prepared = {});
  // Lets go of a prepared transaction without ending it (it stays in limbo); no hook runs.
  void LeavePrepared();
  // The open transaction; throws when none is open.
  db::Transaction& Transaction();

  // Groups reads (nested calls count): until the matching EndReads, a query that only reads and finds no
  // open transaction runs in one read-only read-committed transaction kept for them, which spares a long
  // run of lookups a transaction each. Each read still sees what was committed before it.
  void BeginReads();
  void EndReads();
  bool ReadsGrouped() const { return reads_ > 0; }
  // Within grouped reads (nested calls count): a query asked again with the same values gives back the
  // result it gave the first time, not read again, for a run of lookups that asks the same things many
  // times. What the connection writes, a transaction it opens, and the end of the grouped reads forget
  // the results.
  void BeginRememberedReads();
  void EndRememberedReads();

  // Runs a statement in the open transaction, or in one of its own committed at once. Returns rows changed.
  int64_t ExecuteDirect(std::string_view sql, const std::vector<TParam>& params = {});
  // Reads the whole result of `sql` into a packet: one column per result column, named by its alias
  // (repeated names get "_1", "_2"...), with its type, size, scale and origin table and field.
  TDataPacket Query(std::string_view sql, const std::vector<TParam>& params = {});
  // The columns of a table in the database, upper case; empty when there is no such table.
  const std::set<std::string>& TableColumns(const std::string& table);

 private:
  // Runs `work` in the open transaction or in a new one, committed on success.
  template <typename F>
  auto InSomeTransaction(F&& work);
  // The transaction a read runs in: the open one, the grouped reads' one, or null (one of its own).
  db::Transaction* ReadTransaction();
  void EndReadTransaction();
  std::unique_ptr<db::Attachment> Acquire();
  void GiveBack();
  bool connected_ = false;
  std::unique_ptr<db::Attachment> att_;
  std::unique_ptr<db::Transaction> tx_;
  int reads_ = 0;
  std::unique_ptr<db::Transaction> read_tx_;
  int remembering_ = 0;
  // Results of the remembered reads by text and values; each is handed out shared, and a dataset that
  // takes a shared packet copies its rows.
  std::unordered_map<std::string, TDataPacket> remembered_;
  // The columns of a query's result, kept while its prepared statement lives (a statement prepared
  // again, or on another attachment, may describe them differently).
  struct Shape {
    std::weak_ptr<db::Statement> statement;
    TDataPacket empty;
  };
  std::unordered_map<std::string, Shape> shapes_;
  TDataPacket EmptyResult(std::string_view sql, const std::shared_ptr<db::Statement>& stmt);
  TDataPacket ReadAll(std::string_view sql, const std::shared_ptr<db::Statement>& stmt,
                      const std::vector<TParam>& params, db::Transaction& tx);
  std::unordered_map<std::string, std::set<std::string>> table_columns_;
};

// Values between the dataset and the database.
db::Value ToDbValue(const Variant& value, FieldType type);
Variant FromDbValue(const db::Value& value);
ColumnDef ColumnFromDb(const db::ColumnInfo& column);
// Binds every parameter of `stmt` that `params` names (case-insensitive).
void BindParams(db::Statement& stmt, const std::vector<TParam>& params);

}  // namespace orv::data
