// The server of the drug history end-to-end test: fresh embedded databases with one patient and two
// drugs handed out to him, and a test form whose "Medicamentos" opens his history as the patient form
// does. Prints "PORT <n>" and serves until stdin closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "patients/f_paciente_historico_produtos.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "tests/shell/sessao_teste.h"
#include "tests/support/test_database.h"

namespace {

// The main form of each session: its one button fills the history form's three patient boxes by
// hand and shows it modally, standing in for the patient form. main seeds the databases first,
// then starts a server whose factory builds this form, so each session reads the same dispensed
// items.
class TfrmTestePaciente : public orv::web::Form {
 public:
  TfrmTestePaciente() : Form("frmTestePaciente") {
    SetCaption("Paciente de teste");
    Add<orv::web::Button>("btnMedicamentos", "Medicamentos")->OnClick = [] {
      auto& f = orv::frmPaciente_Historico_Produtos();
      f.edPaciente->SetText("9501");
      f.edNome->SetText("MARTA DOS REMEDIOS");
      f.edNascimento->SetText("02/02/1970");
      f.ShowModal();
    };
  }
};

}  // namespace

int main() {
  using namespace orv;
  // Declared before the server, so both databases are destroyed after it.
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  {
    auto att = principal.Open();
    auto tx = att->Start();
    // Parents go in before the rows that carry their keys. Only the first item has a DOSE_DIARIA:
    // 30 units at 1 a day beside 60 with no daily dose.
    for (const char* sql : {
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9501, 'MARTA DOS REMEDIOS', "
             "'1970-02-02')",
             "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES ('P9501', 'LOSARTANA 50MG', 'CP')",
             "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES ('P9502', 'METFORMINA 850MG', 'CP')",
             "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, DATAS, HORAS, NMATRICULA) VALUES "
             "(1, '2024', '9501', '2024-03-01', '10:00:00', 9501)",
             "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, DOSE_DIARIA) VALUES "
             "(1, '2024', '9501', 1, 'P9501', 30, 1)",
             "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2) VALUES "
             "(1, '2024', '9501', 2, 'P9502', 60)",
         })
      att->Execute(*tx, sql);
    tx->Commit();
  }
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;

  web::ServerOptions options;
  // Port 0 lets the system pick a free port, so the number can be printed only after Start.
  options.port = 0;
  web::Server server(options, [config](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    test::PreparaSessaoAdministrador(session, config);
    return std::make_unique<TfrmTestePaciente>();
  });
  server.Start();
  std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
  // A piped stdout is block buffered; without the flush the reader could wait forever for the
  // port.
  std::fflush(stdout);
  std::string line;
  // Lines read are dropped; only the end of input leaves the loop.
  while (std::getline(std::cin, line)) {
  }
  server.Stop();
  return 0;
}
