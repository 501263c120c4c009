// Medicines prescribed from outside the stock catalogue (table CADEST_OUTROS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadest_outros final : public TEntidade<TCadest_outros> {
 public:
  TCadest_outros();
};

}  // namespace orv
