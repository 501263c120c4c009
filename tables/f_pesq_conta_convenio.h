// The insurer account lookup over the accounts of the working unit.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Conta_Convenio : public TfrmPesquisa {
 public:
  TfrmPesq_Conta_Convenio();
  ~TfrmPesq_Conta_Convenio() override;

  data::TClientDataSet& cdsLista = cdsPesquisa;
  web::ComboBox*& cbFiltro = cmbCampo;
  web::ComboBox*& cbOpcao = cmbOpcao;

  void cbFiltroClick();

 protected:
  void AoMostrar() override;
  void Pesquisa() override;
};

TfrmPesq_Conta_Convenio& frmPesq_Conta_Convenio();

}  // namespace orv
