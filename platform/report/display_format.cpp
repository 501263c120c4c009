/*
 * Turns a report value into printed text by its kind; numbers and texts keep their plain text when
 * the format is not a number format.
 */
#include "platform/report/display_format.h"

#include "platform/base/display_format.h"

namespace orv::report {

std::string FormatValue(const Value& value, std::string_view format) {
  if (value.IsNull()) return {};
  if (format.empty()) return value.AsString();
  switch (value.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Decimal:
      if (IsNumberFormat(format)) return FormatFloat(format, value.AsDecimal());
      return value.AsString();
    case Value::Kind::Date:
      return FormatDateTime(format, orv::DateTime{*value.date(), {}});
    case Value::Kind::Time:
      return FormatDateTime(format, orv::DateTime{{}, *value.time()});
    case Value::Kind::DateTime:
      return FormatDateTime(format, *value.datetime());
    case Value::Kind::Text:
      // Texts that hold numbers (calculated in handlers) take number formats too.
      if (IsNumberFormat(format)) {
        const std::string& t = *value.text();
        // A text with a comma, such as "12,5", goes through ParseBR, one without, such as "12.5",
        // through Parse; a text that does not parse prints unchanged.
        auto d = t.find(',') != std::string::npos ? orv::Decimal::ParseBR(t) : orv::Decimal::Parse(t);
        if (d) return FormatFloat(format, *d);
      }
      return *value.text();
    default:
      return value.AsString();
  }
}

}  // namespace orv::report
