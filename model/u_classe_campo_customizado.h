// Custom fields of questionnaires and screens (table CAMPO_CUSTOMIZADO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCampo_customizado final : public TEntidade<TCampo_customizado> {
 public:
  TCampo_customizado();
};

}  // namespace orv
