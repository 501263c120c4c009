// Per-user, per-screen options (table USUARIO_PREFERENCIA); screen and option kept in upper case.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario_preferencia final : public TEntidade<TUsuario_preferencia> {
 public:
  TUsuario_preferencia();
};

}  // namespace orv
