// The specialty register (table ESPECIALIDADES), each specialty tied to a health occupation, and the
// merge of two specialties with every use of the removed one.
#pragma once

#include <string>
#include <vector>

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The statements of a specialty merge, in their order (:MANTIDA kept, :REMOVIDA removed).
const std::vector<std::string>& ComandosUnificacaoEspecialidade();

class TfrmEspecialidades : public TfrmCadastro {
 public:
  TfrmEspecialidades();

  void btnBusca_CBOClick();
  void btnUnificarClick();

  web::Edit* edNome;
  web::DBEdit* dbeCD_ESPEC;
  web::DBEdit* dbeESPECIFICACAO;
  web::DBEdit* dbeCD_CBO;
  web::DBEdit* dbeDE_CBO;
  web::Button* btnBusca_CBO;
  web::Button* btnUnificar;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposAlterar() override { dbeESPECIFICACAO->SetFocus(); }
  web::Control* CampoChave() override { return dbeCD_ESPEC; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  bool Imprime() override;
};

TfrmEspecialidades& frmEspecialidades();

}  // namespace orv
