// SP/SADT orders (table SADT).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TSadt final : public TEntidade<TSadt> {
 public:
  TSadt();
};

}  // namespace orv
