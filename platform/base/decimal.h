// Exact fixed-point numbers for money and quantities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

enum class Rounding {
  HalfAwayFromZero,  // 2.345 -> 2.35, -2.345 -> -2.35
  HalfEven,          // 5.36025 -> 5.3602 at 4 decimals
  TowardZero,        // truncation
};

// A signed value `units / 10^scale`, scale 0..18. Arithmetic is exact where the
// result fits in 18 digits; division and rescaling round as asked.
class Decimal {
 public:
  static constexpr int kMaxScale = 18;

  constexpr Decimal() = default;
  static Decimal FromUnscaled(int64_t units, int scale);
  static Decimal FromInt(int64_t value) { return FromUnscaled(value, 0); }
  // Nearest value at `scale` decimals; only for data that arrives as binary floating point.
  static Decimal FromDouble(double value, int scale, Rounding mode = Rounding::HalfAwayFromZero);

  // "1234.56", "-0.5", "+3", "1e2" is refused. Nullopt when the text is no number.
  static std::optional<Decimal> Parse(std::string_view text);
  // pt_BR typed form: "1.234,56", "1234,56", "-0,5" (thousand points optional).
  static std::optional<Decimal> ParseBR(std::string_view text);

  int64_t Unscaled() const { return units_; }
  int Scale() const { return scale_; }
  bool IsZero() const { return units_ == 0; }
  bool IsNegative() const { return units_ < 0; }
  int Sign() const { return units_ < 0 ? -1 : (units_ > 0 ? 1 : 0); }

  // Same value with `scale` decimals, rounded when decimals are dropped.
  Decimal Rescale(int scale, Rounding mode = Rounding::HalfAwayFromZero) const;
  Decimal Round(int decimals, Rounding mode) const { return Rescale(decimals, mode); }
  Decimal Abs() const { return units_ < 0 ? -*this : *this; }
  // Integer part, toward zero.
  int64_t Truncated() const;

  Decimal operator-() const;
  Decimal operator+(const Decimal& o) const;
  Decimal operator-(const Decimal& o) const;
  // Exact product; when the summed scale passes 18 it is rounded half away from zero.
  Decimal operator*(const Decimal& o) const;
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
  // Quotient at `scale` decimals. Throws std::domain_error on division by zero.
  Decimal Divide(const Decimal& divisor, int scale, Rounding mode = Rounding::HalfAwayFromZero) const;

  // Compares values, not representations: 1.50 == 1.5.
  int Compare(const Decimal& o) const;
  bool operator==(const Decimal& o) const { return Compare(o) == 0; }
  bool operator!=(const Decimal& o) const { return Compare(o) != 0; }
  bool operator<(const Decimal& o) const { return Compare(o) < 0; }
  bool operator<=(const Decimal& o) const { return Compare(o) <= 0; }
  bool operator>(const Decimal& o) const { return Compare(o) > 0; }
  bool operator>=(const Decimal& o) const { return Compare(o) >= 0; }

  double ToDouble() const;
  // File and SQL form with every decimal of the scale: "1234.56", "-0.50", "7".
  std::string ToString() const;
  // pt_BR display: "1.234,56" (thousands grouped) at `decimals` decimals, rounded half away.
  std::string FormatBR(int decimals = 2, bool group_thousands = true) const;
  // "R$ 1.234,56", "-R$ 1.234,56".
  std::string FormatCurrencyBR() const;

 private:
  constexpr Decimal(int64_t units, int scale) : units_(units), scale_(scale) {}
  int64_t units_ = 0;
  int scale_ = 0;
};

}  // namespace orv
