// The buttons of a ticket kiosk (table SENHAS_TOTEM).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TSenhas_totem final : public TEntidade<TSenhas_totem> {
 public:
  TSenhas_totem();
};

}  // namespace orv
