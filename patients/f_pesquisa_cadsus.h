// The national health card lookup with the service user and password: checks the filters, queries the
// service, lists the people found and returns the chosen one to the patient forms.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmPesq_Paciente_CNSDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPesq_Paciente_CNS : public TfrmPesq_Paciente_CNSDados, public web::Form {
 public:
  TfrmPesq_Paciente_CNS();

  // Set by the caller: the patient record is being edited.
  bool Alterando = false;
  std::string USUARIO;
  std::string SENHA;

  void UniFormShow();
  void btnConsultarClick();

  web::Edit* edNome;
  web::DateEdit* edNascimento;
  web::Edit* edCPF;
  web::Edit* edCNS;
  web::Edit* edNomeMae;
  web::Button* btnConsultar;
  web::Button* btnImportar;
  web::Button* btnCancelar;
  web::CheckBox* chEndereco;
  web::Label* lblRegistro;
  web::DBGrid* dbgCNS;

 private:
  void AbreLista();
  web::Control* Controle(const std::string& nome);
};

// The session's instance.
TfrmPesq_Paciente_CNS& frmPesq_Paciente_CNS();

}  // namespace orv
