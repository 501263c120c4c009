// TEvExtenso: an amount of money in Portuguese words, as printed documents spell out a value
// (1,50 as "um real e cinquenta centavos").
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/decimal.h"

namespace orv {

class TEvExtenso {
 public:
  TEvExtenso();

  // Lines by index: 0 unit singular, 1 unit plural, 2 fraction singular, 3 fraction plural.
  const std::vector<std::string>& Currency() const { return FCurrency; }
  // Copies the first lines of `lines` (at most four) over the same places and recomputes Text.
  void SetCurrency(const std::vector<std::string>& lines);

  double Value() const { return FValue; }
  // A different value is stored and Text recomputed; the same value changes nothing.
  void SetValue(double value);
  const std::string& Text() const { return FText; }

  std::string GetExtenso(double AValue) const;
  std::string GetExtensoFmt(double AValue, const std::string& AUnit, const std::string& AUnits,
                            const std::string& AFrac, const std::string& AFracs) const;
  // The same from an exact amount, for callers that hold money as Decimal.
  std::string GetExtensoFmt(const Decimal& AValue, const std::string& AUnit, const std::string& AUnits,
                            const std::string& AFrac, const std::string& AFracs) const;

 private:
  double FValue = 0;
  std::string FText;
  std::vector<std::string> FCurrency;
};

}  // namespace orv
