// CBHPM values of a procedure (table PROCED_CBHPM).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProced_cbhpm final : public TEntidade<TProced_cbhpm> {
 public:
  TProced_cbhpm();
};

}  // namespace orv
