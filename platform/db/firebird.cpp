/*
 * Wraps the Firebird client library: attachments, transactions, prepared statements and batched
 * inserts, with failures turned into Error. SQL and text are UTF-8 outside and WIN1252 on the
 * wire. A Statement describes its parameters and columns as slots in two raw message buffers: Bind
 * encodes into one, Execute or Open sends it, and Get decodes from the other. Blobs are written
 * just before execution and read on demand, so both need a live transaction.
 * Transaction::CommitTogether spreads one commit over several databases in two phases, and
 * BatchInsert packs many rows into one EXECUTE BLOCK.
 */
#include "platform/db/firebird.h"

#include "platform/base/text.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/base/charset.h"
#include "platform/db/location.h"
#include "platform/db/two_phase.h"

using namespace Firebird;

namespace orv::db {

namespace {

IMaster* Master() {
  // Fetched once for the process; the initialization of a function static is safe between threads.
  static IMaster* master = fb_get_master_interface();
  return master;
}

IUtil* Util() { return Master()->getUtilInterface(); }

// A status object per call: the client library's status is not shared between threads.
struct Status {
  // raw must stay declared before wrapper, which is built from it.
  Status() : raw(Master()->getStatus()), wrapper(raw) {}
  ~Status() { raw->dispose(); }
  IStatus* raw;
  ThrowStatusWrapper wrapper;
  // Lets &st be passed wherever the library expects the wrapper.
  ThrowStatusWrapper* operator&() { return &wrapper; }
};

// The status as Firebird formats it, one line per status item, without the "-" continuation marks.
Error ToError(IStatus* status) {
  char buf[4096];
  Util()->formatStatus(buf, sizeof buf, status);
  // The message is converted like the other texts, because the attachment declares WIN1252 as its
  // character set.
  std::string text = Win1252ToUtf8(buf);
  std::string out;
  size_t start = 0;
  // Goes line by line, dropping one leading "-" and any empty line: "a\n-b\n" becomes "a\nb".
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line[0] == '-') line.erase(0, 1);
    if (!line.empty()) {
      if (!out.empty()) out.push_back('\n');
      out += line;
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const intptr_t* v = status->getErrors();
  std::vector<intptr_t> codes;
  // The status vector is a run of kind and value pairs ended by isc_arg_end, except that a cstring
  // takes three places. Only the values of isc_arg_gds are collected: {gds, 335544321, string,
  // pointer, end} gives one code, 335544321.
  for (const intptr_t* p = v; p && *p != isc_arg_end;) {
    intptr_t kind = *p++;
    if (kind == isc_arg_gds) codes.push_back(*p);
    if (kind == isc_arg_cstring) ++p;  // length precedes the pointer
    ++p;
  }
  int sqlcode = static_cast<int>(isc_sqlcode(v));
  return Error(out, sqlcode, std::move(codes));
}

// Runs a client-library call, turning its status into orv::db::Error. Each thread reuses one
// status object: calls are never nested and a status is not shared between threads.
template <typename F>
auto Call(F&& f) -> decltype(f(std::declval<ThrowStatusWrapper*>())) {
  thread_local Status st;
  // Clears what the previous call on this thread left. A nested Call would wipe its caller's
  // status here, so the function passed in must not use a method that goes through Call.
  st.raw->init();
  try {
    return f(&st);
  } catch (const FbException& e) {
    // Only FbException is translated; an Error thrown inside the function passes through
    // unchanged.
    throw ToError(e.getStatus());
  }
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  // Leading white space is skipped. The word must be given in capitals, since only the text is
  // upper-cased.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (text.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(text[i + k])) != word[k]) return false;
  return true;
}

// True when the word SELECT stands in the text outside quotes (INSERT ... SELECT).
bool HasSelect(std::string_view sql) {
  // Holds the quote character that opened the current literal, or 0 outside one. A doubled quote
  // closes and reopens the literal, which leaves the result the same.
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    // A word starts where the character before it is no letter, digit or underscore, so SELECT
    // inside PRESELECT does not count.
    bool word_start = i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_');
    if (word_start && StartsWithWord(sql.substr(i), "SELECT")) return true;
  }
  return false;
}

// Firebird dates count days from 17 Nov 1858.
constexpr int32_t kFirebirdEpochOffset = 40587;

// 1 January 2000 is day 10957 since 1970 and so 51544 for Firebird.
ISC_DATE EncodeDate(Date d) { return d.Days() + kFirebirdEpochOffset; }
Date DecodeDate(ISC_DATE d) { return Date::FromDays(d - kFirebirdEpochOffset); }

// Gives a value refused before sending the same codes as a refusal by the server, so that
// RefusedValue treats both alike.
Error Truncation(const std::string& detail) {
  return Error("arithmetic exception, numeric overflow, or string truncation\nstring right truncation\n" + detail,
               -802, {gds::kArithmetic, gds::kStringTruncation});
}

Error Conversion(const std::string& text, const char* target) {
  return Error(std::string("conversion error from string \"") + text + "\" (" + target + ")", -413,
               {gds::kConversion});
}

// Takes the scale with the server's sign: NUMERIC(9,2) arrives as SQL_LONG with scale -2 and is a
// Decimal, while a plain INTEGER has scale 0.
ColumnType KindOf(unsigned type, int sub_type, int scale) {
  switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: return ColumnType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return scale < 0 ? ColumnType::Decimal : ColumnType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnType::Double;
    case SQL_TYPE_DATE: return ColumnType::Date;
    case SQL_TYPE_TIME: return ColumnType::Time;
    case SQL_TIMESTAMP: return ColumnType::Timestamp;
    case SQL_BLOB: return sub_type == 1 ? ColumnType::TextBlob : ColumnType::BinaryBlob;
    case SQL_BOOLEAN: return ColumnType::Boolean;
    default: return ColumnType::Other;
  }
}

std::optional<Decimal> ParseNumber(const std::string& text) {
  // The form with a decimal point comes first here, so it decides the reading of a text that both
  // parsers accept.
  if (auto d = Decimal::Parse(text)) return d;
  return Decimal::ParseBR(text);
}

}  // namespace

bool Error::Has(intptr_t code) const { return std::find(gds_.begin(), gds_.end(), code) != gds_.end(); }

bool Error::RefusedValue() const { return Has(gds::kArithmetic) || Has(gds::kConversion) || Has(gds::kStringTruncation); }

