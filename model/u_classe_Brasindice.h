// Drug price list (table BRASINDICE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TBrasindice final : public TEntidade<TBrasindice> {
 public:
  TBrasindice();
};

}  // namespace orv
