// The controls a form is written with. Texts are shown escaped; only HtmlFrame (and a Label asked to)
// shows HTML.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/web/control.h"

namespace orv::web {

class TabSheet;

class Label : public Control {
 public:
  Label(Container* parent, std::string name, std::string caption = "");
  const char* Kind() const override { return "label"; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Shows the caption as HTML: only where the text is the program's own markup.
  void SetHtml(bool html);
  void SetBold(bool bold);

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  std::string caption_;
  bool html_ = false;
  bool bold_ = false;
};

// Base of the controls that hold a typed value.
class InputControl : public Control {
 public:
  InputControl(Container* parent, std::string name);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool ro);
  // The caption shown beside the field.
  const std::string& FieldLabel() const { return field_label_; }
  void SetFieldLabel(const std::string& label);
  bool AcceptsInput() const override;
  std::function<void()> OnChange;
  std::function<void()> OnExit;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;
  // Data-aware controls post every change at once.
  virtual bool PostsChanges() const { return static_cast<bool>(OnChange); }

 private:
  bool read_only_ = false;
  std::string field_label_;
};

// What a box takes as it is typed: anything, only digits (a code, a month, a year), a whole number with its
// sign, or a number with its sign and separators.
enum class Characters { kAny, kDigits, kInteger, kNumber };

class Edit : public InputControl {
 public:
  Edit(Container* parent, std::string name);
  const char* Kind() const override { return "edit"; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // An input mask ("99/99/9999", "99:99:99"); literal characters stay in the value. Empty removes it.
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask);
  void SetPassword(bool on);
  void SetMaxLength(int n);
  int MaxLength() const { return max_length_; }
  // The browser refuses what the box cannot hold before it lands.
  void SetCharacters(Characters c);
  Characters Accepts() const { return characters_; }
  void ApplyClientValue(const std::string& value) override;
  // Enter typed in the edit, with the text as typed; set, Enter no longer moves to the next field.
  std::function<void()> OnEnterKey;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;
  std::string text_;

 private:
  std::string mask_;
  bool password_ = false;
  int max_length_ = 0;
  Characters characters_ = Characters::kAny;
};

// The name the browser knows a kind by ("digits"); nullptr for kAny.
const char* CharactersName(Characters c);

class Memo : public InputControl {
 public:
  Memo(Container* parent, std::string name);
  const char* Kind() const override { return "memo"; }
  // Lines are kept separated by "\n".
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  std::vector<std::string> Lines() const;
  // The most characters the box takes; 0 for no limit.
  void SetMaxLength(int n);
  int MaxLength() const { return max_length_; }
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  std::string text_;

 private:
  int max_length_ = 0;
};

// A list to choose from; with Style kEditable the text may also be typed.
class ComboBox : public InputControl {
 public:
  enum class Style { kList, kEditable };
  ComboBox(Container* parent, std::string name);
  const char* Kind() const override { return "combo"; }
  const std::vector<std::string>& Items() const { return items_; }
  // Items without attached integers (each 0).
  void SetItems(std::vector<std::string> items);
  // An item with the integer attached to it (a code read back from the chosen item).
  void AddItem(const std::string& text, int object);
  void ClearItems();
  // The integer attached to item `index`; 0 for none or an index out of the list.
  int ItemObject(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void SetStyle(Style style);
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  std::string text_;

 private:
  std::vector<std::string> items_;
  std::vector<int> objects_;
  Style style_ = Style::kList;
};

class CheckBox : public InputControl {
 public:
  CheckBox(Container* parent, std::string name, std::string caption = "");
  const char* Kind() const override { return "check"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void SetCaption(const std::string& caption);
  // Runs after a click changed the box.
  std::function<void()> OnClick;
  void ApplyClientValue(const std::string& value) override;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return OnChange || OnClick; }
  bool checked_ = false;

 private:
  std::string caption_;
};

class RadioGroup : public InputControl {
 public:
  RadioGroup(Container* parent, std::string name, std::string caption = "");
  const char* Kind() const override { return "radio"; }
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);
  void SetColumns(int columns);
  std::function<void()> OnClick;
  void ApplyClientValue(const std::string& value) override;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return OnChange || OnClick; }
  int index_ = -1;

