/*
 * Renders numbers and time stamps according to pattern strings. For a number, FormatFloat splits
 * the pattern at semicolons, Scan measures the chosen section, the value is rounded to its
 * decimals, and Apply walks the section again to place the digits. Output is Brazilian whatever
 * the pattern looks like: its '.' yields a decimal comma and its ',' turns on points between
 * thousands. FormatDateTime instead replaces runs of letters from left to right. Both treat quoted
 * text as literal through Quoted.
 */
#include "platform/base/display_format.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace orv {
namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The text from an opening quote at `i` to its closing one (or the end); `i` moves past it.
std::string_view Quoted(std::string_view format, size_t& i) {
  // The closing mark must be the same character as the opening one, so the other kind may stand
  // inside. Without a closing mark the text runs to the end and the caller's loop stops there.
  const size_t end = format.find(format[i], i + 1);
  std::string_view inner = format.substr(i + 1, (end == std::string_view::npos ? format.size() : end) - i - 1);
  i = end == std::string_view::npos ? format.size() : end + 1;
  return inner;
}

// A semicolon inside quotes does not split. The result has at least one section, even for an empty
// format, and FormatFloat relies on that when it reads sections[0].
std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0, i = 0;
  while (i < format.size()) {
    if (IsQuote(format[i])) {
      Quoted(format, i);
    } else if (format[i] == ';') {
      sections.push_back(format.substr(start, i - start));
      start = ++i;
    } else {
      ++i;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

// The digit pattern of one number section.
struct Shape {
  int int_places = 0;   // placeholders before the point
  int first_zero = 0;   // integer placeholder from which missing digits are written as '0'
  int dec_places = 0;   // placeholders after the point
  int last_zero = 0;    // decimals up to the last '0' after the point, always written
  bool thousands = false;
};

// "#,##0.00" gives int_places 4, first_zero 3, dec_places 2, last_zero 2 and thousands true.
Shape Scan(std::string_view section) {
  Shape s;
  std::optional<int> first_zero;
  bool in_dec = false;
  for (size_t i = 0; i < section.size();) {
    const char c = section[i];
    if (IsQuote(c)) {
      Quoted(section, i);
      continue;
    }
    if (c == '0' || c == '#') {
      if (in_dec) {
        ++s.dec_places;
        if (c == '0') s.last_zero = s.dec_places;
      } else {
        if (c == '0' && !first_zero) first_zero = s.int_places;
        ++s.int_places;
      }
    } else if (c == '.') {
      in_dec = true;
    } else if (c == ',') {
      s.thousands = true;
    }
    ++i;
  }
  // Without a '0' the mark lies past the last integer placeholder, so no zeros are forced.
  s.first_zero = first_zero.value_or(s.int_places);
  return s;
}

// Writes one section for an absolute value already rounded to the section's decimals.
std::string Apply(std::string_view section, const Shape& shape, const Decimal& magnitude) {
  const std::string text = magnitude.Rescale(shape.dec_places).ToString();
  const size_t dot = text.find('.');
  std::string int_digits = text.substr(0, dot);
  std::string dec_digits = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // A lone zero counts as no integer digits, leaving it to the placeholders: 0.5 prints ",50" with
  // "#.00" and "0,50" with "0.00".
  if (int_digits == "0") int_digits.clear();
  int significant_dec = static_cast<int>(dec_digits.size());
  while (significant_dec > 0 && dec_digits[significant_dec - 1] == '0') --significant_dec;

  const int n_int = static_cast<int>(int_digits.size());
  std::string out;
  // The power is the digit's exponent of ten; a point follows the digits of thousands, millions
  // and so on, but not the units.
  auto put_int = [&](char digit, int power) {
    out += digit;
    if (shape.thousands && power > 0 && power % 3 == 0) out += '.';
  };
  bool first_placeholder = true, in_dec = false, wrote_comma = false;
  int int_seen = 0, dec_seen = 0;
  for (size_t i = 0; i < section.size();) {
    const char c = section[i];
    if (IsQuote(c)) {
      out += Quoted(section, i);
      continue;
    }
    ++i;
    if (c == '.') {
      in_dec = true;
    } else if (c == '0' || c == '#') {
      // With "#,##0" the value 1234567 has three digits too many, so the first '#' writes "1.23"
      // before its own "4.". In ".00" the first placeholder is a decimal, and the whole integer
      // part is written there, ahead of the comma.
      if (first_placeholder) {
        // Digits beyond the placeholders all go where the first one stands.
        for (int k = 0; k < n_int - shape.int_places; ++k) put_int(int_digits[k], n_int - 1 - k);
        first_placeholder = false;
      }
      if (!in_dec) {
        // Placeholders are matched to digits from the right: 5 in "000" meets powers 2, 1 and 0,
        // and the first two have no digit and write '0'.
        const int power = shape.int_places - 1 - int_seen;
        if (power < n_int) put_int(int_digits[n_int - 1 - power], power);
        else if (int_seen >= shape.first_zero) put_int('0', power);
        ++int_seen;
      } else {
        // The comma waits for the first decimal really written, so "0.##" prints 3 as "3" and 3.5
        // as "3,5".
        if (dec_seen < shape.last_zero || dec_seen < significant_dec) {
          if (!wrote_comma) out += ',';
          wrote_comma = true;
          out += dec_digits[dec_seen];
        }
        ++dec_seen;
      }
    } else if (c != ',') {
      // Other characters are copied as they stand. The comma is left out because Scan has already
      // turned it into the thousands flag.
      out += c;
    }
  }
  return out;
}

// The width is a minimum: 5 at width 2 gives "05", and 12 at width 1 stays "12".
void AppendNumber(std::string& out, int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  // Needs `at` within the text, since the subtraction is unsigned, and `word` in capitals, since
  // the text alone is folded.
  if (text.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (Upper(text[at + k]) != word[k]) return false;
  return true;
}

// "am/pm" or "a/p" at `at`: its length, 0 when neither stands there.
size_t AmPmAt(std::string_view format, size_t at) {
  if (StartsWithNoCase(format, at, "AM/PM")) return 5;
  if (StartsWithNoCase(format, at, "A/P")) return 3;
  return 0;
}

// Searched ahead of formatting because the hour usually stands before the marker and must already
// know which clock to use.
bool UsesAmPm(std::string_view format) {
  for (size_t i = 0; i < format.size();) {
    if (IsQuote(format[i])) Quoted(format, i);
    else if (AmPmAt(format, i)) return true;
    else ++i;
  }
  return false;
}

}  // namespace

std::string FormatFloat(std::string_view format, const Decimal& value) {
  const std::vector<std::string_view> sections = SplitSections(format);
  // An empty section counts as absent, so "0.00;;" falls back on the first one for negatives and
  // zero.
  auto section = [&](size_t k) -> std::optional<std::string_view> {
    if (k < sections.size() && !sections[k].empty()) return sections[k];
    return std::nullopt;
  };
  const bool negative = value.IsNegative();
  std::string_view chosen = negative && section(1) ? *section(1) : sections[0];
  Shape shape = Scan(chosen);
  const Decimal rounded = value.Abs().Rescale(shape.dec_places);
  // Zero is judged after rounding: -0.004 with "0.00;(0.00)" prints "0,00", not "(0,00)". The zero
  // section is scanned anew because its placeholders may differ.
  if (rounded.IsZero()) {
    chosen = section(2).value_or(sections[0]);
    return Apply(chosen, Scan(chosen), Decimal());
  }
  const std::string text = Apply(chosen, shape, rounded);
  // A section for negatives supplies its own marks: -1.5 prints "(1,50)" with "0.00;(0.00)" but
  // "-1,50" with "0.00".
  return negative && !section(1) ? "-" + text : text;
}

std::string FormatFloat(std::string_view format, double value) {
  char buf[64];
  // Fifteen digits hide binary noise, so 0.1 + 0.2 formats as 0.3. Parse refuses exponent forms
  // such as "1e+15", which then go through FromDouble at six decimals; that call throws for
  // infinities and NaN.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  if (auto d = Decimal::Parse(buf)) return FormatFloat(format, *d);
  return FormatFloat(format, Decimal::FromDouble(value, 6));
}

std::string FormatDateTime(std::string_view format, const DateTime& value) {
  int year, month, day;
  value.date.ToYMD(year, month, day);
  const Time& t = value.time;
  const bool twelve_hours = UsesAmPm(format);
  std::string out;
  char last_letter = 0;
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (IsQuote(c)) {
      out += Quoted(format, i);
      continue;
    }
    if (const size_t n = AmPmAt(format, i)) {
      const bool pm = t.Hour() >= 12;
      // The marker is cut from the format itself and so keeps its case: "am/pm" at 15:00 writes
      // "pm".
      out += n == 5 ? format.substr(pm ? i + 3 : i, 2) : format.substr(pm ? i + 2 : i, 1);
      i += n;
      continue;
    }
    char letter = Upper(c);
    size_t run = 1;
    while (i + run < format.size() && Upper(format[i + run]) == letter) ++run;
    // An M whose preceding letter was H means minutes. Separators do not reset last_letter, so in
    // "dd/mm/yyyy hh:mm" the first mm is the month and the second the minutes.
    if (letter == 'M' && last_letter == 'H') letter = 'N';
    if (letter >= 'A' && letter <= 'Z') last_letter = letter;
    const bool two = run >= 2;
    size_t used = std::min<size_t>(run, 2);
    switch (letter) {
      case 'D': AppendNumber(out, day, two ? 2 : 1); break;
      case 'M': AppendNumber(out, month, two ? 2 : 1); break;
      case 'Y':
        used = std::min<size_t>(run, 4);
        // One or two letters give the last two digits of the year, 24 for 2024; longer runs give
        // four.
        if (run <= 2) AppendNumber(out, year % 100, 2);
        else AppendNumber(out, year, 4);
        break;
      case 'H': {
        int hour = t.Hour();
        // On the twelve-hour clock both 0 and 12 show as 12, and 15 shows as 3.
        if (twelve_hours) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(out, hour, two ? 2 : 1);
        break;
      }
      case 'N': AppendNumber(out, t.Minute(), two ? 2 : 1); break;
      case 'S': AppendNumber(out, t.Second(), two ? 2 : 1); break;
      case 'Z':
        used = run >= 3 ? 3 : 1;
        AppendNumber(out, t.Millisecond(), run >= 3 ? 3 : 1);
        break;
      default:
        used = 1;
        out += c;
    }
    i += used;
  }
  return out;
}

// One placeholder outside quotes is enough, so "dd/mm/yyyy" is no number format and neither is a
// quoted "#".
bool IsNumberFormat(std::string_view format) {
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (IsQuote(c)) {
      Quoted(format, i);
      continue;
    }
    if (c == '#' || c == '0') return true;
    ++i;
  }
  return false;
}

}  // namespace orv
