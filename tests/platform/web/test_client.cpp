/*
 * Mirrors a session's widget tree by parsing each JSON frame it sends and applying the ops in
 * order. Frames reach OnFrame through the channel or, for a remote tab, its socket; one mutex
 * guards the mirror and the event counter. Send numbers each event, and the acks in later update
 * frames tell WaitIdle when those numbers have been answered. Each frame wakes the waiting
 * methods, which test their condition again through accessors that copy data out under the lock.
 */
#include "tests/platform/web/test_client.h"

#include <future>

namespace orv::web::test {

class TestClient::Channel : public orv::web::Channel {
 public:
  explicit Channel(TestClient* owner) : owner_(owner) {}
  void Send(std::string frame) override { owner_->OnFrame(frame); }
  void Close() override {}

 private:
  // Not owned; the destructor detaches the channel from the session before the client goes.
  TestClient* owner_;
};

TestClient::TestClient(AppFactory factory, QueryParams query) {
  SessionConfig cfg;
  cfg.cache_root = cache_.path();
  session_ = std::make_shared<Session>(cfg);
  channel_ = std::make_shared<Channel>(this);
  session_->Attach(channel_);
  session_->Start(std::move(factory), std::move(query));
}

TestClient::~TestClient() {
  if (!session_) {
    remote_.reset();  // stops the socket's thread before the mirror goes
    return;
  }
  // The session is ended and joined while the mirror still exists, because frames sent until then
  // still land in OnFrame.
  session_->Expire();
  session_->Join();
  session_->Detach(channel_.get());
  session_.reset();
}

void TestClient::OnFrame(const std::string& text) {
  auto frame = nlohmann::json::parse(text);
  std::lock_guard lk(mutex_);
  frames_.push_back(frame);
  if (frame["t"] == "upd") {
    for (const auto& op : frame["ops"]) {
      ops_.push_back(op);
      std::string kind = op["op"];
      if (kind == "form") {
        AddTree(op["w"], "");
        // A form "frmTeste" shown with mode "main" is recorded as "frmTeste:main".
        forms_shown_.push_back(op["w"]["p"]["n"].get<std::string>() + ":" + op["mode"].get<std::string>());
      } else if (kind == "new") {
        AddTree(op["w"], op["parent"]);
      } else if (kind == "set") {
        auto it = nodes_.find(op["id"]);
        // The new properties replace the old ones whole, and an id not in the mirror is ignored.
        if (it != nodes_.end()) it->second.props = op["p"];
      } else if (kind == "del") {
        RemoveTree(op["id"]);
      }
    }
    if (frame.contains("ack")) acked_ = std::max<int64_t>(acked_, frame["ack"].get<int64_t>());
  }
  changed_.notify_all();
}

void TestClient::AddTree(const nlohmann::json& w, const std::string& parent) {
  nodes_[w["id"]] = Node{w["p"].value("n", ""), w["k"], parent, w["p"]};
  if (w.contains("c")) {
    for (const auto& c : w["c"]) AddTree(c, w["id"]);
  }
}

void TestClient::RemoveTree(const std::string& id) {
  // The children are collected first because the recursive calls erase from nodes_, which would
  // break a loop still walking it.
  std::vector<std::string> children;
  for (const auto& [cid, n] : nodes_) {
    if (n.parent == id) children.push_back(cid);
  }
  for (const auto& c : children) RemoveTree(c);
  nodes_.erase(id);
}

bool TestClient::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lk(mutex_);
  for (;;) {
    // `pred` runs unlocked (it reads the mirror through the locking accessors); a frame arriving
    // meanwhile is seen by its count, so its notification cannot be missed.
    const size_t seen = frames_.size();
    lk.unlock();
    bool ok = pred();
    lk.lock();
    if (ok) return true;
    // False means the deadline passed with no new frame, so the condition gets one last try. A new
    // frame leads back to the top of the loop.
    if (!changed_.wait_until(lk, deadline, [&] { return frames_.size() != seen; })) {
      lk.unlock();
      return pred();
    }
  }
}

bool TestClient::WaitIdle() {
  int64_t target;
  {
    std::lock_guard lk(mutex_);
    // Only events sent before this point count: after three sends the target is 3, and with none
    // it is 0, which holds at once.
    target = seq_;
  }
  return WaitFor([&] { return Acked() >= target; });
}

void TestClient::Run(std::function<void()> fn) {
  if (!session_) throw std::logic_error("a remote tab runs nothing on the server");
  std::promise<void> done;
  auto future = done.get_future();
  if (!session_->Post([&] {
        try {
          // An exception from `fn` is carried to the caller, where future.get() throws it again.
          fn();
        } catch (...) {
          done.set_exception(std::current_exception());
          return;
        }
        done.set_value();
      })) {
    throw std::runtime_error("session ended");
  }
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) throw std::runtime_error("timed out");
  future.get();
  // The worker sends the changes of a work item after it; one more item makes sure they have arrived.
  auto flushed = std::make_shared<std::promise<void>>();
  auto after = flushed->get_future();
  if (session_->Post([flushed] { flushed->set_value(); })) after.wait_for(std::chrono::seconds(5));
}

int64_t TestClient::Acked() {
  std::lock_guard lk(mutex_);
  return acked_;
}

std::string TestClient::Id(const std::string& name) {
  std::lock_guard lk(mutex_);
  for (const auto& [id, n] : nodes_) {
    if (n.name == name) return id;
  }
  return {};
}

bool TestClient::Has(const std::string& name) { return !Id(name).empty(); }

nlohmann::json TestClient::Prop(const std::string& name, const std::string& key) {
  std::lock_guard lk(mutex_);
  for (const auto& [id, n] : nodes_) {
    if (n.name == name) return n.props.contains(key) ? n.props[key] : nlohmann::json();
  }
  return nullptr;
}

std::string TestClient::Text(const std::string& name) {
  auto v = Prop(name, "text");
  if (v.is_null()) v = Prop(name, "value");
  return v.is_string() ? v.get<std::string>() : std::string();
}

int64_t TestClient::Send(const std::string& id, const std::string& ev, const std::string& value,
                         std::vector<std::pair<std::string, std::string>> sync, nlohmann::json params) {
  nlohmann::json msg;
  int64_t seq;
  {
    // The lock covers only the counter. A frame coming back on this same thread during delivery
    // would need the mutex in OnFrame.
    std::lock_guard lk(mutex_);
    seq = ++seq_;
  }
  msg["seq"] = seq;
  msg["id"] = id;
  msg["ev"] = ev;
  msg["v"] = value;
  if (!sync.empty()) {
    msg["sync"] = nlohmann::json::array();
    // Each pair becomes a two-item array, such as ["a","1"], which keeps the order and any
    // repeated names.
    for (auto& [k, v] : sync) msg["sync"].push_back({k, v});
  }
  if (!params.is_null()) msg["p"] = params;
  if (session_) session_->Deliver(msg.dump());
  else deliver_(msg.dump());
  return seq;
}

std::vector<nlohmann::json> TestClient::Ops() {
  std::lock_guard lk(mutex_);
  return ops_;
}

std::vector<nlohmann::json> TestClient::Frames() {
  std::lock_guard lk(mutex_);
  return frames_;
}

std::vector<std::string> TestClient::FormsShown() {
  std::lock_guard lk(mutex_);
  return forms_shown_;
}

}  // namespace orv::web::test
