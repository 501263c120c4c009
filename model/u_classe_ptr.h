// SIGTAP registration instruments of a procedure (table PTR).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPtr final : public TEntidade<TPtr> {
 public:
  TPtr();
};

}  // namespace orv
