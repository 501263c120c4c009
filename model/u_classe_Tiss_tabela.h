// TISS table codes (table TISS_TABELA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTiss_tabela final : public TEntidade<TTiss_tabela> {
 public:
  TTiss_tabela();
};

}  // namespace orv
