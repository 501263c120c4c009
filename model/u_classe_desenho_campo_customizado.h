// Screen layout of custom fields (table DESENHO_CAMPO_CUSTOMIZADO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TDesenho_campo_customizado final : public TEntidade<TDesenho_campo_customizado> {
 public:
  TDesenho_campo_customizado();
};

}  // namespace orv