// Replaces each :NAME with "?" and records in names, by position, the name in capitals, or an
// empty one for a plain "?". "A = :id AND B = ? AND C = :Id" gives names "ID", "" and "ID"; the
// repeat is kept because each mark is a parameter of its own.
std::string TranslateNamedParams(std::string_view sql, std::vector<std::string>& names) {
  names.clear();
  // In these texts a colon refers to a PSQL variable, so it must reach the server untouched.
  if (StartsWithWord(sql, "EXECUTE BLOCK") || StartsWithWord(sql, "CREATE") || StartsWithWord(sql, "ALTER") ||
      StartsWithWord(sql, "RECREATE")) {
    // Only "?" placeholders count in PSQL texts.
    for (size_t i = 0; i < sql.size(); ++i)
      if (sql[i] == '?') names.emplace_back();
    return std::string(sql);
  }
  std::string out;
  out.reserve(sql.size());
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < sql.size()) {
        if (sql[j] == c) {
          // A doubled quote is part of the literal: in 'it''s :x' the scan goes on to the last
          // quote, and :x stays text.
          if (j + 1 < sql.size() && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Without a closing quote j is the end of the text; substr stops there and the loop ends.
      out.append(sql.substr(i, j - i + 1));
      i = j;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t j = sql.find('\n', i);
      if (j == std::string_view::npos) j = sql.size();
      out.append(sql.substr(i, j - i));
      // Stops one short, because the loop's own step then lands on the line break. The block
      // comment and the name below do the same.
      i = j - 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t j = sql.find("*/", i + 2);
      j = j == std::string_view::npos ? sql.size() : j + 2;
      out.append(sql.substr(i, j - i));
      i = j - 1;
    } else if (c == ':' && i + 1 < sql.size() &&
               (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
      size_t j = i + 1;
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' || sql[j] == '$'))
        ++j;
      // "$" may stand inside a name but not begin one. Names are stored in capitals, which is what
      // Bind and HasParam search for.
      names.push_back(UpperAscii(sql.substr(i + 1, j - i - 1)));
      out.push_back('?');
      i = j - 1;
    } else {
      if (c == '?') names.emplace_back();
      out.push_back(c);
    }
  }
  return out;
}

// ---- Transaction ----

Transaction::~Transaction() {
  // A transaction left open is rolled back. If that fails, the handle is released, since a
  // destructor must not throw.
  if (!tra_) return;
  try {
    Rollback();
  } catch (...) {
    if (tra_) tra_->release();
    tra_ = nullptr;
  }
}

void Transaction::Commit() {
  if (!tra_) throw Error("a transação não está ativa");
  Call([&](ThrowStatusWrapper* st) { tra_->commit(st); });
  // Cleared only after success: a commit that throws leaves the transaction active, so it can
  // still be rolled back.
  tra_ = nullptr;
}

void Transaction::Rollback() {
  // Unlike Commit, does nothing on an ended transaction, so it can be called again.
  if (!tra_) return;
  Call([&](ThrowStatusWrapper* st) { tra_->rollback(st); });
  tra_ = nullptr;
}

namespace {

// Ends `transactions` from last to first, so that the group's first member, whose state decides the
// group after a crash, is the last one still prepared.
void RollbackBackwards(const std::vector<Transaction*>& transactions) {
  for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
    // A failure here does not stop the others; that transaction stays active and its destructor
    // tries once more.
    try {
      (*it)->Rollback();
    } catch (...) {
    }
  }
}

}  // namespace

namespace {
// One hook for the process, called with false once all members are prepared and with true once the
// first has committed.
std::function<void(bool)>& CommitHook() {
  static std::function<void(bool)> hook;
  return hook;
}
}  // namespace

void Transaction::SetCommitHookForTests(std::function<void(bool decided)> hook) { CommitHook() = std::move(hook); }

// Gives 32 hexadecimal digits: 16 from the random device, then 16 from a process counter combined
// with the clock, so that two calls at the same instant still differ.
std::string Transaction::NewGroup() {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%08x%08x%016llx", rd(), rd(),
                static_cast<unsigned long long>(++counter) ^
                    static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return buf;
}

// Prepares every active member, then commits the first, and that commit decides the group. Until
// then any failure rolls all of them back; afterwards nothing is undone, and a member that cannot
// commit is left prepared and reported.
std::vector<MemberLeftPrepared> Transaction::CommitTogether(const std::vector<Transaction*>& transactions,
                                                            const std::string& group,
                                                            const std::function<void()>& prepared) {
  std::vector<Transaction*> active;
  for (Transaction* t : transactions)
    if (t && t->tra_) active.push_back(t);
  if (active.empty()) return {};
  // A single member needs no second phase, unless the caller named the group or wants to act
  // between the phases.
  if (active.size() == 1 && group.empty() && !prepared) {
    active.front()->Commit();
    return {};
  }

  const std::string name = group.empty() ? NewGroup() : group;
  const GroupCommitting committing(name);
  try {
    const std::string main = active.front()->att_ ? active.front()->att_->DatabaseName() : std::string();
    // Each member is prepared with the group's name, its own number and the first member's
    // database, so that a transaction left in limbo can be traced to the one that decides. The
    // numbers count the active members from 0, as do those returned at the end.
    for (size_t i = 0; i < active.size(); ++i) active[i]->Prepare(name, static_cast<unsigned>(i), main);
    // Runs while the outcome is still open: an exception from the caller's function rolls the
    // whole group back.
    if (prepared) prepared();
    if (CommitHook()) CommitHook()(false);
  } catch (...) {
    RollbackBackwards(active);
    throw;
  }
  try {
    // The point of decision: this commit alone settles whether the group is kept.
    active.front()->Commit();
  } catch (const Error& e) {
    // The database may have committed before the answer was lost: nothing is undone here.
    for (Transaction* t : active) t->LeavePrepared();
    // A type of its own, since the caller can take the group neither as saved nor as undone.
    throw UnclearCommit(e.what(), e.sqlcode(), e.gds());
  }
  if (CommitHook()) CommitHook()(true);
  // Decided: the others follow, and one that fails here is finished by ResolveLimbo.
  std::vector<MemberLeftPrepared> left;
  for (size_t i = 1; i < active.size(); ++i) {
    try {
      active[i]->Commit();
    } catch (const Error& e) {
      // The group is already kept, so this member must not be rolled back by its destructor: it
      // gives up its handle and stays prepared.
      active[i]->LeavePrepared();
      left.push_back({i, e.what()});
    }
  }
  return left;
}

void Transaction::LeavePrepared() {
  if (!tra_) return;
  // Releasing the handle would end the transaction over a remote attachment: it is kept, never ended, and
  // the transaction stays in limbo when its attachment goes, as after a crash.
  static std::mutex mutex;
  // Shared by all threads, hence the mutex. The handles stay here until the process ends.
  static std::vector<ITransaction*> kept;
  std::lock_guard<std::mutex> lock(mutex);
  kept.push_back(tra_);
  tra_ = nullptr;
}

void Transaction::Prepare() {
  if (!tra_) throw Error("a transação não está ativa");
  // Prepares with no description, so nothing stored with the transaction ties it to a group.
  Call([&](ThrowStatusWrapper* st) { tra_->prepare(st, 0, nullptr); });
}

