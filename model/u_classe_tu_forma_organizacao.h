// SIGTAP organisation forms of a subgroup (table TU_FORMA_ORGANIZACAO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_forma_organizacao final : public TEntidade<TTu_forma_organizacao> {
 public:
  TTu_forma_organizacao();
};

}  // namespace orv
