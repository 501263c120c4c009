// The municipality register (table CADMUN), keyed by the national code typed by the user.
#pragma once

#include <string>
#include <vector>

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The UF search pattern: one letter gives "S%", more the text itself, blank "%%".
std::string PadraoUF(const std::string& uf);

class TfrmMunicipios : public TfrmCadastro {
 public:
  TfrmMunicipios();

  web::Edit* edNome;
  web::Edit* edUF;
  web::DBEdit* dbeCD_MUNICIPIO;
  web::DBEdit* dbeMUNICIPIO;
  web::DBEdit* dbeUF;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposIncluir() override { dbeMUNICIPIO->SetFocus(); }
  void AposAlterar() override { dbeMUNICIPIO->SetFocus(); }
  web::Control* CampoChave() override { return dbeCD_MUNICIPIO; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  bool Imprime() override;
};

TfrmMunicipios& frmMunicipios();

}  // namespace orv
