// The register of the kinds of patient documents (table TIPO_ANEXO).
#pragma once

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// Supplies the table-specific steps that TfrmCadastro calls while searching, saving, deleting and
// printing.
class TfrmTipo_Anexo : public TfrmCadastro {
 public:
  TfrmTipo_Anexo();

  web::Edit* edNome;
  web::DBEdit* dbeDE_TIPO_ANEXO;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposIncluir() override { dbeDE_TIPO_ANEXO->SetFocus(); }
  void AposAlterar() override { dbeDE_TIPO_ANEXO->SetFocus(); }
  // With no key control to unlock or lock, the base skips that step and AposIncluir gives the
  // focus to the description.
  web::Control* CampoChave() override { return nullptr; }
  bool Imprime() override;
};

TfrmTipo_Anexo& frmTipo_Anexo();

}  // namespace orv
