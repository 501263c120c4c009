// CID-10 diagnoses (table CID).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCid final : public TEntidade<TCid> {
 public:
  TCid();
};

}  // namespace orv
