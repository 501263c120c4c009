// The registration sheet's report module: its own queries on the connections it is given, the
// institution ("Cab"), the patients of a number range ("Rel") and the photo of the patient printed
// ("Foto"), and the report.
#pragma once

#include <memory>
#include <string>

#include "patients/u_foto_paciente.h"
#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "reporting/u_params_srv_rep.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"

namespace orv {

struct pdmFichaCadastral {
  pParamsSrvRep pGeral;
  std::string _PacienteDe;
  std::string _PacienteAte;
};

class Tdmr_ficha_cadastral {
 public:
  explicit Tdmr_ficha_cadastral(pdmFichaCadastral params);

  data::TClientDataSet qrCab{"qrCab"};
  data::TClientDataSet qrRel{"qrRel"};
  data::TClientDataSet qrFotos{"qrFotos"};
  TRelatorioPadrao repRel;
  // The module as a layout owner (its pipelines and report).
  TDonoRelatorio Dono;

  // Reads the range and prints it; "Não há dados para imprimir." without rows.
  void Imprimir();

 private:
  pdmFichaCadastral p_;
  std::unique_ptr<report::DataSetPipeline> ppCab_, ppRel_;
  std::unique_ptr<TFotoPaciente> ppFoto_;
};

}  // namespace orv
