// A user's A1 certificates (table USUARIO_CERTIFICADO); the table holds no password.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario_certificado final : public TEntidade<TUsuario_certificado> {
 public:
  TUsuario_certificado();
};

}  // namespace orv
