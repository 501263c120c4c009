// The SUS outpatient procedure register (table CADPROCED).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadproced final : public TEntidade<TCadproced> {
 public:
  TCadproced();
};

}  // namespace orv
