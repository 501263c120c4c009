// The server of the procedure register end-to-end test: fresh embedded databases with the unified table,
// two of its procedures and the unit price of one, and sessions of the administrator whose main form opens
// the procedure register in working unit 1.
// Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "shell/u_sessao.h"
#include "tables/f_procedimentos.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

class TfrmChamaProcedimentos : public web::Form {
 public:
  TfrmChamaProcedimentos() : Form("frmChamaProcedimentos") {
    SetCaption("Tabelas de teste");
    Add<web::Button>("btnProcedimentos", "Cadastro de Procedimentos")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmProcedimentos().Show();
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('UNIFICADA', 'UNIFICADA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
    "VALUES (40, 'UNIFICADA', '0301010072', 'CONSULTA MEDICA EM ATENCAO ESPECIALIZADA', 'S')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, DIAS_VIGENCIA) VALUES (40, 30)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, ESPECIAL) "
    "VALUES ('0301010072', 'CONSULTA MEDICA EM ATENCAO ESPECIALIZADA', '10.00', 'N')",
    "INSERT INTO CADPROCED_CADUNI (CD_UNIDADE, CD_PROCED, VALOR_UNI) VALUES (1, '0301010072', '7.00')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
    "VALUES (41, 'UNIFICADA', '0301010080', 'CONSULTA PARA ACOMPANHAMENTO', 'S')",
  });
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options,
                             test::SessaoBusca(config, [] { return std::make_unique<TfrmChamaProcedimentos>(); }));
}
