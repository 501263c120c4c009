// Merges two records of one person: fills the kept record's empty identity fields from the origin,
// points every reference at the kept record, keeps the origin's chart numbers and deletes the origin,
// all in one transaction over the main and photo databases.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/progress_bar.h"

namespace orv {

// The datasets live in a base listed before the form, so they outlive the controls bound to them.
struct TfrmUnifica_PacientesDados {
  data::TClientDataSet cdsDe{"cdsDe"};
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
};

class TfrmUnifica_Pacientes : public TfrmUnifica_PacientesDados, public web::Form {
 public:
  TfrmUnifica_Pacientes();
  ~TfrmUnifica_Pacientes() override;

  web::Edit* edDe;
  web::Edit* edPara;
  web::Button* btnBusca_Paciente_Origem;
  web::Button* btnBusca_Paciente_Destino;
  web::Button* btnAlternar;
  web::Button* btnBusca_Logradouro;
  web::Button* btnBusca_Bairro;
  web::Button* btnBusca_Municipio;
  web::DBEdit* dbeCD_LOGRADOURO;
  web::DBEdit* dbeSEGMENTO;
  web::DBEdit* dbeAREA;
  web::DBEdit* dbeMICROAREA;
  web::DBEdit* dbeFAMILIA;
  web::Label* lbAguarde;
  web::ProgressBar* Gauge1;
  web::Button* btnConfirmar;
  web::Button* btnCancelar;

  void UniFormShow();
  void edDeExit();
  void edParaExit();
  void btnAlternarClick();
  void btnConfirmarClick();

 private:
  // The patient of a key box through `leitor` into `lido`; false, with the message shown, for a text
  // that is no whole number or a key without a patient.
  bool LeCaixa(web::Edit& caixa, data::TClientDataSet& leitor, const char* inexistente, data::TClientDataSet& lido);
  void BuscaPaciente(web::Edit& caixa, bool origem);
  void Territorio(web::DBEdit& caixa, const char* campo, int digitos);
  // The record form's street rule on the kept row; an unknown code brings the focus back.
  void RegraLogradouro();
  // Merges the origin into the kept patient; false (with the message shown) when it did not happen.
  bool Unifica(int64_t origem, int64_t destino);
  void Aguarde(bool mostrar);
};

}  // namespace orv
