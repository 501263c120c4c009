// The health units a user may work in (table USUARIO_UNIDADE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario_Unidade final : public TEntidade<TUsuario_Unidade> {
 public:
  TUsuario_Unidade();
};

}  // namespace orv
