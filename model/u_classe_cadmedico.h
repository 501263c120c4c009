// Professionals (table CADMEDICO); FLG_ATIVO holds 'T'/'F', an empty value counting as 'T'.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadmedico final : public TEntidade<TCadmedico> {
 public:
  TCadmedico();
};

}  // namespace orv
