// The CID-10 register (table CID).
#pragma once

#include "platform/web/db_controls.h"
#include "platform/web/vantarel_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

class TfrmCID : public TfrmCadastro {
 public:
  TfrmCID();

  web::Edit* edCodigo;
  web::Edit* edNome;
  web::DBEdit* dbeCD_CID;
  web::DBEdit* dbeDESCRICAO;
  web::TUniVantarelDBComboBox* dbcSEXO;
  web::DBCheckBox* dbxFLG_ATIVO;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposAlterar() override { dbeDESCRICAO->SetFocus(); }
  web::Control* CampoChave() override { return dbeCD_CID; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  bool Imprime() override;
};

TfrmCID& frmCID();

}  // namespace orv
