// The surgical team dialog of a realised AIH procedure: surgeon, anaesthetist and up to four auxiliaries,
// each with a CBO, and the competence of the rows; the entry form turns the answer into one row per role.
#pragma once

#include <array>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

// The dialog's copy of the admission's realised rows, in a base listed before the form.
struct TfrmEquipeDados {
  // Filled by the caller when a stored team is re-edited; closed after the dialog.
  data::TClientDataSet cdsAux{"cdsAuxEquipe"};
};

class TfrmEquipe : public TfrmEquipeDados, public web::Form {
 public:
  TfrmEquipe();

  // One member row: its label, code, name and CBO, the role it writes and its two searches.
  struct Membro {
    web::Panel* linha;
    web::Label* rotulo;
    web::Edit *edCodigo, *edNome, *edCBO;
    web::Button *btnProfissional, *btnCBO;
    const char* equipe;
  };
  // Surgeon, anaesthetist, first to fourth auxiliary.
  std::array<Membro, 6> membros;
  Membro& Cirurgiao() { return membros[0]; }
  Membro& Anestesista() { return membros[1]; }

  web::Label *cdProced, *deProced;
  web::Edit* edCMPT;
  web::Button *btnSalvar, *btnCancelar;
  // The procedure is a delivery: the third and fourth rows are the paediatricians.
  bool Parto = false;

  void UniFormShow();
  // The professional of a code field into its name field, and his CBO when he has specialties.
  void Validar_Profissional(web::Edit& Codigo, web::Edit& Nome, web::Edit& CBO);
  void btnSalvarClick();

 private:
  // False (with the message and the focus) when a filled code is no professional.
  bool ProfissionalExiste(Membro& m);
};

TfrmEquipe& frmEquipe();

}  // namespace orv
