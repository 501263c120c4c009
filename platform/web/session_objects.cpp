// What the session owns: its single objects, adopted forms, and what is freed once the worker is back at its top loop.
#include "platform/web/session.h"

#include "platform/web/control.h"
#include "platform/web/form.h"

namespace orv::web {

Form* Session::Adopt(std::unique_ptr<Form> form) {
  Form* raw = form.get();
  adopted_.push_back(std::move(form));
  return raw;
}

Session::Owned* Session::FindSingle(std::type_index type) const {
  for (const auto& e : singles_) {
    if (e.type == type) return e.owned.get();
  }
  return nullptr;
}

void Session::AddSingle(std::type_index type, std::unique_ptr<Owned> owned) {
  singles_.push_back(SingleEntry{type, std::move(owned)});
}

void Session::FreeForm(Form* form) {
  for (auto it = singles_.begin(); it != singles_.end(); ++it) {
    if (it->owned->AsForm() == form) {
      free_later_.push_back(std::move(it->owned));
      singles_.erase(it);
      return;
    }
  }
  for (auto it = adopted_.begin(); it != adopted_.end(); ++it) {
    if (it->get() == form) {
      free_later_.push_back(std::make_unique<OwnedAs<Form>>(std::move(*it)));
      adopted_.erase(it);
      return;
    }
  }
  // Owned by its caller (a report form on the caller's stack): only hidden.
}

void Session::FreeControlLater(Container* parent, Control* child) {
  free_controls_later_.push_back(PendingFree{parent->Guard(), parent, child});
}

void Session::FreePending() {
  if (loop_depth_ > 0) return;
  while (!free_controls_later_.empty() || !free_later_.empty()) {
    auto controls = std::move(free_controls_later_);
    free_controls_later_.clear();
    for (auto& p : controls) {
      if (!p.parent_alive.expired()) p.parent->Destroy(p.child);
    }
    auto objects = std::move(free_later_);
    free_later_.clear();
    for (auto& owned : objects) owned.reset();
  }
}

void Session::DestroyAll() {
  free_controls_later_.clear();
  for (auto& owned : free_later_) owned.reset();
  free_later_.clear();
  modal_stack_.clear();
  // Forms before the data modules whose fields they show.
  for (auto it = singles_.rbegin(); it != singles_.rend();) {
    if (it->owned->AsForm()) {
      std::unique_ptr<Owned> form = std::move(it->owned);
      singles_.erase(std::next(it).base());
      form.reset();
      it = singles_.rbegin();
    } else {
      ++it;
    }
  }
  main_form_.reset();
  adopted_.clear();
  while (!singles_.empty()) {
    std::unique_ptr<Owned> owned = std::move(singles_.back().owned);
    singles_.pop_back();
    owned.reset();
  }
  std::lock_guard lk(mutex_);
  timers_.clear();
}

}  // namespace orv::web
