// Procedures authorised for an admission (table INTER_PROCED_AUTORIZADO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TInter_proced_autorizado final : public TEntidade<TInter_proced_autorizado> {
 public:
  TInter_proced_autorizado();
};

}  // namespace orv
