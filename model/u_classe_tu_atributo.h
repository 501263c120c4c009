// SIGTAP complementary attributes (table TU_ATRIBUTO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_atributo final : public TEntidade<TTu_atributo> {
 public:
  TTu_atributo();
};

}  // namespace orv
