/*
 * Turns a database value into plain text, choosing the form by the kind it holds.
 */
#include "platform/db/value.h"

#include <cstdio>

namespace orv::db {

std::string Value::ToText() const {
  switch (kind()) {
    case Kind::Null: return "";
    case Kind::Bool: return AsBool() ? "True" : "False";
    case Kind::Int: return std::to_string(AsInt());
    case Kind::Double: {
      char buf[64];
      // Fifteen significant digits hide binary rounding noise: 0.1 gives "0.1", where seventeen
      // would give "0.10000000000000001".
      snprintf(buf, sizeof buf, "%.15g", AsDouble());
      return buf;
    }
    case Kind::Decimal: return AsDecimal().ToString();
    case Kind::Text: return AsText();
    case Kind::Bytes: return AsBytes().data;
    case Kind::Date: return AsDate().FormatBR();
    case Kind::Time: return AsTime().Format();
    case Kind::Timestamp: return AsTimestamp().FormatBR();
  }
  return "";
}

}  // namespace orv::db
