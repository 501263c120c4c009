// The PDF of a referral guide, and its signing certificate (table ENCAMINHAMENTO_PDF).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TEncaminhamento_pdf final : public TEntidade<TEncaminhamento_pdf> {
 public:
  TEncaminhamento_pdf();
};

}  // namespace orv
