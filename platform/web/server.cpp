// The server's sessions, start and stop; the connections are in server_connections.cpp.
#include "platform/web/server.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <system_error>

#include <boost/asio/strand.hpp>

#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/web/files.h"
#include "platform/web/server_impl.h"

namespace orv::web {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Keeps the map of sessions and runs the listening side of the server. Start binds the port,
// queues the first accept and the first sweep, then lets its threads run the shared io_context; an
// accepted socket goes to ServeConnection. The Impl's mutex guards the map, while sessions are
// ended and joined outside it, through copies of their shared pointers. Sweep runs on a timer that
// rearms itself, ending idle or unattended sessions and letting go of ended ones. Stop takes
// everything down in a fixed order.
std::filesystem::path DefaultClientDir() {
#ifdef ORV_CLIENT_DIR
  return ORV_CLIENT_DIR;
#else
  return std::filesystem::current_path() / "platform" / "web" / "client";
#endif
}

namespace {

constexpr std::chrono::milliseconds kEndGrace{60000};

// Folders named like a session (32 hexadecimal digits) that an earlier run left behind.
void RemoveStaleSessionFolders(const std::filesystem::path& cache_dir) {
  std::error_code ec;
  // Collected first and deleted afterwards, because what an iteration shows is unspecified once
  // its folder changes under it.
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(cache_dir, ec)) {
    std::string name = entry.path().filename().string();
    bool session_like = name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
                          return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
                        });
    if (session_like && entry.is_directory(ec)) stale.push_back(entry.path());
  }
  for (const auto& folder : stale) std::filesystem::remove_all(folder, ec);
}

}  // namespace

// The pointer is copied under the lock and shares ownership, so the session outlives its removal
// by a sweep that runs meanwhile. An unknown id gives null.
std::shared_ptr<Session> Server::Impl::Find(const std::string& id) const {
  std::lock_guard lk(mutex);
  auto it = sessions.find(id);
  return it == sessions.end() ? nullptr : it->second;
}

std::shared_ptr<Session> Server::Impl::NewSession(const QueryParams& query) {
  SessionConfig cfg;
  cfg.id = NewSessionId();
  // A second draw, apart from the id: the id shows in addresses, while the key travels in the
  // cookie that Owner compares.
  cfg.key = NewSessionId();
  cfg.cache_root = options.cache_dir;
  cfg.request_timeout = options.request_timeout;
  std::shared_ptr<Session> session;
  {
    // Counting and inserting happen under one lock, so two tabs opening at once cannot both take
    // the last place.
    std::lock_guard lk(mutex);
    // Ended sessions waiting to be let go take no place.
    auto open = std::count_if(sessions.begin(), sessions.end(), [](const auto& e) { return !e.second->Ended(); });
    if (open >= options.max_sessions) return nullptr;
    session = std::make_shared<Session>(cfg);
    sessions.emplace(session->Id(), session);
  }
  try {
    session->Start(factory, query);
  } catch (const std::system_error&) {
    // No thread left for its worker: the tab is told to come back later, like one beyond the limit.
    std::lock_guard lk(mutex);
    sessions.erase(session->Id());
    return nullptr;
  }
  return session;
}

// Sorts the sessions into three lists under the lock and acts on them once it is released, since
// joining can wait for a worker and lookups would wait with it.
void Server::Impl::Sweep() {
  auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<Session>> gone;
  std::vector<std::shared_ptr<Session>> expire;
  std::vector<std::shared_ptr<Session>> abandoned;
  {
    std::lock_guard lk(mutex);
    for (auto it = sessions.begin(); it != sessions.end();) {
      auto& s = it->second;
      if (s->Disposable(kEndGrace)) {
        gone.push_back(std::move(s));
        it = sessions.erase(it);
        continue;
      }
      if (!s->Ended()) {
        if (s->Unattended() > options.reconnect_grace) {
          abandoned.push_back(s);
        } else if (now - s->LastActivity() > options.session_timeout) {
          expire.push_back(s);
        }
      }
      ++it;
    }
  }
  for (auto& s : abandoned) s->Abandon();
  for (auto& s : expire) s->Expire();
  for (auto& s : gone) s->Join();
  gone.clear();  // folders removed outside the lock
}

void Server::Impl::ScheduleSweep() {
  // At most one second and at least 20 ms. With a session_timeout of 200 ms and a longer grace the
  // period is 50 ms; with 40 ms the quarter is 10 and is raised to 20.
  auto period = std::min<std::chrono::milliseconds>(
      {std::chrono::milliseconds(1000), options.session_timeout / 4, options.reconnect_grace / 4});
  if (period.count() < 20) period = std::chrono::milliseconds(20);
  sweeper.expires_after(period);
  sweeper.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (ec || self->stopping) return;
    self->Sweep();
    self->ScheduleSweep();
  });
}

