// Calls of an attendance sheet's patient to the waiting-room panel (table CHAMADAS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TChamadas final : public TEntidade<TChamadas> {
 public:
  TChamadas();
};

}  // namespace orv
