// Former numbers and chart numbers of a patient (table CADSOCIAL_HISTORICO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadsocial_historico final : public TEntidade<TCadsocial_historico> {
 public:
  TCadsocial_historico();
};

}  // namespace orv
