// What changed since the last frame, sent to the browser as one update of ops.
#include "platform/web/session.h"

#include <algorithm>

#include "platform/web/control.h"
#include "platform/web/form.h"
#include "platform/web/json_out.h"
#include "platform/web/session_ops.h"

namespace orv::web {

std::string SimpleOp(const char* op, std::initializer_list<std::pair<const char*, std::string>> fields) {
  JsonOut j;
  j.Obj().Field("op", op);
  for (const auto& [k, v] : fields) j.Field(k, v);
  j.EndObj();
  return j.Take();
}

// Builds one frame: the states of changed controls first, then the queued ops in the order they
// were queued. Nothing is sent when there is neither an acknowledgement nor an op to carry.
void Session::Flush(bool with_ack) {
  JsonOut j;
  j.Obj().Field("t", "upd");
  bool any = false;
  // Each acknowledgement goes out once: with ack_seq_ at 7 and acked_ at 5 the frame carries 7,
  // and the next one carries none until a later event raises ack_seq_.
  if (with_ack && ack_seq_ > acked_) {
    j.Field("ack", ack_seq_);
    acked_ = ack_seq_;
    any = true;
  }
  j.Key("ops").Arr();
  std::vector<Control*> dirty;
  // The list is taken over before it is walked, so a control marked while states are being written
  // lands in the new list and waits for the next frame.
  dirty.swap(dirty_);
  for (Control* c : dirty) {
    if (!c->DirtyFlag()) continue;
    if (!c->Sent()) {
      c->ClearDirty();
      continue;
    }
    j.Obj().Field("op", "set").Field("id", c->Id()).Key("p").Obj();
    c->WriteState(j);
    j.EndObj().EndObj();
    any = true;
  }
  std::vector<PendingOp> ops;
  ops.swap(ops_);
  for (auto& op : ops) {
    switch (op.kind) {
      case PendingOp::kRaw:
        j.Raw(op.text);
        any = true;
        break;
      case PendingOp::kNew: {
        Control* c = op.control;
        // Unregister sets the control to null when it goes before the frame. A control already
        // sent would appear twice, and one whose parent the browser does not have has no place to
        // be inserted.
        if (!c || c->Sent() || !c->Parent() || !c->Parent()->Sent()) break;
        const auto& siblings = c->Parent()->Children();
        // The index is the position at the time of the frame, not of the queueing: the third child
        // goes out with index 2.
        int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), c) - siblings.begin());
        j.Obj().Field("op", "new").Field("parent", c->Parent()->Id()).Field("index", index).Key("w");
        c->Serialize(j);
        j.EndObj();
        any = true;
        break;
      }
      case PendingOp::kForm: {
        auto* form = static_cast<Form*>(op.control);
        // A form hidden again before the frame is dropped here, as is one that sits inside a
        // parent and so is no window of its own.
        if (!form || form->Sent() || !form->Showing() || form->Parent()) break;
        j.Obj().Field("op", "form").Field("mode", op.text).Key("w");
        form->Serialize(j);
        j.EndObj();
        any = true;
        break;
      }
    }
  }
  j.EndArr().EndObj();
  if (any) SendFrame(j.Take());
}

// Sends changes in the middle of an event without acknowledging it; WaitNext does that once the
// worker is idle.
void Session::Synchronize() { Flush(false); }

void Session::RenderAgain() {
  // The main form first, then the windows, the modal ones in the order they were opened.
  std::vector<std::pair<Form*, const char*>> shown;
  if (main_form_ && main_form_->Showing()) shown.emplace_back(main_form_.get(), "main");
  for (Form* f : forms_) {
    if (f != main_form_.get() && f->Showing() && !f->Parent() && !f->IsModal()) shown.emplace_back(f, "window");
  }
  for (Form* f : modal_stack_) {
    if (f->Showing() && !f->Parent()) shown.emplace_back(f, "modal");
  }
  for (auto& [form, mode] : shown) {
    // Without this the forms would still count as sent, and Flush would skip the display ops
    // queued here.
    form->MarkUnsent();
    QueueFormDisplay(form, mode);
  }
  // The new page numbers its events from 1.
  ack_seq_ = 0;
  // Had this stayed at 40, Flush would withhold the acknowledgement of the new page's events 1 to
  // 40.
  acked_ = 0;
  if (on_page_renewed_) on_page_renewed_();
}

void Session::OpenUrl(const std::string& url, const std::string& target) {
  QueueOp(SimpleOp("open", {{"url", url}, {"target", target}}));
}

void Session::ShowNotice(const std::string& text) { QueueOp(SimpleOp("notice", {{"text", text}})); }

void Session::MarkDirty(Control* control) { dirty_.push_back(control); }

void Session::QueueNew(Control* control) { ops_.push_back(PendingOp{PendingOp::kNew, control, {}}); }

// The op is built now from the id alone, so it still goes out after the control itself is gone.
void Session::QueueRemove(const std::string& id) { ops_.push_back(PendingOp{PendingOp::kRaw, nullptr, SimpleOp("del", {{"id", id}})}); }

void Session::QueueOp(std::string op_json) { ops_.push_back(PendingOp{PendingOp::kRaw, nullptr, std::move(op_json)}); }

void Session::QueueFormDisplay(Form* form, const char* mode) {
  ops_.push_back(PendingOp{PendingOp::kForm, form, mode});
}

}  // namespace orv::web