 private:
  std::vector<std::string> items_;
  std::string caption_;
  int columns_ = 1;
};

// The mask of a date box, and what it shows untouched.
inline constexpr const char* kDateMask = "99/99/9999";
inline constexpr const char* kEmptyDateMask = "__/__/____";

// A date typed "dd/mm/yyyy" under the mask "99/99/9999".
class DateEdit : public InputControl {
 public:
  DateEdit(Container* parent, std::string name);
  const char* Kind() const override { return "date"; }
  // nullopt when empty or not a valid date.
  std::optional<Date> GetDate() const;
  void SetDate(std::optional<Date> date);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // A partly typed date is completed as it arrives: a day alone takes the current month and year,
  // a day and a month the current year.
  void SetCompleteOnExit(bool on) { complete_ = on; }
  void ApplyClientValue(const std::string& value) override;
  // Keys (browser names: "Backspace", "Delete") whose release reaches OnKeyUp while the box takes input;
  // the box's text is then what the browser showed.
  void SetKeyUpKeys(std::vector<std::string> keys);
  std::function<void(const std::string& key)> OnKeyUp;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;
  std::string text_;
  bool complete_ = false;

 private:
  std::vector<std::string> key_up_keys_;
};

// "05/__/____" with today 14/03/2026 gives "05/03/2026"; "05/04/____" gives "05/04/2026"; anything else
// (empty, complete, a partial year) is returned as typed.
std::string CompletaData(const std::string& typed, Date today);

class Button : public Control {
 public:
  Button(Container* parent, std::string name, std::string caption = "");
  const char* Kind() const override { return "button"; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The form's modal result after a click (mrNone leaves the form open).
  int GetModalResult() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }
  // A mask shown over the form while the click is being served ("Aguarde pesquisando...").
  void SetWaitText(const std::string& text);
  // An image index of the program's icon lists; -1 for none.
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  std::function<void()> OnClick;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;

 private:
  std::string caption_;
  int modal_result_ = 0;
  std::string wait_text_;
  int image_index_ = -1;
};

// A box that lays out its controls in a column (default) or a row.
class Panel : public Container {
 public:
  enum class Direction { kColumn, kRow };
  Panel(Container* parent, std::string name, Direction direction = Direction::kColumn);
  const char* Kind() const override { return "panel"; }
  void SetDirection(Direction direction);
  void SetTitle(const std::string& title);
  void SetBorderVisible(bool border);
  // A click on the panel itself (not on one of its controls).
  std::function<void()> OnClick;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;

 private:
  Direction direction_;
  std::string title_;
  bool border_ = false;
};

class PageControl : public Container {
 public:
  PageControl(Container* parent, std::string name);
  const char* Kind() const override { return "pages"; }
  TabSheet* AddPage(const std::string& name, const std::string& caption);
  // Pages in order, tabs being closed included until they are freed.
  std::vector<TabSheet*> Pages() const;
  int PageCount() const;
  TabSheet* ActivePage() const { return active_; }
  void SetActivePage(TabSheet* page);
  TabSheet* FindPage(const std::string& name) const;
  // The strip of tab captions.
  void SetTabBarVisible(bool visible);
  std::function<void()> OnChange;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  friend class TabSheet;
  void PageClosing(TabSheet* page);
  TabSheet* active_ = nullptr;
  bool tab_bar_ = true;
};

class TabSheet : public Container {
 public:
  TabSheet(Container* parent, std::string name, std::string caption = "");
  ~TabSheet() override;
  const char* Kind() const override { return "tab"; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // A hidden tab keeps its page; only its caption leaves the strip.
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool visible);
  void SetClosable(bool closable);
  void SetImageIndex(int index);
  // The user closes the tab; clearing `allow` keeps it.
  std::function<void(bool& allow)> OnClose;
  // Closes the tab as the user would: runs OnClose, then frees it.
  void Close();
  bool Closing() const { return closing_; }
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  std::string caption_;
  bool tab_visible_ = true;
  bool closable_ = false;
  bool closing_ = false;
  int image_index_ = -1;
};

