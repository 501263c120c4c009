// The psychosocial launch form: one attendance sheet of the psychosocial list conferred with its
// professional, speciality and procedure, and, when one of its procedures is psychosocial, the RAAS data
// of the sheet (admission, origin, place, destination, conclusion, authorisation).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"

namespace orv {

// The codes of the patient's origin and destination with their descriptions, read by the change rule,
// the list dialog and the save's check.
const std::vector<std::pair<std::string, std::string>>& OrigensRaas();
const std::vector<std::pair<std::string, std::string>>& DestinosRaas();

struct TfrmAmb_Lancar_RAASDados {
  data::TClientDataSet cdsProFic{"cdsProFic"}, cdsLisEsp{"cdsLisEsp"};
};

class TfrmAmb_Lancar_RAAS : public TfrmAmb_Lancar_RAASDados, public web::Form {
 public:
  TfrmAmb_Lancar_RAAS();
  ~TfrmAmb_Lancar_RAAS() override;

  // Set by the caller: NFICHA in the working unit.
  int Ficha = 0;

  void UniFormShow();
  void UniFormClose();
  void btnSalvarClick();
  // The panel shows while any procedure of the sheet is psychosocial; on showing it completes the
  // admission date and the place.
  void AtualizaPainel();
  // The description of the code typed in the origin (or destination) edit; a single digit becomes
  // the two-digit code.
  void OrigemMudou(data::TField& Sender);
  void DestinoMudou(data::TField& Sender);

  web::Panel* pnRAAS;
  web::Edit *edOrigemDescricao, *edDestinoDescricao;
  web::ComboBox *cbEspecialidade, *cbLocal;
  web::Button *btnSalvar, *btnCancelar;

 private:
  void Pesquisa(int busca);
  void VerificaLinha(data::TClientDataSet& ds);
  bool Salva();
  void Foca(data::TClientDataSet& ds, const std::string& campo);

  std::string generico_;
  std::vector<std::unique_ptr<web::FieldBinding>> ligacoes_;
  size_t ligacoes_fixas_ = 0;
  // The panel as the rule last left it: completing the sheet happens when it comes to show.
  bool painel_ = false;
};

TfrmAmb_Lancar_RAAS& frmAmb_Lancar_RAAS();

}  // namespace orv
