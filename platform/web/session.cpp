// The session itself: its identity and cache folder, and what the I/O threads call (attach, deliver, post, end).
#include "platform/web/session.h"

#include <sys/random.h>

#include <stdexcept>

#include "platform/web/form.h"
#include "platform/web/json_out.h"

namespace orv::web {

namespace {

// Milliseconds on the steady clock, so a change of the system time neither ages nor renews a
// session. LastActivity turns the same number back into a time_point of that clock.
int64_t NowTicks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop goes on from `got` until all 16
  // are filled.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("não foi possível obter números aleatórios para a sessão");
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xAF gives "a", then "f", so 16 bytes make 32 digits.
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  return id;
}

Session::Session(SessionConfig config)
    : config_(std::move(config)), unattended_since_(NowTicks()), last_activity_(NowTicks()) {
  if (config_.id.empty()) config_.id = NewSessionId();
  // Drawn apart from the id, which appears in the cache address and must not give the key away.
  if (config_.key.empty()) config_.key = NewSessionId();
  cache_dir_ = config_.cache_root / config_.id;
  std::filesystem::create_directories(cache_dir_);
  cache_dir_ /= "";  // the trailing separator the callers append names to
  cache_url_ = "/s/" + config_.id + "/cache/";
}

Session::~Session() {
  {
    std::lock_guard lk(mutex_);
    ended_ = true;
    end_delivered_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) {
    // A thread cannot join itself, so when the last owner lets go on the worker, the thread is
    // detached instead. A std::thread destroyed while still joinable would end the process.
    if (worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();
    } else {
      worker_.join();
    }
  }
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, as a destructor must not
  // throw.
  std::filesystem::remove_all(cache_dir_, ec);
}

// --- any thread ------------------------------------------------------------------------------------

void Session::Start(AppFactory factory, QueryParams query) {
  // The thread holds a plain `this`, so a running worker does not keep its session alive.
  worker_ = std::thread([this, f = std::move(factory), q = std::move(query)]() mutable { Run(std::move(f), std::move(q)); });
}

void Session::Attach(std::shared_ptr<Channel> channel, bool fresh_page) {
  std::shared_ptr<Channel> old;
  bool ended;
  {
    std::lock_guard lk(mutex_);
    old = std::move(channel_);
    channel_ = channel;
    unattended_since_ = 0;
    ended = ended_;
    // Changes meant for a page that is gone: the forms go whole instead.
    if (fresh_page && !ended) outbox_.clear();
    // The held frames go out under the same lock that installed the channel, so no frame from
    // SendFrame can overtake them. For an ended session they include the end text that EndWith
    // left.
    for (auto& frame : outbox_) channel_->Send(std::move(frame));
    outbox_.clear();
    if (ended) end_delivered_ = true;
    if (fresh_page && !ended) {
      // The old page's events still waiting (held by a step) are answered to nobody: the new page numbers
      // its own from 1.
      const uint64_t page = ++page_;
      queue_.push_back(Item{std::nullopt,
                            [this, page] {
                              // Set when the worker reaches this item, not when the socket came.
                              // `page` is captured by value because another reload may raise page_
                              // first: two quick reloads queue items for 1 and 2.
                              page_drawn_ = page;
                              RenderAgain();
                            },
                            {}, true, 0});
    }
  }
  wake_.notify_all();
  Touch();
  // Closed outside the lock, so a Close that leads back to Detach does not wait on mutex_.
  if (old && old != channel) old->Close();
  if (ended) channel->Close();
}

void Session::Detach(Channel* channel) {
  std::lock_guard lk(mutex_);
  // A replaced socket may report its closing late; comparing pointers keeps it from detaching the
  // one that took its place.
  if (channel_.get() == channel) {
    channel_.reset();
    unattended_since_ = NowTicks();
  }
}

std::chrono::milliseconds Session::Unattended() const {
  std::lock_guard lk(mutex_);
  return std::chrono::milliseconds(unattended_since_ == 0 ? 0 : NowTicks() - unattended_since_);
}

bool Session::Deliver(std::string_view frame) {
  Touch();
  // A tab whose wait ran out asks whether the session still hears it; answered here, since the worker
  // may be inside a long call.
  if (frame == R"({"probe":1})") {
    std::shared_ptr<Channel> canal;
    {
      std::lock_guard lk(mutex_);
      if (!ended_) canal = channel_;
    }
    if (canal) canal->Send(R"({"t":"busy"})");
    return true;
  }
  auto ev = ParseClientEvent(frame);
  if (!ev) return false;
  std::function<void()> on_ended;
  {
    std::lock_guard lk(mutex_);
    // Still true: the frame was a valid event, only too late to be served.
    if (ended_) return true;
    if (ev->bye) {
      // The tab is closing: nobody is left to show anything to.
      ended_ = true;
      ended_ticks_ = NowTicks();
      end_delivered_ = true;
      // Copied under the lock and called after it, so the callback may itself use methods that
      // take mutex_.
      on_ended = on_ended_;
    } else {
      // Stamped with the page current on arrival: an event queued before the first reload carries
      // 0, one after it 1.
      queue_.push_back(Item{std::move(*ev), {}, {}, false, page_});
    }
  }
  wake_.notify_all();
  if (on_ended) on_ended();
  return true;
}

void Session::Touch() { last_activity_ = NowTicks(); }

std::chrono::steady_clock::time_point Session::LastActivity() const {
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(last_activity_.load()));
}

