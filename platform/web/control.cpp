/*
 * Keeps the tree of controls on the server and tracks what has to be sent to the browser. A
 * control registers with its session for an id, goes out whole through Serialize, and from then on
 * reports changes through Changed. A container has two lists: owned_ decides lifetime, while
 * children_ holds what is shown, in order, and may include guests owned elsewhere. Additions and
 * removals are queued in the session only when the container or control concerned was already
 * sent.
 */
#include "platform/web/control.h"

#include <algorithm>
#include <cstdio>

#include "platform/web/form.h"
#include "platform/web/json_out.h"
#include "platform/web/session.h"
#include "platform/base/collate.h"

namespace orv::web {

namespace {


}  // namespace

std::string CssColor(int color) {
  if (color < 0) return {};
  char buf[8];
  // The low byte is red and the third is blue: 0x0080ff gives "#ff8000". The buffer holds exactly
  // "#", six digits and the terminator.
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
  return buf;
}

Control::Control(Container* parent, std::string name)
    : session_(parent ? parent->session_ : &Session::Current()), parent_(parent), name_(std::move(name)) {
  id_ = session_->Register(this);
}

Control::~Control() {
  // The parent must hear of it while the id and sent flag can still be read, since Forget uses
  // both to queue the removal.
  if (parent_) parent_->Forget(this);
  session_->Unregister(this);
}

Form* Control::OwnerForm() const { return parent_ ? parent_->OwnerForm() : nullptr; }

void Control::Changed() {
  // An unsent control needs no mark, because Serialize will write its full state; a dirty one has
  // already been reported to the session.
  if (sent_ && !dirty_) {
    dirty_ = true;
    session_->MarkDirty(this);
  }
}

// Used when a subtree leaves the page: changes made to it meanwhile are not reported, and it must
// be serialized whole to appear again.
void Control::MarkUnsent() {
  sent_ = false;
  dirty_ = false;
  MarkChildrenUnsent();
}

void Control::SetVisible(bool v) {
  if (visible_ != v) {
    visible_ = v;
    Changed();
  }
}

void Control::SetEnabled(bool v) {
  if (enabled_ != v) {
    enabled_ = v;
    Changed();
  }
}

// Focus is a one-time operation and not part of the state, so WriteState does not repeat it.
void Control::SetFocus() {
  JsonOut op;
  op.Obj().Field("op", "focus").Field("id", id_).EndObj();
  session_->QueueOp(op.Take());
}

void Control::SetHint(const std::string& hint) {
  if (hint_ != hint) {
    hint_ = hint;
    Changed();
  }
}

void Control::SetColor(int color) {
  if (color_ != color) {
    color_ = color;
    Changed();
  }
}

void Control::SetWidth(int px) {
  if (width_ != px) {
    width_ = px;
    Changed();
  }
}

void Control::SetHeight(int px) {
  if (height_ != px) {
    height_ = px;
    Changed();
  }
}

void Control::SetAlign(Align a) {
  if (align_ != a) {
    align_ = a;
    Changed();
  }
}

void Control::AddCls(const std::string& cls) {
  if (!HasCls(cls)) {
    cls_.push_back(cls);
    Changed();
  }
}

void Control::RemoveCls(const std::string& cls) {
  auto it = std::find(cls_.begin(), cls_.end(), cls);
  if (it != cls_.end()) {
    cls_.erase(it);
    Changed();
  }
}

bool Control::HasCls(const std::string& cls) const { return std::find(cls_.begin(), cls_.end(), cls) != cls_.end(); }

// One hidden or disabled ancestor is enough for false, as is a form that is not showing. The walk
// ends in true only at a form without a parent; a form placed inside another control also needs
// everything above it to pass.
bool Control::Reachable() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_ || !c->enabled_) return false;
    if (auto* form = dynamic_cast<const Form*>(c)) {
      if (!form->Showing()) return false;
      if (!c->parent_) return true;
    }
  }
  return false;  // not on any form
}

