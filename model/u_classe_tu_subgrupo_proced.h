// SIGTAP procedure subgroups (table TU_SUBGRUPO_PROCED).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_subgrupo_proced final : public TEntidade<TTu_subgrupo_proced> {
 public:
  TTu_subgrupo_proced();
};

}  // namespace orv