void Server::Impl::Accept() {
  // Each connection gets a strand of its own: its handlers run one at a time although several
  // threads run the io_context, so the connection classes use no locks for their fields.
  acceptor.async_accept(net::make_strand(ioc), [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      if (self->stopping) return;
    } else if (self->connections.load() >= self->options.max_connections) {
      boost::system::error_code ignored;
      socket.close(ignored);
    } else {
      // Small writes leave at once: an answer's header and body, and the tab's frames, go out one after
      // another, and the second would wait for the browser's delayed acknowledgement of the first.
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      ServeConnection(std::move(socket), self);
    }
    if (!self->stopping) self->Accept();
  });
}

Server::Server(ServerOptions options, AppFactory factory) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
  impl_->factory = std::move(factory);
  if (impl_->options.client_dir.empty()) impl_->options.client_dir = DefaultClientDir();
  if (impl_->options.cache_dir.empty()) {
    impl_->options.cache_dir = std::filesystem::temp_directory_path() / ("orvalune-cache-" + std::to_string(getpid()));
    impl_->own_cache_dir = true;
  }
  auto now = std::chrono::system_clock::now();
  impl_->stamp = StartStamp(now);
  impl_->started = DateTime::Now().FormatBR();
}

Server::~Server() { Stop(); }

void Server::Start() {
  // Comes first, so that an unreadable certificate or key throws before a folder is made or the
  // port is taken.
  impl_->tls = TlsContext(impl_->options);
  std::filesystem::create_directories(impl_->options.cache_dir);
  RemoveStaleSessionFolders(impl_->options.cache_dir);
  boost::system::error_code ec;
  // localhost is this machine's loopback address, whatever a resolver would make of the name.
  const bool local = UpperAscii(impl_->options.host) == "LOCALHOST";
  auto address = local ? net::ip::address(net::ip::address_v4::loopback()) : net::ip::make_address(impl_->options.host, ec);
  if (ec) throw std::runtime_error("Endereço do servidor inválido: " + impl_->options.host);
  tcp::endpoint endpoint(address, impl_->options.port);
  auto& acc = impl_->acceptor;
  acc.open(endpoint.protocol(), ec);
  if (!ec) acc.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acc.bind(endpoint, ec);
  if (!ec) acc.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error("Não foi possível atender em " + impl_->options.host + ":" +
                             std::to_string(impl_->options.port) + ": " + ec.message());
  }
  impl_->port = acc.local_endpoint().port();
  // Both are queued before the threads start, because run() returns at once when the io_context
  // has no work.
  impl_->Accept();
  impl_->ScheduleSweep();
  int n = std::max(1, impl_->options.io_threads);
  for (int i = 0; i < n; ++i) impl_->threads.emplace_back([impl = impl_] { impl->ioc.run(); });
}

unsigned short Server::Port() const { return impl_->port; }

void Server::Stop() {
  // The first caller does the work; a later call, such as the destructor's after WaitForSignal,
  // returns here.
  if (impl_->stopping.exchange(true)) return;
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard lk(impl_->mutex);
    for (auto& [id, s] : impl_->sessions) all.push_back(s);
  }
  for (auto& s : all) s->Terminate(kTextoSessaoEncerrada);
  // Posted so that an io thread does it. Closing and cancelling complete the pending waits with an
  // error, and with `stopping` set neither is started again.
  net::post(impl_->ioc, [impl = impl_] {
    boost::system::error_code ec;
    impl->acceptor.close(ec);
    impl->sweeper.cancel();
  });
  // Let the end frames go out before the loop stops.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  impl_->ioc.stop();
  // The io threads are joined before the sessions, so no connection handler is still running when
  // the map is cleared.
  for (auto& t : impl_->threads) {
    if (t.joinable()) t.join();
  }
  impl_->threads.clear();
  for (auto& s : all) s->Join();
  {
    std::lock_guard lk(impl_->mutex);
    impl_->sessions.clear();
  }
  // A folder of our own goes once empty (another server of this process may still use it).
  std::error_code ec;
  // remove, unlike remove_all, fails on a folder that still has entries, and that error is
  // ignored.
  if (impl_->own_cache_dir) std::filesystem::remove(impl_->options.cache_dir, ec);
}

void Server::BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Threads inherit the mask of the thread that creates them, and a blocked signal stays pending
  // until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Server::WaitForSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int sig = 0;
  // Takes the signal in an ordinary thread, not in a signal handler, so Stop may lock and join.
  sigwait(&set, &sig);
  Stop();
}

size_t Server::SessionCount() const {
  std::lock_guard lk(impl_->mutex);
  return impl_->sessions.size();
}

std::shared_ptr<Session> Server::FindSession(const std::string& id) const { return impl_->Find(id); }

const std::string& Server::Stamp() const { return impl_->stamp; }

const ServerOptions& Server::Options() const { return impl_->options; }

}  // namespace orv::web
