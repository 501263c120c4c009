// Actions and the controls that offer them: the main menu bar (three levels), pop-up menus, menu buttons
// with a drop-down, trees and toolbars. Every item runs an action; the server runs it only while the
// action is visible and enabled and its veto hook allows it, whatever the browser sends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/control.h"

namespace orv::web {

class TAction {
 public:
  TAction(std::string name, std::string caption, int tag = 0);
  TAction(const TAction&) = delete;
  TAction& operator=(const TAction&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  // A check mark beside the action's entries.
  bool Checked() const { return checked_; }
  void SetChecked(bool v);

  std::function<void(TAction&)> OnExecute;
  // Runs before OnExecute; clearing `allow` stops the action (a permission check, a pending edit).
  std::function<void(TAction&, bool& allow)> OnVeto;

  // Runs the action when it is visible, enabled and not vetoed; false otherwise.
  bool Execute();

  // Controls showing the action hear of its changes while `alive` lasts.
  void Watch(std::weak_ptr<void> alive, std::function<void()> changed);

 private:
  void Notify();
  std::string name_;
  std::string caption_;
  int tag_;
  bool visible_ = true;
  bool enabled_ = true;
  int image_index_ = -1;
  std::string hint_;
  bool checked_ = false;
  std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> watchers_;
};

// Owns a form's or a data module's actions.
class TActionList {
 public:
  TAction& Add(const std::string& name, const std::string& caption, int tag = 0);
  TAction* Find(const std::string& name) const;  // names compare without regard to case
  const std::vector<std::unique_ptr<TAction>>& Actions() const { return actions_; }

 private:
  std::vector<std::unique_ptr<TAction>> actions_;
};

// One entry of a menu, a tree or a toolbar: an action's caption and state, or a caption of its own
// (a submenu, a tree folder). A caption "-" is a separator.
class MenuItem {
 public:
  explicit MenuItem(std::string caption = "", TAction* action = nullptr);
  MenuItem& Add(const std::string& caption);
  MenuItem& Add(TAction& action);
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  std::string Caption() const;
  TAction* Action() const { return action_; }
  bool Visible() const;
  bool Enabled() const;
  void SetVisible(bool v) { visible_ = v; }
  void SetEnabled(bool v) { enabled_ = v; }
  int ImageIndex() const;
  void SetImageIndex(int index) { image_index_ = index; }
  bool Checked() const { return action_ && action_->Checked(); }
  void Clear() { items_.clear(); }

 private:
  std::string caption_;
  TAction* action_;
  bool visible_ = true;
  bool enabled_ = true;
  int image_index_ = -1;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

// The common part of the controls below: a tree of items whose chosen entry arrives as "item" with the
// entry's path ("0.2.1").
class MenuControl : public Control {
 public:
  MenuControl(Container* parent, std::string name);
  MenuItem& Items() { return root_; }
  MenuItem& Add(const std::string& caption);
  MenuItem& Add(TAction& action);
  // Call after building or changing the items: the control shows them and hears of their actions.
  void ItemsChanged();
  // The entry at `path`, or nullptr.
  MenuItem* ItemAt(const std::string& path);
  // Choices refused because the entry (or one above it) was hidden or disabled, or did not exist.
  int RefusedItems() const { return refused_; }
  // Runs when an entry without an action is chosen (tree folders, plain items).
  std::function<void(MenuItem&)> OnItemClick;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void WriteItems(JsonOut& out, const MenuItem& item, int depth) const;
  // Levels shown (the main menu keeps three).
  int max_depth_ = 8;

 private:
  MenuItem root_;
  int refused_ = 0;
};

class MainMenu : public MenuControl {
 public:
  MainMenu(Container* parent, std::string name);
  const char* Kind() const override { return "menubar"; }
};

// Shown at a point by Popup (a grid's context menu) or under its menu button.
class PopupMenu : public MenuControl {
 public:
  PopupMenu(Container* parent, std::string name);
  const char* Kind() const override { return "popup"; }
  void Popup(int x, int y);
};

// A button whose click opens its drop-down of items.
class MenuButton : public MenuControl {
 public:
  MenuButton(Container* parent, std::string name, std::string caption = "");
  const char* Kind() const override { return "menubutton"; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetImageIndex(int index);

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  std::string caption_;
  int image_index_ = -1;
};

class TreeView : public MenuControl {
 public:
  TreeView(Container* parent, std::string name);
  const char* Kind() const override { return "tree"; }
  void SetFilterBox(bool on);  // a search box above the tree that hides the entries it does not match

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  bool filter_ = false;
};

// A row of buttons, one per first-level item.
class ToolBar : public MenuControl {
 public:
  ToolBar(Container* parent, std::string name);
  const char* Kind() const override { return "toolbar"; }
};

}  // namespace orv::web
