// The photo row of the patient being printed, as a report pipeline: before a field is read, the row of
// the main pipeline's current NMATRICULA is loaded (once per patient).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"

namespace orv {

class TFotoPaciente : public report::DataSetPipeline {
 public:
  // `le` fills `fotos` with the photo row of a patient number.
  TFotoPaciente(data::TClientDataSet& fotos, const data::TClientDataSet& pacientes,
                std::function<void(int nmatricula)> le, std::string name, std::string user_name,
                std::string owner_name, report::OwnerKind owner_kind);
  report::Value FieldValue(std::string_view field) const override;
  // The row of the current patient, loaded when it is another one.
  void Acompanha() const;
  // Forgets the patient loaded.
  void Reinicia() const { atual_.reset(); }

 private:
  const data::TClientDataSet& pacientes_;
  std::function<void(int)> le_;
  mutable std::optional<int> atual_;
};

// TFotos index 2 for `nmatricula` through the photo database's shared reader, into `destino`.
void LeFotoPaciente(data::TClientDataSet& destino, int nmatricula);

}  // namespace orv
