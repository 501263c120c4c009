// Lines of a prescription model (table PRESCRICAO_MODELO_ITEM).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPrescricao_modelo_item final : public TEntidade<TPrescricao_modelo_item> {
 public:
  TPrescricao_modelo_item();
};

}  // namespace orv
