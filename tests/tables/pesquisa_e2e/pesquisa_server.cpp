// The server of the procedure lookup end-to-end test: fresh embedded databases with two price tables and
// their procedures, sessions of the administrator whose main form holds a record with a procedure ID field
// and a button that opens the general procedure lookup on AMB92 and writes the chosen row's ID_PROCED, and
// one that opens the CID register.
// Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/controls.h"
#include "platform/web/data_field.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "tables/f_cid.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

struct TfrmChamadorDados {
  data::TClientDataSet cdsConta{"cdsConta"};
};

class TfrmChamador : public TfrmChamadorDados, public web::Form {
 public:
  TfrmChamador() : Form("frmChamador") {
    SetCaption("Lançamento de teste");
    cdsConta.AddField("ID_PROCED", data::FieldType::Integer);
    cdsConta.AddField("DE_PROCED", data::FieldType::String, 155);
    cdsConta.CreateDataSet();
    cdsConta.Append();
    auto* id = Add<web::DBEdit>("dbeIdProced");
    id->SetFieldLabel("ID do procedimento");
    id->SetField(web::DataField(cdsConta, "ID_PROCED"));
    auto* descricao = Add<web::DBEdit>("dbeDeProced");
    descricao->SetFieldLabel("Procedimento");
    descricao->SetField(web::DataField(cdsConta, "DE_PROCED"));
    Add<web::Button>("btnProcedimento", "Pesquisar procedimento")->OnClick = [this] {
      TfrmPesq_Procedimento_Geral& f = frmPesq_Procedimento_Geral();
      f.vTabela = "AMB92";
      f.vModalidade = "";
      f.vOPM = "";
      if (f.ShowModal() != web::mrOk) return;
      cdsConta.FieldByName("ID_PROCED").SetValue(f.cdsLista.FieldByName("ID_PROCED").Value());
      cdsConta.FieldByName("DE_PROCED").SetValue(f.cdsLista.FieldByName("DE_PROCED").Value());
    };
    Add<web::Button>("btnCID", "Cadastro de CIDs")->OnClick = [] { frmCID().Show(); };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('TUSS', 'TUSS')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (9010, 'AMB92', '10010012', 'CONSULTA EM CONSULTORIO', 30)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (9011, 'AMB92', '10010020', 'CONSULTA EM DOMICILIO', 45)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (9020, 'TUSS', '10101012', 'CONSULTA EM CONSULTORIO', 40)",
    "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A00.0', 'COLERA CLASSICA', 'A', 'S')",
    "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A01.0', 'FEBRE TIFOIDE', 'A', 'S')",
  });
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(config, [] { return std::make_unique<TfrmChamador>(); }));
}
