// Lotations (table UNIDADE_PROF_ESPEC): a professional in a unit with a specialty, and the team and territory
// served.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUnidade_prof_espec final : public TEntidade<TUnidade_prof_espec> {
 public:
  TUnidade_prof_espec();
};

}  // namespace orv
