// The lookup of the SUS outpatient procedures, limited to those an occupation may perform.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Procedimento_SUS : public TfrmPesquisa {
 public:
  TfrmPesq_Procedimento_SUS();

  // Set by the caller before each showing: the occupation (CBO) of the professional, possibly empty.
  std::string vCBO;

 protected:
  void Pesquisa() override;
};

TfrmPesq_Procedimento_SUS& frmPesq_Procedimento_SUS();

}  // namespace orv
