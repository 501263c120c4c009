/*
 * Feeds a report from a client dataset, moving the dataset's own cursor rather than a copy.
 * FieldValue and DisplayFormat both find their field through Field, which remembers where the last
 * search ended, and FieldValue then converts by the field's declared type.
 */
#include "platform/report/dataset_pipeline.h"

#include "platform/base/collate.h"
#include "platform/data/field.h"

namespace orv::report {

using data::FieldType;

void DataSetPipeline::First() {
  if (dataset_.Active()) dataset_.First();
}

void DataSetPipeline::Next() {
  if (dataset_.Active()) dataset_.Next();
}

bool DataSetPipeline::Eof() const { return !dataset_.Active() || dataset_.Eof(); }

std::vector<std::string> DataSetPipeline::FieldNames() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < dataset_.FieldCount(); ++i) names.push_back(dataset_.Fields(i).FieldName);
  return names;
}

const data::TField* DataSetPipeline::Field(std::string_view name) const {
  const size_t n = dataset_.FieldCount();
  // Reading fields in order matches here without a search. After the last field next_ equals n, so
  // the bound check fails and the loop below finds the first field again, leaving next_ at 1.
  if (next_ < n && dataset_.Fields(next_).FieldName == name) return &dataset_.Fields(next_++);
  for (size_t i = 0; i < n; ++i) {
    if (SameText(dataset_.Fields(i).FieldName, name)) {
      next_ = i + 1;
      return &dataset_.Fields(i);
    }
  }
  return nullptr;
}

Value DataSetPipeline::FieldValue(std::string_view name) const {
  // A closed or empty dataset has no current row to read, so the result is a default Value, as for
  // an unknown or null field.
  if (!dataset_.Active() || dataset_.IsEmpty()) return {};
  const data::TField* f = Field(name);
  if (!f || f->IsNull()) return {};
  switch (f->DataType) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint: return Value(f->AsLargeInt());
    case FieldType::Boolean: return Value(f->Value().AsBool());
    case FieldType::Float:
    case FieldType::Decimal: return Value(f->AsDecimal());
    case FieldType::Date: return Value(f->AsDate());
    case FieldType::Time: return Value(f->Value().AsTime());
    case FieldType::DateTime: return Value(f->AsDateTime());
    case FieldType::Blob: return Value::FromBytes(f->Value().AsString());
    case FieldType::String:
    case FieldType::Memo: return Value(f->AsString());
  }
  return Value(f->AsString());
}

std::string DataSetPipeline::DisplayFormat(std::string_view name) const {
  const data::TField* f = Field(name);
  return f ? f->DisplayFormat : std::string();
}

}  // namespace orv::report
