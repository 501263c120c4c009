// An instance of the module as `orvalune serve` runs one, on the databases of ORVALUNE_CONFIG, whose
// menu has the patient register: its entry shows the patient search with the register's buttons, as the
// billing forms show it. Serves until SIGTERM.
#include <memory>

#include "patients/f_pesquisa_paciente.h"
#include "shell/u_configuracao.h"
#include "shell/u_servidor.h"
#include "shell/u_sessao.h"

int main() {
  using namespace orv;
  Configuracao config = Configuracao::Carregar(Configuracao::ArquivoPadrao());
  // The menu's only entry, " 07. Utilitários" > "07.01. Usuários", opens no tab: the search is modal.
  auto formularios = std::make_shared<TRegistroFormularios>();
  formularios->RegistraAba("F_Usuario", []() -> web::Form* {
    TfrmPesq_Paciente& f = frmPesq_Paciente();
    f.MostraBotoesCadastro();
    f.ShowModal();
    return nullptr;
  });

  return Atende(config, FabricaSessoes(config, formularios));
}
