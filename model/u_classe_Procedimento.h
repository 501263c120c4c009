// Procedures of every price table (table PROCEDIMENTO), with the attributes of the AMB, unified
// SUS and CBHPM tables joined in by some texts.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TProcedimento final : public TEntidade<TProcedimento> {
 public:
  TProcedimento();
};

}  // namespace orv
