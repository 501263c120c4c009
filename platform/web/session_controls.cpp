// The registry of the session's controls and forms, and the stack of modal forms.
#include "platform/web/session.h"

#include "platform/web/control.h"
#include "platform/web/form.h"

namespace orv::web {

Form* Session::FindForm(const std::string& name) const {
  for (Form* f : forms_) {
    if (f->Name() == name) return f;
  }
  return nullptr;
}

Control* Session::FindControl(const std::string& id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

std::string Session::Register(Control* control) {
  std::string id = "c" + std::to_string(next_control_++);
  controls_.emplace(id, control);
  return id;
}

void Session::Unregister(Control* control) {
  controls_.erase(control->Id());
  // A control hidden or sent whole since it was marked is still listed, its flag already cleared.
  std::erase(dirty_, control);
  for (auto& op : ops_) {
    if (op.control == control) op.control = nullptr;
  }
}

void Session::PushModal(Form* form) { modal_stack_.push_back(form); }

void Session::PopModal(Form* form) { std::erase(modal_stack_, form); }

void Session::ForgetForm(Form* form) {
  std::erase(forms_, form);
  std::erase(modal_stack_, form);
}

}  // namespace orv::web
