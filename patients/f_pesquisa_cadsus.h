// The national health card lookup with the service user and password: checks the filters, queries the
// service, lists the people found and returns the chosen one to the patient forms.
#pragma once

#include <string>

#include "patients/f_pesquisa_cadsus_base.h"

namespace orv {

class TfrmPesq_Paciente_CNS : public TfrmPesq_CADSUS_Base {
 public:
  TfrmPesq_Paciente_CNS();

  std::string USUARIO;
  std::string SENHA;

  void UniFormShow();
  void btnConsultarClick() override;
};

// The session's instance.
TfrmPesq_Paciente_CNS& frmPesq_Paciente_CNS();

}  // namespace orv
