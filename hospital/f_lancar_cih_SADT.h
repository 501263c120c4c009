// The CIH entry form of an SADT order (support, diagnosis and therapy), as the sheet's form.
#pragma once

#include "hospital/f_lancar_cih_FA.h"

namespace orv {

class TfrmLancar_CIH_SADT : public TfrmLancar_CIH_Atendimento {
 public:
  TfrmLancar_CIH_SADT();
};

TfrmLancar_CIH_SADT& frmLancar_CIH_SADT();

}  // namespace orv
