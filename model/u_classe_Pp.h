// Provider types allowed to perform a procedure (table PP).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPp final : public TEntidade<TPp> {
 public:
  TPp();
};

}  // namespace orv
