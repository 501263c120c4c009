// The server of the household register end-to-end test: fresh embedded databases with household
// 01-0002-03-0004 of ANA and a patient BRUNO of no household, and a test form whose "Família" opens the
// register on ANA's household as the patient form does, and whose "Conferir" shows the household's head.
// Prints "PORT <n>" and serves until stdin closes.
#include "patients/f_domicilio.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"

namespace orv {
namespace {

class TfrmTesteFamilia : public web::Form {
 public:
  TfrmTesteFamilia() : Form("frmTesteFamilia") {
    SetCaption("Paciente de teste");
    auto* lblResponsavel = Add<web::Label>("lblResponsavel", "");
    Add<web::Button>("btnFamilia", "Família")->OnClick = [] {
      TfrmDomicilio& f = frmDomicilio();
      f.edSegmento->SetText("01");
      f.edArea->SetText("0002");
      f.edMicroArea->SetText("03");
      f.edFamilia->SetText("0004");
      f.ShowModal();
    };
    Add<web::Button>("btnConferir", "Conferir")->OnClick = [lblResponsavel] {
      Tdm& d = dm();
      d.AbreLeitor(d.cdsGet_Values,
                   "SELECT CD_RESPONSAVEL FROM DOMICILIO WHERE SEGMENTO = '01' AND AREA = '0002' AND "
                   "MICROAREA = '03' AND FAMILIA = '0004'");
      lblResponsavel->SetCaption("Responsável " + d.cdsGet_Values.FieldByName("CD_RESPONSAVEL").AsString());
      Tdm::FechaLeitor(d.cdsGet_Values);
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
      "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('95001', 'CENTRO', '3550308')",
      "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO, "
      "CD_RESPONSAVEL) VALUES ('01', '0002', '03', '0004', 'RUA DAS FLORES', '12', '95001', '3550308', 9510)",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_RESP_FAMILIA, ATIVO) "
      "VALUES (9510, 'ANA FLORES', '01', '0002', '03', '0004', 'S', 'T')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO) VALUES (9520, 'BRUNO NOVO', 'T')",
  });
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TfrmTesteFamilia>(); }));
}
