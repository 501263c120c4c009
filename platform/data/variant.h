// A field value that keeps "never assigned", null and a value apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace orv::data {

enum class FieldType : uint8_t {
  String, Smallint, Integer, Largeint, Boolean, Float, Decimal, Date, Time, DateTime, Memo, Blob,
};

const char* FieldTypeName(FieldType type);
inline bool IsIntegerType(FieldType t) {
  return t == FieldType::Smallint || t == FieldType::Integer || t == FieldType::Largeint;
}
// Integers, float and decimal.
inline bool IsNumericType(FieldType t) { return IsIntegerType(t) || t == FieldType::Float || t == FieldType::Decimal; }
// String, memo and blob.
inline bool IsTextType(FieldType t) { return t == FieldType::String || t == FieldType::Memo || t == FieldType::Blob; }

class Variant {
 public:
  enum class Kind : uint8_t { Unassigned, Null, Bool, Int, Float, Decimal, Date, Time, DateTime, String };

  Variant() = default;  // unassigned
  static Variant Null() { Variant v; v.value_ = NullTag{}; return v; }
  void SetNull() { value_.emplace<NullTag>(); }
  Variant(bool b) : value_(b) {}
  Variant(int i) : value_(int64_t{i}) {}
  Variant(int64_t i) : value_(i) {}
  Variant(long long i) : value_(static_cast<int64_t>(i)) {}
  Variant(unsigned i) : value_(int64_t{i}) {}
  Variant(unsigned long i) : value_(static_cast<int64_t>(i)) {}
  Variant(double d) : value_(d) {}
  Variant(const orv::Decimal& d) : value_(d) {}
  Variant(const orv::Date& d) : value_(d) {}
  Variant(const orv::Time& t) : value_(t) {}
  Variant(const orv::DateTime& t) : value_(t) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(std::string_view s) : value_(std::string(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsUnassigned() const { return kind() == Kind::Unassigned; }
  // Null or unassigned: no value to read.
  bool IsNull() const { return kind() <= Kind::Null; }

  bool AsBool() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  orv::Decimal AsDecimal() const;
  orv::Date AsDate() const;
  orv::Time AsTime() const;
  orv::DateTime AsDateTime() const;
  // Text as a field would show it: "1234,5", "31/12/2024"; empty for null.
  std::string AsString() const;
  const std::string& StringRef() const { return std::get<std::string>(value_); }
  std::string& StringRef() { return std::get<std::string>(value_); }

  // Same kind and same value; 1.50 and 1.5 as decimals are equal.
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  struct NullTag {
    bool operator==(const NullTag&) const { return true; }
  };
  std::variant<std::monostate, NullTag, bool, int64_t, double, orv::Decimal, orv::Date, orv::Time,
               orv::DateTime, std::string>
      value_;
};

// Orders two values of comparable kinds (numbers among themselves, text, dates); nulls first.
int CompareVariants(const Variant& a, const Variant& b, bool case_insensitive = false);

// Text conversions in the pt_BR forms the screens use.
std::string FormatFloatBR(double value);        // "1234,5", 15 significant digits
std::string FormatDecimalBR(const orv::Decimal& value);  // "1234,5": no grouping, no trailing zeros

}  // namespace orv::data
