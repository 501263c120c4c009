/*
 * Implements the leaf controls of the widget tree: what they store, what they tell the browser and
 * how they react to its events. Setters store through Assign and call Changed when the value
 * differs, which makes the session send the state that WriteProps writes. In the other direction,
 * ListEvents names the events the browser must post, and HandleEvent takes them, stores typed
 * values through ApplyClientValue and runs the program's handlers. Typed values are stored without
 * Changed unless the server ends up with something other than what the browser shows. Timers,
 * pictures, uploads and printing go through the Session instead, which holds their timers, cache
 * files, upload slots and queued operations.
 */
#include "platform/web/controls.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/web/files.h"
#include "platform/web/form.h"
#include "platform/web/json_out.h"
#include "platform/web/protocol.h"
#include "platform/web/session.h"

namespace orv::web {

// --- Label ---------------------------------------------------------------------------------------

Label::Label(Container* parent, std::string name, std::string caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {}

// Assign compares before storing, so setting the caption it already has sends nothing to the
// browser. The setters below that use the same pair of calls work alike.
void Label::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) Changed();
}

void Label::SetHtml(bool html) {
  if (Assign(html_, html)) Changed();
}

void Label::SetBold(bool bold) {
  if (Assign(bold_, bold)) Changed();
}

// The text is written even when empty; the flags are written only when true, so a missing field
// stands for false.
void Label::WriteProps(JsonOut& out) const {
  out.Field("text", caption_);
  if (html_) out.Field("html", true);
  if (bold_) out.Field("bold", true);
}

// --- InputControl --------------------------------------------------------------------------------

InputControl::InputControl(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void InputControl::SetReadOnly(bool ro) {
  if (Assign(read_only_, ro)) Changed();
}

void InputControl::SetFieldLabel(const std::string& label) {
  if (Assign(field_label_, label)) Changed();
}

// Read-only blocks typed values even on a reachable control. SetText and the other setters do not
// ask this, so the program can still fill a read-only field.
bool InputControl::AcceptsInput() const { return !read_only_ && Reachable(); }

void InputControl::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "change") {
    if (!AcceptsInput()) return;
    // The value is stored before OnChange runs, so the handler reads what was just typed. The call
    // is virtual: a combo, check box, radio group or date box applies its own rules here.
    ApplyClientValue(ev.value);
    if (OnChange) OnChange();
  } else if (ev.name == "exit") {
    if (OnExit) OnExit();
  }
}

void InputControl::WriteProps(JsonOut& out) const {
  if (read_only_) out.Field("ro", true);
  if (!field_label_.empty()) out.Field("label", field_label_);
}

void InputControl::ListEvents(std::vector<const char*>& events) const {
  // PostsChanges is virtual because CheckBox and RadioGroup also need the change posted when just
  // OnClick is set.
  if (PostsChanges()) events.push_back("change");
  if (OnExit) events.push_back("exit");
}

// --- Edit ----------------------------------------------------------------------------------------

Edit::Edit(Container* parent, std::string name) : InputControl(parent, std::move(name)) {}

void Edit::SetText(const std::string& text) {
  if (Assign(text_, text)) Changed();
}

void Edit::SetMask(const std::string& mask) {
  if (Assign(mask_, mask)) Changed();
}

void Edit::SetPassword(bool on) {
  if (Assign(password_, on)) Changed();
}

void Edit::SetMaxLength(int n) {
  if (Assign(max_length_, n)) Changed();
}

void Edit::SetCharacters(Characters c) {
  if (Assign(characters_, c)) Changed();
}

const char* CharactersName(Characters c) {
  switch (c) {
    case Characters::kDigits: return "digits";
    case Characters::kInteger: return "integer";
    case Characters::kNumber: return "number";
    case Characters::kAny: break;
  }
  // Reached for kAny; the null makes Edit::WriteProps leave out "chars", so no restriction is
  // announced.
  return nullptr;
}

