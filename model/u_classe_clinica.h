// Admission clinics (table CLINICA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TClinica final : public TEntidade<TClinica> {
 public:
  TClinica();
};

}  // namespace orv
