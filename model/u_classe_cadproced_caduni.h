// A health unit's own price of a SUS procedure (table CADPROCED_CADUNI).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadproced_caduni final : public TEntidade<TCadproced_caduni> {
 public:
  TCadproced_caduni();
};

}  // namespace orv
