// Health-surveillance production (table VS_PRODUCAO), billed as its action in VS_TBPROC.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TVs_producao final : public TEntidade<TVs_producao> {
 public:
  TVs_producao();
};

}  // namespace orv
