// Messages between users (table RECADO), with the names of sender and receiver.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TRecado final : public TEntidade<TRecado> {
 public:
  TRecado();
};

}  // namespace orv
