// A form: the root of a control tree, shown as the session's main page, inside a tab of the form host,
// as a window, or modally (ShowModal returns when the form closes, with its modal result).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/control.h"

namespace orv::web {

// Modal results as the forms use them.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrClose = 11,
};

// What closing does with the form: keep it hidden, or free it.
enum class CloseAction { None, Hide, Free };

class Form : public Container {
 public:
  // Made on the session's worker; the form belongs to the current session.
  explicit Form(std::string name);
  ~Form() override;

  Form* OwnerForm() const override { return const_cast<Form*>(this); }
  const char* Kind() const override { return "form"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int GetModalResult() const { return modal_result_; }
  // Setting a result other than mrNone closes a modal form.
  void SetModalResult(int result);
  bool BorderVisible() const { return border_; }
  void SetBorderVisible(bool border);
  // Enter moves to the next field and Ctrl+Up to the previous one (on by default).
  bool NavigationKeys() const { return navigation_keys_; }
  void SetNavigationKeys(bool on);
  // A closed form is freed (forms hosted in tabs); otherwise only hidden.
  bool FreeOnClose() const { return free_on_close_; }
  void SetFreeOnClose(bool on) { free_on_close_ = on; }
  // Shown as a window, the form takes most of the browser's window (a maximized window).
  bool Maximized() const { return maximized_; }
  void SetMaximized(bool on);

  // Shows the form: inside the container it was placed in, else as a window. Not modal.
  void Show();
  // Shows the form modally and serves the session's events until it closes; returns its modal result
  // (mrCancel when it was closed without one). Throws SessionEnded when the session ends meanwhile.
  int ShowModal();
  // Closes the form (its OnClose may keep it open with CloseAction::None).
  void Close();
  bool Showing() const { return showing_; }
  bool IsModal() const { return modal_; }
  // A window shown while `modal` was the top modal form: it stands above that form and takes
  // events while that form is the top one (a message box over a modal form can be closed), and from
  // then on once that form has closed.
  bool ShownOver(const Form* modal) const;
  // A window that closes with `owner` (a message of a tab's form goes when the tab closes); nullptr for none.
  void SetOwner(const Form* owner);

  // The form's wait mask ("Aguarde..."); pushed at once by Session::Synchronize in long loops.
  void ShowMask(const std::string& text);
  void HideMask();
  const std::string& MaskText() const { return mask_; }

  std::function<void()> OnShow;
  // Runs once the form is on the page.
  std::function<void()> OnAfterShow;
  std::function<void(CloseAction& action)> OnClose;
  // Keys the form takes anywhere inside it ("Alt+C", "Escape"); OnShortcut receives the key as named here.
  void SetShortcuts(std::vector<std::string> keys) { shortcuts_ = std::move(keys); }
  std::function<void(const std::string& key)> OnShortcut;

  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  friend class Session;
  void BecomeMain();
  void Display(const char* mode);
  void Hide();
  std::string caption_;
  int modal_result_ = mrNone;
  bool border_ = true;
  bool navigation_keys_ = true;
  bool free_on_close_ = false;
  bool maximized_ = false;
  bool showing_ = false;
  bool modal_ = false;
  bool closing_ = false;
  const Form* shown_over_ = nullptr;  // compared only, while shown_over_alive_ holds
  std::weak_ptr<void> shown_over_alive_;
  const Form* owner_ = nullptr;  // compared only, while owner_alive_ holds
  std::weak_ptr<void> owner_alive_;
  std::string mask_;
  std::vector<std::string> shortcuts_;
};

}  // namespace orv::web
