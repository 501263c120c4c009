// Conditioned rules of a procedure (table PREG).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPreg final : public TEntidade<TPreg> {
 public:
  TPreg();
};

}  // namespace orv
