// Prescription models (table PRESCRICAO_MODELO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPrescricao_modelo final : public TEntidade<TPrescricao_modelo> {
 public:
  TPrescricao_modelo();
};

}  // namespace orv
