// Condensed registration codes of a procedure (table PR).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPr final : public TEntidade<TPr> {
 public:
  TPr();
};

}  // namespace orv
