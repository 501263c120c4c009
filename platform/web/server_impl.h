// The server's shared state, private to the server's two units: server.cpp (sessions, start and stop) and
// server_connections.cpp (the HTTP and WebSocket connections).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/web/server.h"

namespace boost::asio::ssl {
class context;
}

namespace orv::web {

struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
  ServerOptions options;
  AppFactory factory;
  std::string stamp;
  std::string started;
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor acceptor{ioc};
  boost::asio::steady_timer sweeper{ioc};
  std::vector<std::thread> threads;
  mutable std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions;
  std::atomic<int> connections{0};
  std::atomic<int> requests{0};
  std::atomic<bool> stopping{false};
  unsigned short port = 0;
  bool own_cache_dir = false;  // the folder under the temporary directory made for this process
  std::shared_ptr<boost::asio::ssl::context> tls;  // set when the options name a certificate

  std::shared_ptr<Session> Find(const std::string& id) const;
  // A started session for a new tab; nullptr when options.max_sessions are open already.
  std::shared_ptr<Session> NewSession(const QueryParams& query);
  // Ends sessions that timed out or whose tab is gone, and lets go of ended ones.
  void Sweep();
  void ScheduleSweep();
  void Accept();
};

// The TLS context of options.tls_certificate, tls_key and tls_chain; nullptr without a certificate.
// Throws std::runtime_error naming the file that cannot be read or the key that does not match.
std::shared_ptr<boost::asio::ssl::context> TlsContext(const ServerOptions& options);

// Serves one accepted connection: HTTP requests, until it becomes the tab's WebSocket.
void ServeConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server::Impl> server);

}  // namespace orv::web
