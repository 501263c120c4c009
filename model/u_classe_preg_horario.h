// Hours in which a procedure may be performed (table PREG_HORARIO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPreg_horario final : public TEntidade<TPreg_horario> {
 public:
  TPreg_horario();
};

}  // namespace orv
