// Procedure price tables, the system's own and the user's (table TABELAS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TTabelas final : public TEntidade<TTabelas> {
 public:
  TTabelas();
};

}  // namespace orv
