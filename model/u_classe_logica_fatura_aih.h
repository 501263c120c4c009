// The AIHs of a presentation month with their unit, patient, bed and professionals: the SISAIH01
// file's source, read also by the re-presentation and the revaluation (no table is written through it).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TFatura_aih final : public TEntidade<TFatura_aih> {
 public:
  TFatura_aih();
};

}  // namespace orv
