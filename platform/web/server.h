// The HTTP and WebSocket server: the page that opens a session, the tab's socket, the session cache files,
// uploads, static files and a status page.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/web/session.h"
#include "platform/web/settings.h"

namespace orv::web {

struct ServerOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 8080;  // 0 takes any free port (tests)
  // The browser side (css/, js/, imgs/ and node_modules/); empty for the one built with the program.
  std::filesystem::path client_dir;
  // Session cache folders live under it; empty for a folder under the system's temp folder.
  std::filesystem::path cache_dir;
  std::chrono::milliseconds session_timeout{1800000};
  // A session whose socket closed and did not come back within this ends early.
  std::chrono::milliseconds reconnect_grace = kDefaultReconnectGrace;
  // Sessions open at a time; the start page beyond them tells the tab to come back later.
  int max_sessions = kDefaultMaxSessions;
  // The browser's wait for the answer to an event.
  std::chrono::milliseconds request_timeout{30000};
  std::string title = "ZAV Módulo Orvalune";
  int max_connections = 1500;
  int max_requests = 500;
  int io_threads = 2;
  // Largest message the tab's socket reads; a longer one closes that socket.
  size_t max_message = kDefaultMaxMessage;
  // Upper bound of an upload whose control sets no limit.
  int64_t max_upload = int64_t(1) << 30;
  // With a certificate and its key (PEM files), pages and sockets are served over TLS, the chain's
  // certificates (optional) sent after the certificate; cookies are then marked Secure.
  std::filesystem::path tls_certificate;
  std::filesystem::path tls_key;
  std::filesystem::path tls_chain;
};

class Server {
 public:
  Server(ServerOptions options, AppFactory factory);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and serves on background threads; throws std::runtime_error when the address cannot be taken.
  void Start();
  unsigned short Port() const;
  // Ends every session and stops serving.
  void Stop();
  // Blocks until SIGINT or SIGTERM, then stops. BlockStopSignals must have run before Start, so that
  // no other thread takes those signals.
  void WaitForSignal();
  static void BlockStopSignals();

  size_t SessionCount() const;
  std::shared_ptr<Session> FindSession(const std::string& id) const;
  const std::string& Stamp() const;
  const ServerOptions& Options() const;

  struct Impl;  // the network side, private to server.cpp

 private:
  std::shared_ptr<Impl> impl_;
};

// The version of this web layer, shown beside the module's own ("Framework: ").
inline constexpr const char* kVersaoFramework = "1.0.0";

// The client folder built into the program.
std::filesystem::path DefaultClientDir();

}  // namespace orv::web
