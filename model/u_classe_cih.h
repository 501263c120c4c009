// CIH rows: the hospital admission communication of an insurer attendance (table CIH).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCih final : public TEntidade<TCih> {
 public:
  TCih();
};

}  // namespace orv
