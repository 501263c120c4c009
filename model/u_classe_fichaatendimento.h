// Attendance sheets (table FICHAATENDIMENTO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TFichaatendimento final : public TEntidade<TFichaatendimento> {
 public:
  TFichaatendimento();
};

}  // namespace orv
