// Imaging requests (table RX_REQUISICAO, items in RX_REQ_ITEM, exams in RX_EXAME).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TRx_requisicao final : public TEntidade<TRx_requisicao> {
 public:
  TRx_requisicao();
};

}  // namespace orv
