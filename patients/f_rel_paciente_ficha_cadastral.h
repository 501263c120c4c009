// The registration sheet of a patient-number range: printed here through its report module, or by the
// suite's report server, whose job is then shown.
#pragma once

#include <string>

#include "patients/u_faixa_pacientes.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmRel_Paciente_Ficha_Cadastral : public web::Form {
 public:
  TfrmRel_Paciente_Ficha_Cadastral();

  TFaixaPacientes Faixa;
  web::Button* btnImprimir;
  web::Button* btnLayout;
  web::Button* btnCancelar;

  void UniFormShow();
  void btnImprimirClick();
  void btnLayoutClick();
  // The report server's parameter object, keys in their order.
  std::string ParametrosServidor(const std::string& layout) const;
};

}  // namespace orv
