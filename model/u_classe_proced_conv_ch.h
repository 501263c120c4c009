// An insurer's alternative coefficient for a procedure (table PROCED_CONV_CH).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProced_conv_ch final : public TEntidade<TProced_conv_ch> {
 public:
  TProced_conv_ch();
};

}  // namespace orv
