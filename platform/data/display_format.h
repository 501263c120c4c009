// Number masks of fields and reports ("#,0.00;-#,0.00", "#,0.####", "0.00"), written the pt_BR way:
// thousands with '.', decimals with ','.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/decimal.h"

namespace orv::data {

// Sections "positive;negative;zero"; in a section '0' is a digit always written, '#' a digit
// written when significant, ',' in the integer part asks for thousand groups, '.' marks the
// decimals; anything else (or text in quotes) is copied. Rounds half away from zero.
std::string FormatNumber(std::string_view mask, const orv::Decimal& value);
std::string FormatNumber(std::string_view mask, double value);

}  // namespace orv::data
