// Laboratory exam requests (table EX_REQUISICAO, items in EX_REQ_ITENS, exams in EXAMES).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TEx_requisicao final : public TEntidade<TEx_requisicao> {
 public:
  TEx_requisicao();
};

}  // namespace orv
