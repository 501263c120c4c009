// Services and classifications of a procedure (table PSRV).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPsrv final : public TEntidade<TPsrv> {
 public:
  TPsrv();
};

}  // namespace orv
