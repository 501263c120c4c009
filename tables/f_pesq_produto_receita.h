// The product search of prescriptions and continuous-use medicines: the prescribable stock products with
// their stock balance and the other medicines, together or apart.
#pragma once

#include <optional>
#include <string>

#include "tables/u_pesquisa.h"

namespace orv {

// The stock column of a stock product (alias E of CADEST) for the institution's switch `mostrar` ("G", "A",
// "P", "E"; any other value: the total of all units, as "G"), with the unit, when one is named, bound as
// :UNIDADE_ESTOQUE. `unidade_combo` is the chosen item of the unit combo under "E": 0 the total, 1 the
// working unit, else a listed unit.
struct ColunaEstoque {
  std::string expressao;
  std::optional<int> unidade;
};
ColunaEstoque EstoqueDoProduto(const std::string& mostrar, int unidade_trabalho, int unidade_estoque,
                               int unidade_combo, int unidade_listada);

class TfrmPesq_Produto_Receita : public TfrmPesquisa {
 public:
  TfrmPesq_Produto_Receita();

  void btnNovoClick();

  // Set by the caller: "F" stock products only, "O" other medicines only, anything else both.
  std::string vTipo;
  std::string vMostrar_Estoque;
  std::string vUnidade_Estoque;

  web::CheckBox *chAtivos, *chEstoque;
  web::Panel* pnEstoque;
  web::ComboBox* cmbUnidades;
  web::Button* btnNovo;

 protected:
  std::vector<std::pair<std::string, web::ComboBox*>> Preferencias() override {
    return {{"OPCAO", cmbOpcao}, {"TIPO", cmbCampo}};
  }
  void AoMostrar() override;
  void Pesquisa() override;

 private:
  void TipoMudou();
  void GravaFiltros();
};

TfrmPesq_Produto_Receita& frmPesq_Produto_Receita();

}  // namespace orv