// No Changed here: the value came from the browser, which already shows it.
void Edit::ApplyClientValue(const std::string& value) { text_ = value; }

// Enter carries the text with it, stored first so that OnEnterKey reads the current value.
// OnChange does not run on this path; events other than "enter" go to the base.
void Edit::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "enter") {
    if (!AcceptsInput()) return;
    ApplyClientValue(ev.value);
    if (OnEnterKey) OnEnterKey();
    return;
  }
  InputControl::HandleEvent(ev);
}

void Edit::ListEvents(std::vector<const char*>& events) const {
  InputControl::ListEvents(events);
  if (OnEnterKey) events.push_back("enter");
}

void Edit::WriteProps(JsonOut& out) const {
  InputControl::WriteProps(out);
  // What is typed in a password edit stays on the server.
  out.Field("value", password_ ? std::string() : text_);
  if (!mask_.empty()) out.Field("mask", mask_);
  if (password_) out.Field("password", true);
  if (max_length_ > 0) out.Field("maxlen", max_length_);
  if (const char* chars = CharactersName(characters_)) out.Field("chars", chars);
}

// --- Memo ----------------------------------------------------------------------------------------

Memo::Memo(Container* parent, std::string name) : InputControl(parent, std::move(name)) {}

void Memo::SetText(const std::string& text) {
  if (Assign(text_, text)) Changed();
}

// Splits at "\n" and drops a "\r" left at the end of a line, so "a\r\n\r\nb\n" gives "a", "" and
// "b". A final line break adds no empty line, and an empty text gives no lines at all.
std::vector<std::string> Memo::Lines() const {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text_);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void Memo::ApplyClientValue(const std::string& value) { text_ = value; }

void Memo::SetMaxLength(int n) {
  if (Assign(max_length_, n)) Changed();
}

void Memo::WriteProps(JsonOut& out) const {
  InputControl::WriteProps(out);
  out.Field("value", text_);
  if (max_length_ > 0) out.Field("maxlen", max_length_);
}

// --- ComboBox ------------------------------------------------------------------------------------

ComboBox::ComboBox(Container* parent, std::string name) : InputControl(parent, std::move(name)) {}

void ComboBox::SetItems(std::vector<std::string> items) {
  // objects_ must stay the same length as items_, since both are read by the same index. It is
  // reset even when the texts are equal, without a Changed, because WriteProps does not send the
  // integers. The current text is left as it was, in the new list or not.
  objects_.assign(items.size(), 0);
  if (Assign(items_, items)) Changed();
}

void ComboBox::AddItem(const std::string& text, int object) {
  items_.push_back(text);
  objects_.push_back(object);
  Changed();
}

// Only the list is emptied: text_ keeps its value, and ItemIndex then gives -1.
void ComboBox::ClearItems() {
  objects_.clear();
  if (!items_.empty()) {
    items_.clear();
    Changed();
  }
}

int ComboBox::ItemObject(int index) const {
  return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[index] : 0;
}

// The choice is kept as text, not as an index, so the position is searched for at each call. With
// repeated texts the first one wins: in "A", "B", "A", SetItemIndex(2) stores "A" and this returns
// 0. A text typed into an editable combo that matches no item gives -1.
int ComboBox::ItemIndex() const {
  auto it = std::find(items_.begin(), items_.end(), text_);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// An index outside the list clears the text, so -1 means no choice.
void ComboBox::SetItemIndex(int index) {
  SetText(index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : std::string());
}

void ComboBox::SetText(const std::string& text) {
  if (Assign(text_, text)) Changed();
}

void ComboBox::SetStyle(Style style) {
  if (Assign(style_, style)) Changed();
}

void ComboBox::ApplyClientValue(const std::string& value) {
  // A list takes only one of its items.
  if (style_ == Style::kList && !value.empty() && std::find(items_.begin(), items_.end(), value) == items_.end()) {
    // The refused value is still on the browser's screen; marking the control changed sends back
    // the text the server kept.
    Changed();
    return;
  }
  text_ = value;
}

void ComboBox::WriteProps(JsonOut& out) const {
  InputControl::WriteProps(out);
  out.Field("value", text_);
  out.Field("items", items_);
  if (style_ == Style::kEditable) out.Field("editable", true);
}

// --- CheckBox ------------------------------------------------------------------------------------

CheckBox::CheckBox(Container* parent, std::string name, std::string caption)
    : InputControl(parent, std::move(name)), caption_(std::move(caption)) {}

void CheckBox::SetChecked(bool checked) {
  if (Assign(checked_, checked)) Changed();
}

void CheckBox::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) Changed();
}

