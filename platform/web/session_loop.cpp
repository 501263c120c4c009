// The worker: the top event loop, the nested loops of modal waits, and dispatching events.
#include "platform/web/session_loop.h"

#include <algorithm>
#include <stdexcept>

#include "platform/web/control.h"
#include "platform/web/form.h"
#include "platform/web/session.h"

namespace orv::web {

namespace {

thread_local Session* t_current = nullptr;
// The part of the session its worker's loops serve alone (ServeOnlyWithin); null: all of it.
thread_local const Control* t_serve_only = nullptr;

}  // namespace

ServeOnlyWithin::ServeOnlyWithin(const Control& scope) : previous_(t_serve_only) { t_serve_only = &scope; }

ServeOnlyWithin::~ServeOnlyWithin() { t_serve_only = previous_; }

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
  // Held to a part of the session, the loop takes the first item that part may have; the rest wait.
  auto servable = [this]() {
    if (!t_serve_only) return queue_.begin();
    return std::find_if(queue_.begin(), queue_.end(), [this](const Item& item) {
      if (item.own) return true;
      if (item.event) return ServedWithin(item.event->target, *t_serve_only);
      // Work for no control may belong to any form.
      return !item.control.empty() && ServedWithin(item.control, *t_serve_only);
    });
  };
  std::unique_lock lk(mutex_);
  for (;;) {
    if (ended_) throw SessionEnded{};
    if (auto it = servable(); it != queue_.end()) {
      Item item = std::move(*it);
      queue_.erase(it);
      return item;
    }
    auto now = std::chrono::steady_clock::now();
    Timer* next = t_serve_only ? nullptr : NextTimer();
    if (next && next->due <= now) {
      next->due = now + next->interval;
      return Item{std::nullopt, next->tick, {}, false, 0};
    }
    // Idle: the browser gets what changed and the answer to its last event.
    lk.unlock();
    Flush(true);
    if (on_idle_) on_idle_();
    lk.lock();
    if (ended_ || servable() != queue_.end()) continue;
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
      Dispatch(*item.event, item.page == page_drawn_);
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

bool Session::ServedWithin(const std::string& id, const Control& scope) const {
  const Control* c = FindControl(id);
  while (c) {
    if (c == &scope) return true;
    if (c->Parent()) {
      c = c->Parent();
      continue;
    }
    if (c == MainForm()) return false;
    // A window standing on its own is served, one that goes with a form is held as that form is.
    const auto* window = dynamic_cast<const Form*>(c);
    c = window && !window->owner_alive_.expired() ? window->owner_ : nullptr;
    if (!c) return true;
  }
  return true;  // gone: refused by Dispatch, dropped by the work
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

void Session::Dispatch(const ClientEvent& ev, bool current) {
  if (current) ack_seq_ = std::max(ack_seq_, ev.seq);
  for (const auto& [id, value] : ev.sync) {
    Control* c = FindControl(id);
    if (c && c->AcceptsInput() && InModalScope(c)) c->ApplyClientValue(value);
  }
  Control* target = FindControl(ev.target);
  if (!target || !target->Reachable() || !InModalScope(target)) {
    ++refused_;
    return;
  }
  FormAtWork work(*this, target->OwnerForm());
  target->HandleEvent(ev);
}

Session::FormAtWork::FormAtWork(Session& session, Form* form) : session_(session) { session_.at_work_.push_back(form); }

Session::FormAtWork::~FormAtWork() { session_.at_work_.pop_back(); }

Form* Session::HostedFormAtWork() const {
  for (auto it = at_work_.rbegin(); it != at_work_.rend(); ++it) {
    if (*it && (*it)->Parent()) return *it;
  }
  return nullptr;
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

void Session::SetOnPageRenewed(std::function<void()> fn) { on_page_renewed_ = std::move(fn); }

}  // namespace orv::web
