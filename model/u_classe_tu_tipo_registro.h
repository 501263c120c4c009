// SIGTAP registration instruments (table TU_TIPO_REGISTRO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_tipo_registro final : public TEntidade<TTu_tipo_registro> {
 public:
  TTu_tipo_registro();
};

}  // namespace orv
