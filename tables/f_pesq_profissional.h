// The professional lookup: by name, health card, council or council number, the active ones or all.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Profissional : public TfrmPesquisa {
 public:
  TfrmPesq_Profissional();

  web::ComboBox* cmbFiltro;

 protected:
  std::vector<std::pair<std::string, web::ComboBox*>> Preferencias() override;
  void Pesquisa() override;
};

TfrmPesq_Profissional& frmPesq_Profissional();

}  // namespace orv
