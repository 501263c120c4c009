/*
 * Converts report values between kinds, compares them, and serves rows held in memory. The
 * conversions go by the variant's active alternative and give an empty or zero result where a kind
 * has no such form.
 */
#include "platform/report/value.h"

#include <algorithm>

#include "platform/base/collate.h"

namespace orv::report {

// Blobs sharing one buffer, or both without one, are equal without a byte comparison. A missing
// buffer differs from a present one, even an empty one.
bool Blob::operator==(const Blob& o) const {
  if (bytes == o.bytes) return true;
  if (!bytes || !o.bytes) return false;
  return *bytes == *o.bytes;
}

std::string Value::AsString() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::Text: return *text();
    case Kind::Integer: return std::to_string(*integer());
    case Kind::Decimal: return decimal()->FormatBR(decimal()->Scale(), false);
    case Kind::Date: return date()->FormatBR();
    case Kind::Time: return time()->Format();
    case Kind::DateTime: return datetime()->FormatBR();
    case Kind::Boolean: return *boolean() ? "True" : "False";
    case Kind::Blob: return {};
  }
  return {};
}

orv::Decimal Value::AsDecimal() const {
  switch (kind()) {
    case Kind::Integer: return orv::Decimal::FromInt(*integer());
    case Kind::Decimal: return *decimal();
    case Kind::Boolean: return orv::Decimal::FromInt(*boolean() ? 1 : 0);
    case Kind::Text: {
      // The order matters for a text that both parsers accept: the first reading stands.
      if (auto d = orv::Decimal::Parse(*text())) return *d;
      if (auto d = orv::Decimal::ParseBR(*text())) return *d;
      return {};
    }
    default: return {};
  }
}

std::optional<orv::Date> Value::AsDate() const {
  if (auto d = date()) return *d;
  if (auto t = datetime()) return t->date;
  if (auto s = text()) return orv::Date::ParseBR(*s);
  return std::nullopt;
}

std::string_view Value::AsBytes() const {
  if (auto b = blob()) return b->bytes ? std::string_view(*b->bytes) : std::string_view();
  if (auto s = text()) return *s;
  return {};
}

bool Value::operator==(const Value& o) const {
  // Integer and Decimal compare by amount, so integer 2 equals decimal 2. Other kinds must match
  // as well: the text "2" differs from the integer 2.
  if (IsNumber() && o.IsNumber()) return AsDecimal() == o.AsDecimal();
  return v_ == o.v_;
}

MemoryPipeline::MemoryPipeline(std::vector<std::string> fields) : fields_(std::move(fields)) {}

void MemoryPipeline::AddRow(std::vector<Value> row) {
  // Pads a short row with nulls and cuts a long one, which lets FieldValue index any row by field
  // position.
  row.resize(fields_.size());
  rows_.push_back(std::move(row));
}

Value MemoryPipeline::FieldValue(std::string_view field) const {
  if (pos_ >= rows_.size()) return {};
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (SameText(fields_[i], field)) return rows_[pos_][i];
  }
  return {};
}

}  // namespace orv::report
