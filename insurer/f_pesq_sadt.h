// The SADT order lookup: the working unit's orders by patient name (starting with or containing the
// text) or by attendance date.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_SADT : public TfrmPesquisa {
 public:
  TfrmPesq_SADT();

  data::TClientDataSet& cdsLista = cdsPesquisa;
  web::ComboBox*& cbFiltro = cmbCampo;
  web::ComboBox*& cbOpcao = cmbOpcao;

  void cbFiltroChange();

 protected:
  void AoMostrar() override;
  void Pesquisa() override;

 private:
  void MostraCampo();
};

TfrmPesq_SADT& frmPesq_SADT();

}  // namespace orv
