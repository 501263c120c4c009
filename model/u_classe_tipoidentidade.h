// Identity document types of the patient form (table TIPOIDENTIDADE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTipoidentidade final : public TEntidade<TTipoidentidade> {
 public:
  TTipoidentidade();
};

}  // namespace orv
