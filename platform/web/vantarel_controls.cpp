/*
 * Keeps a combo box's shown texts and a field's stored codes in step through two lists paired by
 * index, and holds picture addresses by index. The field is the source of what is shown: ShowField
 * turns its code into a text, and ApplyClientValue turns the browser's text into a code, stores it
 * and shows the field again.
 */
#include "platform/web/vantarel_controls.h"

#include <algorithm>

#include "platform/web/json_out.h"

namespace orv::web {

TUniVantarelPanel::TUniVantarelPanel(Container* parent, std::string name, Direction direction)
    : Panel(parent, std::move(name), direction) {
  AddCls("panel-top");
}

TUniVantarelDBComboBox::TUniVantarelDBComboBox(Container* parent, std::string name)
    : ComboBox(parent, std::move(name)) {}

// Both lists must have the same length beforehand, or the new text and value get different
// indexes. The field is shown again only once both have grown, so that a stored code matching the
// new pair finds its text.
void TUniVantarelDBComboBox::AddItems(const std::string& text, const std::string& value) {
  auto items = Items();
  items.push_back(text);
  SetItems(std::move(items));
  values_.push_back(value);
  ShowField();
}

void TUniVantarelDBComboBox::SetValues(std::vector<std::string> values) {
  values_ = std::move(values);
  ShowField();
}

void TUniVantarelDBComboBox::SetStyle(Style style) {
  // The tag is read only here, so it has to be set before the style; changing it later leaves the
  // style as it is.
  if (style == Style::kEditable && Tag() != 88) style = Style::kList;
  style_ = style;
  ComboBox::SetStyle(style);
}

void TUniVantarelDBComboBox::SetField(std::shared_ptr<FieldLink> field) {
  binding_.Bind(std::move(field), [this] { ShowField(); });
}

// Without a field the combo takes no input, and Dispatch then skips the values the browser sends
// along for it.
bool TUniVantarelDBComboBox::AcceptsInput() const {
  return ComboBox::AcceptsInput() && binding_ && !binding_.Link()->ReadOnly();
}

void TUniVantarelDBComboBox::ShowField() {
  if (!binding_) return;
  // A stored value outside Values shows nothing rather than the raw code.
  const std::string stored = binding_.Link()->Text();
  // The first match wins when a code is listed twice. The index is also checked against Items, as
  // Values may be longer.
  auto it = std::find(values_.begin(), values_.end(), stored);
  size_t i = static_cast<size_t>(it - values_.begin());
  SetText(it != values_.end() && i < Items().size() ? Items()[i] : std::string());
}

// Receives the shown text, not the code: with Items "Ativo", "Inativo" and Values "A", "I", the
// text "Inativo" has index 1 and stores "I".
void TUniVantarelDBComboBox::ApplyClientValue(const std::string& value) {
  const auto& items = Items();
  auto it = std::find(items.begin(), items.end(), value);
  if (!value.empty() && it == items.end() && style_ == Style::kList) {
    ShowField();
    // The browser still displays the refused text, so the control is marked as changed even if its
    // own text never moved.
    Changed();
    return;
  }
  text_ = value;
  if (!binding_) return;
  size_t i = static_cast<size_t>(it - items.begin());
  std::string stored = it != items.end() && i < values_.size() ? values_[i] : std::string();
  try {
    binding_.Link()->SetText(stored);
  } catch (...) {
    // When the field refuses the value, the combo returns to what is stored and the error goes on
    // to the caller.
    ShowField();
    Changed();
    throw;
  }
  ShowField();
}

void TUniVantarelDBComboBox::WriteProps(JsonOut& out) const {
  ComboBox::WriteProps(out);
  if (binding_ && binding_.Link()->ReadOnly()) out.Field("ro", true);
}

TImageList::TImageList(std::string name, int size, std::vector<std::string> urls)
    : name_(std::move(name)), size_(size), urls_(std::move(urls)) {}

std::string TImageList::Url(int index) const {
  return index >= 0 && index < Count() ? urls_[static_cast<size_t>(index)] : std::string();
}

TdmImg::TdmImg() {
  // The dialog pictures, by index: information, ignore, error, question, warning, custom, abort.
  for (int i = 0; i < 7; ++i) imlDialogos.Add("imgs/vantarel/dialogos/" + std::to_string(i) + ".png");
}

}  // namespace orv::web
