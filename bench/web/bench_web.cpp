// 200 sessions on loopback, each sending 200 events that change a data-aware field and reading back the
// update. Prints the event round trip (median, 95th percentile) against a refused event's round trip
// measured in the same run, and the server's memory per idle session. Then 200 real admitted sessions of
// the module (main form shown, unit chosen) and the server's memory per session.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/targets.h"
#include "bench/web/real_sessions.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "tests/platform/web/net_client.h"

namespace {

using namespace orv::web;
using Clock = std::chrono::steady_clock;

constexpr int kSessionsBenchWeb = 200;
constexpr int kEvents = 200;
constexpr int kBaselineEvents = 20;

// In-memory value behind the bound controls. SetText calls each watcher even when the text is
// unchanged, which is how an edit in one control reaches the other.
class Valor : public FieldLink {
 public:
  std::string Text() const override { return value_; }
  void SetText(const std::string& text) override {
    value_ = text;
    for (auto& [id, fn] : watchers_) fn();
  }
  int Watch(std::function<void()> fn) override {
    // Ids start at 1 and are not reused after Unwatch, so an old id cannot remove a later watcher.
    watchers_[++next_] = std::move(fn);
    return next_;
  }
  void Unwatch(int id) override { watchers_.erase(id); }

 private:
  std::string value_;
  std::map<int, std::function<void()>> watchers_;
  int next_ = 0;
};

// Held in a base class listed before Form: the value exists before the controls bind to it and is
// destroyed only after Form.
struct Dados {
  std::shared_ptr<Valor> valor = std::make_shared<Valor>();
};

class TfrmBench : private Dados, public Form {
 public:
  TfrmBench() : Form("frmBench") {
    Add<DBEdit>("dbeValor")->SetField(valor);
    Add<DBText>("dbtEco")->SetField(valor);
    Add<Label>("lblTitulo", "Bench");
  }
};

// Resident memory of a process in KB. The second number of statm counts pages, so with 4096-byte
// pages 5000 pages give 5000 * 4 = 20000 KB.
long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
  long pages = 0, rss = 0;
  in >> pages >> rss;
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// Nearest-rank percentile, 0 for an empty list. It sorts its own copy, so the caller's order
// stays. With 5 values and p = 0.5 the index is 0.5 * 4 + 0.5 = 2.5, cut to 2, the middle one.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[i];
}

// The server runs in a child process, so its memory is measured apart from the clients'.
int RunServerBenchWeb(int port_pipe, int stop_pipe) {
  ServerOptions options;
  options.port = 0;
  options.io_threads = 2;
  // Each session gets its own form and so its own value; one session's edits do not reach another.
  Server server(options, [](Session&, const QueryParams&) { return std::make_unique<TfrmBench>(); });
  server.Start();
  unsigned short port = server.Port();
  if (write(port_pipe, &port, sizeof port) != sizeof port) return 1;
  char c;
  // Blocks until the parent closes its end of the pipe, when read returns 0. This needs the
  // child's own copy of that write end closed, as main does after the fork.
  while (read(stop_pipe, &c, 1) > 0) {
  }
  server.Stop();
  return 0;
}

struct Result {
  std::vector<double> rtt_ms;
  std::vector<double> baseline_ms;
  bool ok = true;
};

// Finds the control by name, then searches backwards for the nearest id, so a frame must write the
// id before the name. From {"id":"c5","n":"dbeValor"} it returns c5; an unknown name gives an
// empty string.
std::string IdOf(const std::string& frame, const std::string& name) {
  auto at = frame.find("\"n\":\"" + name + "\"");
  if (at == std::string::npos) return {};
  auto id = frame.rfind("\"id\":\"", at);
  return frame.substr(id + 6, frame.find('"', id + 6) - id - 6);
}

}  // namespace

