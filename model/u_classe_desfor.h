// Suppliers (table DESFOR).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TDesfor final : public TEntidade<TDesfor> {
 public:
  TDesfor();
};

}  // namespace orv