bool Session::Post(std::function<void()> work, std::string control) {
  {
    std::lock_guard lk(mutex_);
    // Refused work is dropped and never runs; true means only that it was queued.
    if (ended_) return false;
    queue_.push_back(Item{std::nullopt, std::move(work), std::move(control), false, 0});
  }
  wake_.notify_all();
  return true;
}

void Session::Expire() { EndWith("invalid", kTextoSessaoInvalida); }

void Session::Abandon() { EndWith("invalid", kTextoSessaoInvalida, false); }

bool Session::Disposable(std::chrono::milliseconds grace) const {
  if (!finished_) return false;
  std::lock_guard lk(mutex_);
  // With an untold end at 1000 ms and a grace of 5000, this turns true at 6001.
  return end_delivered_ || NowTicks() - ended_ticks_ > grace.count();
}

bool Session::Ended() const {
  std::lock_guard lk(mutex_);
  return ended_;
}

void Session::Join() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}


void Session::SetOnEnded(std::function<void()> fn) {
  std::lock_guard lk(mutex_);
  on_ended_ = std::move(fn);
}

void Session::EndWith(const char* kind, const std::string& message, bool tell) {
  std::shared_ptr<Channel> channel;
  std::function<void()> on_ended;
  {
    std::lock_guard lk(mutex_);
    // The first end wins: later calls change nothing, so its message stands and on_ended_ is not
    // called again.
    if (ended_) return;
    ended_ = true;
    JsonOut j;
    j.Obj().Field("t", kind).Field("msg", message).EndObj();
    ended_ticks_ = NowTicks();
    if (channel_) {
      channel_->Send(j.Take());
      channel = channel_;
      end_delivered_ = true;
    } else if (tell) {
      // Kept for the socket still to come (a session ended while its page was loading).
      outbox_.clear();
      outbox_.push_back(j.Take());
    } else {
      outbox_.clear();
      end_delivered_ = true;
    }
    on_ended = on_ended_;
  }
  wake_.notify_all();
  if (channel) channel->Close();
  if (on_ended) on_ended();
}

void Session::SendFrame(std::string frame) {
  std::lock_guard lk(mutex_);
  if (channel_) {
    channel_->Send(std::move(frame));
  } else if (!ended_) {
    // After the end, frames without a socket are dropped, which leaves the end text alone in the
    // outbox.
    outbox_.push_back(std::move(frame));
  }
}

void Session::Terminate(const std::string& message) { EndWith("end", message); }

}  // namespace orv::web
