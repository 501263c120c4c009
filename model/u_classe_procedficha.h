// Procedure lines of an attendance sheet (table PROCEDFICHA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProcedficha final : public TEntidade<TProcedficha> {
 public:
  TProcedficha();
};

}  // namespace orv
