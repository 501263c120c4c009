// A patient's physical chart number in each health unit (table CADSOCIAL_CADUNI).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadsocial_caduni final : public TEntidade<TCadsocial_caduni> {
 public:
  TCadsocial_caduni();
};

}  // namespace orv
