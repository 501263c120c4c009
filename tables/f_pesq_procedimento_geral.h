// The procedure lookup over every price table, and over the OPM items compatible with a procedure.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Procedimento_Geral : public TfrmPesquisa {
 public:
  TfrmPesq_Procedimento_Geral();

  // Set by the caller before each showing.
  std::string vTabela;      // the price table to preselect
  std::string vModalidade;  // "A" outpatient, "H" hospital: limits the table UNIFICADA by modality
  std::string vOPM;         // the procedure whose compatible OPM items the table "OPM" lists

  data::TClientDataSet& cdsLista = cdsPesquisa;
  web::ComboBox* cmbTabela;

  void cmbTabelaChange();

 protected:
  std::vector<std::pair<std::string, web::ComboBox*>> Preferencias() override;
  void AntesPreferencias() override;
  void AoMostrar() override;
  void Pesquisa() override;

 private:
  void Atalho(const std::string& tecla);
};

TfrmPesq_Procedimento_Geral& frmPesq_Procedimento_Geral();

}  // namespace orv
