// Municipalities (table CADMUN).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadmun final : public TEntidade<TCadmun> {
 public:
  TCadmun();
};

}  // namespace orv
