// Useful places with address and phone, and the consortium columns (table TELEFONES_UTEIS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTelefones_uteis final : public TEntidade<TTelefones_uteis> {
 public:
  TTelefones_uteis();
};

}  // namespace orv
