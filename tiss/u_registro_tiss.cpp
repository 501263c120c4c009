/*
 * Plugs the TISS batch form into the form registry as "F_Tiss" and fills the empty slots in the
 * shared table of guide routines.
 */
#include "tiss/u_registro_tiss.h"

#include "tiss/f_tiss.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_guia_consulta.h"
#include "tiss/u_guia_honorarios.h"
#include "tiss/u_guia_resumo_internacao.h"
#include "tiss/u_guia_sp_sadt.h"

namespace orv {

void RegistraTiss(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmTISS>("F_Tiss");
  // A routine set before (a test host's) stays.
  TRotinasGuia& rotinas = RotinasGuiaTiss();
  // Each slot is tested alone, so a host can replace just one routine.
  if (!rotinas.internacao) rotinas.internacao = GuiaResumoInternacaoTiss;
  if (!rotinas.sp_sadt) rotinas.sp_sadt = GuiaSpSadtTiss;
  if (!rotinas.consulta) rotinas.consulta = GuiaConsultaTiss;
  if (!rotinas.honorarios) rotinas.honorarios = GuiaHonorariosTiss;
}

}  // namespace orv
