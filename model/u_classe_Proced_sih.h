// Hospital-billing values of a procedure (table PROCED_SIH).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProced_sih final : public TEntidade<TProced_sih> {
 public:
  TProced_sih();
};

}  // namespace orv
