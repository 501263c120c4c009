// Principal CIDs of a procedure (table PC).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPc final : public TEntidade<TPc> {
 public:
  TPc();
};

}  // namespace orv
