// Occupations, CBO (table TU_CBO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_cbo final : public TEntidade<TTu_cbo> {
 public:
  TTu_cbo();
};

}  // namespace orv
