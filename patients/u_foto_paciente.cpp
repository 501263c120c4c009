/*
 * Keeps a one-patient photo data set in step with a report while it prints. Segue hooks the detail
 * bands, each hook passes its NMATRICULA to Paciente, and Paciente calls the loader only when the
 * number changes. LeFotoPaciente can serve as that loader.
 */
#include "patients/u_foto_paciente.h"

#include "model/u_classe_fotos.h"
#include "shell/u_sessao.h"

namespace orv {

TFotoPaciente::TFotoPaciente(data::TClientDataSet& fotos, std::function<void(int)> le, std::string name,
                             std::string user_name, std::string owner_name, report::OwnerKind owner_kind)
    : report::DataSetPipeline(fotos, std::move(name), std::move(user_name), std::move(owner_name), owner_kind),
      le_(std::move(le)) {}

void TFotoPaciente::Paciente(int nmatricula) {
  if (atual_ == nmatricula) return;
  atual_ = nmatricula;
  le_(nmatricula);
}

void TFotoPaciente::Segue(report::Report& relatorio) {
  // Makes the first band load its row even when the last print ended on the same patient.
  Reinicia();
  const auto& bandas = relatorio.layout().bands;
  for (size_t i = 0; i < bandas.size(); ++i) {
    if (bandas[i].kind != report::BandKind::Detail) continue;
    relatorio.OnBand(static_cast<int>(i), report::BandEvent::BeforeGenerate, [this](report::EventArgs& a) {
      const report::Value n = a.Field("NMATRICULA");
      // A band whose NMATRICULA is not a number keeps the row already loaded.
      if (n.IsNumber()) Paciente(static_cast<int>(n.AsDecimal().Truncated()));
    });
  }
}

void LeFotoPaciente(data::TClientDataSet& destino, int nmatricula) {
  Tdm& d = dm();
  d.cdsGet_Foto.CommandText = TFotos::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Foto.Params = {{"NMATRICULA", nmatricula}};
  try {
    d.OpenSetDataTo(d.cdsGet_Foto, destino);
  } catch (...) {
    // The reader is shared, so its parameter is removed on the failing path as well as after a
    // normal read.
    d.cdsGet_Foto.Params.clear();
    throw;
  }
  d.cdsGet_Foto.Params.clear();
}

}  // namespace orv
