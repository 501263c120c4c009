// Procedure lines of an SP/SADT order (table PROCEDSADT).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProcedsadt final : public TEntidade<TProcedsadt> {
 public:
  TProcedsadt();
};

}  // namespace orv
