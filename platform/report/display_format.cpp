#include "platform/report/display_format.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace orv::report {
namespace {

std::vector<std::string> SplitSections(std::string_view format) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
      sections.back() += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      sections.back() += c;
    } else if (c == ';') {
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  return sections;
}

bool IsNumberFormat(std::string_view format) {
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '#' || c == '0') return true;
    else if (std::isalpha((unsigned char)c)) return false;
  }
  return false;
}

// One section applied to an absolute value; literals around the digit pattern are kept.
std::string ApplySection(const orv::Decimal& abs_value, const std::string& section) {
  std::string prefix, suffix;
  int decimals = 0, required_decimals = 0, min_int = 0;
  bool grouping = false, in_digits = false, after_point = false, done_digits = false;
  char quote = 0;
  for (char c : section) {
    std::string& lit = (in_digits || done_digits) ? suffix : prefix;
    if (quote) {
      if (c == quote) quote = 0;
      else lit += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      if (in_digits) done_digits = true, in_digits = false;
      quote = c;
      continue;
    }
    if (!done_digits && (c == '#' || c == '0' || (in_digits && (c == ',' || c == '.')))) {
      in_digits = true;
      if (c == '.') after_point = true;
      else if (c == ',') grouping = true;
      else if (after_point) {
        ++decimals;
        if (c == '0') required_decimals = decimals;
      }
      else if (c == '0') ++min_int;
      continue;
    }
    if (in_digits) done_digits = true, in_digits = false;
    (done_digits ? suffix : prefix) += c;
  }
  std::string digits = abs_value.FormatBR(decimals, grouping);
  // '#' decimals show only when they are not zero.
  if (decimals > required_decimals) {
    size_t comma = digits.find(',');
    size_t keep = comma + 1 + required_decimals;
    while (digits.size() > keep && digits.back() == '0') digits.pop_back();
    if (digits.back() == ',') digits.pop_back();
  }
  if (min_int == 0) {
    // "#.##" shows 0,5 as ",5" in the designs' tools; keep the leading zero only when asked.
    if (digits.rfind("0,", 0) == 0) digits.erase(0, 1);
    else if (digits == "0") digits.clear();
  } else {
    size_t int_len = digits.find(',');
    if (int_len == std::string::npos) int_len = digits.size();
    size_t int_digits = 0;
    for (size_t i = 0; i < int_len; ++i)
      if (std::isdigit((unsigned char)digits[i])) ++int_digits;
    if (int_digits < (size_t)min_int) digits.insert(0, std::string(min_int - int_digits, '0'));
  }
  return prefix + digits + suffix;
}

void Pad2(std::string& out, int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  out += b;
}

}  // namespace

std::string FormatNumber(const orv::Decimal& value, std::string_view format) {
  auto sections = SplitSections(format);
  const std::string& positive = sections[0];
  if (value.IsZero() && sections.size() >= 3 && !sections[2].empty()) return ApplySection(value, sections[2]);
  if (value.IsNegative()) {
    // Rounded to the shown decimals first, so -0,001 at two decimals is not printed "-0,00".
    if (sections.size() >= 2 && !sections[1].empty()) return ApplySection(value.Abs(), sections[1]);
    std::string shown = ApplySection(value.Abs(), positive);
    bool any_nonzero = false;
    for (char c : shown)
      if (c >= '1' && c <= '9') any_nonzero = true;
    return any_nonzero ? "-" + shown : shown;
  }
  return ApplySection(value, positive);
}

std::string FormatDateTime(const orv::DateTime& value, std::string_view format) {
  int y, mo, d;
  value.date.ToYMD(y, mo, d);
  std::string out;
  bool last_was_hour = false;
  size_t i = 0;
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < format.size() && std::tolower((unsigned char)format[i + n]) == c) ++n;
    return n;
  };
  while (i < format.size()) {
    char c = format[i];
    char lc = (char)std::tolower((unsigned char)c);
    if (c == '"' || c == '\'') {
      size_t end = format.find(c, i + 1);
      if (end == std::string_view::npos) end = format.size();
      out.append(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t n = (lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'z') ? run(lc) : 0;
    switch (lc) {
      case 'd':
        if (n >= 2) Pad2(out, d);
        else out += std::to_string(d);
        break;
      case 'm':
        if (last_was_hour) {
          if (n >= 2) Pad2(out, value.time.Minute());
          else out += std::to_string(value.time.Minute());
        } else if (n >= 2) Pad2(out, mo);
        else out += std::to_string(mo);
        break;
      case 'y':
        if (n >= 3) out += std::to_string(y);
        else Pad2(out, y % 100);
        break;
      case 'h':
        if (n >= 2) Pad2(out, value.time.Hour());
        else out += std::to_string(value.time.Hour());
        break;
      case 'n':
        if (n >= 2) Pad2(out, value.time.Minute());
        else out += std::to_string(value.time.Minute());
        break;
      case 's':
        if (n >= 2) Pad2(out, value.time.Second());
        else out += std::to_string(value.time.Second());
        break;
      case 'z': {
        char b[8];
        std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", value.time.Millisecond());
        out += b;
        break;
      }
      default:
        out += c;
        n = 1;
    }
    if (lc == 'h') last_was_hour = true;
    else if (lc != ':' && lc != ' ' && lc != 'm' && lc != 'n') last_was_hour = false;
    i += n;
  }
  return out;
}

std::string FormatValue(const Value& value, std::string_view format) {
  if (value.IsNull()) return {};
  if (format.empty()) return value.AsString();
  switch (value.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Decimal:
      if (IsNumberFormat(format)) return FormatNumber(value.AsDecimal(), format);
      return value.AsString();
    case Value::Kind::Date:
      return FormatDateTime(orv::DateTime{*value.date(), {}}, format);
    case Value::Kind::Time:
      return FormatDateTime(orv::DateTime{{}, *value.time()}, format);
    case Value::Kind::DateTime:
      return FormatDateTime(*value.datetime(), format);
    case Value::Kind::Text:
      // Texts that hold numbers (calculated in handlers) take number formats too.
      if (IsNumberFormat(format)) {
        const std::string& t = *value.text();
        auto d = t.find(',') != std::string::npos ? orv::Decimal::ParseBR(t) : orv::Decimal::Parse(t);
        if (d) return FormatNumber(*d, format);
      }
      return *value.text();
    default:
      return value.AsString();
  }
}

}  // namespace orv::report
