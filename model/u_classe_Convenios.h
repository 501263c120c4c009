// Insurers (table CONVENIOS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TConvenios final : public TEntidade<TConvenios> {
 public:
  TConvenios();
};

}  // namespace orv
