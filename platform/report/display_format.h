// Display formats of report texts, written as the designs write them and shown in pt_BR.
#pragma once

#include <string>
#include <string_view>

#include "platform/report/value.h"

namespace orv::report {

// Numbers: "#,0.00;-#,0.00", "#,##0.00", "#,0.000", "0.00", "0" (sections positive;negative;zero,
// ',' asks for thousand points, '.' places the decimal comma, quoted or other characters are literal).
// Dates and times: "dd/mm/yyyy", "mm/yyyy", "hh:mm:ss", "dd/mm/yyyy hh:nn:ss" (mm after an hour is minutes).
// An empty format gives the value's plain text. A null value gives an empty text.
std::string FormatValue(const Value& value, std::string_view format);

// The number rule alone, for callers that hold a Decimal.
std::string FormatNumber(const orv::Decimal& value, std::string_view format);
std::string FormatDateTime(const orv::DateTime& value, std::string_view format);

}  // namespace orv::report
