// Commits that span several databases and their recovery after a crash between the two phases.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::db {

class Attachment;

// What a prepared member of a commit group leaves in its database's RDB$TRANSACTIONS:
// "ORV2PC <group> <member> <host> <pid> <unix seconds> <main database>", the last being the
// MON$DATABASE_NAME of the database of member 0 (absent from groups written before it was kept).
struct TwoPhaseMember {
  std::string group;
  unsigned member = 0;
  std::string host;
  int64_t pid = 0;
  int64_t prepared_at = 0;
  std::string main;  // empty: not named
};
std::string TwoPhaseDescription(const std::string& group, unsigned member, const std::string& main = {});
// nullopt for a description this program did not write.
std::optional<TwoPhaseMember> ParseTwoPhaseDescription(const std::string& text);

struct LimboOutcome {
  size_t database = 0;  // index into the list given to ResolveLimbo
  int64_t transaction = 0;
  std::string group;
  bool committed = false;  // false: rolled back
};

// Marks a commit group of this process as committing while it lives (marks nest): ResolveLimbo leaves
// it alone. A group of this process that is not marked is over, its save returned, and is ended at once.
class GroupCommitting {
 public:
  explicit GroupCommitting(std::string group);
  ~GroupCommitting();
  GroupCommitting(const GroupCommitting&) = delete;
  GroupCommitting& operator=(const GroupCommitting&) = delete;

 private:
  std::string group_;
};

// Ends the transactions in limbo that this program's commit groups left in `databases` (the main
// database first, then every other database a group may span): a member is committed when its group's
// first member committed and rolled back otherwise, the first member being ended first. A group that
// names another main database belongs to it and is left alone. A group of another process that still runs on
// this host and prepared less than `in_flight` ago is in the middle of its commit and is left alone, as are
// groups of another host until then, groups this process is committing (GroupCommitting) and limbo
// transactions this program did not prepare.
std::vector<LimboOutcome> ResolveLimbo(const std::vector<Attachment*>& databases,
                                       std::chrono::seconds in_flight = std::chrono::seconds(60));

}  // namespace orv::db
