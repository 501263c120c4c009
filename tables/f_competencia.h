// The competence register (table CBPA): the billing months with the period each covers. The competence
// lookup's "Novo" opens it for one quick insert.
#pragma once

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

class TfrmCompetencia : public TfrmCadastro {
 public:
  TfrmCompetencia();

  web::Edit* edMes;
  web::Edit* edAno;
  web::DBEdit* dbeMES;
  web::DBEdit* dbeANO;
  web::DBDateEdit* dtpDT_INI;
  web::DBDateEdit* dtpDT_FIM;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposIncluir() override;
  void AposAlterar() override;
  web::Control* CampoChave() override { return dbeMES; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edAno->SetText(descricao); }
  void AoMostrar() override;
  std::vector<data::TParam> ChaveDaLinha() override;
  bool Imprime() override;
};

TfrmCompetencia& frmCompetencia();

}  // namespace orv
