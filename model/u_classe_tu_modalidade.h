// SIGTAP modalities (table TU_MODALIDADE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_modalidade final : public TEntidade<TTu_modalidade> {
 public:
  TTu_modalidade();
};

}  // namespace orv