class Image : public Control {
 public:
  Image(Container* parent, std::string name);
  const char* Kind() const override { return "image"; }
  void SetUrl(const std::string& url);
  const std::string& Url() const { return url_; }
  // A picture held in memory (a BLOB column): written to the cache folder and shown from there.
  void SetPicture(const std::string& bytes, const std::string& extension);
  void SetStretch(bool stretch);
  bool Stretch() const { return stretch_; }
  // Centres the picture in the control's area.
  void SetCenter(bool center);
  bool Center() const { return center_; }
  std::function<void()> OnClick;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  void ListEvents(std::vector<const char*>& events) const override;

 private:
  std::string url_;
  bool stretch_ = false;
  bool center_ = false;
  int version_ = 0;
  std::string picture_file_;  // the last picture written, removed when the next one comes
};

// A block of the program's own HTML. Its scripts may call orv.ajax(element, name, params), which
// reaches OnAjaxEvent.
class HtmlFrame : public Control {
 public:
  HtmlFrame(Container* parent, std::string name);
  const char* Kind() const override { return "html"; }
  const std::string& Html() const { return html_; }
  void SetHtml(const std::string& html);
  // The browser runs the scripts of each HTML set (innerHTML alone never runs them), after disposing of
  // the charts the previous one drew. Only for HTML the program builds itself.
  void SetRunScripts(bool run);
  std::function<void(const std::string& event, const std::map<std::string, std::string>& params)> OnAjaxEvent;
  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  std::string html_;
  bool run_scripts_ = false;
};

// An address shown in a frame (a report's wrapper page).
class UrlFrame : public Control {
 public:
  UrlFrame(Container* parent, std::string name);
  const char* Kind() const override { return "frame"; }
  void SetUrl(const std::string& url);
  const std::string& Url() const { return url_; }
  // Loads the address again (a file rewritten under the same name).
  void Reload();
  // Opens the browser's print dialog for the framed document.
  void Print();

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  std::string url_;
  int reload_ = 0;
};

// A server-side timer of a form: OnTimer runs on the session's worker every Interval while enabled.
class Timer : public Control {
 public:
  Timer(Container* parent, std::string name);
  ~Timer() override;
  const char* Kind() const override { return "timer"; }
  void SetInterval(std::chrono::milliseconds interval);
  std::chrono::milliseconds Interval() const { return interval_; }
  bool Active() const { return active_; }
  void SetActive(bool on);
  std::function<void()> OnTimer;

 private:
  void Restart();
  std::chrono::milliseconds interval_{1000};
  bool active_ = false;
  int timer_id_ = 0;
};

// File upload: Execute opens the browser's upload dialog; the file lands in the session's cache folder
// under its bare name and OnCompleted runs with that path.
class FileUpload : public Control {
 public:
  FileUpload(Container* parent, std::string name);
  ~FileUpload() override;
  const char* Kind() const override { return "upload"; }
  void SetTitle(const std::string& title) { title_ = title; }
  // Accepted extensions, "*.txt;*.zip" or ".txt,.zip"; empty accepts any file.
  void SetFilter(const std::string& filter) { filter_ = filter; }
  void SetMaxAllowedSize(int64_t bytes) { max_size_ = bytes; }
  // Shown when the file is larger than the limit.
  void SetMaxSizeMessage(const std::string& message) { max_size_message_ = message; }
  const std::string& MaxSizeMessage() const { return max_size_message_; }
  // Private files (certificates): the body is received into memory up to the size limit and handed to
  // OnReceived; nothing is written to disk, and the bytes are wiped once the handler returns.
  void SetInMemory(bool on) { in_memory_ = on; }
  void Execute();
  std::function<void(const std::string& file_name, const std::filesystem::path& saved)> OnCompleted;
  std::function<void(const std::string& file_name, std::string& bytes)> OnReceived;
  // A send that failed (refused by the server or cut off); with it set, the dialog closes on failure
  // and this runs with the browser's text of the failure.
  std::function<void(const std::string& message)> OnError;
  void HandleEvent(const ClientEvent& ev) override;
  // The filter as accepted extensions (".txt", ".zip"), lower case.
  static std::vector<std::string> FilterExtensions(const std::string& filter);

 private:
  std::string title_ = "Enviar arquivo";
  std::string filter_;
  int64_t max_size_ = 0;
  bool in_memory_ = false;
  std::string max_size_message_ = "Arquivo ultrapassa o tamanho máximo permitido!";
};

}  // namespace orv::web
