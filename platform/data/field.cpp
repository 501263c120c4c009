/*
 * Gives typed access to one field of the dataset's current record. A TField keeps no value itself:
 * reads go through Value or OldValue to the dataset and writes go through SetValue, so the result
 * depends on the record the dataset stands on at that moment. Text and DisplayText build their
 * strings on Value and let OnGetText change them last.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/base/display_format.h"
#include "platform/data/expression.h"

namespace orv::data {

TField::TField(TClientDataSet* dataset, std::string name, FieldType type, int size, FieldKind kind)
    : FieldName(std::move(name)), DataType(type), Kind(kind), Size(size), dataset_(dataset) {
  if (IsNumericType(type)) Alignment = TAlignment::Right;
}

TField::~TField() = default;

int TField::Index() const {
  // Finds the field by address, so the place is worked out again at each call and follows changes
  // in the list; -1 when the list does not hold it.
  for (size_t i = 0; i < dataset_->fields_.size(); ++i)
    if (dataset_->fields_[i].get() == this) return static_cast<int>(i);
  return -1;
}

Variant TField::Value() const { return dataset_->FieldValue(*this); }
std::string TField::AsString() const { return Value().AsString(); }
int TField::AsInteger() const { return static_cast<int>(Value().AsInt64()); }
int64_t TField::AsLargeInt() const { return Value().AsInt64(); }
double TField::AsFloat() const {
  const Variant v = Value();
  return v.IsNull() ? 0.0 : v.AsDouble();
}
orv::Decimal TField::AsDecimal() const {
  const Variant v = Value();
  return v.IsNull() ? orv::Decimal() : v.AsDecimal();
}
bool TField::AsBoolean() const { return Value().AsBool(); }
orv::Date TField::AsDate() const { return Value().AsDate(); }
orv::Time TField::AsTime() const { return Value().AsTime(); }
orv::DateTime TField::AsDateTime() const { return Value().AsDateTime(); }
Variant TField::OldValue() const { return dataset_->OldValueOf(*this); }

std::string TField::Text() const {
  std::string text = AsString();
  // The handler may replace the text; false tells it that the text is for editing.
  if (OnGetText) OnGetText(const_cast<TField&>(*this), text, false);
  return text;
}

std::string TField::DisplayText() const {
  const Variant v = Value();
  std::string text;
  if (!v.IsNull()) {
    switch (DataType) {
      case FieldType::Float:
      case FieldType::Decimal:
      case FieldType::Smallint:
      case FieldType::Integer:
      case FieldType::Largeint:
        // The first rule that applies wins: DisplayFormat, then Currency, then the grouped
        // two-decimal form for a decimal of Size 2, then the plain text.
        if (!DisplayFormat.empty()) text = orv::FormatFloat(DisplayFormat, v.AsDecimal());
        else if (Currency) text = v.AsDecimal().FormatCurrencyBR();
        else if (DataType == FieldType::Decimal && Size == 2) text = orv::FormatFloat("#,0.00;-#,0.00", v.AsDecimal());
        else text = v.AsString();
        break;
      case FieldType::Date:
      case FieldType::DateTime:
      case FieldType::Time:
        text = DisplayFormat.empty() ? v.AsString() : orv::FormatDateTime(DisplayFormat, v.AsDateTime());
        break;
      default: text = v.AsString();
    }
  }
  // Runs for a null value too, with an empty text, so a handler can supply one.
  if (OnGetText) OnGetText(const_cast<TField&>(*this), text, true);
  return text;
}

void TField::SetValue(Variant value) { dataset_->SetFieldValue(*this, std::move(value)); }

void TField::SetText(std::string_view text) {
  // An attached handler replaces the assignment: nothing is stored unless it calls a setter.
  if (OnSetText) OnSetText(*this, std::string(text));
  else SetAsString(text);
}

}  // namespace orv::data
