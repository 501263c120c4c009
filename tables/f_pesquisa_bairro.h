// The neighbourhood lookup: neighbourhoods by name or municipality, with "Novo" opening the register for
// one quick insert.
#pragma once

#include <string>

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Bairro : public TfrmPesquisa {
 public:
  TfrmPesq_Bairro();

  void cmbCampoChange();
  void btnNovoClick();

  web::Button* btnNovo;

 protected:
  void Pesquisa() override;

 private:
  std::string ordem_ = "DESCRICAO";
};

TfrmPesq_Bairro& frmPesq_Bairro();

}  // namespace orv
