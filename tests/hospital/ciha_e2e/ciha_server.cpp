// The server of the CIHA end-to-end test: fresh embedded demo databases holding the month 10/2025 of the
// CIHA tests, with an admission and a sheet of unit 1 still without CIH row; sessions of the
// administrator in unit 1 showing the main form with the hospital forms registered. Prints "PORT <n>"
// and serves until stdin closes.
#include "hospital/u_registro_hospital.h"
#include "platform/web/formats.h"
#include "shell/f_main.h"
#include "tests/hospital/dados_ciha.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  // One unit for the administrator: no chooser.
  test::BancosTeste bancos({"DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1"});
  {
    auto att = bancos.principal.Open();
    auto tx = att->Start();
    for (const std::string& sql : test::MesCihaSobreDemo()) att->Execute(*tx, sql);
    for (const char* sql : {
             "UPDATE CADSOCIAL SET MAE = 'ANA DA CONCEIÇÃO', CD_CONVENIO = 10 WHERE NMATRICULA = 1",
             // Admission 75, discharged on 20/11/2025, with its account's guide.
             "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, "
             "DT_SAIDA, CD_COBRANCA, ID_PROCED_REA, CD_CID_PRINC, CD_CLINICA, FLG_REAPRESENTACAO) VALUES (505, 1, 75, "
             "1, 10, '2025-11-18', '2025-11-20', '12', 21, 'A04.9', '03', 'N')",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, ID_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_GUIA_SOLICITACAO) "
             "VALUES (7001, 1, 505, 1, 10, 'G7001')",
             // Sheet 802 of November, of the kind-6 insurer.
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA, POSCONSULTA) VALUES "
             "(1, 802, 1, 11, '2025-11-05', 'S')",
             "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_CID) VALUES (1, 802, 1, "
             "'0301010072', 'J06.9')",
         })
      att->Execute(*tx, sql);
    tx->Commit();
  }
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraHospital(*registro);
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
