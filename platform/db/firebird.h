// Firebird databases through the client library's object interface: attachments, transactions,
// prepared statements with named parameters, column metadata and exact values.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/value.h"

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace orv::db {

// A database error: the server's status lines joined with LF, with its SQLCODE and GDS codes.
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, int sqlcode = 0, std::vector<intptr_t> gds = {})
      : std::runtime_error(message), sqlcode_(sqlcode), gds_(std::move(gds)) {}
  int sqlcode() const { return sqlcode_; }
  // The first GDS code of the status (0 when the error did not come from the server).
  intptr_t gdscode() const { return gds_.empty() ? 0 : gds_.front(); }
  bool Has(intptr_t gds) const;
  const std::vector<intptr_t>& gds() const { return gds_; }
  // The named parameter whose value was refused while it was bound ("" for any other error).
  const std::string& Param() const { return param_; }
  void SetParam(std::string name) { param_ = std::move(name); }
  // A value the parameter or the column cannot take: a text too long, a number out of range, a text
  // that is no number or date.
  bool RefusedValue() const;

 private:
  int sqlcode_;
  std::vector<intptr_t> gds_;
  std::string param_;
};

// Well-known GDS codes.
namespace gds {
constexpr intptr_t kLockConflict = 335544345;     // isc_lock_conflict
constexpr intptr_t kDeadlock = 335544336;         // isc_deadlock
constexpr intptr_t kUpdateConflict = 335544451;   // isc_update_conflict
constexpr intptr_t kUniqueKey = 335544665;        // isc_unique_key_violation
constexpr intptr_t kPrimaryOrUnique = 335544349;  // isc_no_dup
constexpr intptr_t kForeignKey = 335544466;       // isc_foreign_key
constexpr intptr_t kNotNull = 335544347;          // isc_not_valid
constexpr intptr_t kLockTimeout = 335544878;      // isc_lock_timeout
constexpr intptr_t kReadOnlyTransaction = 335544361;  // isc_read_only_trans
constexpr intptr_t kArithmetic = 335544321;       // isc_arith_except
constexpr intptr_t kConversion = 335544334;       // isc_convert_error
constexpr intptr_t kStringTruncation = 335544914;  // isc_string_truncation
}  // namespace gds

struct ConnectOptions {
  std::string location;  // see Location
  std::string user = "SYSDBA";
  std::string password;
  std::string role;
};

// How a new database lays out its pages.
struct DatabaseLayout {
  int page_size = 8192;
  // Without it the data pages are filled up, keeping no room for later versions of their rows (for
  // tables that only grow).
  bool reserve_space = true;
  // Pages the engine caches for the database, kept in its header; 0: the engine's default. A small cache
  // makes a long transaction write its pages as it goes instead of all of them when it commits.
  int page_buffers = 0;
  // Off, the new database writes its pages without waiting for the disk from its first page on (a
  // scratch database, such as a test's); the setting stays in its header as SetForcedWrites leaves it.
  bool forced_writes = true;
};

struct TransactionOptions {
  bool read_only = false;
  // Seconds to wait for a record lock held by another transaction; 0 = no wait, negative = forever.
  int lock_timeout_seconds = 10;
};

enum class ColumnType { Text, Integer, Decimal, Double, Date, Time, Timestamp, TextBlob, BinaryBlob, Boolean, Other };

struct ColumnInfo {
  std::string name;      // field name in its table (empty for expressions)
  std::string alias;     // the name the query gives the column
  std::string relation;  // origin table (empty for expressions)
  std::string owner;
  ColumnType kind = ColumnType::Other;
  unsigned sql_type = 0;  // Firebird SQL_* type without the null bit
  int sub_type = 0;
  unsigned length = 0;  // bytes in the message; characters for WIN1252 text
  int scale = 0;        // decimals (positive), Firebird's own scale negated
  int char_set = 0;
  bool nullable = true;
};

class Attachment;
class Statement;
class BatchInsert;

// A commit group whose first member's commit failed after every member was prepared: whether the
// database committed it is not known, so every member stays prepared for ResolveLimbo to end.
class UnclearCommit : public Error {
 public:
  using Error::Error;
};

// A member of a committed group whose own commit failed: it stays prepared, for ResolveLimbo.
struct MemberLeftPrepared {
  size_t index = 0;  // in the list given to CommitTogether
  std::string message;
};

