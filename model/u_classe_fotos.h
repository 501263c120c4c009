// The two pictures of a patient, in the photo database (table FOTOS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TFotos final : public TEntidade<TFotos> {
 public:
  TFotos();
};

}  // namespace orv
