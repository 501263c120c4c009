// The surgical team of a procedure on an insurer account: the procedure held in the billing module's
// cdsContaAux, the surgeon, the anaesthetist and up to four auxiliaries; OK writes one launch per member
// into the account form's procedure grid, each with its degree of participation and its share of the CH.
#pragma once

#include <array>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmFatura_Convenio_Prof : public web::Form {
 public:
  TfrmFatura_Convenio_Prof();

  // One team row: professional code and name, its search, degree code and its search.
  struct Membro {
    web::Label* rotulo;
    web::Edit *edCodigo, *edNome, *edGrau;
    web::Button *btnProfissional, *btnGrau;
    const char* grau;  // the degree offered on show
    int percentual;    // share of the procedure's CH
  };

  void UniFormShow();
  void btnOKClick();
  // Appends and posts one launch of the procedure for professional `Profissional` with degree `Grau` and
  // `Percentual` of its CH.
  void GeraLancamentosEquipe(const std::string& Profissional, const std::string& Grau, int Percentual);

  web::Edit *edCD_PROCED, *edDE_PROCED, *edQTD_CH, *edNROAUX, *edPORTEANEST;
  // Surgeon, anaesthetist, first to fourth auxiliary.
  std::array<Membro, 6> membros;
  web::Button *btnOK, *btnCancelar;

 private:
  // The professional of the row's code into its edits; false (with the message) when it is not found.
  bool LeProfissional(Membro& m);
  // Every filled code is a professional and the surgeon is given; else the message, the focus on the row.
  bool EquipeValida();
};

TfrmFatura_Convenio_Prof& frmFatura_Convenio_Prof();

// A procedure launch of the account form whose procedure calls for auxiliaries or an anaesthetic size class
// goes to the team dialog: it is copied into cdsContaAux and cancelled, and the dialog writes the team's
// launches. cdsContaAux is closed whatever happens; when its post is refused the launch stays as entered.
void LancaEquipe(data::TClientDataSet& Lancamento);

}  // namespace orv
