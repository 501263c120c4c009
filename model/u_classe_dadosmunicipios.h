// The institution's single settings row (table DADOSMUNICIPIOS, CONT = 1): its data, the suite's switches and
// its A1 certificate.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TDadosMunicipios final : public TEntidade<TDadosMunicipios> {
 public:
  TDadosMunicipios();
};

}  // namespace orv
