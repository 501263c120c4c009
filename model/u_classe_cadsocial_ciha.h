// Patients already sent to the CIHA program and their record numbers (table CADSOCIAL_CIHA); the export
// only reads it.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCadsocial_ciha final : public TEntidade<TCadsocial_ciha> {
 public:
  TCadsocial_ciha();
};

}  // namespace orv
