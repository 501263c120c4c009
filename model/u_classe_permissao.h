// Rights (table PERMISSAO): one action of one module granted to a user or profile.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPermissao final : public TEntidade<TPermissao> {
 public:
  TPermissao();
};

}  // namespace orv
