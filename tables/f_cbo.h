// The occupation register (table TU_CBO, the CBO classification).
#pragma once

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The constructor sets the control pointers, so the inline overrides use them without a null
// check.
class TfrmCBO : public TfrmCadastro {
 public:
  TfrmCBO();

  web::Edit* edNome;
  web::DBEdit* dbeCD_CBO;
  web::DBEdit* dbeDE_CBO;
  web::DBCheckBox* dbxFLG_ATIVO;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposAlterar() override { dbeDE_CBO->SetFocus(); }
  web::Control* CampoChave() override { return dbeCD_CBO; }
  // The description goes into the search box because that is the text MontaPesquisa filters by, so
  // a following search looks for it.
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  bool Imprime() override;
};

TfrmCBO& frmCBO();

}  // namespace orv
