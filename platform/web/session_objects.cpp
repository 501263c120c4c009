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

void* Session::FindSingle(std::type_index type) const {
  for (const auto& e : singles_) {
    if (e.type == type) return e.object;
  }
  return nullptr;
}

void Session::AddSingle(std::type_index type, void* object, void (*destroy)(void*), bool is_form) {
  singles_.push_back(SingleEntry{type, object, destroy, is_form});
}

void Session::FreeForm(Form* form) {
  void* object = dynamic_cast<void*>(form);
  for (auto it = singles_.begin(); it != singles_.end(); ++it) {
    if (it->object == object) {
      free_later_.emplace_back(it->object, it->destroy);
      singles_.erase(it);
      return;
    }
  }
  for (auto it = adopted_.begin(); it != adopted_.end(); ++it) {
    if (it->get() == form) {
      free_later_.emplace_back(it->release(), [](void* p) { delete static_cast<Form*>(p); });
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
    for (auto& [object, destroy] : objects) destroy(object);
  }
}

void Session::DestroyAll() {
  free_controls_later_.clear();
  for (auto& [object, destroy] : free_later_) destroy(object);
  free_later_.clear();
  modal_stack_.clear();
  // Forms before the data modules whose fields they show.
  for (auto it = singles_.rbegin(); it != singles_.rend();) {
    if (it->is_form) {
      SingleEntry e = *it;
      singles_.erase(std::next(it).base());
      e.destroy(e.object);
      it = singles_.rbegin();
    } else {
      ++it;
    }
  }
  main_form_.reset();
  adopted_.clear();
  while (!singles_.empty()) {
    SingleEntry e = singles_.back();
    singles_.pop_back();
    e.destroy(e.object);
  }
  std::lock_guard lk(mutex_);
  timers_.clear();
}

}  // namespace orv::web
