// The psychosocial conference list: a competence's attendance sheets of the working unit that feed the
// RAAS (sheets with a psychosocial procedure and sheets of a type sent as RAAS), one line per procedure,
// coloured where the RAAS closing would lack data; opens a line in the psychosocial launch form and
// prints the list.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmAmb_Resumo_RAASDados {
  data::TClientDataSet cdsLista{"cdsLista"}, cdsComp{"cdsComp"};
};

class TfrmAmb_Resumo_RAAS : public TfrmAmb_Resumo_RAASDados, public web::Form {
 public:
  enum Situacao { kTodas, kAFaturar, kFaturadas };

  TfrmAmb_Resumo_RAAS();
  ~TfrmAmb_Resumo_RAAS() override;

  void UniFormShow();
  // Reads the typed competence's row into cdsComp; false (after telling the user) when there is none.
  bool edCompetenciaExit();
  void btnPesquisaClick();
  void btnLancarClick();
  void btnListaClick();
  // The texts the search runs, in order (joined by UNION), and the bound values; false (after telling
  // the user) when the competence is blank or unknown.
  bool MontaPesquisa(std::vector<std::string>& textos, std::vector<data::TParam>& params);
  std::vector<std::string> LinhasFiltro() const;

  web::Edit *edCompetencia, *edProfissional, *edPaciente, *edCBO, *edProcedimento;
  web::ComboBox* cbSituacao;
  web::Button *btnBusca_Profissional, *btnBusca_Paciente, *btnBusca_CBO, *btnBusca_Procedimento;
  web::Button *btnPesquisa, *btnLancar, *btnLista, *btnSair;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::DBGrid* dbgLista;
  web::Label* lblRegistro;
};

TfrmAmb_Resumo_RAAS& frmAmb_Resumo_RAAS();

}  // namespace orv
