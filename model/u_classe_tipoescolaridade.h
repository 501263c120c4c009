// Schooling codes of the patient form (table TIPOESCOLARIDADE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTipoescolaridade final : public TEntidade<TTipoescolaridade> {
 public:
  TTipoescolaridade();
};

}  // namespace orv
