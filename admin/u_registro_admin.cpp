#include "admin/u_registro_admin.h"

#include "admin/f_perfis.h"
#include "admin/u_dm_dashboard.h"
#include "admin/u_envio_trevinus.h"
#include "admin/u_senha_trevinus.h"
#include "admin/f_usuarios.h"
#include "platform/web/session.h"
#include "shell/f_main.h"

namespace orv {
namespace {

// The register gets the main menu and the module code before it shows; a refused code opens nothing.
template <class TForm>
web::Form* Cadastro() {
  web::Session& s = web::Session::Current();
  auto* principal = dynamic_cast<TMainForm*>(s.MainForm());
  TForm& f = s.Single<TForm>();
  if (!f.Prepara(principal && principal->Menu() ? &principal->Menu()->Items() : nullptr, "OVLU")) return nullptr;
  return &f;
}

}  // namespace

void RegistraAdmin(TRegistroFormularios& registro) {
  registro.RegistraAba("F_Usuario", [] { return Cadastro<TfrmUsuarios>(); });
  registro.RegistraAba("Ovlu_Atualizacao", [] { return Cadastro<TfrmPerfis>(); });
  RegistraTrevinus(registro);
  DefineAlteracaoSenhaTrevinus(AlteraSenhaTrevinus);
  registro.RegistraDashBoard([](const pdmDashBoard& params, bool animar) { return TdmDashBoard(params).DashBoard(animar); });
}

}  // namespace orv
