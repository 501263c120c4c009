// Procedures performed in an admission, with team and OPM data (table INTER_PROCED_REALIZADO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TInter_proced_realizado final : public TEntidade<TInter_proced_realizado> {
 public:
  TInter_proced_realizado();
};

}  // namespace orv
