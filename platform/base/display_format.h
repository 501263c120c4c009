// Display formats of numbers and dates, as fields and reports write them, shown the pt_BR way
// (decimal comma, thousand points, dd/mm/yyyy): the screen and the print use this one rule.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace orv {

// Number formats "positive;negative;zero" ("#,0.00;-#,0.00", "#,##0.00;(#,##0.00)", "0.00;-0.00;zero").
// In a section '0' is a digit always written, '#' a digit written when significant, ',' anywhere asks for
// thousand points, the first '.' places the decimal comma, text in quotes and other characters are copied.
// The value is rounded half away from zero to the section's decimals before the section is chosen: a value
// that rounds to zero takes the zero section, or the positive one without a sign. Without a negative section
// the positive one is written after a '-'.
std::string FormatFloat(std::string_view format, const Decimal& value);
// The double as its 15 significant digits, then as above.
std::string FormatFloat(std::string_view format, double value);

// Date and time formats: d dd m mm yy yyyy h hh n nn s ss z zzz, am/pm and a/p (12-hour clock),
// letters in any case; m or mm right after an hour means minutes ("hh:mm"); quoted text is copied.
std::string FormatDateTime(std::string_view format, const DateTime& value);

// True when the format has a digit placeholder outside quotes (a number format, never a date one).
bool IsNumberFormat(std::string_view format);

}  // namespace orv
