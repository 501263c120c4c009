// SIGTAP services (table TU_SERVICO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_servico final : public TEntidade<TTu_servico> {
 public:
  TTu_servico();
};

}  // namespace orv