void Control::WriteState(JsonOut& out) {
  out.Field("n", name_);
  if (!visible_) out.Field("hidden", true);
  if (!enabled_) out.Field("disabled", true);
  if (!hint_.empty()) out.Field("hint", hint_);
  if (color_ >= 0) out.Field("color", CssColor(color_));
  if (width_ > 0) out.Field("w", width_);
  if (height_ > 0) out.Field("h", height_);
  if (align_ == Align::Client) out.Field("fill", true);
  if (!cls_.empty()) out.Field("cls", cls_);
  std::vector<const char*> events;
  ListEvents(events);
  if (!events.empty()) {
    out.Key("ev").Arr();
    for (const char* e : events) out.Str(e);
    out.EndArr();
  }
  WriteProps(out);
  // Cleared once the state is written, so that the next change is reported again.
  dirty_ = false;
}

void Control::Serialize(JsonOut& out) {
  out.Obj().Field("id", id_).Field("k", Kind());
  out.Key("p").Obj();
  WriteState(out);
  out.EndObj();
  sent_ = true;
  SerializeChildren(out);
  out.EndObj();
}

Container::~Container() {
  // Makes Forget skip the removal message for each child, since the container's own removal covers
  // them.
  destroying_ = true;
  // Children go first, last made first, while this container is still whole.
  while (!owned_.empty()) {
    std::unique_ptr<Control> child = std::move(owned_.back());
    // The child leaves the list before it is destroyed, so its destructor never runs in the middle
    // of a change to owned_.
    owned_.pop_back();
    child.reset();
  }
  // Owned children shown here have already taken themselves out through Forget, so guests remain.
  // They outlive the container and must not call back into it from their destructors.
  for (Control* guest : children_) guest->parent_ = nullptr;
  children_.clear();
}

void Container::Adopt(std::unique_ptr<Control> child) {
  Control* raw = child.get();
  owned_.push_back(std::move(child));
  children_.push_back(raw);
  // If this container has not been sent yet, the child simply goes out with it in
  // SerializeChildren.
  if (Sent()) GetSession().QueueNew(raw);
}

void Container::Insert(Control* guest) {
  if (guest->parent_ == this) return;
  // Leaving the old parent queues the removal and marks the guest unsent, so it can be sent as new
  // here. Ownership does not move. Remove also clears parent_, so the new parent is set
  // afterwards.
  if (guest->parent_) guest->parent_->Remove(guest);
  guest->parent_ = this;
  children_.push_back(guest);
  if (Sent()) GetSession().QueueNew(guest);
}

// Takes the control off the page without destroying it; if this container owns it, it stays in
// owned_.
void Container::Remove(Control* guest) {
  auto it = std::find(children_.begin(), children_.end(), guest);
  if (it == children_.end()) return;
  children_.erase(it);
  guest->parent_ = nullptr;
  if (guest->Sent()) {
    GetSession().QueueRemove(guest->Id());
    guest->MarkUnsent();
  }
}

void Container::Forget(Control* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  if (!destroying_ && child->Sent()) GetSession().QueueRemove(child->Id());
}

void Container::Destroy(Control* child) {
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == child; });
  if (it == owned_.end()) return;
  // The slot is emptied and erased before the child dies, because its destructor can come back to
  // this container through Forget. A child not owned here is ignored.
  std::unique_ptr<Control> doomed = std::move(*it);
  owned_.erase(it);
  doomed.reset();
}

void Container::FreeLater(Control* child) { GetSession().FreeControlLater(this, child); }

// Visits each control before its descendants. `fn` must not add or remove children, as the loop
// runs directly over children_.
void Container::ForEach(const std::function<void(Control&)>& fn) const {
  for (Control* c : children_) {
    fn(*c);
    if (auto* box = dynamic_cast<Container*>(c)) box->ForEach(fn);
  }
}

Control* Container::FindComponent(const std::string& name) const {
  Control* found = nullptr;
  ForEach([&](Control& c) {
    // ForEach cannot stop early, so the test on `found` keeps the first match when names repeat.
    if (!found && SameText(c.Name(), name)) found = &c;
  });
  return found;
}

void Container::SerializeChildren(JsonOut& out) {
  out.Key("c").Arr();
  for (Control* c : children_) c->Serialize(out);
  out.EndArr();
}

void Container::MarkChildrenUnsent() {
  for (Control* c : children_) c->MarkUnsent();
}

}  // namespace orv::web
