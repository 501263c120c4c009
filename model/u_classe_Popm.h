// Orthoses and prostheses compatible with a procedure (table POPM).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPopm final : public TEntidade<TPopm> {
 public:
  TPopm();
};

}  // namespace orv
