// The server of the street lookup end-to-end test: fresh embedded databases with a municipality, its
// neighbourhood and the street types, a loopback postal-code service that knows one postal code, and
// sessions whose main form opens the street lookup and shows the chosen street's code.
// Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "tables/f_pesquisa_logradouro.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/fake_servico.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

class TfrmEndereco : public web::Form {
 public:
  TfrmEndereco() : Form("frmEndereco") {
    SetCaption("Endereço de teste");
    auto* codigo = Add<web::Edit>("edLogradouro");
    codigo->SetFieldLabel("Logradouro escolhido");
    Add<web::Button>("btnLogradouro", "Pesquisar logradouro")->OnClick = [codigo] {
      TfrmPesq_Logradouro& f = frmPesq_Logradouro();
      if (f.ShowModal() != web::mrOk) return;
      codigo->SetText(f.cdsPesquisa.FieldByName("CD_LOGRADOURO").AsString());
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00003', 'SE', '3550308')",
    "INSERT INTO TIPOLOGR (CD_TIPOLOGR, TIPO) VALUES (8, 'AVENIDA')",
    "INSERT INTO TIPOLOGR (CD_TIPOLOGR, TIPO) VALUES (81, 'RUA')",
  });
  test::FakeServico cep;
  cep.Responde(200, "cep:01001-000|logradouro:Praça da Sé|complemento:lado ímpar|bairro:Sé|cidade:São Paulo|"
                    "uf:SP|ibge:3550308");
  Configuracao& config = bancos.config;
  config.cep_endereco = cep.Endereco() + "/";
  web::ConfiguraServidor();
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(config, [] { return std::make_unique<TfrmEndereco>(); }));
}
