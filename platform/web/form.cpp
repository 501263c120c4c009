/*
 * Carries a form from its registration with the session through display and closing to its modal
 * result. Show and ShowModal both go through Display, which marks the form as showing and queues
 * it for the page. A close asked for by the page, by code or by a modal result goes through Close,
 * where OnClose can change the action. ShowModal waits in the session's nested loop on showing_
 * and modal_result_, so handlers end the wait by changing these.
 */
#include "platform/web/form.h"

#include <algorithm>
#include <stdexcept>

#include "platform/web/json_out.h"
#include "platform/web/protocol.h"
#include "platform/web/session.h"

namespace orv::web {

Form::Form(std::string name) : Container(nullptr, std::move(name)) { GetSession().forms_.push_back(this); }

Form::~Form() {
  Session& s = GetSession();
  if (showing_ && !Parent() && Sent()) s.QueueRemove(Id());
  s.PopModal(this);
  s.ForgetForm(this);
}

void Form::SetCaption(const std::string& caption) {
  if (caption_ != caption) {
    caption_ = caption;
    Changed();
  }
}

void Form::SetBorderVisible(bool border) {
  if (border_ != border) {
    border_ = border;
    Changed();
  }
}

void Form::SetNavigationKeys(bool on) {
  if (navigation_keys_ != on) {
    navigation_keys_ = on;
    Changed();
  }
}

void Form::SetMaximized(bool on) {
  if (maximized_ != on) {
    maximized_ = on;
    Changed();
  }
}

// Only stores the value: ShowModal's wait notices it and calls Close from there, outside the
// handler that set it. ShowModal resets it on entry, so a result set earlier is lost.
void Form::SetModalResult(int result) { modal_result_ = result; }

void Form::ShowMask(const std::string& text) {
  if (mask_ != text) {
    mask_ = text;
    Changed();
  }
}

void Form::HideMask() { ShowMask(""); }

void Form::Display(const char* mode) {
  bool was_showing = showing_;
  showing_ = true;
  closing_ = false;
  if (OnShow) {
    Session::FormAtWork work(GetSession(), this);
    OnShow();
  }
  if (Parent()) {
    // Placed in a container: the container's tree carries it.
    if (!Sent() && Parent()->Sent()) GetSession().QueueNew(this);
  } else if (!was_showing || !Sent()) {
    GetSession().QueueFormDisplay(this, mode);
  }
  if (OnAfterShow) {
    // The posted call may run after the form is gone or hidden; the guard is tested first because
    // the other two tests read the form itself.
    auto guard = Guard();
    GetSession().Post(
        [this, guard] {
          if (!guard.expired() && showing_ && OnAfterShow) OnAfterShow();
        },
        Id());
  }
}

void Form::BecomeMain() { Display("main"); }

void Form::Show() {
  modal_ = false;
  const auto& modais = GetSession().ModalForms();
  shown_over_ = modais.empty() ? nullptr : modais.back();
  shown_over_alive_ = modais.empty() ? std::weak_ptr<void>() : modais.back()->Guard();
  Display("window");
}

void Form::SetOwner(const Form* owner) {
  owner_ = owner;
  owner_alive_ = owner ? owner->Guard() : std::weak_ptr<void>();
}

// Example: a box shown over modal form A answers true for A and false for a form B opened later on
// top of A. Once A has closed it answers true for B as well.
bool Form::ShownOver(const Form* modal) const {
  if (!showing_ || modal_ || !shown_over_) return false;
  // The modal form it stood over has closed (a register that closes after its "saved" box): the window
  // stays reachable, or it could never be closed.
  if (shown_over_alive_.expired() || !shown_over_->IsModal() || !shown_over_->Showing()) return true;
  return shown_over_ == modal;
}

int Form::ShowModal() {
  Session& s = GetSession();
  if (showing_ && modal_) throw std::logic_error("o formulário " + Name() + " já está aberto");
  modal_ = true;
  modal_result_ = mrNone;
  s.PushModal(this);
  Display("modal");
  auto guard = Guard();
  try {
    for (;;) {
      s.RunUntil([&] { return guard.expired() || !showing_ || modal_result_ != mrNone; });
      // The form was destroyed during the wait, so no member may be touched from here on.
      if (guard.expired()) return mrCancel;
      if (!showing_) break;
      // Kept aside because an OnClose handler may set another result; the one that ended the wait
      // is returned.
      int result = modal_result_;
      Close();  // OnClose may keep the form open, clearing the result
      if (!showing_) {
        modal_result_ = result;
        break;
      }
    }
  } catch (...) {
    if (!guard.expired()) s.PopModal(this);
    throw;
  }
  s.PopModal(this);
  modal_ = false;
  if (modal_result_ == mrNone) modal_result_ = mrCancel;
  return modal_result_;
}

void Form::Hide() {
  if (!showing_) return;
  showing_ = false;
  Session& s = GetSession();
  if (Parent()) {
    Parent()->Remove(this);
  } else if (Sent()) {
    s.QueueRemove(Id());
    MarkUnsent();
  }
}

void Form::Close() {
  if (closing_ || !showing_) return;
  // Stops a Close called from inside OnClose from running the handler again.
  closing_ = true;
  CloseAction action = free_on_close_ ? CloseAction::Free : CloseAction::Hide;
  if (OnClose) OnClose(action);
  closing_ = false;
  if (action == CloseAction::None) {
    // Without this reset the old result would end ShowModal's wait at once and call Close again,
    // over and over.
    if (modal_) modal_result_ = mrNone;
    return;
  }
  if (modal_ && modal_result_ == mrNone) modal_result_ = mrCancel;
  Hide();
  if (action == CloseAction::Free) GetSession().FreeForm(this);
  // The windows it owns go with it.
  const std::vector<Form*> forms = GetSession().Forms();
  for (Form* f : forms) {
    // The guard is needed besides the pointer: a new form could be allocated at the address of a
    // dead owner and match by chance.
    if (f != this && f->owner_ == this && !f->owner_alive_.expired()) f->Close();
  }
}

void Form::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "close") {
    Close();
  } else if (ev.name == "key" && OnShortcut &&
             std::find(shortcuts_.begin(), shortcuts_.end(), ev.value) != shortcuts_.end()) {
    OnShortcut(ev.value);
  }
}

// Apart from the caption, a property is written only when it differs from its default.
void Form::WriteProps(JsonOut& out) const {
  out.Field("caption", caption_);
  if (!border_) out.Field("noborder", true);
  if (maximized_) out.Field("maximized", true);
  if (navigation_keys_) out.Field("nav", true);
  if (!mask_.empty()) out.Field("mask", mask_);
  if (!shortcuts_.empty()) {
    out.Key("keys").Arr();
    for (const auto& k : shortcuts_) out.Str(k);
    out.EndArr();
  }
}

}  // namespace orv::web
