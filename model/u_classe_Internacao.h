// Hospital admissions (table INTERNACAO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TInternacao final : public TEntidade<TInternacao> {
 public:
  TInternacao();
};

}  // namespace orv
