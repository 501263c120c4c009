// The production conference list: a competence's outpatient production of the working unit from its five
// sources, one line per launched procedure with the BPA kind the closing bills it by, coloured where
// the closing or the SIGTAP checks would refuse it; opens a line in the launch form and prints the list
// or the mirror of one record.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmResumo_BPADados {
  data::TClientDataSet cdsLista{"cdsLista"}, cdsComp{"cdsComp"}, cdsRel{"cdsRel"};
};

class TfrmResumo_BPA : public TfrmResumo_BPADados, public web::Form {
 public:
  TfrmResumo_BPA();
  ~TfrmResumo_BPA() override;

  void UniFormShow();
  void btnPesquisaClick();
  void btnLancarClick();
  void btnEspelhoClick();
  void btnListaClick();
  void btnBusca_ProfissionalClick();
  void btnBusca_PacienteClick();
  void btnBusca_CBOClick();
  void btnBusca_ProcedimentoClick();

  // The texts of the sources the typed filters ask for, in their order, and the bound values; false
  // (after telling the user) when the competence is blank or unknown, or a number filter is no number.
  bool MontaPesquisa(std::vector<std::string>& textos, std::vector<data::TParam>& params);
  // The filter lines the list printout carries, in order.
  std::vector<std::string> LinhasFiltro() const;

  web::Edit *edCompetencia, *edProfissional, *edPaciente, *edCBO, *edProcedimento, *edCodigo;
  web::ComboBox *cbTipo, *cbSituacao;
  web::Button *btnBusca_Profissional, *btnBusca_Paciente, *btnBusca_CBO, *btnBusca_Procedimento;
  web::Button *btnPesquisa, *btnLancar, *btnEspelho, *btnLista, *btnSair;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::DBGrid* dbgLista;
  web::Label* lblRegistro;

 private:
  void AposMover();
};

TfrmResumo_BPA& frmResumo_BPA();

}  // namespace orv
