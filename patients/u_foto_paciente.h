// The photo row of the patient being printed, as a report pipeline: before each detail band prints,
// the row of that band's NMATRICULA is loaded (once per patient).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"

namespace orv {

class TFotoPaciente : public report::DataSetPipeline {
 public:
  // `le` fills `fotos` with the photo row of a patient number.
  TFotoPaciente(data::TClientDataSet& fotos, std::function<void(int nmatricula)> le, std::string name,
                std::string user_name, std::string owner_name, report::OwnerKind owner_kind);
  // The row of that patient, loaded when it is another one.
  void Paciente(int nmatricula);
  // Forgets the patient loaded.
  void Reinicia() { atual_.reset(); }
  // Binds the detail bands of the layout `relatorio` holds now to follow the patient they print.
  void Segue(report::Report& relatorio);

 private:
  std::function<void(int)> le_;
  std::optional<int> atual_;
};

// TFotos index 2 for `nmatricula` through the photo database's shared reader, into `destino`.
void LeFotoPaciente(data::TClientDataSet& destino, int nmatricula);

}  // namespace orv
