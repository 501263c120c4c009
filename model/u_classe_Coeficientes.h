// Coefficients that value procedures (table COEFICIENTES).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCoeficientes final : public TEntidade<TCoeficientes> {
 public:
  TCoeficientes();
};

}  // namespace orv
