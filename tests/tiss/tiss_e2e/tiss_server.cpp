// The server of the TISS batch end-to-end test: fresh embedded demo databases with three attendance-sheet
// accounts of one insurer for 03/2025; the consultation pass writes a minimal guide per account until the
// guide routines come. Sessions of the administrator in unit 1 show the main form with the TISS form
// registered. Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/formats.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_registro_tiss.h"

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      "DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
      "VALUES (940, 'PLANO TISS', '1', '345678', '4567', '12')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO) VALUES (9400, 'JOÃO CONCEIÇÃO', 10, "
      "940)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
      "VALUES (9401, 1, 9400, 940, 9401, CURRENT_DATE, '03/2025', 85.50)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
      "VALUES (9402, 1, 9400, 940, 9402, CURRENT_DATE, '03/2025', 85.50)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
      "VALUES (9403, 1, 9400, 940, 9403, CURRENT_DATE, '03/2025', 85.50)",
  });
  RotinasGuiaTiss().consulta = [](const TVersaoTiss&, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta&) {
    test::GuiaTeste g;
    g.conta = ctx.contas->FieldByName("CD_CONTA").AsInteger();
    g.nome = ctx.contas->FieldByName("NOME").AsString();
    g.observacao = "Paciente " + ctx.contas->FieldByName("NOME").AsString();
    test::EscreveGuiaConsultaTeste(m, g);
  };
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraTiss(*registro);
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
