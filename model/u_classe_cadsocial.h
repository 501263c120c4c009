// The patient register (table CADSOCIAL).
#pragma once

#include <string_view>

#include "model/u_classe_base.h"

namespace orv {

// OBITO marks a death with 'T'; the billing saves of earlier versions wrote 'S', which counts as one too.
inline bool ObitoMarcado(std::string_view obito) { return obito == "T" || obito == "S"; }

class TCadsocial final : public TEntidade<TCadsocial> {
 public:
  TCadsocial();
};

}  // namespace orv
