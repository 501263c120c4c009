// Segments and areas of the family-health territory a unit serves (table CADUNI_PSF).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCaduni_psf final : public TEntidade<TCaduni_psf> {
 public:
  TCaduni_psf();
};

}  // namespace orv
