// Street types (table TIPOLOGR).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTipologr final : public TEntidade<TTipologr> {
 public:
  TTipologr();
};

}  // namespace orv
