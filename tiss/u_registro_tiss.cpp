#include "tiss/u_registro_tiss.h"

#include "tiss/f_tiss.h"

namespace orv {

void RegistraTiss(TRegistroFormularios& registro) { registro.RegistraAba<TfrmTISS>("F_Tiss"); }

}  // namespace orv
