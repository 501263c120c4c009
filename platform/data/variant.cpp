/*
 * Converts a field value between its stored kind and the type a caller asks for, and orders two
 * values of different kinds. Each As method switches on the stored kind: null and unassigned give
 * an empty or zero result, texts are parsed, and a pair with no sensible conversion throws
 * EConvertError. The numeric readers lean on one another, AsDouble and AsDecimal passing the kinds
 * they do not handle to AsInt64, which also raises their errors. CompareVariants picks a common
 * type for the two sides and then uses these same readers, so it can throw as they do.
 */
#include "platform/data/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/collate.h"
#include "platform/data/errors.h"
#include "platform/base/text.h"

namespace orv::data {

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::String: return "String";
    case FieldType::Smallint: return "SmallInt";
    case FieldType::Integer: return "Integer";
    case FieldType::Largeint: return "LargeInt";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Float: return "Float";
    case FieldType::Decimal: return "FMTBcd";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::DateTime: return "TimeStamp";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
  }
  return "Unknown";
}

std::string FormatFloatBR(double value) {
  // Infinities are written as "NAN" too.
  if (std::isnan(value) || std::isinf(value)) return "NAN";
  char buf[64];
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0,3", not
  // "0,30000000000000004".
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s(buf);
  if (s.find('e') != std::string::npos) {
    for (char& c : s) if (c == '.') c = ',';
    return s;
  }
  for (char& c : s) if (c == '.') c = ',';
  return s;
}

std::string FormatDecimalBR(const orv::Decimal& value) {
  std::string s = value.ToString();
  const size_t dot = s.find('.');
  // Zeros are cut only after a point, so "100" keeps its own: "10.50" gives "10,5" and "10.00"
  // gives "10". The position in dot stays valid because characters are removed only behind it.
  if (dot != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    else s[dot] = ',';
  }
  return s;
}

namespace {

[[noreturn]] void BadConversion(const Variant& v, const char* target) {
  throw EConvertError("Could not convert variant of type (" + std::to_string(static_cast<int>(v.kind())) +
                      ") into type (" + target + ")");
}

// Number of decimals of the shortest text that gives back the double, at most 15 digits.
orv::Decimal DecimalFromDouble(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  // Going through the text keeps 0.1 as 0.1 instead of its long binary expansion. A text that
  // Decimal::Parse refuses falls back to four decimals.
  if (auto p = orv::Decimal::Parse(buf)) return *p;
  return orv::Decimal::FromDouble(d, 4);
}

}  // namespace

bool Variant::AsBool() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return false;
    case Kind::Bool: return std::get<bool>(value_);
    case Kind::Int: return std::get<int64_t>(value_) != 0;
    case Kind::Float: return std::get<double>(value_) != 0;
    case Kind::Decimal: return !std::get<orv::Decimal>(value_).IsZero();
    case Kind::String: {
      // The text is not trimmed, so " T" is refused, while an empty text counts as false.
      const std::string u = UpperCase(std::get<std::string>(value_));
      if (u == "TRUE" || u == "T" || u == "S" || u == "1" || u == "Y") return true;
      if (u == "FALSE" || u == "F" || u == "N" || u == "0" || u.empty()) return false;
      throw EConvertError("'" + std::get<std::string>(value_) + "' não é um valor lógico válido");
    }
    default: BadConversion(*this, "Boolean");
  }
}

int64_t Variant::AsInt64() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return 0;
    case Kind::Bool: return std::get<bool>(value_) ? 1 : 0;
    case Kind::Int: return std::get<int64_t>(value_);
    // Halves round differently by kind: a float 2.5 gives 3 (away from zero), a decimal 2.5 gives
    // 2 (to the even neighbour).
    case Kind::Float: return static_cast<int64_t>(std::llround(std::get<double>(value_)));
    case Kind::Decimal:
      return std::get<orv::Decimal>(value_).Rescale(0, orv::Rounding::HalfEven).Unscaled();
    case Kind::String: {
      const std::string& s = std::get<std::string>(value_);
      const std::string t = Trim(s);
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(t.c_str(), &end, 10);
      // The whole trimmed text must be a number in range: "12,5" stops at the comma, and a value
      // beyond 64 bits sets errno, which is why errno is cleared first.
      if (t.empty() || *end != '\0' || errno != 0)
        throw EConvertError("'" + s + "' não é um número inteiro válido");
      return v;
    }
    default: BadConversion(*this, "Integer");
  }
}

