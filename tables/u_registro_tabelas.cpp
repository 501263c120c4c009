/*
 * Ties the screen keys of the reference tables to the form classes behind them, through one call
 * of RegistraAba per form on the registry passed in.
 */
#include "tables/u_registro_tabelas.h"

#include "tables/f_atualiza_abcfarma.h"
#include "tables/f_atualiza_brasindice_txt.h"
#include "tables/f_atualiza_cid10.h"
#include "tables/f_atualiza_sigtap.h"
#include "tables/f_cbo.h"
#include "tables/f_cid.h"
#include "tables/f_coeficientes.h"
#include "tables/f_competencia.h"
#include "tables/f_convenios.h"
#include "tables/f_especialidades.h"
#include "tables/f_medmat_convenio.h"
#include "tables/f_procedimentos.h"
#include "tables/f_tabelas.h"

namespace orv {

// A key cannot be derived from its class name: TfrmAtualiza_Brasindice_Txt is registered as
// F_Atualiza_Brasindice, TfrmAtualiza_CID10 as F_Atualiza_CID and TfrmMedMat_Convenio as
// F_Med_Mat_Convenio. Renaming a class therefore leaves its string as it is.
void RegistraTabelas(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmCID>("F_CID");
  registro.RegistraAba<TfrmCoeficientes>("F_Coeficientes");
  registro.RegistraAba<TfrmAtualiza_SIGTAP>("F_Atualiza_SIGTAP");
  registro.RegistraAba<TfrmAtualiza_Brasindice_Txt>("F_Atualiza_Brasindice");
  registro.RegistraAba<TfrmAtualiza_ABCFarma>("F_Atualiza_ABCFarma");
  registro.RegistraAba<TfrmAtualiza_CID10>("F_Atualiza_CID");
  registro.RegistraAba<TfrmCBO>("F_CBO");
  registro.RegistraAba<TfrmCompetencia>("F_Competencia");
  registro.RegistraAba<TfrmTabelas>("F_Tabelas");
  registro.RegistraAba<TfrmEspecialidades>("F_Especialidades");
  registro.RegistraAba<TfrmProcedimentos>("F_Procedimentos");
  registro.RegistraAba<TfrmConvenios>("F_Convenios");
  registro.RegistraAba<TfrmMedMat_Convenio>("F_Med_Mat_Convenio");
}

}  // namespace orv
