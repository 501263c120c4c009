// Sanitary-surveillance procedures (table VS_TBPROC).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TVs_tbproc final : public TEntidade<TVs_tbproc> {
 public:
  TVs_tbproc();
};

}  // namespace orv
