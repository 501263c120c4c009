// A health unit's family-health teams, one per team code INE (table CADUNI_INE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCaduni_ine final : public TEntidade<TCaduni_ine> {
 public:
  TCaduni_ine();
};

}  // namespace orv
