// The register of the medicines prescribed from outside the stock catalogue (table CADEST_OUTROS), and
// the merge of two of them with their prescription items and continuous-use rows.
#pragma once

#include <string>
#include <vector>

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The statements of a medicine merge, in their order (:MANTIDA kept, :REMOVIDA removed).
const std::vector<std::string>& ComandosUnificacaoMedicamento();

class TfrmOutros_Medicamentos : public TfrmCadastro {
 public:
  TfrmOutros_Medicamentos();

  void btnUnificarClick();
  void btnBusca_UnidadeClick();
  void btnBusca_AplicacaoClick();
  // Caption and colour of the active box from the record's FLG_ATIVO.
  void AtualizaAtivo();

  web::Button* btnUnificar;
  web::Edit* edNome;
  web::DBEdit *dbeDISC1, *dbeUNID1, *dbeUNIDADE, *dbeCD_APLICACAO, *dbeDE_APLICACAO;
  web::Button *btnBusca_Unidade, *btnBusca_Aplicacao;
  web::DBCheckBox* dbxFLG_ATIVO;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposIncluir() override;
  void AposAlterar() override;
  web::Control* CampoChave() override { return nullptr; }
  void AposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  void AposAbrirRegistro() override { AtualizaAtivo(); }
  bool Imprime() override;
  void AoMostrar() override;
};

TfrmOutros_Medicamentos& frmOutros_Medicamentos();

}  // namespace orv
