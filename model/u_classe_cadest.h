// Stock products: medicines and materials (table CADEST).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadest final : public TEntidade<TCadest> {
 public:
  TCadest();
};

}  // namespace orv
