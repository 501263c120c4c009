// Clinics of a procedure (table PCL).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPcl final : public TEntidade<TPcl> {
 public:
  TPcl();
};

}  // namespace orv
