#include "tables/u_registro_tabelas.h"

#include "tables/f_cbo.h"
#include "tables/f_cid.h"
#include "tables/f_coeficientes.h"
#include "tables/f_competencia.h"
#include "tables/f_especialidades.h"
#include "tables/f_tabelas.h"

namespace orv {

void RegistraTabelas(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmCID>("F_CID");
  registro.RegistraAba<TfrmCoeficientes>("F_Coeficientes");
  registro.RegistraAba<TfrmCBO>("F_CBO");
  registro.RegistraAba<TfrmCompetencia>("F_Competencia");
  registro.RegistraAba<TfrmTabelas>("F_Tabelas");
  registro.RegistraAba<TfrmEspecialidades>("F_Especialidades");
}

}  // namespace orv
