// Display formats of report texts: a report value through the shared number and date rule.
#pragma once

#include <string>
#include <string_view>

#include "platform/report/value.h"

namespace orv::report {

// Numbers take number formats (see platform/base/display_format.h), dates and times date formats.
// An empty format gives the value's plain text. A null value gives an empty text.
std::string FormatValue(const Value& value, std::string_view format);

}  // namespace orv::report
