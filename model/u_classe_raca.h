// Race or colour codes of the patient form (table RACA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TRaca final : public TEntidade<TRaca> {
 public:
  TRaca();
};

}  // namespace orv
