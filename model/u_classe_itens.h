// Items of stock requisitions (table ITENS).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TItens final : public TEntidade<TItens> {
 public:
  TItens();
};

}  // namespace orv
