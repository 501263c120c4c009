/*
 * Measures what an admitted session costs in a server that runs in a forked child over fresh test
 * databases. The child sends its port and a user parameter through one pipe and serves until the
 * parent closes the other. The parent opens one warm-up tab, reads the child's memory, opens the
 * other tabs one after another and reads it again. All tabs stay open until the second reading,
 * because the difference between the two readings is the result.
 */
#include "bench/web/real_sessions.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "billing/u_dm_ovlu.h"
#include "platform/web/server.h"
#include "shell/u_admissao.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/net_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv::bench {
namespace {

constexpr int kSessionsRealSessions = 200;
constexpr double kTargetMb = 2.0;
// Text looked for in the frames; its arrival is the sign that the main form is up with the unit
// chosen.
const char* const kUnidade = "UBS JARDIM DAS FLORES";

struct Memory {
  long rss_kb = 0;
  long threads = 0;
};

// Reads the status file key by key. From "VmRSS: 20480 kB" it takes 20480, and ignore drops the
// rest of the line so the next word read is a key. A file that cannot be opened leaves both values
// at 0.
Memory MemoryOf(pid_t pid) {
  Memory m;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") in >> m.rss_kb;
    if (key == "Threads:") in >> m.threads;
    in.ignore(1 << 20, '\n');
  }
  return m;
}

// Makes a single write and counts a short one as failure.
bool WriteAll(int fd, const void* data, size_t size) {
  return write(fd, data, size) == static_cast<ssize_t>(size);
}

// The server child: fresh embedded databases with the demo data and the module's own session factory.
// Sends its port and the launcher's parameter of user 4, then serves until the pipe closes.
int RunServerRealSessions(int to_parent, int from_parent) {
  // The databases and the cache directory are declared before the server, so they are destroyed
  // after it.
  test::TestDatabase main_db(schema::DatabaseKind::Main, true);
  test::TestDatabase log_db(schema::DatabaseKind::Log);
  test::TempDir cache("orv-bench-web");
  Configuracao config;
  config.pasta = cache.path();
  config.banco = main_db.options().location;
  config.usuario = main_db.options().user;
  config.banco_log = log_db.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  web::ServerOptions options;
  options.port = 0;
  options.cache_dir = cache.path() / "cache";
  web::Server server(options, FabricaSessoes(config, std::make_shared<TRegistroFormularios>(), CopiaChavesInstituicao));
  server.Start();
  unsigned short port = server.Port();
  std::string user = ParametroUsuario(config, 4);
  // The parameter varies in length, so its size goes ahead of it. The parent must read in the same
  // order: port, size, then that many bytes.
  uint32_t size = static_cast<uint32_t>(user.size());
  if (!WriteAll(to_parent, &port, sizeof port) || !WriteAll(to_parent, &size, sizeof size) ||
      !WriteAll(to_parent, user.data(), user.size())) {
    return 1;
  }
  char c;
  while (read(from_parent, &c, 1) > 0) {
  }
  server.Stop();
  return 0;
}

// A pipe may hand over fewer bytes than asked, so it reads on until all have come. End of pipe or
// an error gives false; a size of 0 succeeds without reading.
bool ReadAll(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A tab of the launcher's address whose main form shows the chosen unit; nullptr when it does not come up.
std::unique_ptr<web::test::WsClient> OpenAdmitted(unsigned short port, const std::string& user) {
  auto tab = web::test::OpenTab(port, "?user=" + user);
  auto ws = std::make_unique<web::test::WsClient>();
  ws->Connect(port, "/s/" + tab.sid + "/ws", tab.cookie);
  // Frames without the unit's name are skipped. The 10 seconds apply to each wait, and an empty
  // result ends the search with nullptr.
  while (auto frame = ws->Receive(std::chrono::milliseconds(10000))) {
    if (frame->find(kUnidade) != std::string::npos) return ws;
  }
  return nullptr;
}

}  // namespace

bool RunRealSessions() {
  int to_parent[2], to_child[2];
  if (pipe(to_parent) != 0 || pipe(to_child) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(to_parent[0]);
    close(to_child[1]);
    // _exit skips the exit handlers and the flush of stdio buffers copied from the parent, which
    // could print the parent's pending output twice. The server's own objects are already
    // destroyed when the function returns.
    _exit(RunServerRealSessions(to_parent[1], to_child[0]));
  }
  close(to_parent[1]);
  close(to_child[0]);
  unsigned short port = 0;
  uint32_t size = 0;
  std::string user;
  bool ok = ReadAll(to_parent[0], &port, sizeof port) && ReadAll(to_parent[0], &size, sizeof size);
  if (ok) {
    user.resize(size);
    ok = ReadAll(to_parent[0], user.data(), size);
  }
  std::vector<std::unique_ptr<web::test::WsClient>> tabs;
  Memory before, after;
  double seconds = 0;
  if (ok) {
    // The first session pays what the process pays once (the engine, its caches): it stays open.
    auto warm = OpenAdmitted(port, user);
    ok = warm != nullptr;
    tabs.push_back(std::move(warm));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // This reading already includes the warm-up session, so the later difference belongs to the
    // 200 sessions alone.
    before = MemoryOf(child);
    auto started = std::chrono::steady_clock::now();
    // Stops at the first session that fails; the tabs opened so far remain in the vector.
    for (int i = 0; i < kSessionsRealSessions && ok; ++i) {
      auto tab = OpenAdmitted(port, user);
      ok = tab != nullptr;
      tabs.push_back(std::move(tab));
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    after = MemoryOf(child);
  }
  double per_session_mb = (after.rss_kb - before.rss_kb) / 1024.0 / kSessionsRealSessions;
  if (!ok) std::printf("real sessions: a session did not show its main form with the unit chosen\n");
  std::printf("real sessions: %d admitted (main form shown, unit chosen) in %.2f s\n", kSessionsRealSessions, seconds);
  std::printf("  server resident memory: %.1f MB with one session, %.1f MB with %d; threads %ld -> %ld\n",
              before.rss_kb / 1024.0, after.rss_kb / 1024.0, kSessionsRealSessions + 1, before.threads, after.threads);
  std::printf("  memory per admitted session: %.3f MB (target < %.0f MB)\n", per_session_mb, kTargetMb);
  tabs.clear();
  close(to_child[1]);
  int status = 0;
  waitpid(child, &status, 0);
  // The ok test matters: if the start fails, both readings are 0 and the computed memory of 0 MB
  // would be under the target.
  return ok && per_session_mb < kTargetMb;
}

}  // namespace orv::bench
