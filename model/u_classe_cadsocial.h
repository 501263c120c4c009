// The patient register (table CADSOCIAL).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadsocial final : public TEntidade<TCadsocial> {
 public:
  TCadsocial();
};

}  // namespace orv
