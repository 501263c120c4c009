// AMB fee-schedule values of a procedure (table PROCED_AMB).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProced_amb final : public TEntidade<TProced_amb> {
 public:
  TProced_amb();
};

}  // namespace orv
