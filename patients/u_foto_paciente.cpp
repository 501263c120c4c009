#include "patients/u_foto_paciente.h"

#include "model/u_classe_fotos.h"
#include "shell/u_sessao.h"

namespace orv {

TFotoPaciente::TFotoPaciente(data::TClientDataSet& fotos, const data::TClientDataSet& pacientes,
                             std::function<void(int)> le, std::string name, std::string user_name,
                             std::string owner_name, report::OwnerKind owner_kind)
    : report::DataSetPipeline(fotos, std::move(name), std::move(user_name), std::move(owner_name), owner_kind),
      pacientes_(pacientes),
      le_(std::move(le)) {}

void TFotoPaciente::Acompanha() const {
  if (!pacientes_.Active() || pacientes_.IsEmpty()) return;
  const data::TField* n = pacientes_.FindField("NMATRICULA");
  if (!n || n->IsNull()) return;
  const int nmatricula = n->AsInteger();
  if (atual_ == nmatricula) return;
  atual_ = nmatricula;
  le_(nmatricula);
}

report::Value TFotoPaciente::FieldValue(std::string_view field) const {
  Acompanha();
  return report::DataSetPipeline::FieldValue(field);
}

void LeFotoPaciente(data::TClientDataSet& destino, int nmatricula) {
  Tdm& d = dm();
  d.cdsGet_Foto.CommandText = TFotos::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Foto.Params = {{"NMATRICULA", nmatricula}};
  try {
    d.OpenSetDataTo(d.cdsGet_Foto, destino);
  } catch (...) {
    d.cdsGet_Foto.Params.clear();
    throw;
  }
  d.cdsGet_Foto.Params.clear();
}

}  // namespace orv
