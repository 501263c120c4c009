// The coefficient register (table COEFICIENTES); a search dialog's "Novo" opens it for one quick insert.
#pragma once

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

class TfrmCoeficientes : public TfrmCadastro {
 public:
  TfrmCoeficientes();

  web::Edit* edNome;
  web::DBEdit* dbeCD_COE;
  web::DBEdit* dbeDE_COE;
  web::DBEdit* dbeABRV_COE;
  web::DBEdit* dbeVALOR_COE;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposAlterar() override { dbeDE_COE->SetFocus(); }
  void AposAbrirRegistro() override;
  web::Control* CampoChave() override { return dbeCD_COE; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
};

TfrmCoeficientes& frmCoeficientes();

}  // namespace orv
