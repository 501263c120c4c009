// The factor of a launch's reduction or surcharge, one figure for the value and for the TISS file: the
// insurer checks each line by the factor the file writes.
#pragma once

#include <optional>

#include "platform/base/decimal.h"

namespace orv {

// 1 + VALOR_ACRES_DESC / 100 rounded half away from zero to two decimals: null or 0 give 1.00, 12.5
// gives 1.13, -13.5 gives 0.87.
Decimal FatorAcresDesc(const std::optional<Decimal>& valor_acres_desc);

}  // namespace orv
