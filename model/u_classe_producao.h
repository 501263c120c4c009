// Outpatient production entries (table PRODUCAO): each row one procedure, tied to a sheet or not.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProducao final : public TEntidade<TProducao> {
 public:
  TProducao();
};

}  // namespace orv