int main() {
  int to_parent[2], to_child[2];
  if (pipe(to_parent) != 0 || pipe(to_child) != 0) return 1;
  // Forked before the client threads are created, since a child process keeps only the thread that
  // called fork.
  pid_t child = fork();
  if (child == 0) {
    close(to_parent[0]);
    close(to_child[1]);
    return RunServerBenchWeb(to_parent[1], to_child[0]);
  }
  // With the parent's copy of the write end closed, the read below returns 0 instead of blocking
  // if the child ends before sending its port.
  close(to_parent[1]);
  close(to_child[0]);
  unsigned short port = 0;
  if (read(to_parent[0], &port, sizeof port) != sizeof port) return 1;

  // One warm-up session, so the baseline holds what the first session pays once.
  {
    auto tab = test::OpenTab(port);
    test::WsClient ws;
    ws.Connect(port, "/s/" + tab.sid + "/ws", tab.cookie);
    ws.Receive();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long rss_before = RssKb(child);

  // Sized up front: each thread writes only to its own slot, so no lock is needed and no element
  // moves.
  std::vector<Result> results(kSessionsBenchWeb);
  // Kept outside the threads so the connections stay open after the threads end, until the idle
  // memory has been read.
  std::vector<std::unique_ptr<test::WsClient>> sockets(kSessionsBenchWeb);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int s = 0; s < kSessionsBenchWeb; ++s) {
    threads.emplace_back([&, s] {
      Result& r = results[s];
      auto tab = test::OpenTab(port);
      sockets[s] = std::make_unique<test::WsClient>();
      auto& ws = *sockets[s];
      ws.Connect(port, "/s/" + tab.sid + "/ws", tab.cookie);
      auto first = ws.Receive();
      std::string edit = first ? IdOf(*first, "dbeValor") : "";
      if (edit.empty()) {
        r.ok = false;
        // A failed session counts as ready too; otherwise main would wait for it forever.
        ++ready;
        return;
      }
      ++ready;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      int64_t seq = 0;
      auto round_trip = [&](const std::string& id, const std::string& value, bool expect_echo) {
        ++seq;
        // The comma ends the number, so the ack of event 1 does not match that of event 12.
        std::string ack = "\"ack\":" + std::to_string(seq) + ",";
        auto start = Clock::now();
        ws.Send("{\"seq\":" + std::to_string(seq) + ",\"id\":\"" + id + "\",\"ev\":\"change\",\"v\":\"" + value + "\"}");
        // Frames without this event's ack are passed over. The 5 seconds apply to each wait for a
        // frame, not to the whole round trip.
        for (;;) {
          auto frame = ws.Receive(std::chrono::milliseconds(5000));
          if (!frame) {
            r.ok = false;
            return 0.0;
          }
          if (frame->find(ack) != std::string::npos) {
            // The new text must arrive in the same frame as the ack; a later frame does not count.
            if (expect_echo && frame->find("\"text\":\"" + value + "\"") == std::string::npos) r.ok = false;
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          }
        }
      };
      for (int i = 0; i < kBaselineEvents && r.ok; ++i) r.baseline_ms.push_back(round_trip("c0", "x", false));
      // The values v0 to v199 all differ, so an echo left from an earlier event cannot pass for
      // the current one.
      for (int i = 0; i < kEvents && r.ok; ++i) r.rtt_ms.push_back(round_trip(edit, "v" + std::to_string(i), true));
    });
  }
  while (ready < kSessionsBenchWeb) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto started = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long rss_idle = RssKb(child);

  std::vector<double> all, base;
  bool ok = true;
  for (auto& r : results) {
    ok = ok && r.ok;
    all.insert(all.end(), r.rtt_ms.begin(), r.rtt_ms.end());
    base.insert(base.end(), r.baseline_ms.begin(), r.baseline_ms.end());
  }
  double median = Percentile(all, 0.5), p95 = Percentile(all, 0.95);
  double base_median = Percentile(base, 0.5);
  // Growth since the warm-up, spread over the sessions: 204800 KB more is 200 MB, or 1 MB for each
  // of 200.
  double per_session_mb = (rss_idle - rss_before) / 1024.0 / kSessionsBenchWeb;
  std::printf("web: %d sessions x %d events in %.2f s (%zu round trips)\n", kSessionsBenchWeb, kEvents, seconds,
              all.size());
  std::printf("  event round trip: median %.2f ms, p95 %.2f ms (target p95 < 20 ms)\n", median, p95);
  std::printf("  refused event round trip (baseline): median %.2f ms; ratio %.2f\n", base_median,
              base_median > 0 ? median / base_median : 0.0);
  std::printf("  memory per idle session: %.3f MB (target < 2 MB)\n", per_session_mb);
  orv::bench::Targets targets;
  targets.AtLeast("every event answered as expected (1 = yes)", ok ? 1 : 0, 1);
  targets.AtMost("event round trip p95, ms", p95, 20);
  targets.AtMost("memory per idle session, MB", per_session_mb, 2);

  // The clients go first, then closing the pipe ends the child's read loop, and waitpid returns
  // once the server has stopped. The next benchmark thus forks with this server gone and the
  // client threads joined.
  sockets.clear();
  close(to_child[1]);
  int status = 0;
  waitpid(child, &status, 0);

  targets.AtLeast("200 real admitted sessions within their targets (1 = yes)", orv::bench::RunRealSessions() ? 1 : 0, 1);
  return targets.Finish();
}
