// The server of the insurer prices end-to-end test: fresh embedded databases with a price table of two
// procedures and the insurer that uses it, and sessions of the administrator whose main form opens the
// prices and the procedure register as tabs.
// Prints "PORT <n>" and serves until stdin closes.
#include "billing/u_dm_ovlu.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/form_manager.h"
#include "platform/web/formats.h"
#include "shell/u_sessao.h"
#include "tables/f_medmat_convenio.h"
#include "tables/f_procedimentos.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// The main page as the program's: the forms open as tabs of its page control.
class TfrmChamaPrecos : public web::Form {
 public:
  TfrmChamaPrecos() : Form("frmChamaPrecos") {
    SetCaption("Tabelas de teste");
    Add<web::Button>("btnProcedimentos", "Abrir procedimentos")->OnClick = [this] {
      abas_->ShowForm(&frmProcedimentos(), "Cadastro de Procedimentos");
    };
    Add<web::Button>("btnPrecos", "Abrir preços")->OnClick = [this] {
      dmOvlu().Unidade_Estoque = 5;
      abas_->ShowForm(&frmMedMat_Convenio(), "Preços do convênio");
    };
    web::PageControl* paginas = Add<web::PageControl>("pgcFrame");
    paginas->AddPage("tsFrame", "")->SetTabVisible(false);
    paginas->SetVisible(false);
    abas_ = std::make_unique<web::TFormManager>(this, paginas);
  }

 private:
  std::unique_ptr<web::TFormManager> abas_;
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('PRECOS_E2E', 'TABELA DE TESTE')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
      "VALUES (9011, 'PRECOS_E2E', '90000011', 'SORO FISIOLOGICO', '3.20')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
      "VALUES (9012, 'PRECOS_E2E', '90000022', 'ALGODAO', '1.10')",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_MED, TIPO_VALOR_MED, CD_TAB_MAT, TIPO_VALOR_MAT) "
      "VALUES (901, 'TABELADO', 'PRECOS_E2E', 'M', 'PRECOS_E2E', 'V')",
  });
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(config, [] { return std::make_unique<TfrmChamaPrecos>(); }));
}
