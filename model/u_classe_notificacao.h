// Notifications sent out, with their sending and answer times (table NOTIFICACAO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TNotificacao final : public TEntidade<TNotificacao> {
 public:
  TNotificacao();
};

}  // namespace orv