// Exactly "true" or "1" checks the box; whatever else arrives unchecks it.
void CheckBox::ApplyClientValue(const std::string& value) { checked_ = value == "true" || value == "1"; }

// The base stores the new state and runs OnChange first, so OnClick sees the box as it now is.
// AcceptsInput is asked again because OnChange may have disabled the control or made it read-only.
void CheckBox::HandleEvent(const ClientEvent& ev) {
  InputControl::HandleEvent(ev);
  if (ev.name == "change" && AcceptsInput() && OnClick) OnClick();
}

void CheckBox::WriteProps(JsonOut& out) const {
  InputControl::WriteProps(out);
  out.Field("text", caption_);
  out.Field("checked", checked_);
}

// --- RadioGroup ----------------------------------------------------------------------------------

RadioGroup::RadioGroup(Container* parent, std::string name, std::string caption)
    : InputControl(parent, std::move(name)), caption_(std::move(caption)) {}

void RadioGroup::SetItems(std::vector<std::string> items) {
  if (Assign(items_, items)) Changed();
}

void RadioGroup::SetItemIndex(int index) {
  // With three items, 0 to 2 are kept and 3 or -2 becomes -1, no choice.
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (Assign(index_, index)) Changed();
}

void RadioGroup::SetColumns(int columns) {
  // Zero and negative counts become 1, the value WriteProps leaves out.
  if (Assign(columns_, std::max(1, columns))) Changed();
}

void RadioGroup::ApplyClientValue(const std::string& value) {
  // Text that stoi cannot read, or a number too large for an int, throws and leaves -1, which
  // passes the range test below and clears the choice. With three items "2" is stored, while "7"
  // is refused and the kept index is sent back.
  int index = -1;
  try {
    index = std::stoi(value);
  } catch (const std::exception&) {
  }
  if (index < -1 || index >= static_cast<int>(items_.size())) {
    Changed();
    return;
  }
  index_ = index;
}

void RadioGroup::HandleEvent(const ClientEvent& ev) {
  InputControl::HandleEvent(ev);
  if (ev.name == "change" && AcceptsInput() && OnClick) OnClick();
}

void RadioGroup::WriteProps(JsonOut& out) const {
  InputControl::WriteProps(out);
  out.Field("text", caption_);
  out.Field("items", items_);
  out.Field("index", index_);
  if (columns_ > 1) out.Field("columns", columns_);
}

// --- DateEdit ------------------------------------------------------------------------------------

DateEdit::DateEdit(Container* parent, std::string name) : InputControl(parent, std::move(name)) {}

// The text is the sole state; the date is parsed from it at each call, so a half-typed date can
// sit in the box without being a date yet.
std::optional<Date> DateEdit::GetDate() const { return Date::ParseBR(text_); }

void DateEdit::SetDate(std::optional<Date> date) { SetText(date ? date->FormatBR() : std::string()); }

void DateEdit::SetText(const std::string& text) {
  if (Assign(text_, text)) Changed();
}

void DateEdit::ApplyClientValue(const std::string& value) {
  // The mask's blanks of an untouched field mean no date.
  text_ = value == kEmptyDateMask ? std::string() : value;
  // Completion happens on the server, so Changed is needed only when it altered the text. The
  // empty text of an untouched box has no day and comes back from CompletaData as it was.
  if (complete_) {
    std::string completed = CompletaData(text_, Date::Today());
    if (completed != text_) {
      text_ = completed;
      Changed();  // the browser shows the completed date
    }
  }
}

