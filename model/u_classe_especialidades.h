// Specialties of professionals, each tied to a CBO (table ESPECIALIDADES).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TEspecialidades final : public TEntidade<TEspecialidades> {
 public:
  TEspecialidades();
};

}  // namespace orv
