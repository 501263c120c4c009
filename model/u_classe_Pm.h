// Modalities of a procedure (table PM).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPm final : public TEntidade<TPm> {
 public:
  TPm();
};

}  // namespace orv
