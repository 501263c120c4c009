// Kinds of patient documents (table TIPO_ANEXO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTipo_anexo final : public TEntidade<TTipo_anexo> {
 public:
  TTipo_anexo();
};

}  // namespace orv
