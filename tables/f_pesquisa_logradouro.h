// The street lookup: streets by name, neighbourhood or municipality, with "Novo" opening the register for
// one street entered by its postal code.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Logradouro : public TfrmPesquisa {
 public:
  TfrmPesq_Logradouro();

  void btnNovoClick();

  web::Button* btnNovo;

 protected:
  void Pesquisa() override;
};

TfrmPesq_Logradouro& frmPesq_Logradouro();

}  // namespace orv