void Transaction::Prepare(const std::string& group, unsigned member, const std::string& main) {
  if (!tra_) throw Error("a transação não está ativa");
  // Firebird stores this text with the prepared transaction, where it can still be read after a
  // crash.
  const std::string text = TwoPhaseDescription(group, member, main);
  Call([&](ThrowStatusWrapper* st) {
    tra_->prepare(st, static_cast<unsigned>(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
  });
}

void Transaction::CommitRetaining() {
  if (!tra_) throw Error("a transação não está ativa");
  // Makes the work permanent but keeps the handle, so the transaction stays active and still has
  // to be ended.
  Call([&](ThrowStatusWrapper* st) { tra_->commitRetaining(st); });
}

// ---- Attachment ----

namespace {

IXpbBuilder* BuildDpb(ThrowStatusWrapper* st, const ConnectOptions& o) {
  IXpbBuilder* dpb = Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
  // Empty options are left out instead of being sent as empty strings.
  if (!o.user.empty()) dpb->insertString(st, isc_dpb_user_name, o.user.c_str());
  if (!o.password.empty()) dpb->insertString(st, isc_dpb_password, o.password.c_str());
  if (!o.role.empty()) dpb->insertString(st, isc_dpb_sql_role_name, o.role.c_str());
  // Sets the character set of the connection. The conversions of SQL, parameters and columns in
  // this code all depend on it.
  dpb->insertString(st, isc_dpb_lc_ctype, "WIN1252");
  return dpb;
}

}  // namespace

// Attaches to (or creates) the database, releasing the builder and the dispatcher either way.
std::unique_ptr<Attachment> Attachment::Connect(const ConnectOptions& options, const DatabaseLayout* create,
                                                int forced_writes) {
  std::string where = Location::Parse(options.location).ConnectionString();
  return Call([&](ThrowStatusWrapper* st) {
    IXpbBuilder* dpb = BuildDpb(st, options);
    IProvider* prov = Master()->getDispatcher();
    IAttachment* att = nullptr;
    try {
      if (create) {
        dpb->insertInt(st, isc_dpb_page_size, create->page_size);
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        // These items are sent only when the layout departs from the default, so a page_buffers of
        // 0 leaves the choice to the server.
        if (!create->reserve_space) dpb->insertInt(st, isc_dpb_no_reserve, 1);
        if (create->page_buffers > 0) dpb->insertInt(st, isc_dpb_set_page_buffers, create->page_buffers);
        if (!create->forced_writes) dpb->insertInt(st, isc_dpb_force_write, 0);
        att = prov->createDatabase(st, where.c_str(), dpb->getBufferLength(st), dpb->getBuffer(st));
      } else {
        // A negative value leaves the database's setting as it is.
        if (forced_writes >= 0) dpb->insertInt(st, isc_dpb_force_write, forced_writes);
        att = prov->attachDatabase(st, where.c_str(), dpb->getBufferLength(st), dpb->getBuffer(st));
      }
    } catch (...) {
      // The catch runs on the way out to Call, which still needs the exception to build its Error;
      // hence the rethrow.
      dpb->dispose();
      prov->release();
      throw;
    }
    dpb->dispose();
    prov->release();
    return std::unique_ptr<Attachment>(new Attachment(att));
  });
}

std::unique_ptr<Attachment> Attachment::Open(const ConnectOptions& options) {
  return Connect(options, nullptr);
}

std::unique_ptr<Attachment> Attachment::Create(const ConnectOptions& options, const DatabaseLayout& layout) {
  return Connect(options, &layout);
}

void Attachment::SetForcedWrites(const ConnectOptions& options, bool on) {
  // The setting is stored in the database itself, so the attachment made to change it can be
  // dropped at once.
  Connect(options, nullptr, on ? 1 : 0);
}

Attachment::~Attachment() {
  // Cached statements are freed through the server, so they must go before the detach. A statement
  // held elsewhere refers to this object and must not outlive it.
  ClearStatementCache();
  if (!att_) return;
  Status st;
  try {
    att_->detach(&st);
  } catch (const FbException&) {
    att_->release();
  }
}

std::unique_ptr<Transaction> Attachment::Start(const TransactionOptions& o) {
  // Read committed with record versions: a read gets the latest committed version of a row instead
  // of waiting for a writer that has not finished.
  std::vector<unsigned char> tpb = {isc_tpb_version3, static_cast<unsigned char>(o.read_only ? isc_tpb_read : isc_tpb_write),
                                    isc_tpb_read_committed, isc_tpb_rec_version};
  // Zero fails at once on a locked row, a negative value waits without limit, and a positive one
  // waits that many seconds.
  if (o.lock_timeout_seconds == 0) {
    tpb.push_back(isc_tpb_nowait);
  } else {
    tpb.push_back(isc_tpb_wait);
    if (o.lock_timeout_seconds > 0) {
      tpb.push_back(isc_tpb_lock_timeout);
      tpb.push_back(4);
      uint32_t t = static_cast<uint32_t>(o.lock_timeout_seconds);
      // The parameter is a length byte and then the number, lowest byte first: 300 seconds travel
      // as 4, 0x2C, 0x01, 0, 0.
      for (int i = 0; i < 4; ++i) tpb.push_back(static_cast<unsigned char>((t >> (8 * i)) & 0xFF));
    }
  }
  ITransaction* tra = Call([&](ThrowStatusWrapper* st) {
    return att_->startTransaction(st, static_cast<unsigned>(tpb.size()), tpb.data());
  });
  return std::unique_ptr<Transaction>(new Transaction(tra, this));
}

std::unique_ptr<Transaction> Attachment::Reconnect(int64_t id) {
  unsigned char bytes[8];
  // Numbers that fit a signed 32-bit integer are sent in four bytes and larger ones in eight,
  // lowest byte first. The transaction returned can then be committed or rolled back like any
  // other.
  const unsigned length = id > 0x7FFFFFFF ? 8 : 4;
  for (unsigned i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>((static_cast<uint64_t>(id) >> (8 * i)) & 0xFF);
  ITransaction* tra = Call([&](ThrowStatusWrapper* st) { return att_->reconnectTransaction(st, length, bytes); });
  return std::unique_ptr<Transaction>(new Transaction(tra, this));
}

// Keeps prepared statements by their exact text, the most recently used at the front of lru_, with
// cache_ holding iterators into that list.
std::shared_ptr<Statement> Attachment::Prepare(Transaction& tx, std::string_view sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    // splice moves the entry without invalidating the iterator stored in cache_.
    lru_.splice(lru_.begin(), lru_, it->second);
    const std::shared_ptr<Statement>& stmt = it->second->statement;
    // A count of one means that only the cache holds the statement, so it can be handed out again
    // after its cursor is closed and its parameters are set to null. If someone still holds it,
    // sharing would mix their cursors and values, so the caller gets a separate statement outside
    // the cache.
    if (stmt.use_count() == 1) {
      stmt->Close();
      stmt->ClearParams();
      return stmt;
    }
    return PrepareOnce(tx, sql);
  }
  auto stmt = PrepareOnce(tx, sql);
  lru_.push_front({std::string(sql), stmt});
  cache_.emplace(lru_.front().sql, lru_.begin());
  // Applies the limit after the insertion. With a limit of 0 the new entry goes at once, and stmt
  // keeps the statement alive for the caller.
  SetStatementCacheLimit(cache_limit_);
  return stmt;
}

void Attachment::SetStatementCacheLimit(size_t limit) {
  cache_limit_ = limit;
  while (lru_.size() > cache_limit_) {
    // Erased from the map first, since the key is read from the list entry that the next line
    // destroys.
    cache_.erase(lru_.back().sql);
    lru_.pop_back();  // a statement still held elsewhere lives on with its holder
  }
}

void Attachment::ClearStatementCache() {
  // The map goes first because its iterators point into the list.
  cache_.clear();
  lru_.clear();
}

std::shared_ptr<Statement> Attachment::PrepareOnce(Transaction& tx, std::string_view sql) {
  return std::shared_ptr<Statement>(new Statement(*this, tx, sql));
}

void Attachment::ExecuteImmediate(Transaction& tx, std::string_view sql) {
  // The text goes to the server without TranslateNamedParams, and no parameters are sent with it.
  std::string bytes = Utf8ToWin1252(sql);
  Call([&](ThrowStatusWrapper* st) {
    att_->execute(st, tx.handle(), static_cast<unsigned>(bytes.size()), bytes.c_str(), SQL_DIALECT_V6, nullptr,
                  nullptr, nullptr, nullptr);
  });
}

int64_t Attachment::Execute(Transaction& tx, std::string_view sql, const std::vector<Value>& params) {
  auto stmt = Prepare(tx, sql);
  // Parameters beyond the given values stay null, as Prepare left them; a value too many makes
  // Bind throw.
  for (size_t i = 0; i < params.size(); ++i) stmt->Bind(i, params[i]);
  return stmt->Execute(tx);
}

std::string Attachment::ServerVersion() {
  const unsigned char items[] = {isc_info_firebird_version, isc_info_end};
  unsigned char buf[512];
  Call([&](ThrowStatusWrapper* st) { att_->getInfo(st, sizeof items, items, sizeof buf, buf); });
  // isc_info_firebird_version, length(2), count(1), then count strings of (len(1), text)
  if (buf[0] != isc_info_firebird_version) return "";
  unsigned count = buf[3];
  std::string result;
  const unsigned char* p = buf + 4;
  // Reads the first string and ignores the others. With the header in bytes 0 to 3, its length is
  // byte 4 and its text starts at byte 5.
  for (unsigned i = 0; i < count && i < 1; ++i) {
    unsigned len = *p++;
    result.assign(reinterpret_cast<const char*>(p), len);
  }
  return result;
}

const std::string& Attachment::DatabaseName() {
  // Asked once and then remembered; an empty result is asked for again on the next call.
  if (!name_.empty()) return name_;
  // A transaction of its own leaves the caller's alone, and PrepareOnce keeps this query out of
  // the statement cache.
  auto tx = Start({.read_only = true, .lock_timeout_seconds = 0});
  auto st = PrepareOnce(*tx, "SELECT MON$DATABASE_NAME FROM MON$DATABASE");
  st->Open(*tx);
  if (st->Fetch() && !st->IsNull(0)) name_ = st->GetText(0);
  st->Close();
  tx->Rollback();
  while (!name_.empty() && name_.back() == ' ') name_.pop_back();
  return name_;
}

std::string Attachment::OdsVersion() {
  const unsigned char items[] = {isc_info_ods_version, isc_info_ods_minor_version, isc_info_end};
  unsigned char buf[64];
  Call([&](ThrowStatusWrapper* st) { att_->getInfo(st, sizeof items, items, sizeof buf, buf); });
  int major = 0, minor = 0;
  const unsigned char* p = buf;
  // Each answer is an item byte, a two-byte length and the value, both lowest byte first: a length
  // of 4 and the bytes 13, 0, 0, 0 give 13.
  while (*p != isc_info_end && p < buf + sizeof buf) {
    unsigned char item = *p++;
    int len = p[0] | (p[1] << 8);
    p += 2;
    int value = 0;
    for (int i = 0; i < len; ++i) value |= p[i] << (8 * i);
    p += len;
    if (item == isc_info_ods_version) major = value;
    if (item == isc_info_ods_minor_version) minor = value;
  }
  return std::to_string(major) + "." + std::to_string(minor);
}

void Attachment::DropDatabase() {
  ClearStatementCache();
  Call([&](ThrowStatusWrapper* st) { att_->dropDatabase(st); });
  // A successful drop also ends the attachment, so the destructor must find nothing to detach.
  att_ = nullptr;
}

// ---- Statement ----

Statement::Statement(Attachment& att, Transaction& tx, std::string_view sql) : att_(att) {
  // param_names_ ends up in the order of the "?" marks, which is also the order of the server's
  // parameters.
  std::string translated = TranslateNamedParams(sql, param_names_);
  std::string bytes = Utf8ToWin1252(translated);
  Call([&](ThrowStatusWrapper* st) {
    // Fetching the metadata along with the prepare saves separate requests to the server for the
    // descriptions read below.
    stmt_ = att.handle()->prepare(st, tx.handle(), static_cast<unsigned>(bytes.size()), bytes.c_str(),
                                  SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    has_cursor_ = (stmt_->getFlags(st) & IStatement::FLAG_HAS_CURSOR) != 0;
    // Marks an INSERT that can add just one row, which lets Execute skip the question about
    // affected rows. INSERT ... SELECT is excluded because it may add any number.
    single_row_insert_ = stmt_->getType(st) == isc_info_sql_stmt_insert && !HasSelect(translated);

    IMessageMetadata* in = stmt_->getInputMetadata(st);
    unsigned n = in->getCount(st);
    // Parameters whose type the server cannot infer ("? IS NULL") travel as text.
    bool untyped = false;
    for (unsigned i = 0; i < n; ++i)
      if ((in->getType(st, i) & ~1u) == SQL_NULL) untyped = true;
    if (untyped) {
      IMetadataBuilder* b = in->getBuilder(st);
      for (unsigned i = 0; i < n; ++i) {
        if ((in->getType(st, i) & ~1u) == SQL_NULL) {
          // The low bit of a Firebird type marks it as nullable, hence the + 1 here and the ~1u
          // masks around it.
          b->setType(st, i, SQL_VARYING + 1);
          b->setLength(st, i, 8190);
          b->setCharSet(st, i, 53);  // WIN1252
        }
      }
      IMessageMetadata* rebuilt = b->getMetadata(st);
      b->release();
      in->release();
      in = rebuilt;
    }
    // The buffer and slots below must come from this description, since it is the one sent on
    // execution; after a rebuild the lengths and offsets differ from the server's own.
    in_meta_ = in;
    in_buf_.assign(in->getMessageLength(st), 0);
    params_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      Slot& s = params_[i];
      s.type = in->getType(st, i) & ~1u;
      s.sub_type = in->getSubType(st, i);
      s.length = in->getLength(st, i);
      // Firebird gives the scale as a power of ten, -2 for two decimals. Slots hold the number of
      // decimals, 2.
      s.scale = -in->getScale(st, i);
      s.offset = in->getOffset(st, i);
      s.null_offset = in->getNullOffset(st, i);
      s.char_set = static_cast<int>(in->getCharSet(st, i));
    }
    // The server's count decides; positions without a name get an empty one.
    if (param_names_.size() != n) param_names_.resize(n);

    IMessageMetadata* out = stmt_->getOutputMetadata(st);
    out_meta_ = out;
    unsigned m = out->getCount(st);
    out_buf_.assign(out->getMessageLength(st), 0);
    outs_.resize(m);
    columns_.resize(m);
    for (unsigned i = 0; i < m; ++i) {
      Slot& s = outs_[i];
      s.type = out->getType(st, i) & ~1u;
      s.sub_type = out->getSubType(st, i);
      s.length = out->getLength(st, i);
      s.scale = -out->getScale(st, i);
      s.offset = out->getOffset(st, i);
      s.null_offset = out->getNullOffset(st, i);
      s.char_set = static_cast<int>(out->getCharSet(st, i));
      ColumnInfo& c = columns_[i];
      c.name = TrimRight(Win1252ToUtf8(out->getField(st, i)));
      c.alias = TrimRight(Win1252ToUtf8(out->getAlias(st, i)));
      c.relation = TrimRight(Win1252ToUtf8(out->getRelation(st, i)));
      c.owner = TrimRight(Win1252ToUtf8(out->getOwner(st, i)));
      c.sql_type = s.type;
      c.sub_type = s.sub_type;
      c.length = s.length;
      c.scale = s.scale;
      c.char_set = s.char_set;
      c.nullable = out->isNullable(st, i);
      // Turned back to the server's sign, which KindOf expects.
      c.kind = KindOf(s.type, s.sub_type, -s.scale);
    }
  });
  // The buffer starts as zeros, which would read as values present; this makes every unbound
  // parameter null.
  ClearParams();
}

Statement::~Statement() {
  Status st;
  try {
    // The cursor goes before the statement it was opened from. When an orderly end fails, the
    // handle is released instead, and nothing is thrown.
    if (cursor_) cursor_->close(&st);
  } catch (const FbException&) {
    cursor_->release();
  }
  cursor_ = nullptr;
  if (in_meta_) in_meta_->release();
  if (out_meta_) out_meta_->release();
  try {
    if (stmt_) stmt_->free(&st);
  } catch (const FbException&) {
    stmt_->release();
  }
}

bool Statement::HasParam(std::string_view name) const {
  std::string up = UpperAscii(name);
  return std::find(param_names_.begin(), param_names_.end(), up) != param_names_.end();
}

void Statement::ClearParams() {
  // Sets the null flags alone; old value bytes stay in the buffer but are ignored while the flag
  // is -1.
  for (const Slot& s : params_) *reinterpret_cast<short*>(&in_buf_[s.null_offset]) = -1;
}

void Statement::Bind(size_t index, const Value& value) {
  // Positions count from 0 here and from 1 in the message.
  if (index >= params_.size())
    throw Error("parâmetro " + std::to_string(index + 1) + " inexistente (o comando tem " +
                std::to_string(params_.size()) + ")");
  WriteParam(index, value);
}

void Statement::Bind(std::string_view name, const Value& value) {
  std::string up = UpperAscii(name);
  bool found = false;
  // Fills every place where the name occurs: with names "ID", "" and "ID", binding "id" writes
  // parameters 0 and 2.
  for (size_t i = 0; i < param_names_.size(); ++i) {
    if (param_names_[i] == up) {
      try {
        WriteParam(i, value);
      } catch (Error& e) {
        // The caller knows its parameters by name, and so the box or field each came from.
        e.SetParam(up);
        throw;
      }
      found = true;
    }
  }
  if (!found) throw Error("parâmetro " + std::string(name) + " não encontrado no comando");
}

namespace {

// One encoder per parameter type: each turns a value into what the parameter's message slot holds.

std::string Position(size_t index) { return std::to_string(index + 1); }

Error Incompatible(const char* what, size_t index) {
  return Error(std::string("valor de tipo incompatível com o parâmetro ") + what + " " + Position(index));
}

// Text and CHAR/VARCHAR: bytes in the column's character set (OCTETS as they are).
std::string TextBytes(const Value& v, int char_set) {
  using K = Value::Kind;
  if (v.kind() == K::Bytes) return v.AsBytes().data;
  // Dates go into text parameters in ISO form, not in the Brazilian form used on screens.
  if (v.kind() == K::Date) return v.AsDate().FormatISO();
  if (v.kind() == K::Timestamp) return v.AsTimestamp().date.FormatISO() + " " + v.AsTimestamp().time.Format();
  std::string text = v.ToText();
  if (char_set == 1) return text;  // OCTETS
  return Utf8ToWin1252(text);
}

// Integers and NUMERIC/DECIMAL: the value at the parameter's scale.
Decimal ScaledDecimal(const Value& v, int scale, size_t index) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Int: return Decimal::FromInt(v.AsInt()).Rescale(scale);
    // A decimal with too many places is rounded, halves away from zero: 12.345 for NUMERIC(9,2)
    // becomes 12.35, sent as 1235.
    case K::Decimal: return v.AsDecimal().Rescale(scale, Rounding::HalfAwayFromZero);
    case K::Double: return Decimal::FromDouble(v.AsDouble(), scale);
    case K::Bool: return Decimal::FromInt(v.AsBool() ? 1 : 0).Rescale(scale);
    case K::Text: {
      auto d = ParseNumber(v.AsText());
      if (!d) throw Conversion(v.AsText(), "número");
      return d->Rescale(scale);
    }
    default: throw Error("valor de tipo incompatível com o parâmetro numérico " + Position(index));
  }
}

template <typename Int>
Int NarrowUnscaled(const Decimal& d) {
  int64_t u = d.Unscaled();
  // The check is on the scaled integer: at two decimals a SMALLINT takes up to 327.67, since
  // 327.68 would be 32768. The error carries SQL code -802.
  if (u < std::numeric_limits<Int>::min() || u > std::numeric_limits<Int>::max())
    throw Error("arithmetic exception, numeric overflow", -802, {335544321});
  return static_cast<Int>(u);
}

// FLOAT and DOUBLE PRECISION.
double DoubleOf(const Value& v, size_t index) {
  using K = Value::Kind;
  if (v.kind() == K::Double) return v.AsDouble();
  if (v.kind() == K::Int) return static_cast<double>(v.AsInt());
  if (v.kind() == K::Decimal) return v.AsDecimal().ToDouble();
  // Text and booleans go through a decimal of eight places, so further decimals of a text are not
  // kept.
  return ScaledDecimal(v, 8, index).ToDouble();
}

Date DateOf(const Value& v, size_t index) {
  using K = Value::Kind;
  if (v.kind() == K::Date) return v.AsDate();
  // The time of day is dropped.
  if (v.kind() == K::Timestamp) return v.AsTimestamp().date;
  if (v.kind() != K::Text) throw Incompatible("de data", index);
  // The Brazilian form is tried before ISO.
  auto p = Date::ParseBR(v.AsText());
  if (!p) p = Date::ParseISO(v.AsText());
  if (!p) throw Conversion(v.AsText(), "data");
  return *p;
}

Time TimeOf(const Value& v, size_t index) {
  using K = Value::Kind;
  if (v.kind() == K::Time) return v.AsTime();
  if (v.kind() == K::Timestamp) return v.AsTimestamp().time;
  if (v.kind() != K::Text) throw Incompatible("de hora", index);
  auto p = Time::Parse(v.AsText());
  if (!p) throw Conversion(v.AsText(), "hora");
  return *p;
}

// Brazilian "dd/mm/yyyy hh:nn:ss" or ISO "yyyy-mm-dd hh:mm:ss" (the time optional).
DateTime TimestampOf(const Value& v, size_t index) {
  using K = Value::Kind;
  if (v.kind() == K::Timestamp) return v.AsTimestamp();
  if (v.kind() == K::Date) return DateTime{v.AsDate(), Time()};
  if (v.kind() != K::Text) throw Incompatible("de data e hora", index);
  const std::string& text = v.AsText();
  auto p = DateTime::ParseBR(text);
  if (!p) {
    // ISO texts are cut by position: "2024-12-31 08:30:00" gives characters 0 to 9 as the date and
    // 11 to 18 as the time. The separator between them is not checked, and a fraction of a second
    // is ignored.
    auto d = Date::ParseISO(text.substr(0, 10));
    if (d) {
      // A text with nothing after the separator means midnight. A time that does not parse leaves
      // p empty and ends in the conversion error.
      auto t = text.size() > 11 ? Time::Parse(text.substr(11, 8)) : std::optional<Time>(Time());
      if (t) p = DateTime{*d, *t};
    }
  }
  if (!p) throw Conversion(text, "data e hora");
  return *p;
}

bool BooleanOf(const Value& v) {
  using K = Value::Kind;
  if (v.kind() == K::Bool) return v.AsBool();
  if (v.kind() == K::Int) return v.AsInt() != 0;
  std::string t = UpperAscii(v.ToText());
  // Any other text counts as false without an error, unlike Variant::AsBool, which refuses what it
  // does not know.
  return t == "TRUE" || t == "S" || t == "T" || t == "1";
}

// Text blobs take WIN1252 text; binary blobs take the bytes as they are.
std::string BlobBytes(const Value& v, int sub_type) {
  // Bytes are stored unchanged even in a text blob.
  if (v.kind() == Value::Kind::Bytes) return v.AsBytes().data;
  if (sub_type == 1) return Utf8ToWin1252(v.ToText());
  return v.ToText();
}

// Ticks pass without scaling, so they must already be Firebird's unit, 1/10000 of a second.
ISC_TIME EncodeTime(Time t) { return static_cast<ISC_TIME>(t.Ticks()); }

ISC_TIMESTAMP EncodeTimestamp(const DateTime& ts) {
  ISC_TIMESTAMP x;
  x.timestamp_date = EncodeDate(ts.date);
  x.timestamp_time = EncodeTime(ts.time);
  return x;
}

template <typename T>
void Put(unsigned char* data, T x) {
  // Copies because the buffer is raw bytes. The type of x decides how many are written, so each
  // caller must pass exactly the slot's type.
  std::memcpy(data, &x, sizeof x);
}

}  // namespace

