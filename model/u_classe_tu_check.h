// Check rules of a procedure (table TU_CHECK).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_check final : public TEntidade<TTu_check> {
 public:
  TTu_check();
};

}  // namespace orv
