// Registration of a procedure for the CIH communications (table PR_CIH).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPr_cih final : public TEntidade<TPr_cih> {
 public:
  TPr_cih();
};

}  // namespace orv
