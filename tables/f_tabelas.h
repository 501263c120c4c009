// The price table register (table TABELAS): each table's code in the TISS standard, the refresh of the
// TISS table codes and the merge of two tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/web/db_controls.h"
#include "platform/web/vantarel_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The TISS table codes the refresh writes, with their descriptions as given (before the cut to 64
// characters and the "*").
const std::vector<std::pair<std::string, std::string>>& CodigosTabelaTiss();
// The stored description: the first 64 characters and "*".
std::string DescricaoTabelaTiss(const std::string& descricao);

class TfrmTabelas : public TfrmCadastro {
 public:
  TfrmTabelas();

  void btnBusca_AtualizaClick();
  void btnUnificarClick();

  web::Edit* edNome;
  web::DBEdit* dbeCD_TABELA;
  web::DBEdit* dbeDE_TABELA;
  web::DBEdit* dbeCD_TISS_TABELA;
  web::TUniVantarelDBComboBox* dblCD_TISS_TABELA;
  web::Button* btnBusca_Atualiza;
  web::Button* btnUnificar;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposAlterar() override { dbeDE_TABELA->SetFocus(); }
  web::Control* CampoChave() override { return dbeCD_TABELA; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  void AoMostrar() override { CarregaTabTiss(); }
  bool Imprime() override;

 private:
  void CarregaTabTiss();
  bool TabelaDoSistema(const std::string& codigo);
};

TfrmTabelas& frmTabelas();

}  // namespace orv
