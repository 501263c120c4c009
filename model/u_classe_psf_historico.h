// The earlier addresses and territories of patients (table PSF_HISTORICO), one row per change, and
// the histories of one patient or one household read through them.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPsf_historico final : public TEntidade<TPsf_historico> {
 public:
  TPsf_historico();
};

}  // namespace orv
