// Outpatient values of a procedure (table PROCED_SIA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProced_sia final : public TEntidade<TProced_sia> {
 public:
  TProced_sia();
};

}  // namespace orv
