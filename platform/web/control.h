// The widget tree: every control is a plain C++ object owned by its parent container; the session mirrors
// its state to the browser (a control marks itself changed, the session sends what changed).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::web {

class Container;
class Form;
class JsonOut;
class Session;
struct ClientEvent;

// How a control sits in its parent: in the flow, or stretched over the space left (flex 1).
enum class Align { None, Client };

class Control {
 public:
  Control(Container* parent, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The browser's name for the control ("c12"), unique in the session.
  const std::string& Id() const { return id_; }
  const std::string& Name() const { return name_; }
  Container* Parent() const { return parent_; }
  Session& GetSession() const { return *session_; }
  // The form the control belongs to (itself for a form).
  virtual Form* OwnerForm() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  // A colour as a number whose low byte is red, then green, then blue; -1 for none.
  int Color() const { return color_; }
  void SetColor(int color);
  int Width() const { return width_; }
  void SetWidth(int px);
  int Height() const { return height_; }
  void SetHeight(int px);
  Align GetAlign() const { return align_; }
  void SetAlign(Align a);
  // Browser style classes ("btn-silver", "sem-borda").
  void AddCls(const std::string& cls);
  void RemoveCls(const std::string& cls);
  bool HasCls(const std::string& cls) const;

  // True when the user can reach the control: it and every container above it are visible and enabled,
  // and its form is shown. Events aimed at an unreachable control are refused.
  bool Reachable() const;
  // Reachable and not read-only: a typed value may be taken.
  virtual bool AcceptsInput() const { return Reachable(); }

  // A token that expires with the control; work posted for later checks it first.
  std::weak_ptr<void> Guard() const { return alive_; }

  // Protocol, used by the session.
  virtual const char* Kind() const = 0;
  void Serialize(JsonOut& out);
  void WriteState(JsonOut& out);
  virtual void HandleEvent(const ClientEvent& ev) {}
  // A value typed in the browser, taken before the event that carried it.
  virtual void ApplyClientValue(const std::string& value) {}
  bool Sent() const { return sent_; }
  void MarkUnsent();
  bool DirtyFlag() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 protected:
  // Tells the session that the browser's copy is stale.
  void Changed();
  // Stores `value` in `slot`; true when it differed (the caller then calls Changed).
  template <class T>
  static bool Assign(T& slot, const T& value) {
    if (slot == value) return false;
    slot = value;
    return true;
  }
  // Writes the control's own properties (after the common ones).
  virtual void WriteProps(JsonOut& out) const {}
  // Adds the names of the events the browser must send at once.
  virtual void ListEvents(std::vector<const char*>& events) const {}
  virtual void SerializeChildren(JsonOut& out) {}
  virtual void MarkChildrenUnsent() {}

 private:
  friend class Container;
  friend class Form;
  Session* session_;
  Container* parent_;
  std::string id_;
  std::string name_;
  bool visible_ = true;
  bool enabled_ = true;
  int tag_ = 0;
  std::string hint_;
  int color_ = -1;
  int width_ = 0;
  int height_ = 0;
  Align align_ = Align::None;
  std::vector<std::string> cls_;
  bool sent_ = false;
  bool dirty_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A control that holds others. It owns the controls made with Add; a form placed in it (Insert) stays owned
// by whoever owns the form.
class Container : public Control {
 public:
  using Control::Control;
  ~Container() override;

  template <class T, class... A>
  T* Add(A&&... args) {
    auto owned = std::unique_ptr<T>(new T(this, std::forward<A>(args)...));
    T* raw = owned.get();
    Adopt(std::move(owned));
    return raw;
  }
  void Insert(Control* guest);
  void Remove(Control* guest);
  // Destroys an owned child once the event being handled is over.
  void FreeLater(Control* child);

  const std::vector<Control*>& Children() const { return children_; }
  // Every control below this one, depth first, forms placed inside included.
  void ForEach(const std::function<void(Control&)>& fn) const;
  // The control named `name` below this one (names compare without regard to case), or nullptr.
  Control* FindComponent(const std::string& name) const;

 protected:
  void SerializeChildren(JsonOut& out) override;
  void MarkChildrenUnsent() override;

 private:
  friend class Control;
  friend class Session;
  void Adopt(std::unique_ptr<Control> child);
  void Forget(Control* child);
  void Destroy(Control* child);
  std::vector<Control*> children_;
  std::vector<std::unique_ptr<Control>> owned_;
  bool destroying_ = false;
};

// A colour number (low byte red, then green, then blue) as "#rrggbb".
std::string CssColor(int color);

}  // namespace orv::web
