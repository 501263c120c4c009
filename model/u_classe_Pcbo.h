// Occupations allowed to perform a procedure (table PCBO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPcbo final : public TEntidade<TPcbo> {
 public:
  TPcbo();
};

}  // namespace orv
