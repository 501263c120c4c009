// A patient's medicines in continuous use (table CADSOCIAL_CONTINUO).
#pragma once

#include <string>

#include "model/u_classe_base.h"

namespace orv {

class TCadsocial_continuo final : public TEntidade<TCadsocial_continuo> {
 public:
  TCadsocial_continuo();
  // Index 4's columns with the filter of index 0 to 3 or 9; empty for any other index.
  std::string Get_SQLN(int TipoSQL) const;
};

}  // namespace orv