// Encodes one value into its slot of the input message: first the null flag, then the bytes in the
// form the server declared. The index must already be checked.
void Statement::WriteParam(size_t index, const Value& v) {
  const Slot& s = params_[index];
  unsigned char* data = &in_buf_[s.offset];
  short& null_flag = *reinterpret_cast<short*>(&in_buf_[s.null_offset]);
  // Drops the blob contents of an earlier Bind, so that a null or a new value does not send the
  // old ones.
  if (index < pending_blobs_.size()) pending_blobs_[index].reset();
  if (v.IsNull()) {
    null_flag = -1;
    return;
  }
  null_flag = 0;
  switch (s.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
      // A VARCHAR slot starts with a two-byte length; a CHAR slot is text alone.
      char* text = reinterpret_cast<char*>(s.type == SQL_VARYING ? data + 2 : data);
      size_t size;
      if (v.kind() == Value::Kind::Text && s.char_set != 1 && v.AsText().size() <= s.length) {
        // Converted in place: the WIN1252 bytes are never more than the UTF-8 ones.
        size = Utf8ToWin1252(v.AsText(), text);
      } else {
        // The length is checked after conversion, because a text too long in UTF-8 may still fit:
        // "ação" takes six bytes there but four in WIN1252, enough for a VARCHAR(4).
        std::string bytes = TextBytes(v, s.char_set);
        if (bytes.size() > s.length) throw Truncation("parâmetro " + Position(index));
        std::memcpy(text, bytes.data(), bytes.size());
        size = bytes.size();
      }
      // VARCHAR records its length, while CHAR has none and is filled with spaces to its full
      // width.
      if (s.type == SQL_VARYING)
        Put(data, static_cast<uint16_t>(size));
      else
        std::memset(text + size, ' ', s.length - size);
      break;
    }
    case SQL_SHORT: Put(data, NarrowUnscaled<int16_t>(ScaledDecimal(v, s.scale, index))); break;
    case SQL_LONG: Put(data, NarrowUnscaled<int32_t>(ScaledDecimal(v, s.scale, index))); break;
    case SQL_INT64: Put(data, ScaledDecimal(v, s.scale, index).Unscaled()); break;
    case SQL_FLOAT: Put(data, static_cast<float>(DoubleOf(v, index))); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: Put(data, DoubleOf(v, index)); break;
    case SQL_TYPE_DATE: Put(data, EncodeDate(DateOf(v, index))); break;
    case SQL_TYPE_TIME: Put(data, EncodeTime(TimeOf(v, index))); break;
    case SQL_TIMESTAMP: Put(data, EncodeTimestamp(TimestampOf(v, index))); break;
    case SQL_BOOLEAN: data[0] = BooleanOf(v) ? 1 : 0; break;
    case SQL_BLOB:
      // Blobs belong to a transaction, so the contents are written when the statement runs.
      pending_blobs_.resize(params_.size());
      // Converted now, so the caller's value need not live until the statement runs.
      pending_blobs_[index] = BlobBytes(v, s.sub_type);
      break;
    default: throw Error("tipo de parâmetro não suportado: " + std::to_string(s.type));
  }
}