// Cuts the text at its slashes and keeps just the digits of each part, so the mask's blanks
// vanish. On a day in 2026, "5_/1_/____" yields day "5", month "1" and no year, giving
// "05/01/2026". The slashes may also be missing: "7" is read as a day alone. The result is not
// checked against the calendar.
std::string CompletaData(const std::string& typed, Date today) {
  auto digits = [&](size_t from, size_t count) {
    std::string d;
    for (size_t i = from; i < from + count && i < typed.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(typed[i]))) d.push_back(typed[i]);
    }
    return d;
  };
  auto two = [](const std::string& d) { return d.size() == 1 ? "0" + d : d; };
  auto two_of = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string day, month, year;
  size_t slash = typed.find('/');
  if (slash == std::string::npos) {
    day = digits(0, typed.size());
  } else {
    day = digits(0, slash);
    size_t slash2 = typed.find('/', slash + 1);
    // The month runs to the second slash or, without one, to the end of the text: in "5/4" the
    // count is 3 - 1 - 1 = 1.
    month = digits(slash + 1, (slash2 == std::string::npos ? typed.size() : slash2) - slash - 1);
    if (slash2 != std::string::npos) year = digits(slash2 + 1, typed.size() - slash2 - 1);
  }
  // A year with even one digit, as in "05/04/2___", stops the completion, so a year the user began
  // is not replaced.
  if (day.empty() || day.size() > 2 || month.size() > 2 || !year.empty()) return typed;
  if (month.empty()) return two(day) + "/" + two_of(today.Month()) + "/" + std::to_string(today.Year());
  return two(day) + "/" + two(month) + "/" + std::to_string(today.Year());
}

void DateEdit::SetKeyUpKeys(std::vector<std::string> keys) {
  if (Assign(key_up_keys_, keys)) Changed();
}

void DateEdit::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "keyup") {
    if (!AcceptsInput() || !OnKeyUp) return;
    // The key is checked again here, so one outside the list does not reach OnKeyUp even if the
    // browser posts it.
    if (std::find(key_up_keys_.begin(), key_up_keys_.end(), ev.value) == key_up_keys_.end()) return;
    // What the box shows now, typed but not yet posted: a value the handler sets is then sent even when
    // it equals the last one the server had.
    if (auto shown = ev.params.find("v"); shown != ev.params.end())
      text_ = shown->second == kEmptyDateMask ? std::string() : shown->second;
    OnKeyUp(ev.value);
    return;
  }
  InputControl::HandleEvent(ev);
}

void DateEdit::ListEvents(std::vector<const char*>& events) const {
  InputControl::ListEvents(events);
  // Both a handler and at least one key are needed before the browser is asked to post key
  // releases.
  if (OnKeyUp && !key_up_keys_.empty()) events.push_back("keyup");
}

void DateEdit::WriteProps(JsonOut& out) const {
  InputControl::WriteProps(out);
  out.Field("value", text_);
  out.Field("mask", kDateMask);
  if (!key_up_keys_.empty()) out.Field("upkeys", key_up_keys_);
}

// --- Button --------------------------------------------------------------------------------------

Button::Button(Container* parent, std::string name, std::string caption)
    : Control(parent, std::move(name)), caption_(std::move(caption)) {}

void Button::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) Changed();
}

void Button::SetWaitText(const std::string& text) {
  if (Assign(wait_text_, text)) Changed();
}

void Button::SetImageIndex(int index) {
  if (Assign(image_index_, index)) Changed();
}

