// SIGTAP procedure groups (table TU_GRUPO_PROCED).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_grupo_proced final : public TEntidade<TTu_grupo_proced> {
 public:
  TTu_grupo_proced();
};

}  // namespace orv
