// SUS procedures a professional performs in a lotation (table MEDICO_PROCED).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TMedico_proced final : public TEntidade<TMedico_proced> {
 public:
  TMedico_proced();
};

}  // namespace orv
