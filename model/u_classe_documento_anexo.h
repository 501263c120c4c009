// A patient document (table DOCUMENTO_ANEXO of the main database; its bytes are in TAnexos).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TDocumento_anexo final : public TEntidade<TDocumento_anexo> {
 public:
  TDocumento_anexo();
};

}  // namespace orv
