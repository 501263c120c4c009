// The drugs and materials one insurer's accounts can carry, each with the unit price it is charged: the
// procedures of the insurer's drug or material table, or, for the pharmacy stock table, the stock products
// with the stock price the insurer uses times its factor. Double-clicks open the procedure or product
// register on the item; a caller may open it for one insurer (the tag holding its code).
#pragma once

#include <optional>
#include <string>

#include "platform/base/decimal.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The product column a price kind (TIPO_VALOR_MED/_MAT) takes and its label; no column for any other kind.
struct PrecoDoTipo {
  std::string campo;  // "" for a kind without a price column
  std::string rotulo;
};
PrecoDoTipo PrecoPorTipo(const std::string& tipo);
// The label of the exportable code column (CAMPO_CD_CADEST_MED/_MAT); "PROCEDIMENTO" for any other.
std::string RotuloCodigoArquivo(const std::string& campo);
// PERC_MED/_MAT when set and not zero, else 1.
Decimal FatorDoConvenio(const data::Variant& percentual);
// The price times the factor, exact; empty when the price is.
data::Variant ValorComFator(const data::Variant& preco, const Decimal& fator);

// The lists live before the form, so that they outlive the grids bound to them.
struct TfrmMedMat_ConvenioDados {
  data::TClientDataSet cdsConv{"cdsConv"};
  data::TClientDataSet cdsMedProced{"cdsMedProced"}, cdsMatProced{"cdsMatProced"};
  data::TClientDataSet cdsMedFarma{"cdsMedFarma"}, cdsMatFarma{"cdsMatFarma"};
};

class TfrmMedMat_Convenio : public TfrmMedMat_ConvenioDados, public web::Form {
 public:
  TfrmMedMat_Convenio();

  void UniFormShow();
  void edConvenioExit();
  void btnBusca_ConvenioClick();
  void CarregaConvenio();
  void btnEditarClick();
  void btnOutroClick();

  // One of the two groups: drugs or materials, each a procedures page and a pharmacy page.
  struct Grupo {
    const char* sufixo = nullptr;  // "MED" or "MAT": the insurer's columns of the group
    int tipo_cadastro = 0;         // the item of the product register's type combo
    data::TClientDataSet *proced = nullptr, *farma = nullptr;
    web::PageControl* paginas = nullptr;
    web::TabSheet *tsProced = nullptr, *tsFarma = nullptr;
    web::DBGrid *dbgProced = nullptr, *dbgFarma = nullptr;
    web::Edit *edProced = nullptr, *edFarma = nullptr;
    web::Label *lblTabela = nullptr, *lblValor = nullptr, *lblFator = nullptr, *lblCodigo = nullptr;
  };

  web::Panel *pnPesquisa, *pnConvenio;
  web::Edit* edConvenio;
  web::Button *btnBusca_Convenio, *btnEditar, *btnOutro, *btnSair;
  web::Label* lblNome;
  web::PageControl* pgcPrincipal;
  web::TabSheet *tsMedicamentos, *tsMateriais;
  Grupo Med{}, Mat{};

 private:
  void MontaGrupo(Grupo& g, web::TabSheet* aba, const std::string& nome, const std::string& item);
  void CarregaGrupo(Grupo& g);
  void ProcedDblClick(Grupo& g);
  void FarmaDblClick(Grupo& g);
  void Localiza(data::TClientDataSet& ds, const std::string& campo, web::Edit& edit);
};

TfrmMedMat_Convenio& frmMedMat_Convenio();

}  // namespace orv
