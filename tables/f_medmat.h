// The drug and material register over the stock products (CADEST): the description, the sale prices, the
// exportable codes and the link to a Brasindice row. Products are created in the stock module: no insert.
// A caller opens it for one product (tag 10, the type, the description and the product code).
#pragma once

#include <string>
#include <vector>

#include "platform/web/db_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

class TfrmMedMat : public TfrmCadastro {
 public:
  TfrmMedMat();

  // Set by a caller that opens the form for one product, with the tag 10, cbTipo and edNome.
  std::string Produto;

  void UniFormShow() override;
  void btnSalvarClick() override;
  void btnCancelarClick() override;
  void btnBusca_BrasindiceClick();

  web::ComboBox* cbTipo;
  web::Edit* edNome;
  web::DBEdit *dbeCADPRO, *dbeDISC1, *dbeBRASINDICE;
  web::Button* btnBusca_Brasindice;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  void AposAlterar() override { dbeDISC1->SetFocus(); }
  web::Control* CampoChave() override { return dbeCADPRO; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  std::vector<data::TParam> ChaveDaLinha() override;
  bool Imprime() override;
};

TfrmMedMat& frmMedMat();

}  // namespace orv
