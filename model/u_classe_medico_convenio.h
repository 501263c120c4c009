// A professional's accreditation at an insurer (table MEDICO_CONVENIO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TMedico_convenio final : public TEntidade<TMedico_convenio> {
 public:
  TMedico_convenio();
};

}  // namespace orv