double Variant::AsDouble() const {
  switch (kind()) {
    case Kind::Float: return std::get<double>(value_);
    case Kind::Decimal: return std::get<orv::Decimal>(value_).ToDouble();
    case Kind::String: {
      auto d = AsDecimal();
      return d.ToDouble();
    }
    // Days() counts from 1 January 1970, which is day 25569 counted from 30 December 1899. So 1
    // January 2000, day 10957, gives 36526, and noon on that day as a DateTime gives 36526.5.
    case Kind::Date: return std::get<orv::Date>(value_).Days() + 25569.0;
    case Kind::DateTime: {
      const auto& t = std::get<orv::DateTime>(value_);
      return t.date.Days() + 25569.0 + t.time.Ticks() / (86400.0 * orv::Time::kTicksPerSecond);
    }
    // Null gives 0 through AsInt64, and a Time throws there.
    default: return static_cast<double>(AsInt64());
  }
}

orv::Decimal Variant::AsDecimal() const {
  switch (kind()) {
    case Kind::Decimal: return std::get<orv::Decimal>(value_);
    case Kind::Float: return DecimalFromDouble(std::get<double>(value_));
    case Kind::String: {
      const std::string& s = std::get<std::string>(value_);
      const std::string t = Trim(s);
      // The Brazilian form is tried first, so it decides the reading of a text that both parsers
      // accept.
      if (auto d = orv::Decimal::ParseBR(t)) return *d;
      if (auto d = orv::Decimal::Parse(t)) return *d;
      throw EConvertError("'" + s + "' não é um número válido");
    }
    default: return orv::Decimal::FromInt(AsInt64());
  }
}

orv::Date Variant::AsDate() const {
  switch (kind()) {
    case Kind::Date: return std::get<orv::Date>(value_);
    case Kind::DateTime: return std::get<orv::DateTime>(value_).date;
    case Kind::Unassigned:
    case Kind::Null: return orv::Date();
    case Kind::String: {
      const std::string& s = std::get<std::string>(value_);
      // A Brazilian text may carry a time, which is dropped here; ISO is the second try.
      if (auto d = orv::DateTime::ParseBR(s)) return d->date;
      if (auto d = orv::Date::ParseISO(s)) return *d;
      throw EConvertError("'" + s + "' não é uma data válida");
    }
    default: BadConversion(*this, "Date");
  }
}

orv::Time Variant::AsTime() const {
  switch (kind()) {
    case Kind::Time: return std::get<orv::Time>(value_);
    case Kind::DateTime: return std::get<orv::DateTime>(value_).time;
    case Kind::Unassigned:
    case Kind::Null:
    // A date has no time of day, so it reads as the default Time instead of failing.
    case Kind::Date: return orv::Time();
    case Kind::String: {
      const std::string& s = std::get<std::string>(value_);
      if (auto t = orv::Time::Parse(s)) return *t;
      throw EConvertError("'" + s + "' não é uma hora válida");
    }
    default: BadConversion(*this, "Time");
  }
}

orv::DateTime Variant::AsDateTime() const {
  switch (kind()) {
    case Kind::DateTime: return std::get<orv::DateTime>(value_);
    case Kind::Date: return orv::DateTime{std::get<orv::Date>(value_), orv::Time()};
    // A lone time is paired with the default Date, which AsDate also returns for null.
    case Kind::Time: return orv::DateTime{orv::Date(), std::get<orv::Time>(value_)};
    case Kind::Unassigned:
    case Kind::Null: return orv::DateTime{};
    case Kind::String: {
      const std::string& s = std::get<std::string>(value_);
      if (auto t = orv::DateTime::ParseBR(s)) return *t;
      if (auto d = orv::Date::ParseISO(s)) return orv::DateTime{*d, orv::Time()};
      throw EConvertError("'" + s + "' não é uma data e hora válida");
    }
    default: BadConversion(*this, "Date");
  }
}

