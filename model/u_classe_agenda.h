// Appointments of patients with professionals of a specialty at a health unit (table AGENDA).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TAgenda final : public TEntidade<TAgenda> {
 public:
  TAgenda();
};

}  // namespace orv
