// Neighbourhoods of a municipality (table REGIAO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TRegiao final : public TEntidade<TRegiao> {
 public:
  TRegiao();
};

}  // namespace orv