void Statement::WriteBlobs(Transaction& tx) {
  for (size_t i = 0; i < pending_blobs_.size(); ++i) {
    // Contents stay pending after they are written, so running the statement again creates a new
    // blob for the new transaction.
    if (!pending_blobs_[i]) continue;
    const std::string& bytes = *pending_blobs_[i];
    ISC_QUAD id;
    Call([&](ThrowStatusWrapper* st) {
      IBlob* blob = att_.handle()->createBlob(st, tx.handle(), &id, 0, nullptr);
      try {
        size_t pos = 0;
        while (pos < bytes.size()) {
          // A segment's length must fit in 16 bits, so long contents go in pieces: 70000 bytes
          // become 32768, 32768 and 4464. Empty contents write no segment but still create a blob,
          // which keeps empty apart from null.
          unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - pos, 32768));
          blob->putSegment(st, chunk, bytes.data() + pos);
          pos += chunk;
        }
        blob->close(st);
      } catch (...) {
        // Cancelling discards the half-written blob, where closing would keep it.
        blob->cancel(st);
        throw;
      }
    });
    // The message carries only the blob's id, so this must happen before the statement is sent.
    std::memcpy(&in_buf_[params_[i].offset], &id, sizeof id);
  }
}

// Returns the rows fetched for a statement with a cursor, 1 for a single-row INSERT, 0 when
// counting is off, and otherwise the server's count of affected rows.
int64_t Statement::Execute(Transaction& tx) {
  if (!tx.active()) throw Error("a transação não está ativa");
  Close();
  WriteBlobs(tx);
  // Remembered for blob columns, whose contents are read later through this transaction.
  last_tx_ = &tx;
  return Call([&](ThrowStatusWrapper* st) -> int64_t {
    if (has_cursor_) {
      // A SELECT run as a command: open and drain it.
      IResultSet* rs = stmt_->openCursor(st, tx.handle(), in_meta_, in_buf_.data(), out_meta_, 0);
      int64_t n = 0;
      while (rs->fetchNext(st, out_buf_.data()) == IStatus::RESULT_OK) ++n;
      rs->close(st);
      return n;
    }
    const bool out = !outs_.empty();
    // A statement that returns values without a cursor, such as INSERT ... RETURNING, leaves them
    // in out_buf_, where Get finds them.
    stmt_->execute(st, tx.handle(), in_meta_, in_buf_.data(), out ? out_meta_ : nullptr, out ? out_buf_.data() : nullptr);
    // An INSERT ... VALUES adds exactly one row or fails; asking the server costs a round of its own.
    if (single_row_insert_) return 1;
    if (!count_rows_) return 0;
    return static_cast<int64_t>(stmt_->getAffectedRecords(st));
  });
}

