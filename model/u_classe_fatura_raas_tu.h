// RAAS lines a unit's closing stored for one competence (table FATURA_RAAS_TU).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TFatura_raas_tu final : public TEntidade<TFatura_raas_tu> {
 public:
  TFatura_raas_tu();
};

}  // namespace orv
