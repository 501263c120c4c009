// SUS enablements (table TU_HABILITACAO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_habilitacao final : public TEntidade<TTu_habilitacao> {
 public:
  TTu_habilitacao();
};

}  // namespace orv
