/*
 * Implements decimal arithmetic on an integer count of units plus a scale. Operands are brought to
 * a common scale in 128 bits, worked on there, and returned to 64 bits by Narrow, which throws
 * instead of wrapping. DivRound holds the rounding rules for rescaling, multiplying and dividing.
 * Text enters through ParseDigits, which both parsers and FromDouble share, and leaves through
 * digit strings into which the separators are inserted.
 */
#include "platform/base/decimal.h"

#include <cmath>
#include <stdexcept>

namespace orv {
namespace {

using i128 = __int128;

// Entry n is 10^n. The 19 entries match scales 0..18, and 10^18 is the largest power of ten an
// int64_t holds.
constexpr int64_t kPow10[19] = {1LL,
                                10LL,
                                100LL,
                                1000LL,
                                10000LL,
                                100000LL,
                                1000000LL,
                                10000000LL,
                                100000000LL,
                                1000000000LL,
                                10000000000LL,
                                100000000000LL,
                                1000000000000LL,
                                10000000000000LL,
                                100000000000000LL,
                                1000000000000000LL,
                                10000000000000000LL,
                                100000000000000000LL,
                                1000000000000000000LL};

// Used by Divide, whose exponent can reach 36 (two scales of 18), beyond the end of kPow10.
i128 Pow10(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// Must run before a caller's scale is used as an index into kPow10.
void CheckScale(int scale) {
  if (scale < 0 || scale > Decimal::kMaxScale) throw std::out_of_range("escala decimal fora do intervalo 0..18");
}

int64_t Narrow(i128 v) {
  // The limit is the range of int64_t, so 19-digit values up to 9223372036854775807 still pass.
  if (v > static_cast<i128>(INT64_MAX) || v < static_cast<i128>(INT64_MIN))
    throw std::overflow_error("valor decimal excede 18 dígitos");
  return static_cast<int64_t>(v);
}

// Divides with the given rounding; divisor > 0.
i128 DivRound(i128 num, i128 den, Rounding mode) {
  // Moves the sign to the numerator, because the rounding step below takes its direction from num
  // alone. Divide passes negative divisors.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  i128 q = num / den;
  i128 r = num % den;
  if (r == 0 || mode == Rounding::TowardZero) return q;
  i128 twice = (r < 0 ? -r : r) * 2;
  // Comparing twice the remainder with the divisor finds the half exactly. For 2345 / 10 the
  // quotient is 234 and 2 * 5 equals 10, a tie: HalfAwayFromZero goes to 235, while HalfEven stays
  // at the even 234.
  bool away;
  if (twice > den)
    away = true;
  else if (twice < den)
    away = false;
  else
    away = mode == Rounding::HalfAwayFromZero || (q % 2 != 0);
  if (away) q += (num < 0) ? -1 : 1;
  return q;
}

std::string I128ToString(i128 v) {
  if (v == 0) return "0";
  bool neg = v < 0;
  std::string s;
  while (v != 0) {
    // The remainder carries the sign of v, so the digit is negated rather than v itself, whose
    // lowest value has no positive counterpart.
    int d = static_cast<int>(v % 10);
    s.push_back(static_cast<char>('0' + (d < 0 ? -d : d)));
    v /= 10;
  }
  if (neg) s.push_back('-');
  return {s.rbegin(), s.rend()};
}

// Reads an optional sign, digits and at most one decimal separator, with blanks around them. A
// group_sep of 0 means that none is accepted; otherwise group marks are skipped before the decimal
// separator and refused after it.
std::optional<Decimal> ParseDigits(std::string_view text, char decimal_sep, char group_sep) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t end = text.size();
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  text = text.substr(i, end - i);
  if (text.empty()) return std::nullopt;
  bool neg = false;
  size_t p = 0;
  if (text[0] == '-' || text[0] == '+') {
    neg = text[0] == '-';
    p = 1;
  }
  i128 units = 0;
  int scale = 0;
  int digits = 0;
  bool in_fraction = false;
  for (; p < text.size(); ++p) {
    char c = text[p];
    if (c >= '0' && c <= '9') {
      if (in_fraction) {
        // A nineteenth decimal is refused, not rounded away, even when it is a zero.
        if (scale == Decimal::kMaxScale) return std::nullopt;
        ++scale;
      }
      units = units * 10 + (c - '0');
      // Counts significant digits: leading zeros leave units at 0 and are free, so "0.05" counts
      // one. The limit of 18 also keeps units within int64_t for the cast at the end.
      if (units != 0) ++digits;
      if (digits > 18) return std::nullopt;
    } else if (c == decimal_sep && !in_fraction) {
      in_fraction = true;
    } else if (group_sep != 0 && c == group_sep && !in_fraction) {
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 && units == 0) {
    // "0", "0.00" are valid; "-" or "." alone are not.
    bool any = false;
    for (char c : text)
      if (c >= '0' && c <= '9') any = true;
    if (!any) return std::nullopt;
  }
  // The scale is the number of decimals written: "1.50" becomes 150 units at scale 2.
  return Decimal::FromUnscaled(static_cast<int64_t>(neg ? -units : units), scale);
}

}  // namespace

Decimal Decimal::FromUnscaled(int64_t units, int scale) {
  CheckScale(scale);
  return Decimal(units, scale);
}

Decimal Decimal::FromDouble(double value, int scale, Rounding mode) {
  CheckScale(scale);
  if (!std::isfinite(value)) throw std::domain_error("valor não numérico");
  // Go through the shortest decimal text of the double, so 0.1 is 0.1 and not 0.1000000000000000055.
  char buf[64];
  snprintf(buf, sizeof buf, "%.17g", value);
  std::string text = buf;
  // Takes the fewest digits that read back as the same double. 2.675 is stored slightly below that
  // value, yet its text is "2.675" and rounds to 2.68 at two decimals.
  for (int prec = 1; prec <= 17; ++prec) {
    snprintf(buf, sizeof buf, "%.*g", prec, value);
    if (std::strtod(buf, nullptr) == value) {
      text = buf;
      break;
    }
  }
  // Expand an exponent form into plain digits.
  long double v = value;
  // ParseDigits knows no exponent. 100.0 prints as "1e+02" at one digit and expands to 21 digits,
  // which ParseDigits refuses, so it takes the long double path below.
  if (text.find_first_of("eE") != std::string::npos) {
    snprintf(buf, sizeof buf, "%.18Lf", v);
    text = buf;
  }
  auto parsed = ParseDigits(text, '.', 0);
  if (!parsed) {
    // More than 18 significant digits: round through long double.
    long double scaled = v * static_cast<long double>(kPow10[scale]);
    return Decimal(Narrow(static_cast<i128>(std::llroundl(scaled))), scale);
  }
  return parsed->Rescale(scale, mode);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) { return ParseDigits(text, '.', 0); }

// The separators swap roles: "1.234" is 1234 here but 1.234 in Parse.
std::optional<Decimal> Decimal::ParseBR(std::string_view text) { return ParseDigits(text, ',', '.'); }

Decimal Decimal::Rescale(int scale, Rounding mode) const {
  CheckScale(scale);
  if (scale == scale_) return *this;
  // Adding decimals is exact but may exceed 64 bits, in which case Narrow throws.
  if (scale > scale_) return Decimal(Narrow(static_cast<i128>(units_) * kPow10[scale - scale_]), scale);
  return Decimal(Narrow(DivRound(units_, kPow10[scale_ - scale], mode)), scale);
}

int64_t Decimal::Truncated() const { return units_ / kPow10[scale_]; }

// Widened first, since the lowest int64_t cannot be negated in 64 bits; Narrow then throws for it.
Decimal Decimal::operator-() const { return Decimal(Narrow(-static_cast<i128>(units_)), scale_); }

Decimal Decimal::operator+(const Decimal& o) const {
  // The larger scale loses nothing: 1.5 + 0.25 becomes 150 + 25, or 175 units at scale 2.
  int s = scale_ > o.scale_ ? scale_ : o.scale_;
  i128 a = static_cast<i128>(units_) * kPow10[s - scale_];
  i128 b = static_cast<i128>(o.units_) * kPow10[s - o.scale_];
  return Decimal(Narrow(a + b), s);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const {
  i128 p = static_cast<i128>(units_) * o.units_;
  int s = scale_ + o.scale_;
  // Drop decimals that cannot be held, rounding, until the product fits.
  while (s > kMaxScale || (s > 0 && (p > INT64_MAX || p < INT64_MIN) && s > scale_ && s > o.scale_)) {
    // Besides scales above 18, decimals are given up when the product exceeds 64 bits, but then
    // not below the larger operand scale. If it still does not fit, Narrow throws.
    p = DivRound(p, 10, Rounding::HalfAwayFromZero);
    --s;
  }
  return Decimal(Narrow(p), s);
}

Decimal Decimal::Divide(const Decimal& divisor, int scale, Rounding mode) const {
  CheckScale(scale);
  if (divisor.units_ == 0) throw std::domain_error("divisão por zero");
  // this/divisor = (u1/10^s1)/(u2/10^s2); result units = u1 * 10^(scale + s2 - s1) / u2
  int shift = scale + divisor.scale_ - scale_;
  // Scaling comes before the one division, so rounding happens once. For 1.2345 / 2 at scale 2 the
  // shift is -2, and 12345 / 200 is 61 remainder 145, which rounds to 0.62.
  i128 num = units_;
  i128 den = divisor.units_;
  if (shift >= 0)
    num *= Pow10(shift);
  else
    den *= Pow10(-shift);
  return Decimal(Narrow(DivRound(num, den, mode)), scale);
}

int Decimal::Compare(const Decimal& o) const {
  int s = scale_ > o.scale_ ? scale_ : o.scale_;
  i128 a = static_cast<i128>(units_) * kPow10[s - scale_];
  i128 b = static_cast<i128>(o.units_) * kPow10[s - o.scale_];
  return a < b ? -1 : (a > b ? 1 : 0);
}

double Decimal::ToDouble() const { return std::strtod(ToString().c_str(), nullptr); }

std::string Decimal::ToString() const {
  i128 v = units_;
  bool neg = v < 0;
  std::string digits = I128ToString(neg ? -v : v);
  if (scale_ > 0) {
    // Pads so that a digit stands before the point: 5 units at scale 2 become "005", then "0.05".
    if (static_cast<int>(digits.size()) <= scale_) digits.insert(0, scale_ - digits.size() + 1, '0');
    digits.insert(digits.size() - scale_, ".");
  }
  return neg ? "-" + digits : digits;
}

std::string Decimal::FormatBR(int decimals, bool group_thousands) const {
  Decimal r = Rescale(decimals, Rounding::HalfAwayFromZero);
  i128 v = r.units_;
  // The sign is taken after rounding, so -0.001 at two decimals shows as "0,00" without a minus.
  bool neg = v < 0;
  std::string digits = I128ToString(neg ? -v : v);
  if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
  std::string integer = digits.substr(0, digits.size() - decimals);
  std::string fraction = digits.substr(digits.size() - decimals);
  std::string out;
  if (group_thousands) {
    int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
      // A point goes where a multiple of three digits remains: 1234567 gets one before the 2 and
      // one before the 5.
      if (i > 0 && (n - i) % 3 == 0) out.push_back('.');
      out.push_back(integer[i]);
    }
  } else {
    out = integer;
  }
  if (decimals > 0) out += "," + fraction;
  return neg ? "-" + out : out;
}

std::string Decimal::FormatCurrencyBR() const {
  std::string body = Abs().FormatBR(2, true);
  // Tests the rounded value, so that -0.004 prints "R$ 0,00".
  bool neg = Rescale(2).IsNegative();
  return neg ? "-R$ " + body : "R$ " + body;
}

}  // namespace orv
