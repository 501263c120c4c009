// Unified SUS table attributes of a procedure (table PROCED_TABUNIF).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProced_tabunif final : public TEntidade<TProced_tabunif> {
 public:
  TProced_tabunif();
};

}  // namespace orv
