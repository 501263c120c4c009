// Classifications of a SIGTAP service (table TU_SERV_CLASS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTu_serv_class final : public TEntidade<TTu_serv_class> {
 public:
  TTu_serv_class();
};

}  // namespace orv
