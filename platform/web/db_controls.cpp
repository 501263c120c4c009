#include "platform/web/db_controls.h"

#include <algorithm>
#include <type_traits>

#include "platform/base/charset.h"
#include "platform/web/json_out.h"
#include "platform/web/session.h"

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

template <class Base>
void FieldInput<Base>::WriteProps(JsonOut& out) const {
  Base::WriteProps(out);
  if (this->Field() && this->Field()->ReadOnly()) out.Field("ro", true);
  // A text box takes no more than its column holds, unless the form set its own limit.
  if constexpr (std::is_same_v<Base, Edit> || std::is_same_v<Base, Memo>) {
    if (this->Field() && this->MaxLength() == 0 && this->Field()->MaxLength() > 0)
      out.Field("maxlen", this->Field()->MaxLength());
  }
  // A box of a date field types under the date mask, unless the form set its own.
  if constexpr (std::is_same_v<Base, Edit>) {
    if (this->Field() && this->Mask().empty() && this->Field()->HoldsDate()) out.Field("mask", kDateMask);
    // A number field's box takes what a number holds, unless the form set its own mask or kind.
    if (this->Field() && this->Mask().empty() && this->Accepts() == Characters::kAny)
      if (const char* chars = CharactersName(this->Field()->Accepts())) out.Field("chars", chars);
  }
}

template <class Base>
void FieldInput<Base>::PostText(const std::string& text) {
  FieldLink* field = this->Field();
  if (!field) return;
  // The column would cut a longer text: it is refused, never saved cut.
  if (field->MaxLength() > 0 && Utf8Length(text) > static_cast<size_t>(field->MaxLength())) {
    this->ShowField();
    if (Session* s = Session::CurrentOrNull()) s->ShowNotice(kTextoGrandeDemais);
    return;
  }
  try {
    field->SetText(text);
  } catch (...) {
    this->ShowField();
    throw;
  }
  this->ShowField();
}

template class FieldInput<Edit>;
template class FieldInput<Memo>;
template class FieldInput<ComboBox>;
template class FieldInput<CheckBox>;
template class FieldInput<RadioGroup>;
template class FieldInput<DateEdit>;

// Each control keeps the browser's value as its own text and compares on refresh, so an echo of what
// was typed is not sent back while a value the field changed is.

// A value typed over shows as typed; one only read (browsing, or a read-only box) in its display format.
void DBEdit::ShowField() {
  FieldLink* f = Field();
  if (!f) return SetText("");
  SetText(f->Editing() && !ReadOnly() ? f->Text() : f->DisplayText());
}

void DBEdit::ApplyClientValue(const std::string& value) {
  // The date mask's blanks of a box emptied mean no date.
  const bool sem_data = value == kEmptyDateMask && Mask().empty() && Field() && Field()->HoldsDate();
  const std::string texto = sem_data ? std::string() : value;
  text_ = texto;
  PostText(texto);
}

void DBMemo::ShowField() { SetText(Field() ? Field()->Text() : std::string()); }

void DBMemo::ApplyClientValue(const std::string& value) {
  text_ = value;
  PostText(value);
}

void DBComboBox::ShowField() { SetText(Field() ? Field()->Text() : std::string()); }

void DBComboBox::ApplyClientValue(const std::string& value) {
  ComboBox::ApplyClientValue(value);
  if (text_ != value) return;  // not one of the items
  PostText(value);
}

void DBCheckBox::ShowField() { SetChecked(Field() && Field()->Text() == value_checked_); }

void DBCheckBox::SetValues(std::string checked, std::string unchecked) {
  value_checked_ = std::move(checked);
  value_unchecked_ = std::move(unchecked);
  if (Field()) ShowField();
}

void DBCheckBox::ApplyClientValue(const std::string& value) {
  CheckBox::ApplyClientValue(value);
  PostText(checked_ ? value_checked_ : value_unchecked_);
}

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

void DBRadioGroup::ShowField() { SetItemIndex(Field() ? IndexOf(Field()->Text()) : -1); }

void DBRadioGroup::SetValues(std::vector<std::string> values) {
  values_ = std::move(values);
  if (Field()) ShowField();
}

void DBRadioGroup::ApplyClientValue(const std::string& value) {
  RadioGroup::ApplyClientValue(value);
  if (std::to_string(index_) != value) return;  // not one of the items
  PostText(ValueAt(index_));
}

void DBDateEdit::ShowField() { SetText(Field() ? Field()->Text() : std::string()); }

void DBDateEdit::ApplyClientValue(const std::string& value) {
  DateEdit::ApplyClientValue(value);
  PostText(text_);
}

void DBImage::ShowField() {
  std::string bytes = Field() ? Field()->Text() : std::string();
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

void DBText::ShowField() { SetCaption(Field() ? Field()->DisplayText() : std::string()); }

}  // namespace orv::web
