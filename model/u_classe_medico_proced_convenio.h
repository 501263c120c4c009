// Insurer procedures a professional performs in a lotation (table MEDICO_PROCED_CONVENIO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TMedico_proced_convenio final : public TEntidade<TMedico_proced_convenio> {
 public:
  TMedico_proced_convenio();
};

}  // namespace orv
