// The worker: the top event loop, the nested loops of modal waits, and dispatching events.
#include "platform/web/session.h"

#include <algorithm>
#include <stdexcept>

#include "platform/web/control.h"
#include "platform/web/form.h"

namespace orv::web {

namespace {

thread_local Session* t_current = nullptr;

}  // namespace

Session* Session::CurrentOrNull() { return t_current; }

Session& Session::Current() {
  if (!t_current) throw std::logic_error("nenhuma sessão da web atende esta linha de execução");
  return *t_current;
}

void Session::Run(AppFactory factory, QueryParams query) {
  t_current = this;
  try {
    try {
      std::unique_ptr<Form> main = factory ? factory(*this, query) : nullptr;
      if (!Ended()) {
        if (main) {
          main_form_ = std::move(main);
          main_form_->BecomeMain();
        } else {
          Terminate(kTextoSessaoEncerrada);
        }
      }
    } catch (const std::exception& e) {
      EndWith("error", e.what());
    }
    for (;;) {
      Item item = WaitNext();
      Execute(item);
      FreePending();
    }
  } catch (const SessionEnded&) {
  }
  try {
    DestroyAll();
  } catch (...) {
  }
  // The session's files go with it.
  std::error_code ec;
  std::filesystem::remove_all(cache_dir_, ec);
  t_current = nullptr;
  finished_ = true;
}

Session::Item Session::WaitNext() {
  std::unique_lock lk(mutex_);
  for (;;) {
    if (ended_) throw SessionEnded{};
    if (!queue_.empty()) {
      Item item = std::move(queue_.front());
      queue_.pop_front();
      return item;
    }
    auto now = std::chrono::steady_clock::now();
    Timer* next = NextTimer();
    if (next && next->due <= now) {
      next->due = now + next->interval;
      return Item{std::nullopt, next->tick};
    }
    // Idle: the browser gets what changed and the answer to its last event.
    lk.unlock();
    Flush(true);
    if (on_idle_) on_idle_();
    lk.lock();
    if (ended_ || !queue_.empty()) continue;
    if (next) {
      auto due = next->due;
      wake_.wait_until(lk, due);
    } else {
      wake_.wait(lk);
    }
  }
}

void Session::Execute(Item& item) {
  try {
    if (item.event) {
      Dispatch(*item.event);
    } else if (item.work) {
      item.work();
    }
  } catch (const SessionEnded&) {
    throw;
  } catch (const std::exception& e) {
    if (exception_handler_) {
      try {
        exception_handler_(e);
        return;
      } catch (const SessionEnded&) {
        throw;
      } catch (...) {
      }
    }
    ShowNotice(e.what());
  } catch (...) {
    ShowNotice("Erro desconhecido no servidor.");
  }
}

bool Session::InModalScope(const Control* control) const {
  if (modal_stack_.empty()) return true;
  const Form* top = modal_stack_.back();
  for (const Control* c = control; c; c = c->Parent()) {
    if (c == top) return true;
    if (!c->Parent()) {
      const auto* form = dynamic_cast<const Form*>(c);
      return form && form->ShownOver(top);
    }
  }
  return false;
}

void Session::Dispatch(const ClientEvent& ev) {
  ack_seq_ = std::max(ack_seq_, ev.seq);
  for (const auto& [id, value] : ev.sync) {
    Control* c = FindControl(id);
    if (c && c->AcceptsInput() && InModalScope(c)) c->ApplyClientValue(value);
  }
  Control* target = FindControl(ev.target);
  if (!target || !target->Reachable() || !InModalScope(target)) {
    ++refused_;
    return;
  }
  target->HandleEvent(ev);
}

void Session::RunUntil(const std::function<bool()>& done) {
  ++loop_depth_;
  try {
    while (!done()) {
      Item item = WaitNext();
      Execute(item);
    }
  } catch (...) {
    --loop_depth_;
    throw;
  }
  --loop_depth_;
}

void Session::SetExceptionHandler(std::function<void(const std::exception&)> handler) {
  exception_handler_ = std::move(handler);
}

void Session::SetOnIdle(std::function<void()> fn) { on_idle_ = std::move(fn); }

}  // namespace orv::web
