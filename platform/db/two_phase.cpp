/*
 * Ends transactions left prepared by commits that span several databases. TwoPhaseDescription
 * writes the text stored with each prepared transaction, and ParseTwoPhaseDescription reads it
 * back. ResolveLimbo gathers those rows from each database, sorts them by group, passes over
 * groups that may still be committing, and lets member 0 settle the rest. GroupCommitting objects
 * and ResolveLimbo share a set of group names under a mutex.
 */
#include "platform/db/two_phase.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/db/firebird.h"

namespace orv::db {

namespace {

constexpr const char* kMarca = "ORV2PC";
// RDB$TRANSACTION_STATE; a committed transaction's row is removed.
constexpr int64_t kLimbo = 1;
constexpr int64_t kRolledBack = 3;
// Not a state read from the table: it stands for a row that is absent.
constexpr int64_t kGone = -1;

std::string HostName() {
  char buf[256] = {};
  // The buffer is zeroed and its last byte withheld, so a truncated name still ends. The "?" keeps
  // the description's field count when the call fails.
  if (gethostname(buf, sizeof buf - 1) != 0) return "?";
  return buf;
}

struct Prepared {
  size_t database;
  int64_t id;
  int64_t state;
  TwoPhaseMember member;
};

std::vector<Prepared> ReadPrepared(Attachment& att, size_t database) {
  std::vector<Prepared> out;
  auto tx = att.Start({.read_only = true, .lock_timeout_seconds = 0});
  auto st = att.PrepareOnce(*tx,
                            "SELECT RDB$TRANSACTION_ID, RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION "
                            "FROM RDB$TRANSACTIONS");
  st->Open(*tx);
  while (st->Fetch()) {
    if (st->IsNull(2)) continue;
    const Value d = st->Get(2);
    auto member = ParseTwoPhaseDescription(d.kind() == Value::Kind::Bytes ? d.AsBytes().data : d.AsText());
    if (!member) continue;
    // A null state becomes 0: the row counts as present but not as in limbo.
    out.push_back({database, st->GetInt(0), st->IsNull(1) ? 0 : st->GetInt(1), std::move(*member)});
  }
  st->Close();
  tx->Rollback();  // runs no commit trigger, which could read a row still in limbo
  return out;
}

// Signal 0 delivers nothing and only tests that the process exists. Just ESRCH proves it gone;
// EPERM means it runs under another user. Another host's process can't be tested, so its group
// waits for the age limit.
bool ProcessGone(const TwoPhaseMember& m) {
  if (m.host != HostName()) return false;
  return kill(static_cast<pid_t>(m.pid), 0) != 0 && errno == ESRCH;
}

std::mutex committing_mutex;
// A multiset, so two marks on one group need two removals.
std::multiset<std::string> committing;

bool OwnGroup(const TwoPhaseMember& m) { return m.host == HostName() && m.pid == static_cast<int64_t>(getpid()); }

bool Committing(const std::string& group) {
  std::lock_guard<std::mutex> lock(committing_mutex);
  return committing.count(group) > 0;
}

}  // namespace

GroupCommitting::GroupCommitting(std::string group) : group_(std::move(group)) {
  std::lock_guard<std::mutex> lock(committing_mutex);
  committing.insert(group_);
}

GroupCommitting::~GroupCommitting() {
  std::lock_guard<std::mutex> lock(committing_mutex);
  // Erasing by iterator drops one mark; erasing by key would drop the nested ones too.
  committing.erase(committing.find(group_));
}

std::string TwoPhaseDescription(const std::string& group, unsigned member, const std::string& main) {
  std::ostringstream s;
  s << kMarca << ' ' << group << ' ' << member << ' ' << HostName() << ' ' << getpid() << ' '
    << static_cast<int64_t>(std::time(nullptr));
  if (!main.empty()) s << ' ' << main;
  return s.str();
}

std::optional<TwoPhaseMember> ParseTwoPhaseDescription(const std::string& text) {
  std::istringstream s(text);
  std::string marca;
  TwoPhaseMember m;
  if (!(s >> marca) || marca != kMarca) return std::nullopt;
  if (!(s >> m.group >> m.member >> m.host >> m.pid >> m.prepared_at)) return std::nullopt;
  // The main database's name is the rest of the text, spaces included.
  std::getline(s, m.main);
  // Extraction stops before the space that follows the time, so getline keeps it. With no name
  // left, getline fails, main stays empty and the member is still valid.
  if (!m.main.empty() && m.main.front() == ' ') m.main.erase(0, 1);
  return m;
}

// The list must include the database of member 0: a row that was not read looks the same as one
// removed by a commit.
std::vector<LimboOutcome> ResolveLimbo(const std::vector<Attachment*>& databases, std::chrono::seconds in_flight) {
  std::map<std::string, std::vector<Prepared>> groups;
  for (size_t i = 0; i < databases.size(); ++i)
    for (Prepared& p : ReadPrepared(*databases[i], i)) groups[p.member.group].push_back(std::move(p));

  const std::string main = databases.empty() ? std::string() : databases.front()->DatabaseName();
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<LimboOutcome> out;
  // Updates the state held in memory as well, so later steps see this transaction as settled.
  auto end = [&](Prepared& p, bool commit) {
    auto tx = databases[p.database]->Reconnect(p.id);
    if (commit)
      tx->Commit();
    else
      tx->Rollback();
    p.state = commit ? kGone : kRolledBack;
    out.push_back({p.database, p.id, p.member.group, commit});
  };
  for (auto& [name, members] : groups) {
    bool pending = false;
    // Rows already rolled back are kept in the group because member 0's may be one, but alone they
    // leave nothing to end.
    for (const Prepared& p : members) pending = pending || p.state == kLimbo;
    if (!pending) continue;
    const TwoPhaseMember& any = members.front().member;
    // Another main database's group: its own sessions decide it.
    bool others = false;
    for (const Prepared& p : members) others = others || (!p.member.main.empty() && p.member.main != main);
    if (others) continue;
    // For this process only the mark counts, not the age. For others, with 60 seconds allowed and
    // a prepare at 1000, the group is skipped at 1045 and taken up at 1060, or sooner if its
    // process is gone.
    if (OwnGroup(any) ? Committing(name) : !ProcessGone(any) && now - any.prepared_at < in_flight.count()) continue;

    // The first member decides. It is prepared before every other one, and its row goes when it commits
    // and stays, rolled back, when it does not: no row means committed. Still in limbo, it ends first.
    Prepared* first = nullptr;
    for (Prepared& p : members)
      if (p.member.member == 0) first = &p;
    if (first && first->state == kLimbo) {
      try {
        end(*first, false);
      } catch (const Error&) {
        // Its own process ended it meanwhile: read what it did.
        first->state = kGone;
        for (const Prepared& again : ReadPrepared(*databases[first->database], first->database))
          if (again.id == first->id) first->state = again.state;
        // Without an outcome for member 0 the others can't be decided, so they stay in limbo.
        if (first->state == kLimbo) throw;
      }
    }
    // A member 0 rolled back just above now has kRolledBack, so the others roll back too.
    const bool commit = !first || first->state == kGone;
    for (Prepared& p : members)
      if (p.state == kLimbo) end(p, commit);
  }
  return out;
}

}  // namespace orv::db