void Statement::Open(Transaction& tx) {
  if (!tx.active()) throw Error("a transação não está ativa");
  Close();
  if (!has_cursor_) throw Error("o comando não devolve linhas");
  // Comes after the check for a cursor, so that a refused command creates no blobs.
  WriteBlobs(tx);
  Call([&](ThrowStatusWrapper* st) {
    cursor_ = stmt_->openCursor(st, tx.handle(), in_meta_, in_buf_.data(), out_meta_, 0);
  });
  cursor_tx_ = &tx;
  last_tx_ = &tx;
}

bool Statement::Fetch() {
  if (!cursor_) return false;
  // Each row overwrites the one before in out_buf_; whatever must outlast the next Fetch has to be
  // read first.
  int r = Call([&](ThrowStatusWrapper* st) { return cursor_->fetchNext(st, out_buf_.data()); });
  if (r == IStatus::RESULT_OK) return true;
  // Closing at the end makes a further Fetch return false without asking the server.
  Close();
  return false;
}

std::string Statement::Plan() const {
  const char* plan = Call([&](ThrowStatusWrapper* st) { return stmt_->getPlan(st, false); });
  return plan ? Trim(plan) : std::string();
}

void Statement::Close() {
  if (!cursor_) return;
  IResultSet* rs = cursor_;
  // Cleared before the close, so that the statement can be used again even when the server reports
  // an error, which is ignored here.
  cursor_ = nullptr;
  cursor_tx_ = nullptr;
  Status st;
  try {
    rs->close(&st);
  } catch (const FbException&) {
    rs->release();
  }
}

