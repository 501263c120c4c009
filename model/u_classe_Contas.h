// Insurer accounts (table CONTAS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TContas final : public TEntidade<TContas> {
 public:
  TContas();
};

}  // namespace orv
