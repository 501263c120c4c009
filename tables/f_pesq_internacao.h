// The admission lookup: by patient, admission or discharge date or presentation, open, discharged or all.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Internacao : public TfrmPesquisa {
 public:
  TfrmPesq_Internacao();

  // Set by the caller before each showing: "H" from the SUS hospital admission form, which never
  // re-presents an admission.
  std::string vModulo;

  data::TClientDataSet& cdsLista = cdsPesquisa;
  web::ComboBox*& cbFiltro = cmbCampo;
  web::ComboBox*& cbOpcao = cmbOpcao;
  web::ComboBox* cbSituacao;

  void cbFiltroChange();

 protected:
  std::vector<std::pair<std::string, web::ComboBox*>> Preferencias() override;
  void AoMostrar() override;
  void Pesquisa() override;

 private:
  void MostraCampo();
};

TfrmPesq_Internacao& frmPesq_Internacao();

}  // namespace orv