int Statement::ColumnIndex(std::string_view name) const {
  std::string up = UpperAscii(name);
  // Searches the aliases, not the underlying column names, ignoring case. When two columns share
  // an alias, the first wins.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (UpperAscii(columns_[i].alias) == up) return static_cast<int>(i);
  return -1;
}

bool Statement::IsNull(size_t column) const {
  return *reinterpret_cast<const short*>(&out_buf_[outs_.at(column).null_offset]) != 0;
}

Value Statement::Get(size_t column) const {
  if (column >= outs_.size()) throw Error("coluna " + std::to_string(column + 1) + " inexistente");
  return ReadColumn(column);
}

Value Statement::Get(std::string_view column) const {
  int i = ColumnIndex(column);
  if (i < 0) throw Error("coluna " + std::string(column) + " não encontrada");
  return ReadColumn(static_cast<size_t>(i));
}

int64_t Statement::GetInt(size_t column) const {
  Value v = Get(column);
  // Null reads as 0, so a caller who must tell them apart asks IsNull. Fractions are cut, not
  // rounded: a double 2.9 gives 2.
  if (v.IsNull()) return 0;
  if (v.kind() == Value::Kind::Int) return v.AsInt();
  if (v.kind() == Value::Kind::Decimal) return v.AsDecimal().Truncated();
  if (v.kind() == Value::Kind::Double) return static_cast<int64_t>(v.AsDouble());
  auto d = ParseNumber(v.ToText());
  if (!d) throw Conversion(v.ToText(), "inteiro");
  return d->Truncated();
}

Decimal Statement::GetDecimal(size_t column) const {
  Value v = Get(column);
  if (v.IsNull()) return Decimal();
  if (v.kind() == Value::Kind::Decimal) return v.AsDecimal();
  if (v.kind() == Value::Kind::Int) return Decimal::FromInt(v.AsInt());
  // Doubles are taken at eight decimals.
  if (v.kind() == Value::Kind::Double) return Decimal::FromDouble(v.AsDouble(), 8);
  auto d = ParseNumber(v.ToText());
  if (!d) throw Conversion(v.ToText(), "número");
  return *d;
}

std::string Statement::GetText(size_t column) const { return Get(column).ToText(); }

// Decodes one column of the current row, the reverse of WriteParam. Values are copied out with
// memcpy because the buffer is raw bytes.
Value Statement::ReadColumn(size_t column) const {
  const Slot& s = outs_[column];
  if (*reinterpret_cast<const short*>(&out_buf_[s.null_offset]) != 0) return Value();
  const unsigned char* data = &out_buf_[s.offset];
  switch (s.type) {
    case SQL_VARYING: {
      uint16_t len;
      std::memcpy(&len, data, 2);
      std::string_view raw(reinterpret_cast<const char*>(data + 2), len);
      // Character set 1, OCTETS, holds raw bytes, so it is returned without conversion.
      if (s.char_set == 1) return Value(Bytes{std::string(raw)});
      return Value(Win1252ToUtf8(raw));
    }
    case SQL_TEXT: {
      // A CHAR column comes at its full width, padding spaces included; DatabaseName trims them
      // for itself.
      std::string_view raw(reinterpret_cast<const char*>(data), s.length);
      if (s.char_set == 1) return Value(Bytes{std::string(raw)});
      return Value(Win1252ToUtf8(raw));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int64_t x;
      if (s.type == SQL_SHORT) {
        int16_t v;
        std::memcpy(&v, data, 2);
        x = v;
      } else if (s.type == SQL_LONG) {
        int32_t v;
        std::memcpy(&v, data, 4);
        x = v;
      } else {
        std::memcpy(&x, data, 8);
      }
      // The stored 1235 with two decimals reads as 12.35.
      if (s.scale > 0) return Value(Decimal::FromUnscaled(x, s.scale));
      return Value(x);
    }
    case SQL_FLOAT: {
      float f;
      std::memcpy(&f, data, 4);
      return Value(static_cast<double>(f));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double d;
      std::memcpy(&d, data, 8);
      return Value(d);
    }
    case SQL_TYPE_DATE: {
      ISC_DATE d;
      std::memcpy(&d, data, 4);
      return Value(DecodeDate(d));
    }
    case SQL_TYPE_TIME: {
      ISC_TIME t;
      std::memcpy(&t, data, 4);
      return Value(Time::FromTicks(static_cast<int32_t>(t)));
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, data, 8);
      return Value(DateTime{DecodeDate(ts.timestamp_date), Time::FromTicks(static_cast<int32_t>(ts.timestamp_time))});
    }
    case SQL_BOOLEAN: return Value(data[0] != 0);
    case SQL_BLOB: {
      // The row holds just the blob's id, and the contents are fetched now. The transaction of the
      // last Execute or Open must therefore still exist and be active.
      if (!last_tx_ || !last_tx_->active()) throw Error("a transação do comando não está mais ativa para ler o BLOB");
      ISC_QUAD id;
      std::memcpy(&id, data, sizeof id);
      std::string bytes = Call([&](ThrowStatusWrapper* st) {
        IBlob* blob = att_.handle()->openBlob(st, last_tx_->handle(), &id, 0, nullptr);
        std::string out;
        char buf[32768];
        try {
          for (;;) {
            unsigned got = 0;
            int r = blob->getSegment(st, sizeof buf, buf, &got);
            // RESULT_SEGMENT means that the segment was longer than the buffer and more of it
            // follows; both results carry data. Any other result ends the reading.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
              out.append(buf, got);
            else
              break;
          }
          blob->close(st);
        } catch (...) {
          blob->release();
          throw;
        }
        return out;
      });
      if (s.sub_type == 1) return Value(Win1252ToUtf8(bytes));
      return Value(Bytes{std::move(bytes)});
    }
    default: throw Error("tipo de coluna não suportado: " + std::to_string(s.type));
  }
}

// ---- BatchInsert ----

