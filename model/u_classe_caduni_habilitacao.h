// The SUS enablements of a health unit (table CADUNI_HABILITACAO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCaduni_habilitacao final : public TEntidade<TCaduni_habilitacao> {
 public:
  TCaduni_habilitacao();
};

}  // namespace orv
