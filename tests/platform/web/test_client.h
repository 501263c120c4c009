// Drives a session through its protocol without a browser: sends events as the browser would and keeps
// a mirror of the widget tree from the frames the session sends back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/session.h"
#include "tests/support/temp_dir.h"

namespace orv::web::test {

class TestClient {
 public:
  explicit TestClient(AppFactory factory, QueryParams query = {});
  // A tab of a real server on loopback opened with `query` ("?user=..."): the same mirror, fed by the
  // tab's socket (test_client_remoto.cpp, with net_client.cpp); `session()` and `Run` are not offered.
  static std::unique_ptr<TestClient> Remoto(unsigned short port, const std::string& query);
  ~TestClient();

  Session& session() { return *session_; }
  // Waits (up to ten seconds: a loaded machine is slow) until `pred`, evaluated on the mirror, holds; false on time-out.
  bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // Waits until the session answered every event sent.
  bool WaitIdle();

  // Runs `fn` on the session's worker and waits for it.
  void Run(std::function<void()> fn);

  // The browser id of the control named `name` in the mirror ("" when absent).
  std::string Id(const std::string& name);
  bool Has(const std::string& name);
  // A property of the named control as the browser has it (null when absent).
  nlohmann::json Prop(const std::string& name, const std::string& key);
  std::string Text(const std::string& name);  // "text" or "value"

  int64_t Send(const std::string& id, const std::string& ev, const std::string& value = "",
               std::vector<std::pair<std::string, std::string>> sync = {}, nlohmann::json params = nullptr);
  void Click(const std::string& name) { Send(Id(name), "click"); }
  void Change(const std::string& name, const std::string& value) { Send(Id(name), "change", value); }

  // Ops of every frame received, in order; frames that are not updates ("end", "invalid").
  std::vector<nlohmann::json> Ops();
  std::vector<nlohmann::json> Frames();
  // Display modes of the forms shown ("main", "modal"), by form name, in order.
  std::vector<std::string> FormsShown();
  int64_t Acked();

 private:
  class Channel;
  struct Remote;
  TestClient() = default;
  struct Node {
    std::string name, kind, parent;
    nlohmann::json props;
  };
  void OnFrame(const std::string& text);
  void AddTree(const nlohmann::json& w, const std::string& parent);
  void RemoveTree(const std::string& id);

  orv::test::TempDir cache_{"orv-web"};
  std::shared_ptr<Session> session_;
  std::shared_ptr<Channel> channel_;
  std::shared_ptr<Remote> remote_;  // the socket of a remote tab
  std::function<void(std::string)> deliver_;  // its sender
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Node> nodes_;
  std::vector<nlohmann::json> frames_;
  std::vector<nlohmann::json> ops_;
  std::vector<std::string> forms_shown_;
  int64_t seq_ = 0;
  int64_t acked_ = 0;
};

}  // namespace orv::web::test
