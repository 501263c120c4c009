// Stored report layouts (table RELATORIO), one default per layout key.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TRelatorio final : public TEntidade<TRelatorio> {
 public:
  TRelatorio();
};

}  // namespace orv
