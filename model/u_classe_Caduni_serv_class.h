// The services and classifications enabled for each health unit (table CADUNI_SERV_CLASS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCaduni_serv_class final : public TEntidade<TCaduni_serv_class> {
 public:
  TCaduni_serv_class();
};

}  // namespace orv
