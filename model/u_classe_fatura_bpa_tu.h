// BPA lines a unit's closing stored for one competence (table FATURA_BPA_TU).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TFatura_bpa_tu final : public TEntidade<TFatura_bpa_tu> {
 public:
  TFatura_bpa_tu();
};

}  // namespace orv
