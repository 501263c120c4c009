#include "tables/u_registro_tabelas.h"

#include "tables/f_cid.h"
#include "tables/f_coeficientes.h"

namespace orv {

void RegistraTabelas(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmCID>("F_CID");
  registro.RegistraAba<TfrmCoeficientes>("F_Coeficientes");
}

}  // namespace orv
