// The insurer attendance summary: the working unit's attendance sheets, discharged admissions and SADT
// orders of private insurers, each with its account (number, presentation, total) when it has one; opens
// the account of a row and prints the list.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmResumo_ConvenioDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmResumo_Convenio : public TfrmResumo_ConvenioDados, public web::Form {
 public:
  TfrmResumo_Convenio();
  ~TfrmResumo_Convenio() override;

  void UniFormShow();
  void btnPesquisaClick();
  void btnAbrirClick();
  // The account mirror of the row's account, printed at once.
  void btnImprimirClick();
  void btnListarClick();
  void btnBusca_ConvenioClick();
  void btnBusca_ContaClick();
  void btnBusca_PacienteClick();

  // The search text of the filters and its bound values; false (after telling the user) when a typed
  // insurer, account or patient is not a whole number.
  bool MontaPesquisa(std::string& sql, std::vector<data::TParam>& params);
  // The filter lines the list printout carries, in order.
  std::vector<std::string> LinhasFiltro() const;

  web::DateEdit *edSaida1, *edSaida2;
  web::Edit *edConvenio, *edApresentacao, *edConta, *edPaciente;
  web::ComboBox *cbTipo, *cbSituacao;
  web::Button *btnBusca_Convenio, *btnBusca_Conta, *btnBusca_Paciente;
  web::Button *btnPesquisa, *btnAbrir, *btnImprimir, *btnListar, *btnSair;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::DBGrid* dbgLista;
  web::Label* lblRegistro;

 private:
  void AposMover();
};

TfrmResumo_Convenio& frmResumo_Convenio();

}  // namespace orv
