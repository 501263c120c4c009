// The lookup of the Brasindice price list rows by description, without field choice or preferences.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Brasindice : public TfrmPesquisa {
 public:
  TfrmPesq_Brasindice();

 protected:
  void Pesquisa() override;
};

TfrmPesq_Brasindice& frmPesq_Brasindice();

}  // namespace orv
