// Server-side timers, run on the worker between events.
#include "platform/web/session.h"

namespace orv::web {

int Session::SetTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
  // With an interval of zero the timer would be due again at once, and WaitNext would never reach
  // its idle step, where changes are flushed.
  if (interval.count() <= 0) interval = std::chrono::milliseconds(1);
  std::lock_guard lk(mutex_);
  int id = next_timer_++;
  timers_[id] = Timer{interval, std::chrono::steady_clock::now() + interval, std::move(tick)};
  return id;
}

void Session::KillTimer(int id) {
  std::lock_guard lk(mutex_);
  timers_.erase(id);
}

// Takes no lock itself: WaitNext calls it with mutex_ held.
Session::Timer* Session::NextTimer() {
  Timer* next = nullptr;
  for (auto& [id, t] : timers_) {
    if (!next || t.due < next->due) next = &t;
  }
  return next;
}

}  // namespace orv::web
