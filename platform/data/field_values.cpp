/*
 * Reads dataset fields by name without making the caller test for a missing or null field first.
 * The named versions look the field up with FindField and fall back to an empty value, or to true
 * in the empty and blank tests.
 */
#include "platform/data/field_values.h"

#include "platform/base/text.h"
#include "platform/data/dataset.h"

namespace orv::data {

std::string FieldText(const TClientDataSet& ds, std::string_view name) {
  const TField* f = ds.FindField(name);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

std::string RowText(const TClientDataSet& ds, std::string_view name) {
  // Tests Active first, so neither IsEmpty nor the field is read on a closed dataset.
  if (!ds.Active() || ds.IsEmpty()) return "";
  return Trim(FieldText(ds, name));
}

int FieldInteger(const TClientDataSet& ds, std::string_view name) {
  const TField* f = ds.FindField(name);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

Decimal FieldDecimal(const TClientDataSet& ds, std::string_view name) {
  const TField* f = ds.FindField(name);
  return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

std::string FieldDateBR(const TField& f) { return f.IsNull() ? std::string() : f.AsDate().FormatBR(); }

std::string FieldDateBR(const TClientDataSet& ds, std::string_view name) {
  const TField* f = ds.FindField(name);
  return f ? FieldDateBR(*f) : std::string();
}

bool FieldEmpty(const TField& f) { return f.IsNull() || f.AsString().empty(); }

bool FieldEmpty(const TClientDataSet& ds, std::string_view name) {
  const TField* f = ds.FindField(name);
  return !f || FieldEmpty(*f);
}

// Wider than FieldEmpty: a text of two spaces is blank but not empty.
bool FieldBlank(const TField& f) { return f.IsNull() || IsBlank(f.AsString()); }

bool FieldBlank(const TClientDataSet& ds, std::string_view name) {
  const TField* f = ds.FindField(name);
  return !f || FieldBlank(*f);
}

// The change count is read only while the dataset is open.
bool HasPendingChanges(const TClientDataSet& ds) { return ds.Active() && ds.ChangeCount() > 0; }

}  // namespace orv::data
