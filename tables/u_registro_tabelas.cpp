#include "tables/u_registro_tabelas.h"

#include "tables/f_cid.h"

namespace orv {

void RegistraTabelas(TRegistroFormularios& registro) { registro.RegistraAba<TfrmCID>("F_CID"); }

}  // namespace orv
