// The server of the insurer account end-to-end test: fresh embedded demo databases with an admission account
// whose guide header lacks only the character of the admission, sessions of the administrator whose main
// form opens that account in the insurer account form. Prints "PORT <n>" and serves until stdin closes.
#include "insurer/f_fatura_convenio.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

class TfrmAbreConta : public web::Form {
 public:
  TfrmAbreConta() : Form("frmAbreConta") {
    SetCaption("Contas de teste");
    Add<web::Button>("btnAbreConta", "Abrir conta")->OnClick = [] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      f._Conta = 9900;
      f.SetTag(1);
      f.ShowModal();
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (930, 'LIVRE', '1')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO) VALUES (9100, 'MARIA', 10, 930)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CLINICA, CD_CONVENIO, "
    "DT_INTERNA, DT_SAIDA) VALUES (9001, 1, 9501, 9100, '01', 930, '2024-03-01', '2024-03-05')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, ID_INTERNACAO, DT_CONTA, APRESENTACAO, "
    "CD_REGIME_INTER, CD_TISS_TIPO_SAIDA, CD_TISS_MOTIVO_SAIDA, CD_CID1) "
    "VALUES (9900, 1, 9100, 930, 9001, '2024-03-05', '03/2024', '1', '5', '11', 'A00')",
  });
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(config, [] { return std::make_unique<TfrmAbreConta>(); }));
}