class Transaction {
 public:
  ~Transaction();  // rolls back when still active
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();
  void Rollback();
  void CommitRetaining();
  // The first phase of a two-phase commit: writes the transaction's work to disk and keeps it open, so
  // that a later Commit is quick; Rollback still undoes it.
  void Prepare();
  // The same, as member `member` of the commit group `group` whose first member is in database `main`
  // (its MON$DATABASE_NAME): the database keeps them with the prepared transaction, so that ResolveLimbo
  // can end it after a crash (member 0 decides the group).
  void Prepare(const std::string& group, unsigned member, const std::string& main = {});
  // Lets go of a prepared transaction without ending it: it stays in limbo for ResolveLimbo.
  void LeavePrepared();
  // Commits transactions of different databases as one, in two phases: all are prepared as members of
  // `group` (a new one when empty), first to last, then committed in the same order; the first one's
  // commit is the group's decision. Every one is kept or none is. On a failure before that decision
  // the others are rolled back, last to first, and the error is thrown; when the first one's commit
  // itself fails, every member stays prepared and UnclearCommit is thrown. After the decision a member
  // whose commit fails stays prepared and is returned. A single transaction without a group is simply
  // committed. `prepared` runs once every member is prepared, before the decision: a member of the
  // group prepared elsewhere (a writer thread) is prepared there.
  static std::vector<MemberLeftPrepared> CommitTogether(const std::vector<Transaction*>& transactions,
                                                        const std::string& group = {},
                                                        const std::function<void()>& prepared = {});
  // A new commit group's name.
  static std::string NewGroup();
  // Tests only: runs in CommitTogether once every member is prepared (false) and once the first one has
  // committed (true), to stop a process there.
  static void SetCommitHookForTests(std::function<void(bool decided)> hook);
  bool active() const { return tra_ != nullptr; }
  Firebird::ITransaction* handle() const { return tra_; }

 private:
  friend class Attachment;
  Transaction(Firebird::ITransaction* tra, Attachment* att) : tra_(tra), att_(att) {}
  Firebird::ITransaction* tra_;
  Attachment* att_;
};

class Attachment {
 public:
  static std::unique_ptr<Attachment> Open(const ConnectOptions& options);
  // Creates a new database with WIN1252 as its default character set.
  static std::unique_ptr<Attachment> Create(const ConnectOptions& options, const DatabaseLayout& layout = {});
  // Whether the engine waits for each page to reach the disk, kept in the database's header (on for a
  // new database). Off, a crashed machine may lose a committed transaction; a crashed process does not.
  static void SetForcedWrites(const ConnectOptions& options, bool on);
  ~Attachment();
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  std::unique_ptr<Transaction> Start(const TransactionOptions& options = {});
  // Takes over transaction `id`, in limbo after a crash between the two phases of a commit.
  std::unique_ptr<Transaction> Reconnect(int64_t id);
  // A prepared statement, kept for reuse by its text; a statement still in use is never handed out twice.
  std::shared_ptr<Statement> Prepare(Transaction& tx, std::string_view sql);
  // At most `limit` statements stay prepared for reuse (kStatementCacheLimit unless set); the least
  // recently used one goes first.
  static constexpr size_t kStatementCacheLimit = 256;
  void SetStatementCacheLimit(size_t limit);
  // Lets go of every statement kept for reuse (one still held elsewhere lives on with its holder).
  void ClearStatementCache();
  size_t CachedStatements() const { return lru_.size(); }
  // A fresh statement, not cached (for texts run once).
  std::shared_ptr<Statement> PrepareOnce(Transaction& tx, std::string_view sql);
  // DDL and other statements without parameters or results.
  void ExecuteImmediate(Transaction& tx, std::string_view sql);
  // Runs `sql` with `params` (by position) and returns the rows changed.
  int64_t Execute(Transaction& tx, std::string_view sql, const std::vector<Value>& params = {});

  // Server version string, e.g. "LI-V3.0.11.33637 Firebird 3.0".
  std::string ServerVersion();
  // On-disk structure as "major.minor", e.g. "12.0".
  std::string OdsVersion();
  // The database's MON$DATABASE_NAME (its file as the server names it), read once.
  const std::string& DatabaseName();
  void DropDatabase();

  Firebird::IAttachment* handle() const { return att_; }

 private:
  explicit Attachment(Firebird::IAttachment* att) : att_(att) {}
  static std::unique_ptr<Attachment> Connect(const ConnectOptions& options, const DatabaseLayout* create,
                                             int forced_writes = -1);
  Firebird::IAttachment* att_;
  struct Cached {
    std::string sql;
    std::shared_ptr<Statement> statement;
  };
  std::list<Cached> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Cached>::iterator> cache_;  // keys are the texts in lru_
  size_t cache_limit_ = kStatementCacheLimit;
  std::string name_;
};

