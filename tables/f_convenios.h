// The insurer register (CONVENIOS) with its plans (PLANOS) edited together: the price tables and
// coefficients insurer billing values accounts with, the pricing of drugs and materials, what accounts and
// patients of the insurer must carry, and the per-insurer CH exceptions dialog. A caller may open it for
// one insurer (the tag holding its code).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/web/db_controls.h"
#include "platform/web/vantarel_controls.h"
#include "tables/u_cadastro.h"

namespace orv {

// The billing kinds of TIPO_CIH: item text and stored value ("0" is the public system).
const std::vector<std::pair<std::string, std::string>>& TiposCih();

// The plans live before the form, so that they outlive the grid bound to them.
struct TfrmConveniosDados {
  data::TClientDataSet cdsPlan{"cdsPlan"};
};

class TfrmConvenios : public TfrmConveniosDados, public TfrmCadastro {
 public:
  TfrmConvenios();

  void UniFormShow() override;
  void btnIncluirClick() override;
  void btnAlterarClick() override;
  void btnSalvarClick() override;
  void btnCancelarClick() override;
  void btnExcluirClick() override;
  void dbcTIPO_CIHChange();
  void dbcCD_TAB_MEDChange();
  void dbcCD_TAB_MATChange();
  void btnExcessoesClick();
  void btnProcedimentoClick();
  void btnMedMatClick();

  web::Edit* edNome;
  web::DBEdit *dbeCD_CONVENIO, *dbeNOME, *dbeABRV_CONVENIO;
  web::TUniVantarelDBComboBox* dbcTIPO_CIH;
  web::DBCheckBox* dbcFLG_EXIGE_PLANO_PAC;
  web::Panel *pnTabelas, *pnCoeficientes, *pnPaciente, *pnConta, *pnPlanos, *pnFarmaciaMed, *pnFarmaciaMat;
  web::PageControl* pgcConvenio;
  web::TabSheet* tsReferencias;
  std::vector<web::DBComboBox*> combos_servicos;  // professional .. rental: no "ZAV_FARMA"
  web::DBComboBox *dbcCD_TAB_MED, *dbcCD_TAB_MAT;
  web::DBGrid* dbgPlanos;
  web::Button *btnExcessoes, *btnProcedimento, *btnIncluirPlano, *btnExcluirPlano, *btnMedMat;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  web::Control* CampoChave() override { return dbeCD_CONVENIO; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  void CarregaLinha() override;
  bool Imprime() override;

 private:
  // The field of the insurer shown or being inserted; "" without one.
  std::string Valor(const std::string& campo) const;
  void AbrePlanos(int indice, std::vector<data::TParam> params);
  void dbgPlanosKeyDown(int tecla);
  void ID_PROCEDChange(data::TField& campo);
};

TfrmConvenios& frmConvenios();

// The CH exceptions of one insurer: procedures valued with another coefficient.
struct TfrmExcessoesDados {
  data::TClientDataSet cdsExcessao{"cdsExcessao"};
};

class TfrmExcessoes_CH_Convenio : public TfrmExcessoesDados, public web::Form {
 public:
  TfrmExcessoes_CH_Convenio();

  int vConvenio = 0;  // set by the caller before each showing

  void UniFormShow();
  void btnOkClick();
  void btnCancelarClick();

  web::Label* lblConvenio;
  web::DBGrid* dbgExcessao;
  web::Button *btnProcedimento, *btnCoeficiente, *btnExcluir, *btnOk, *btnCancelar;

 private:
  void KeyDown(int tecla);
};

TfrmExcessoes_CH_Convenio& frmExcessoes_CH_Convenio();

}  // namespace orv
