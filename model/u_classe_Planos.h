// Plans of an insurer (table PLANOS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPlanos final : public TEntidade<TPlanos> {
 public:
  TPlanos();
};

}  // namespace orv
