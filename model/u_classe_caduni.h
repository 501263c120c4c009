// Health units (table CADUNI).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCaduni final : public TEntidade<TCaduni> {
 public:
  TCaduni();
};

}  // namespace orv
