// Launches of an insurer account (table CONTAS_LANCTOS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TContas_lanctos final : public TEntidade<TContas_lanctos> {
 public:
  TContas_lanctos();
};

}  // namespace orv