namespace {

// Firebird's limits for one statement: 64 KB of text, 64 KB of message, 255 table contexts.
constexpr size_t kMaxBlockText = 60000;
// Kept under the limit, because the row sizes that BatchInsert adds up are estimates.
constexpr size_t kMaxBlockMessage = 60000;
// Each INSERT in the block uses a table context, so 200 stays below 255.
constexpr size_t kMaxBlockRows = 200;

struct CharSet {
  int id;
  const char* name;
  // Used to turn the lengths in bytes that the server reports into the lengths in characters that
  // a declaration needs.
  unsigned bytes_per_char;
};

const CharSet& FindCharSet(int char_set) {
  static const CharSet kSets[] = {{0, "NONE", 1},      {1, "OCTETS", 1},  {2, "ASCII", 1},  {3, "UNICODE_FSS", 3},
                                  {4, "UTF8", 4},      {21, "ISO8859_1", 1}, {53, "WIN1252", 1}};
  for (const CharSet& c : kSets)
    if (c.id == char_set) return c;
  throw Error("conjunto de caracteres " + std::to_string(char_set) + " não suportado em lote");
}

// A parameter's type as PSQL declares it.
std::string DeclaredType(unsigned type, int sub_type, unsigned length, int scale, int char_set) {
  auto charset = [&](unsigned bytes, const char* kind) {
    const CharSet& c = FindCharSet(char_set);
    // Forty bytes in UTF8 are declared as VARCHAR(10). The length is at least 1, since a
    // declaration of 0 is not valid.
    return std::string(kind) + "(" + std::to_string(std::max(1u, bytes / c.bytes_per_char)) + ") CHARACTER SET " +
           c.name;
  };
  auto integer = [&](const char* plain, int digits) {
    // The digits make Firebird choose the same storage as the parameter's: 4 for SMALLINT, 9 for
    // INTEGER, 18 for BIGINT. An INTEGER with two decimals becomes NUMERIC(9,2).
    return scale > 0 ? "NUMERIC(" + std::to_string(digits) + "," + std::to_string(scale) + ")" : std::string(plain);
  };
  switch (type) {
    case SQL_VARYING: return charset(length, "VARCHAR");
    case SQL_TEXT: return charset(length, "CHAR");
    case SQL_SHORT: return integer("SMALLINT", 4);
    case SQL_LONG: return integer("INTEGER", 9);
    case SQL_INT64: return integer("BIGINT", 18);
    case SQL_FLOAT: return "FLOAT";
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return "DOUBLE PRECISION";
    case SQL_TYPE_DATE: return "DATE";
    case SQL_TYPE_TIME: return "TIME";
    case SQL_TIMESTAMP: return "TIMESTAMP";
    case SQL_BOOLEAN: return "BOOLEAN";
    case SQL_BLOB: return "BLOB SUB_TYPE " + std::to_string(sub_type);
    default: throw Error("tipo de parâmetro não suportado em lote: " + std::to_string(type));
  }
}

}  // namespace

BatchInsert::BatchInsert(Attachment& att, Transaction& tx, std::string_view table,
                         const std::vector<std::string>& columns, unsigned text_blob_chars)
    : att_(att), tx_(tx) {
  if (columns.empty()) throw Error("nenhuma coluna a incluir em lote");
  std::string names, marks;
  for (const std::string& c : columns) {
    names += (names.empty() ? "" : ", ") + c;
    marks += marks.empty() ? "?" : ", ?";
  }
  insert_ = "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (";
  // The single-row statement tells the parameter types; a message holds a row's values with their null flags.
  // The statements are kept by the attachment, so that a batch made again for the same table prepares nothing.
  auto single = att.Prepare(tx, insert_ + marks + ")");
  size_t message = 0;
  for (const Statement::Slot& s : single->params_) {
    if (s.type == SQL_BLOB && s.sub_type == 1 && text_blob_chars > 0) {
      // With a limit given, text blobs travel as VARCHAR inside the message, which avoids creating
      // a blob on the server for each value. A longer text is then refused when the rows are
      // bound.
      const unsigned bytes = text_blob_chars * FindCharSet(s.char_set).bytes_per_char;
      types_.push_back(DeclaredType(SQL_VARYING, 0, bytes, 0, s.char_set));
      message += bytes + 2 + 2 + 8;  // length, value, null flag, alignment
      continue;
    }
    types_.push_back(DeclaredType(s.type, s.sub_type, s.length, s.scale, s.char_set));
    message += s.length + 2 + 8;  // value, null flag, alignment
  }
  // A row of 1000 bytes gives 60 rows; one of 150 would give 400 and is held to 200. A row larger
  // than the whole limit still gets a batch of one.
  rows_per_batch_ = std::max<size_t>(1, std::min(kMaxBlockRows, kMaxBlockMessage / message));
  std::string text = BlockText(rows_per_batch_);
  while (rows_per_batch_ > 1 && text.size() > kMaxBlockText) {
    // Shrinks by about an eighth until the text fits: 200, 174, 152 and so on. The + 1 makes sure
    // that small counts shrink too, so the loop ends.
    rows_per_batch_ -= rows_per_batch_ / 8 + 1;
    text = BlockText(rows_per_batch_);
  }
  // One flat array, row after row: column c of row r is at r * columns + c, the order of the
  // block's parameters.
  waiting_.resize(rows_per_batch_ * types_.size());
  full_ = att.Prepare(tx, text);
  // Skips the question about affected rows, whose answer Flush does not use.
  full_->count_rows_ = false;
}

std::string BatchInsert::BlockText(size_t rows) const {
  const size_t n = types_.size();
  std::string params, body;
  for (size_t r = 0; r < rows; ++r) {
    body += insert_;
    for (size_t c = 0; c < n; ++c) {
      // Numbers run on across the rows: with two columns, row 1 uses X2 and X3. The "?" marks thus
      // follow the order of waiting_, and the ":X" references survive because TranslateNamedParams
      // leaves EXECUTE BLOCK texts alone.
      std::string name = "X" + std::to_string(r * n + c);
      params += (params.empty() ? "" : ", ") + name + " " + types_[c] + " = ?";
      body += (c ? ", :" : ":") + name;
    }
    body += "); ";
  }
  return "EXECUTE BLOCK (" + params + ") AS BEGIN " + body + "END";
}

void BatchInsert::Bind(size_t column, const Value& value) {
  if (column >= types_.size())
    throw Error("coluna " + std::to_string(column + 1) + " inexistente (o lote tem " + std::to_string(types_.size()) +
                ")");
  // Writes into the row being filled; a column not bound stays null. The value is only stored
  // here, so a conversion error appears when the batch is flushed.
  waiting_[rows_ * types_.size() + column] = value;
}

void BatchInsert::AddRow() {
  // Flush sets rows_ back to 0, so the next Bind starts again at the first row.
  if (++rows_ == rows_per_batch_) Flush();
}

void BatchInsert::Flush() {
  if (rows_ == 0) return;
  // A partial batch needs a block with exactly its number of rows. The attachment caches it by
  // text, so a later remainder of the same size can reuse it.
  std::shared_ptr<Statement> block = rows_ == rows_per_batch_ ? full_ : att_.Prepare(tx_, BlockText(rows_));
  block->count_rows_ = false;
  const size_t count = rows_ * types_.size();
  for (size_t i = 0; i < count; ++i) block->Bind(i, waiting_[i]);
  // Emptied before execution, so rows that the server refuses are not sent again by the next
  // Flush.
  rows_ = 0;
  // Back to null, so that a column left unbound in the next batch does not repeat an old value.
  std::fill(waiting_.begin(), waiting_.begin() + count, Value());
  // The block is one statement for the server: if one row fails, none of the block's rows stay.
  block->Execute(tx_);
}

}  // namespace orv::db
