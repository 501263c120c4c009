// Server settings as the settings file writes them.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace orv::web {

// Where the server listens: "host:port"; a bare host takes port 8080.
struct ListenAddress {
  std::string host = "127.0.0.1";
  unsigned short port = 8080;
};
// Throws std::invalid_argument with a Portuguese message for an address that cannot be read.
ListenAddress ParseListenAddress(const std::string& text);

// Largest message a tab's socket takes, far above any real event.
inline constexpr size_t kDefaultMaxMessage = size_t(1) << 20;
// A size in bytes; empty gives kDefaultMaxMessage.
// Throws std::invalid_argument with a Portuguese message for a size that cannot be read or is 0.
size_t ParseMaxMessage(const std::string& text);

// Sessions open at a time, sized for a municipality; a tab opened beyond them is told to come back later.
inline constexpr int kDefaultMaxSessions = 300;
// Empty gives kDefaultMaxSessions. Throws std::invalid_argument with a Portuguese message for a number
// that cannot be read or is 0.
int ParseMaxSessions(const std::string& text);

// How long a session waits for its tab's socket to come back (a reload, a dropped network) before it ends.
inline constexpr std::chrono::seconds kDefaultReconnectGrace{180};
// Seconds; empty gives kDefaultReconnectGrace. Throws std::invalid_argument with a Portuguese message for a
// number that cannot be read or is 0.
std::chrono::milliseconds ParseReconnectGrace(const std::string& text);

}  // namespace orv::web
