// Secondary CIDs of a procedure (table PCS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPcs final : public TEntidade<TPcs> {
 public:
  TPcs();
};

}  // namespace orv
