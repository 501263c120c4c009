// A dataset field's value by name as the forms and writers read it: text, integer, amount or date, with
// a missing or null field giving the empty value; whether a field is empty or blank; whether a dataset
// holds changes not yet applied.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/decimal.h"

namespace orv::data {

class TClientDataSet;
class TField;

// The field's text; "" when the dataset has no such field or it is null.
std::string FieldText(const TClientDataSet& ds, std::string_view name);
// The current row's field text trimmed; "" also when the dataset is closed or has no row.
std::string RowText(const TClientDataSet& ds, std::string_view name);
// The field's integer; 0 when the dataset has no such field or it is null.
int FieldInteger(const TClientDataSet& ds, std::string_view name);
// The field's amount; 0 when the dataset has no such field or it is null.
Decimal FieldDecimal(const TClientDataSet& ds, std::string_view name);
// The field's date as "dd/mm/yyyy"; "" when it is null (or the dataset has no such field).
std::string FieldDateBR(const TField& f);
std::string FieldDateBR(const TClientDataSet& ds, std::string_view name);
// Null, or an empty text.
bool FieldEmpty(const TField& f);
// No such field, null, or an empty text.
bool FieldEmpty(const TClientDataSet& ds, std::string_view name);
// Null, or a text of blanks only.
bool FieldBlank(const TField& f);
// No such field, null, or a text of blanks only.
bool FieldBlank(const TClientDataSet& ds, std::string_view name);
// Open, with changes not yet applied.
bool HasPendingChanges(const TClientDataSet& ds);

}  // namespace orv::data
