/*
 * Writes a number as text under a mask by cutting the mask into sections, reducing the chosen
 * section to a Shape and rendering the magnitude with it. FormatNumber deals with the sign and
 * picks the section, so Render works on the size of the number alone. The first section's decimals
 * decide whether a value counts as zero, before any other section is considered. Doubles are
 * turned into decimals first and then take the same path.
 */
#include "platform/data/display_format.h"

#include <cstdio>
#include <vector>

namespace orv::data {
namespace {

// A ';' inside quotes does not split. The quotes stay in the text because Analyse needs them to
// tell literal text from digits. There is at least one section, even for an empty mask, so callers
// can take the first unchecked.
std::vector<std::string> SplitSections(std::string_view mask) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
      out.back().push_back(c);
    } else if (c == '"' || c == '\'') {
      quote = c;
      out.back().push_back(c);
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

struct Shape {
  int min_int = 0;      // '0's before the point
  int min_dec = 0;      // '0's after the point
  int max_dec = 0;      // '0's and '#'s after the point
  bool group = false;
  bool has_digits = false;
  std::string prefix, suffix;
};

// "#,0.00" gives group, min_int 1, min_dec 2 and max_dec 2. Text before the first digit becomes
// the prefix, later text the suffix.
Shape Analyse(const std::string& section) {
  Shape s;
  bool in_dec = false, seen_digit = false, after_digits = false;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) quote = 0;
      else (seen_digit ? s.suffix : s.prefix).push_back(c);
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    const bool digit_char = c == '0' || c == '#';
    // A ',' counts as grouping only after a digit; before that it is copied to the prefix. Once an
    // unquoted other character follows the digits, the number is closed and further '0' or '#' are
    // plain text.
    if (!after_digits && (digit_char || c == '.' || (c == ',' && seen_digit))) {
      seen_digit = seen_digit || digit_char;
      s.has_digits = s.has_digits || digit_char;
      if (c == '.') in_dec = true;
      else if (c == ',') s.group = !in_dec || s.group;
      else if (in_dec) {
        ++s.max_dec;
        // Takes the position of the last '0', so "0.#0" always writes two decimals.
        if (c == '0') s.min_dec = s.max_dec;
      } else if (c == '0') {
        ++s.min_int;
      }
      continue;
    }
    if (seen_digit) {
      after_digits = true;
      s.suffix.push_back(c);
    } else {
      s.prefix.push_back(c);
    }
  }
  return s;
}

std::string Render(const Shape& s, const orv::Decimal& magnitude) {
  const orv::Decimal r = magnitude.Rescale(s.max_dec, orv::Rounding::HalfAwayFromZero);
  std::string digits = r.Abs().ToString();  // "1234.5600" or "7"
  std::string int_part = digits, dec_part;
  const size_t dot = digits.find('.');
  if (dot != std::string::npos) {
    int_part = digits.substr(0, dot);
    dec_part = digits.substr(dot + 1);
  }
  // The number was rounded to max_dec places; zeros beyond min_dec are now dropped. Under
  // "0.####", 2.5 becomes "2,5".
  while (static_cast<int>(dec_part.size()) > s.min_dec && !dec_part.empty() && dec_part.back() == '0')
    dec_part.pop_back();
  // Without a '0' before the point a zero integer part is left out, so 0.5 under "#.##" gives
  // ",5".
  if (int_part == "0" && s.min_int == 0) int_part.clear();
  while (static_cast<int>(int_part.size()) < s.min_int) int_part.insert(int_part.begin(), '0');
  if (s.group && int_part.size() > 3) {
    std::string grouped;
    // Size of the first, shorter group: "1234567" has lead 1 and gets dots before indexes 1 and 4,
    // giving "1.234.567". The i >= lead test below matters because i - lead is unsigned and wraps
    // for earlier digits.
    const size_t lead = int_part.size() % 3;
    for (size_t i = 0; i < int_part.size(); ++i) {
      if (i != 0 && (i - lead) % 3 == 0 && i >= lead) grouped.push_back('.');
      grouped.push_back(int_part[i]);
    }
    int_part = grouped;
  }
  std::string out = s.prefix + int_part;
  if (!dec_part.empty()) out += "," + dec_part;
  return out + s.suffix;
}

}  // namespace

std::string FormatNumber(std::string_view mask, const orv::Decimal& value) {
  const std::vector<std::string> sections = SplitSections(mask);
  const Shape positive = Analyse(sections[0]);
  // Rounded before the sign is looked at, so -0.001 under "0.00" is written "0,00" without a
  // minus.
  const orv::Decimal rounded = value.Rescale(positive.max_dec, orv::Rounding::HalfAwayFromZero);
  if (rounded.IsZero() && sections.size() > 2 && !sections[2].empty())
    return Render(Analyse(sections[2]), rounded);
  if (value.IsNegative() && !rounded.IsZero()) {
    // A negative section replaces the automatic minus, so the mask has to write its own sign
    // there.
    if (sections.size() > 1 && !sections[1].empty()) return Render(Analyse(sections[1]), value.Abs());
    return "-" + Render(positive, value.Abs());
  }
  return Render(positive, value.Abs());
}

std::string FormatNumber(std::string_view mask, double value) {
  char buf[64];
  // Fifteen significant digits hide the binary noise of a double, so 0.1 reaches the decimal as
  // 0.1. FromDouble is used only if Parse does not take this text.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  if (auto d = orv::Decimal::Parse(buf)) return FormatNumber(mask, *d);
  return FormatNumber(mask, orv::Decimal::FromDouble(value, 6));
}

}  // namespace orv::data
