/*
 * Carries the choice of an entry from the browser to the action behind it, and changes of an
 * action back to the controls that show it. A MenuControl holds a tree of items and writes it as
 * JSON; an "item" event comes back with a path of positions in that tree, which HandleEvent checks
 * level by level before it runs the action or OnItemClick. The other way, an action's setters call
 * Notify, which reaches the controls registered through ItemsChanged. Items hold plain pointers to
 * their actions, so the actions must outlive them.
 */
#include "platform/web/menus.h"

#include <algorithm>
#include <set>

#include "platform/web/json_out.h"
#include "platform/web/protocol.h"
#include "platform/web/session.h"
#include "platform/base/collate.h"

namespace orv::web {

namespace {


// Gathers the actions of a whole subtree. The set keeps an action offered by several items from
// being watched several times in one pass.
void CollectActions(const MenuItem& item, std::set<TAction*>& out) {
  if (item.Action()) out.insert(item.Action());
  for (const auto& c : item.Items()) CollectActions(*c, out);
}

}  // namespace

// --- TAction -------------------------------------------------------------------------------------

TAction::TAction(std::string name, std::string caption, int tag)
    : name_(std::move(name)), caption_(std::move(caption)), tag_(tag) {}

void TAction::SetCaption(const std::string& caption) {
  if (caption_ != caption) {
    caption_ = caption;
    Notify();
  }
}

void TAction::SetVisible(bool v) {
  if (visible_ != v) {
    visible_ = v;
    Notify();
  }
}

void TAction::SetEnabled(bool v) {
  if (enabled_ != v) {
    enabled_ = v;
    Notify();
  }
}

void TAction::SetImageIndex(int index) {
  if (image_index_ != index) {
    image_index_ = index;
    Notify();
  }
}

void TAction::SetHint(const std::string& hint) {
  if (hint_ != hint) {
    hint_ = hint;
    Notify();
  }
}

void TAction::SetChecked(bool v) {
  if (checked_ != v) {
    checked_ = v;
    Notify();
  }
}

// The state is tested here again, so callers other than a menu meet the same rule. The veto hook
// starts from allow = true and has to clear it to stop the action; an action without OnExecute
// still counts as run.
bool TAction::Execute() {
  if (!visible_ || !enabled_) return false;
  bool allow = true;
  if (OnVeto) OnVeto(*this, allow);
  if (!allow) return false;
  if (OnExecute) OnExecute(*this);
  return true;
}

void TAction::Watch(std::weak_ptr<void> alive, std::function<void()> changed) {
  // Watchers whose control is gone are dropped here, when a new one registers; until then Notify
  // just skips them.
  std::erase_if(watchers_, [](const auto& w) { return w.first.expired(); });
  watchers_.emplace_back(std::move(alive), std::move(changed));
}

void TAction::Notify() {
  // Works on a copy because a callback may call Watch on this same action, which would change the
  // vector under the loop. Expiry is tested just before each call, so a control destroyed by an
  // earlier callback is passed over.
  auto watchers = watchers_;
  for (auto& [alive, changed] : watchers) {
    if (!alive.expired()) changed();
  }
}

TAction& TActionList::Add(const std::string& name, const std::string& caption, int tag) {
  actions_.push_back(std::make_unique<TAction>(name, caption, tag));
  return *actions_.back();
}

TAction* TActionList::Find(const std::string& name) const {
  for (const auto& a : actions_) {
    if (SameText(a->Name(), name)) return a.get();
  }
  return nullptr;
}

// --- MenuItem ------------------------------------------------------------------------------------

MenuItem::MenuItem(std::string caption, TAction* action) : caption_(std::move(caption)), action_(action) {}

MenuItem& MenuItem::Add(const std::string& caption) {
  items_.push_back(std::make_unique<MenuItem>(caption));
  return *items_.back();
}

MenuItem& MenuItem::Add(TAction& action) {
  items_.push_back(std::make_unique<MenuItem>("", &action));
  return *items_.back();
}

// A caption of the item's own wins over the action's; an empty one follows the action, later
// changes included.
std::string MenuItem::Caption() const { return caption_.empty() && action_ ? action_->Caption() : caption_; }

// The item and its action can each hide the entry, so SetVisible(true) on the item does not show a
// hidden action.
bool MenuItem::Visible() const { return visible_ && (!action_ || action_->Visible()); }

bool MenuItem::Enabled() const { return enabled_ && (!action_ || action_->Enabled()); }

int MenuItem::ImageIndex() const { return image_index_ < 0 && action_ ? action_->ImageIndex() : image_index_; }

// --- MenuControl ---------------------------------------------------------------------------------

MenuControl::MenuControl(Container* parent, std::string name) : Control(parent, std::move(name)) {}

MenuItem& MenuControl::Add(const std::string& caption) {
  MenuItem& item = root_.Add(caption);
  ItemsChanged();
  return item;
}

MenuItem& MenuControl::Add(TAction& action) {
  MenuItem& item = root_.Add(action);
  ItemsChanged();
  return item;
}

// Needed after changes made directly on nested items, which know nothing of their control. Guard
// is the lifetime token that lets Notify skip the callback, and its captured this, once it
// expires.
void MenuControl::ItemsChanged() {
  std::set<TAction*> actions;
  CollectActions(root_, actions);
  for (TAction* a : actions) a->Watch(Guard(), [this] { Changed(); });
  Changed();
}

// Walks down one position per dotted part: "0.2.1" is the second child of the third child of the
// first entry. Visibility is not looked at here; HandleEvent does that.
MenuItem* MenuControl::ItemAt(const std::string& path) {
  MenuItem* item = &root_;
  size_t pos = 0;
  int depth = 0;
  while (pos <= path.size()) {
    size_t dot = path.find('.', pos);
    std::string part = path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // Rejects "", "1." and ".2" through the empty part, and signs or letters through the digit
    // test. At most six digits keeps stoul within range, so it cannot throw.
    if (part.empty() || part.size() > 6 || !std::all_of(part.begin(), part.end(), ::isdigit)) return nullptr;
    size_t index = std::stoul(part);
    // The depth limit is the one WriteItems uses, so a level that was not sent cannot be chosen.
    if (index >= item->Items().size() || ++depth > max_depth_) return nullptr;
    item = item->Items()[index].get();
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  return item == &root_ ? nullptr : item;
}

void MenuControl::HandleEvent(const ClientEvent& ev) {
  if (ev.name != "item") return;
  // Every level on the way must be shown and enabled: the browser may send a path it was never offered.
  MenuItem* item = &root_;
  bool offered = !ev.value.empty();
  size_t pos = 0;
  while (offered) {
    size_t dot = ev.value.find('.', pos);
    // Looks up each prefix in turn: "0.2.1" is tested as "0", "0.2" and "0.2.1", so a hidden or
    // disabled folder also blocks what lies below it.
    MenuItem* next = ItemAt(ev.value.substr(0, dot));
    if (!next || !next->Visible() || !next->Enabled()) offered = false;
    // May store null, but offered is then false, which ends the loop and refuses the event before
    // item is used.
    item = next;
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  if (!offered || !item || item->Caption() == "-") {
    ++refused_;
    return;
  }
  if (TAction* action = item->Action()) {
    // A veto also counts as a refusal, as does a state that fails Execute's own test.
    if (!action->Execute()) ++refused_;
  } else if (OnItemClick) {
    OnItemClick(*item);
  }
}

void MenuControl::WriteItems(JsonOut& out, const MenuItem& item, int depth) const {
  out.Key("items").Arr();
  for (const auto& c : item.Items()) {
    out.Obj().Field("t", c->Caption());
    // Hidden entries are still written, which keeps positions in the array equal to the indexes
    // ItemAt takes.
    if (!c->Visible()) out.Field("hidden", true);
    if (!c->Enabled()) out.Field("disabled", true);
    if (c->ImageIndex() >= 0) out.Field("image", c->ImageIndex());
    if (c->Checked()) out.Field("checked", true);
    if (c->Action()) out.Field("act", true);
    // The root's children are depth 0, so a limit of 3 writes depths 0, 1 and 2, and a limit of 1
    // leaves out submenus altogether.
    if (!c->Items().empty() && depth + 1 < max_depth_) WriteItems(out, *c, depth + 1);
    out.EndObj();
  }
  out.EndArr();
}

void MenuControl::WriteProps(JsonOut& out) const { WriteItems(out, root_, 0); }

MainMenu::MainMenu(Container* parent, std::string name) : MenuControl(parent, std::move(name)) { max_depth_ = 3; }

PopupMenu::PopupMenu(Container* parent, std::string name) : MenuControl(parent, std::move(name)) {}

// Opening is a one-time operation queued on the session, not a property, so it is not repeated
// when the control's properties are written again.
void PopupMenu::Popup(int x, int y) {
  JsonOut op;
  op.Obj().Field("op", "popup").Field("id", Id()).Field("x", x).Field("y", y).EndObj();
  GetSession().QueueOp(op.Take());
}

MenuButton::MenuButton(Container* parent, std::string name, std::string caption)
    : MenuControl(parent, std::move(name)), caption_(std::move(caption)) {}

void MenuButton::SetCaption(const std::string& caption) {
  if (caption_ != caption) {
    caption_ = caption;
    Changed();
  }
}

void MenuButton::SetImageIndex(int index) {
  if (image_index_ != index) {
    image_index_ = index;
    Changed();
  }
}

void MenuButton::WriteProps(JsonOut& out) const {
  out.Field("text", caption_);
  if (image_index_ >= 0) out.Field("image", image_index_);
  MenuControl::WriteProps(out);
}

TreeView::TreeView(Container* parent, std::string name) : MenuControl(parent, std::move(name)) {}

void TreeView::SetFilterBox(bool on) {
  if (filter_ != on) {
    filter_ = on;
    Changed();
  }
}

void TreeView::WriteProps(JsonOut& out) const {
  if (filter_) out.Field("filter", true);
  MenuControl::WriteProps(out);
}

ToolBar::ToolBar(Container* parent, std::string name) : MenuControl(parent, std::move(name)) { max_depth_ = 1; }

}  // namespace orv::web
