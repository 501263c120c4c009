// The households of the family-health territory (table DOMICILIO), one per segment, area,
// micro-area and family.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TDomicilio final : public TEntidade<TDomicilio> {
 public:
  TDomicilio();
};

}  // namespace orv
