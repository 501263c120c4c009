#include "tiss/u_registro_tiss.h"

#include "tiss/f_tiss.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_guia_consulta.h"
#include "tiss/u_guia_honorarios.h"

namespace orv {

void RegistraTiss(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmTISS>("F_Tiss");
  // A routine set before (a test host's) stays.
  TRotinasGuia& rotinas = RotinasGuiaTiss();
  if (!rotinas.consulta) rotinas.consulta = GuiaConsultaTiss;
  if (!rotinas.honorarios) rotinas.honorarios = GuiaHonorariosTiss;
}

}  // namespace orv
