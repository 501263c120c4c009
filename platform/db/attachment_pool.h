// Open attachments kept for reuse, by database and credentials: a connection takes one while it works
// and gives it back, so that idle sessions hold none and the busy ones find one already open.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/firebird.h"

namespace orv::db {

class AttachmentPool {
 public:
  // At most `max_idle` attachments of each database wait in the pool; one given back beyond that is
  // closed. One that waited longer than `check_after` is asked for the server's version before it is
  // handed out, and closed instead when the server no longer answers.
  explicit AttachmentPool(size_t max_idle = 4, std::chrono::milliseconds check_after = std::chrono::seconds(10));
  ~AttachmentPool();
  AttachmentPool(const AttachmentPool&) = delete;
  AttachmentPool& operator=(const AttachmentPool&) = delete;

  // The attachment given back last for the database of `options`, or a new one (which may throw).
  std::unique_ptr<Attachment> Take(const ConnectOptions& options);
  // Gives back an attachment that was opened or taken with `options`.
  void Give(const ConnectOptions& options, std::unique_ptr<Attachment> attachment);
  // Attachments waiting in the pool, of every database.
  size_t Idle() const;

 private:
  struct Waiting {
    std::unique_ptr<Attachment> attachment;
    std::chrono::steady_clock::time_point since;
  };
  static std::string Key(const ConnectOptions& options);

  const size_t max_idle_;
  const std::chrono::milliseconds check_after_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Waiting>> idle_;
};

}  // namespace orv::db
