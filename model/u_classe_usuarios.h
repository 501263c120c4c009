// Users and profiles (table USUARIOS): a profile is a row with FLG_PERFIL = 'S', a user names its profile in
// CD_PERFIL.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario final : public TEntidade<TUsuario> {
 public:
  TUsuario();
};

}  // namespace orv
