// Streets, with their type, neighbourhood and municipality (table RUAS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TRuas final : public TEntidade<TRuas> {
 public:
  TRuas();
};

}  // namespace orv