void Button::HandleEvent(const ClientEvent& ev) {
  if (ev.name != "click") return;
  // OnClick may destroy this button, for instance by closing its form. The guard detects that, and
  // the result and form are read beforehand, so a SetModalResult on the button inside the handler
  // counts from the next click on.
  auto guard = Guard();
  int result = modal_result_;
  Form* form = OwnerForm();
  if (OnClick) OnClick();
  if (guard.expired()) return;
  // IsModal is asked after the handler, so it reflects the form as the handler left it.
  if (result != mrNone && form && form->IsModal()) form->SetModalResult(result);
}

void Button::WriteProps(JsonOut& out) const {
  out.Field("text", caption_);
  if (!wait_text_.empty()) out.Field("wait", wait_text_);
  if (image_index_ >= 0) out.Field("image", image_index_);
}

void Button::ListEvents(std::vector<const char*>& events) const {
  // A button without a handler still needs its click posted when it carries a modal result.
  if (OnClick || modal_result_ != mrNone) events.push_back("click");
}

// --- Image ---------------------------------------------------------------------------------------

Image::Image(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void Image::SetUrl(const std::string& url) {
  if (Assign(url_, url)) Changed();
}

void Image::SetPicture(const std::string& bytes, const std::string& extension) {
  if (!picture_file_.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failed removal, such as a file already gone, from throwing
    // and stopping the new picture.
    std::filesystem::remove(GetSession().CacheDir() / picture_file_, ec);
    picture_file_.clear();
  }
  if (bytes.empty()) {
    SetUrl("");
    return;
  }
  // The growing version gives each picture its own name: control c12 writes "img_c12_1.png", then
  // "img_c12_2.png". With one fixed name the URL would not change, so SetUrl would find it equal
  // and send nothing.
  std::string name = "img_" + Id() + "_" + std::to_string(++version_) + "." + extension;
  auto path = GetSession().CacheDir() / name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("Não foi possível gravar a imagem " + path.string());
  picture_file_ = name;
  SetUrl(GetSession().CacheFileUrl(name));
}

void Image::SetStretch(bool stretch) {
  if (Assign(stretch_, stretch)) Changed();
}

void Image::SetCenter(bool center) {
  if (Assign(center_, center)) Changed();
}

void Image::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "click" && OnClick) OnClick();
}

void Image::WriteProps(JsonOut& out) const {
  out.Field("src", url_);
  if (stretch_) out.Field("stretch", true);
  if (center_) out.Field("center", true);
}

void Image::ListEvents(std::vector<const char*>& events) const {
  if (OnClick) events.push_back("click");
}

// --- HtmlFrame and UrlFrame ----------------------------------------------------------------------

HtmlFrame::HtmlFrame(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void HtmlFrame::SetHtml(const std::string& html) {
  if (Assign(html_, html)) Changed();
}

void HtmlFrame::SetRunScripts(bool run) {
  if (Assign(run_scripts_, run)) Changed();
}

void HtmlFrame::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "ajax" && OnAjaxEvent) OnAjaxEvent(ev.value, ev.params);
}

void HtmlFrame::WriteProps(JsonOut& out) const {
  out.Field("html", html_);
  if (run_scripts_) out.Field("scripts", true);
}

