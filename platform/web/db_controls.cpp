#include "platform/web/db_controls.h"

#include <algorithm>

#include "platform/web/json_out.h"

namespace orv::web {

FieldBinding::~FieldBinding() {
  if (link_) link_->Unwatch(watch_);
}

void FieldBinding::Bind(std::shared_ptr<FieldLink> link, std::function<void()> refresh) {
  if (link_) link_->Unwatch(watch_);
  link_ = std::move(link);
  watch_ = 0;
  if (link_) watch_ = link_->Watch(refresh);
  refresh();
}

namespace {

// Posts `text` through the field; on refusal the control shows the field's value again.
template <class Refresh>
void Post(FieldLink* field, const std::string& text, Refresh&& refresh) {
  if (!field) return;
  try {
    field->SetText(text);
  } catch (...) {
    refresh();
    throw;
  }
  refresh();
}

}  // namespace

// Each control keeps the browser's value as its own text and compares on refresh, so an echo of what
// was typed is not sent back while a value the field changed is.

DBEdit::DBEdit(Container* parent, std::string name) : Edit(parent, std::move(name)) {}

void DBEdit::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetText(binding_ ? binding_.Link()->Text() : std::string()); });
}

bool DBEdit::AcceptsInput() const { return Edit::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly(); }

void DBEdit::ApplyClientValue(const std::string& value) {
  text_ = value;
  Post(Field(), value, [this] { SetText(Field()->Text()); });
}

void DBEdit::WriteProps(JsonOut& out) const {
  Edit::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

DBMemo::DBMemo(Container* parent, std::string name) : Memo(parent, std::move(name)) {}

void DBMemo::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetText(binding_ ? binding_.Link()->Text() : std::string()); });
}

bool DBMemo::AcceptsInput() const { return Memo::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly(); }

void DBMemo::ApplyClientValue(const std::string& value) {
  text_ = value;
  Post(Field(), value, [this] { SetText(Field()->Text()); });
}

void DBMemo::WriteProps(JsonOut& out) const {
  Memo::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

DBComboBox::DBComboBox(Container* parent, std::string name) : ComboBox(parent, std::move(name)) {}

void DBComboBox::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetText(binding_ ? binding_.Link()->Text() : std::string()); });
}

bool DBComboBox::AcceptsInput() const {
  return ComboBox::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly();
}

void DBComboBox::ApplyClientValue(const std::string& value) {
  ComboBox::ApplyClientValue(value);
  if (text_ != value) return;  // not one of the items
  Post(Field(), value, [this] { SetText(Field()->Text()); });
}

void DBComboBox::WriteProps(JsonOut& out) const {
  ComboBox::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

DBCheckBox::DBCheckBox(Container* parent, std::string name, std::string caption)
    : CheckBox(parent, std::move(name), std::move(caption)) {}

void DBCheckBox::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetChecked(binding_ && binding_.Link()->Text() == value_checked_); });
}

void DBCheckBox::SetValues(std::string checked, std::string unchecked) {
  value_checked_ = std::move(checked);
  value_unchecked_ = std::move(unchecked);
  if (binding_) SetChecked(binding_.Link()->Text() == value_checked_);
}

bool DBCheckBox::AcceptsInput() const {
  return CheckBox::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly();
}

void DBCheckBox::ApplyClientValue(const std::string& value) {
  CheckBox::ApplyClientValue(value);
  Post(Field(), checked_ ? value_checked_ : value_unchecked_,
       [this] { SetChecked(Field()->Text() == value_checked_); });
}

void DBCheckBox::WriteProps(JsonOut& out) const {
  CheckBox::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

DBRadioGroup::DBRadioGroup(Container* parent, std::string name, std::string caption)
    : RadioGroup(parent, std::move(name), std::move(caption)) {}

std::string DBRadioGroup::ValueAt(int index) const {
  if (index < 0) return {};
  if (index < static_cast<int>(values_.size())) return values_[index];
  if (index < static_cast<int>(Items().size())) return Items()[index];
  return {};
}

int DBRadioGroup::IndexOf(const std::string& value) const {
  for (int i = 0; i < static_cast<int>(Items().size()); ++i) {
    if (ValueAt(i) == value) return i;
  }
  return -1;
}

void DBRadioGroup::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetItemIndex(binding_ ? IndexOf(binding_.Link()->Text()) : -1); });
}

void DBRadioGroup::SetValues(std::vector<std::string> values) {
  values_ = std::move(values);
  if (binding_) SetItemIndex(IndexOf(binding_.Link()->Text()));
}

bool DBRadioGroup::AcceptsInput() const {
  return RadioGroup::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly();
}

void DBRadioGroup::ApplyClientValue(const std::string& value) {
  RadioGroup::ApplyClientValue(value);
  if (std::to_string(index_) != value) return;  // not one of the items
  Post(Field(), ValueAt(index_), [this] { SetItemIndex(IndexOf(Field()->Text())); });
}

void DBRadioGroup::WriteProps(JsonOut& out) const {
  RadioGroup::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

DBDateEdit::DBDateEdit(Container* parent, std::string name) : DateEdit(parent, std::move(name)) {}

void DBDateEdit::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetText(binding_ ? binding_.Link()->Text() : std::string()); });
}

bool DBDateEdit::AcceptsInput() const {
  return DateEdit::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly();
}

void DBDateEdit::ApplyClientValue(const std::string& value) {
  DateEdit::ApplyClientValue(value);
  Post(Field(), text_, [this] { SetText(Field()->Text()); });
}

void DBDateEdit::WriteProps(JsonOut& out) const {
  DateEdit::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

DBImage::DBImage(Container* parent, std::string name) : Image(parent, std::move(name)) {}

void DBImage::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { Refresh(); });
}

void DBImage::Refresh() {
  std::string bytes = binding_ ? binding_.Link()->Text() : std::string();
  if (bytes == shown_) return;  // a scroll to a record with the same picture writes nothing
  shown_ = bytes;
  SetPicture(bytes, PictureType(bytes));
}

std::string DBImage::PictureType(const std::string& b) {
  if (b.rfind("\x89PNG", 0) == 0) return "png";
  if (b.size() > 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) return "jpg";
  if (b.rfind("GIF8", 0) == 0) return "gif";
  if (b.rfind("BM", 0) == 0) return "bmp";
  return "bin";
}

DBText::DBText(Container* parent, std::string name) : Label(parent, std::move(name)) {}

void DBText::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { SetCaption(binding_ ? binding_.Link()->Text() : std::string()); });
}

}  // namespace orv::web