std::string Variant::AsString() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return "";
    case Kind::Bool: return std::get<bool>(value_) ? "True" : "False";
    case Kind::Int: return std::to_string(std::get<int64_t>(value_));
    case Kind::Float: return FormatFloatBR(std::get<double>(value_));
    case Kind::Decimal: return FormatDecimalBR(std::get<orv::Decimal>(value_));
    case Kind::Date: return std::get<orv::Date>(value_).FormatBR();
    case Kind::Time: return std::get<orv::Time>(value_).Format();
    case Kind::DateTime: {
      const auto& t = std::get<orv::DateTime>(value_);
      // A DateTime at midnight shows its date alone, so a midnight that was really entered looks
      // the same as no time.
      return t.time.Ticks() == 0 ? t.date.FormatBR() : t.FormatBR();
    }
    case Kind::String: return std::get<std::string>(value_);
  }
  return "";
}

bool Variant::operator==(const Variant& o) const {
  // Stricter than CompareVariants: integer 1 and float 1.0 differ here but compare as 0 there, and
  // so do null and unassigned.
  if (kind() != o.kind()) return false;
  return value_ == o.value_;
}

int CompareVariants(const Variant& a, const Variant& b, bool ci) {
  using K = Variant::Kind;
  // Null and unassigned are equal to each other and come before every value.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  const K ka = a.kind(), kb = b.kind();
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (ka == K::String && kb == K::String)
    return ci ? CompareTextCaseInsensitive(a.StringRef(), b.StringRef()) : CompareText(a.StringRef(), b.StringRef());
  const bool na = ka == K::Int || ka == K::Bool || ka == K::Float || ka == K::Decimal;
  const bool nb = kb == K::Int || kb == K::Bool || kb == K::Float || kb == K::Decimal;
  if (na && nb) {
    // Whole numbers are compared as int64, because doubles lose exactness above 2^53. A float on
    // either side brings both to double; what remains involves a decimal and is compared exactly.
    if ((ka == K::Int || ka == K::Bool) && (kb == K::Int || kb == K::Bool)) return sign(a.AsInt64(), b.AsInt64());
    if (ka == K::Float || kb == K::Float) return sign(a.AsDouble(), b.AsDouble());
    return a.AsDecimal().Compare(b.AsDecimal());
  }
  // A text beside a date is parsed as one, so "31/12/2023" comes before 01/01/2024, which text
  // order would reverse. A text that is no date throws EConvertError.
  if ((ka == K::Date || ka == K::DateTime) && (kb == K::Date || kb == K::DateTime || kb == K::String))
    return sign(a.AsDateTime(), b.AsDateTime());
  if (ka == K::String && (kb == K::Date || kb == K::DateTime)) return sign(a.AsDateTime(), b.AsDateTime());
  if (ka == K::Time && (kb == K::Time || kb == K::String)) return sign(a.AsTime(), b.AsTime());
  if (ka == K::String && kb == K::Time) return sign(a.AsTime(), b.AsTime());
  // Number against text compares by value: 2 comes before "10", though as texts "10" would come
  // first. A text that is no number throws.
  if (na && kb == K::String) return a.AsDecimal().Compare(b.AsDecimal());
  if (ka == K::String && nb) return a.AsDecimal().Compare(b.AsDecimal());
  // Pairs with no common type, such as a time and a date, are ordered by their displayed text.
  const std::string sa = a.AsString(), sb = b.AsString();
  return ci ? CompareTextCaseInsensitive(sa, sb) : CompareText(sa, sb);
}

}  // namespace orv::data