UrlFrame::UrlFrame(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void UrlFrame::SetUrl(const std::string& url) {
  if (Assign(url_, url)) Changed();
}

// SetUrl with the same address sends nothing, so a counter is raised instead; the state sent then
// differs although the address does not.
void UrlFrame::Reload() {
  ++reload_;
  Changed();
}

// Printing is a single action, not a state, so it is queued as an operation and leaves nothing in
// WriteProps to be repeated when the control is sent again.
void UrlFrame::Print() {
  JsonOut op;
  op.Obj().Field("op", "print").Field("id", Id()).EndObj();
  GetSession().QueueOp(op.Take());
}

void UrlFrame::WriteProps(JsonOut& out) const {
  out.Field("src", url_);
  if (reload_) out.Field("reload", reload_);
}

// --- Timer ---------------------------------------------------------------------------------------

Timer::Timer(Container* parent, std::string name) : Control(parent, std::move(name)) {}

Timer::~Timer() {
  // An id of 0 means no timer is set in the session.
  if (timer_id_) GetSession().KillTimer(timer_id_);
}

void Timer::SetInterval(std::chrono::milliseconds interval) {
  interval_ = interval;
  // A running timer is set anew, so the new interval counts from now; a stopped one just keeps the
  // value for SetActive.
  if (active_) Restart();
}

void Timer::SetActive(bool on) {
  // Turning on a timer that is already on must not restart its wait.
  if (active_ == on) return;
  active_ = on;
  Restart();
}

// The old timer is killed before a new one is set, so a control has at most one in the session.
// The id is zeroed before the early return so that a stopped timer is not killed again later.
void Timer::Restart() {
  Session& s = GetSession();
  if (timer_id_) s.KillTimer(timer_id_);
  timer_id_ = 0;
  if (!active_) return;
  auto guard = Guard();
  timer_id_ = s.SetTimer(interval_, [this, guard] {
    // The guard is tested first because the fields read after it belong to a control that may be
    // gone. It is a weak pointer, so holding it does not keep the control alive.
    if (!guard.expired() && active_ && OnTimer) OnTimer();
  });
}

// --- FileUpload ----------------------------------------------------------------------------------

FileUpload::FileUpload(Container* parent, std::string name) : Control(parent, std::move(name)) {}

// The slot is keyed by the control's id, so it is closed with the control and no upload is left
// waiting for a destroyed one.
FileUpload::~FileUpload() { GetSession().CloseUploadSlot(Id()); }

// Commas, semicolons and bars all separate items. "*.TXT; zip" gives ".txt" and ".zip": leading
// blanks and stars are skipped, trailing blanks cut, a missing dot added and the letters lowered.
// Items with nothing left, such as "*" or ".", are dropped.
std::vector<std::string> FileUpload::FilterExtensions(const std::string& filter) {
  std::vector<std::string> exts;
  std::string item;
  auto flush = [&] {
    size_t b = item.find_first_not_of(" *");
    if (b != std::string::npos) {
      std::string e = item.substr(b);
      while (!e.empty() && e.back() == ' ') e.pop_back();
      if (!e.empty() && e.front() != '.') e = "." + e;
      for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (e != ".") exts.push_back(e);
    }
    item.clear();
  };
  for (char c : filter) {
    if (c == ',' || c == ';' || c == '|') {
      flush();
    } else {
      item.push_back(c);
    }
  }
  // The last item has no separator after it, so it is flushed here.
  flush();
  return exts;
}

void FileUpload::Execute() {
  Session& s = GetSession();
  // The slot is opened before the dialog is queued, so it exists by the time the browser posts to
  // the address built below.
  s.OpenUploadSlot(Id(), UploadSlot{max_size_, filter_, in_memory_});
  std::string accept;
  for (const auto& e : FilterExtensions(filter_)) accept += (accept.empty() ? "" : ",") + e;
  JsonOut op;
  op.Obj()
      .Field("op", "upload")
      .Field("id", Id())
      .Field("title", title_)
      .Field("accept", accept)
      .Field("max", max_size_)
      .Field("maxmsg", max_size_message_)
      .Field("url", "/s/" + s.Id() + "/upload/" + Id());
  // The dialog learns here whether failures are handled, so OnError must be set before Execute.
  if (OnError) op.Field("onerror", true);
  op.EndObj();
  s.QueueOp(op.Take());
}

void FileUpload::HandleEvent(const ClientEvent& ev) {
  // "uploaded" is posted by the server itself once the file is saved; the browser only cancels.
  if (ev.name == "cancel") GetSession().CloseUploadSlot(Id());
  if (ev.name == "error") {
    // The slot is closed before the handler runs, so a handler that calls Execute to try again
    // keeps the slot it opens.
    GetSession().CloseUploadSlot(Id());
    if (OnError) OnError(ev.value);
  }
}

}  // namespace orv::web
