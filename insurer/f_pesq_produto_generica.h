// The stock product search of the insurer account: drugs and materials with their stock in the working unit,
// sale and Brasindice prices and laboratory, by name, presentation, identifier, psychotropic list, barcode or
// detailed description.
#pragma once

#include <string>

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Produto_Generica : public TfrmPesquisa {
 public:
  TfrmPesq_Produto_Generica();

  // Set by the caller: "T" lists active products only; "P" presets drugs, "M" materials.
  std::string vSomenteAtivos;
  std::string vTipoProduto;

  web::ComboBox* cmbTipo;
  web::CheckBox* chUNIDADE;

 protected:
  std::vector<std::pair<std::string, web::ComboBox*>> Preferencias() override {
    return {{"TIPO_PRODUTO", cmbTipo}, {"OPCAO", cmbOpcao}, {"PESQUISA", cmbCampo}};
  }
  void AoMostrar() override;
  void Pesquisa() override;

 private:
  void FiltroMudou();
};

TfrmPesq_Produto_Generica& frmPesq_Produto_Generica();

}  // namespace orv
