// The server of the launch grids' end-to-end test: fresh embedded demo databases with an attendance-sheet
// account of an insurer that pays an accredited professional's fee and prices drugs by sale price, and
// sessions whose main form opens that account. Prints "PORT <n>" and serves until stdin closes.
#include "insurer/f_fatura_convenio.h"
#include "billing/u_dm_ovlu.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

class TfrmAbreLancamentos : public web::Form {
 public:
  TfrmAbreLancamentos() : Form("frmAbreLancamentos") {
    SetCaption("Contas de teste");
    Add<web::Button>("btnAbreConta", "Abrir conta")->OnClick = [] {
      // The working and stock unit: the product search lists the unit's stock.
      dm().AbreUnidadeAtual(1);
      dmOvlu().Unidade_Estoque = 1;
      TfrmLancar_Conta& f = frmLancar_Conta();
      f._Conta = 9940;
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
      "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('T940', 'TABELA E2E')",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_MED, TIPO_VALOR_MED) "
      "VALUES (940, 'E2E SAUDE', '2', 'T940', 'SIMPRO', 'V')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('9401', 'DRA LANCAMENTO', 'T')",
      "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('9401', 940, 'S')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
      "VALUES (94001, 'T940', '94000001', 'CONSULTA LANCAMENTO', 50)",
      "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (94001, 100)",
      "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, VAUNVEN) "
      "VALUES ('E2EMED', '94', 'DIPIRONA LANCAMENTO', 'CP', 'P', 'T', 8.00)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUNVEN) VALUES (1, 'E2EMED', 10, 10, 0)",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO) VALUES (9400, 'JOANA', 10, 940)",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
      "VALUES (1, 9400, 9400, '2024-03-05', 940)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA) "
      "VALUES (9940, 1, 9400, 940, 9400, '2024-03-05')",
  });
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options,
                             test::SessaoBusca(config, [] { return std::make_unique<TfrmAbreLancamentos>(); }));
}
