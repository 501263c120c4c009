// Billing competences, one row per month (table CBPA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCbpa final : public TEntidade<TCbpa> {
 public:
  TCbpa();
};

}  // namespace orv
