// Countries of origin of the patient form (table NACIONALIDADE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TNacionalidade final : public TEntidade<TNacionalidade> {
 public:
  TNacionalidade();
};

}  // namespace orv
