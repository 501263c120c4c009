/*
 * Keeps a stack of open attachments for each set of connection options, all under one mutex. Take
 * pops the newest and probes it if it has waited too long; Give pushes it back or closes it. Calls
 * that may wait for the server run outside the lock.
 */
#include "platform/db/attachment_pool.h"

#include <optional>

namespace orv::db {

AttachmentPool::AttachmentPool(size_t max_idle, std::chrono::milliseconds check_after)
    : max_idle_(max_idle), check_after_(check_after) {}

AttachmentPool::~AttachmentPool() = default;

std::string AttachmentPool::Key(const ConnectOptions& o) {
  std::string key = o.location;
  // The zero byte keeps neighbouring parts apart: user "ab" with password "c" must not share a key
  // with "a" and "bc".
  for (const std::string* part : {&o.user, &o.password, &o.role}) key += '\0' + *part;
  return key;
}

std::unique_ptr<Attachment> AttachmentPool::Take(const ConnectOptions& options) {
  const std::string key = Key(options);
  // Each pass removes one waiting attachment, so the loop ends with a live one or with none left.
  for (;;) {
    std::optional<Waiting> found;
    {
      std::lock_guard lk(mutex_);
      auto it = idle_.find(key);
      if (it == idle_.end() || it->second.empty()) break;
      found = std::move(it->second.back());
      it->second.pop_back();
    }
    if (std::chrono::steady_clock::now() - found->since <= check_after_) return std::move(found->attachment);
    try {
      // The answer is ignored: only an Error marks the attachment as lost.
      found->attachment->ServerVersion();
      return std::move(found->attachment);
    } catch (const Error&) {
      // Lost while it waited (the server restarted, the network dropped it): the next one, or a new one.
    }
  }
  return Attachment::Open(options);
}

void AttachmentPool::Give(const ConnectOptions& options, std::unique_ptr<Attachment> attachment) {
  if (!attachment) return;
  {
    std::lock_guard lk(mutex_);
    auto& waiting = idle_[Key(options)];
    // The limit applies to each key separately, not to the pool as a whole.
    if (waiting.size() < max_idle_) {
      waiting.push_back({std::move(attachment), std::chrono::steady_clock::now()});
      return;
    }
  }
  // Closed outside the lock: detaching waits for the server.
  attachment.reset();
}

size_t AttachmentPool::Idle() const {
  std::lock_guard lk(mutex_);
  size_t n = 0;
  for (const auto& [key, waiting] : idle_) n += waiting.size();
  return n;
}

}  // namespace orv::db
