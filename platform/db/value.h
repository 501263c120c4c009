// One database value of any supported type, as bound to parameters and read from columns.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace orv::db {

// Binary contents (binary BLOBs, images); text is a plain std::string in UTF-8.
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

class Value {
 public:
  enum class Kind { Null, Bool, Int, Double, Decimal, Text, Bytes, Date, Time, Timestamp };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : v_(v) {}
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(int64_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(const Decimal& v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Bytes v) : v_(std::move(v)) {}
  Value(Date v) : v_(v) {}
  Value(Time v) : v_(v) {}
  Value(DateTime v) : v_(v) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsNull() const { return v_.index() == 0; }

  bool AsBool() const { return std::get<bool>(v_); }
  int64_t AsInt() const { return std::get<int64_t>(v_); }
  double AsDouble() const { return std::get<double>(v_); }
  const Decimal& AsDecimal() const { return std::get<Decimal>(v_); }
  const std::string& AsText() const { return std::get<std::string>(v_); }
  const Bytes& AsBytes() const { return std::get<Bytes>(v_); }
  Date AsDate() const { return std::get<Date>(v_); }
  Time AsTime() const { return std::get<Time>(v_); }
  DateTime AsTimestamp() const { return std::get<DateTime>(v_); }

  // Plain text form: decimals "1234.56", dates "dd/mm/yyyy", null "".
  std::string ToText() const;

  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<std::monostate, bool, int64_t, double, Decimal, std::string, Bytes, Date, Time, DateTime> v_;
};

}  // namespace orv::db