// A prepared statement. Parameters are bound by position (0-based) or by name: a text with ":NAME"
// placeholders binds every occurrence of the name. Values are converted to the parameter's own type.
class Statement {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  size_t ParamCount() const { return params_.size(); }
  // Parameter names in order of position (empty for "?" placeholders).
  const std::vector<std::string>& ParamNames() const { return param_names_; }
  bool HasParam(std::string_view name) const;
  void Bind(size_t index, const Value& value);
  // Throws Error when the text has no such parameter.
  void Bind(std::string_view name, const Value& value);
  void ClearParams();

  // Runs a statement without a cursor; returns the rows it changed.
  int64_t Execute(Transaction& tx);
  // Opens the cursor of a SELECT (or a procedure with results).
  void Open(Transaction& tx);
  bool Fetch();
  void Close();
  bool IsSelect() const { return has_cursor_; }
  // The optimizer's plan, e.g. "PLAN (C ORDER IDX_A INDEX (IDX_B))".
  std::string Plan() const;

  size_t ColumnCount() const { return columns_.size(); }
  const ColumnInfo& Column(size_t index) const { return columns_[index]; }
  const std::vector<ColumnInfo>& Columns() const { return columns_; }
  // Index of the column whose alias is `name` (case-insensitive), or -1.
  int ColumnIndex(std::string_view name) const;

  bool IsNull(size_t column) const;
  Value Get(size_t column) const;
  Value Get(std::string_view column) const;
  int64_t GetInt(size_t column) const;
  Decimal GetDecimal(size_t column) const;
  std::string GetText(size_t column) const;

 private:
  friend class Attachment;
  friend class BatchInsert;
  struct Slot {
    unsigned type = 0;
    int sub_type = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned offset = 0;
    unsigned null_offset = 0;
    int char_set = 0;
  };
  Statement(Attachment& att, Transaction& tx, std::string_view sql);
  void WriteParam(size_t index, const Value& value);
  void WriteBlobs(Transaction& tx);
  Value ReadColumn(size_t column) const;

  Attachment& att_;
  Firebird::IStatement* stmt_ = nullptr;
  Firebird::IMessageMetadata* in_meta_ = nullptr;
  Firebird::IMessageMetadata* out_meta_ = nullptr;
  Firebird::IResultSet* cursor_ = nullptr;
  Transaction* cursor_tx_ = nullptr;
  std::vector<unsigned char> in_buf_;
  std::vector<unsigned char> out_buf_;
  std::vector<Slot> params_;
  std::vector<Slot> outs_;
  std::vector<std::string> param_names_;
  std::vector<ColumnInfo> columns_;
  std::vector<std::optional<std::string>> pending_blobs_;
  Transaction* last_tx_ = nullptr;  // blobs of the current row are read in it
  bool has_cursor_ = false;
  bool single_row_insert_ = false;
  bool count_rows_ = true;  // Execute asks the server for the rows changed
};

// Rows inserted into one table several per round trip: one parameterised EXECUTE BLOCK carries a batch
// of rows, which saves a server connection a round trip per row. Values are converted as Statement::Bind
// converts them. A failing batch fails as a whole; rows not yet flushed when the object goes are dropped.
class BatchInsert {
 public:
  // `columns` are written as SQL text (names of the program's own tables, not outside input). With
  // `text_blob_chars`, text blob columns travel as VARCHAR of that many characters, which spares each row
  // the round trips of a blob of its own; their values must fit it.
  BatchInsert(Attachment& att, Transaction& tx, std::string_view table, const std::vector<std::string>& columns,
              unsigned text_blob_chars = 0);
  size_t RowsPerBatch() const { return rows_per_batch_; }
  // A value of the row being built; columns not bound stay null.
  void Bind(size_t column, const Value& value);
  // Ends the row; a full batch is sent.
  void AddRow();
  // Sends the rows still waiting.
  void Flush();

 private:
  std::string BlockText(size_t rows) const;
  Attachment& att_;
  Transaction& tx_;
  std::string insert_;              // "INSERT INTO T (A, B) VALUES ("
  std::shared_ptr<Statement> full_;  // the block of a whole batch
  std::vector<std::string> types_;  // PSQL type of each column's parameter
  size_t rows_per_batch_ = 1;
  std::vector<Value> waiting_;  // rows x columns
  size_t rows_ = 0;
};

// Rewrites ":NAME" placeholders outside quotes and comments into "?", returning the names in order.
// Texts of PSQL blocks and DDL are left as they are (their ":name" are variables).
std::string TranslateNamedParams(std::string_view sql, std::vector<std::string>& names);

}  // namespace orv::db
