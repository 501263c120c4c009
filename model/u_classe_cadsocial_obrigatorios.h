// The patient fields each screen requires or recommends (table CADSOCIAL_OBRIGATORIOS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadsocial_obrigatorios final : public TEntidade<TCadsocial_obrigatorios> {
 public:
  TCadsocial_obrigatorios();
};

}  // namespace orv
