#include "billing/u_fator_acres_desc.h"

namespace orv {

Decimal FatorAcresDesc(const std::optional<Decimal>& valor_acres_desc) {
  const Decimal percentual = valor_acres_desc.value_or(Decimal());
  // Dividing by 100 only moves the point: scale + 2 keeps it exact before the rounding.
  const Decimal fator = Decimal::FromInt(1) + percentual.Divide(Decimal::FromInt(100), percentual.Scale() + 2);
  return fator.Rescale(2, Rounding::HalfAwayFromZero);
}

}  // namespace orv
