// The health units a professional belongs to (table UNIDADE_PROF).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUnidade_prof final : public TEntidade<TUnidade_prof> {
 public:
  TUnidade_prof();
};

}  // namespace orv
