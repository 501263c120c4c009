/*
 * Supplies what the address register tests start from: a host form and a common set of rows. A
 * test loads the rows into its BancosTabelas with CadastraEnderecos, and can hand
 * HospedeiroEnderecos to Abre as the maker of the session's first form. From there three buttons
 * show the registers, while two run a lookup modally and write how it ended into lblResultado,
 * where the client can read it.
 */
#include "tests/tables/sessao_enderecos.h"

#include "platform/web/controls.h"
#include "tables/f_bairros.h"
#include "tables/f_logradouros.h"
#include "tables/f_municipios.h"
#include "tables/f_pesquisa_bairro.h"
#include "tables/f_pesquisa_logradouro.h"

namespace orv::test {
namespace {

class TfrmHospedeiroEnderecos : public web::Form {
 public:
  TfrmHospedeiroEnderecos() : Form("frmHospedeiroEnderecos") {
    SetCaption("Endereços");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnAbreMun", "Municípios")->OnClick = [] { frmMunicipios().Show(); };
    Add<web::Button>("btnAbreBai", "Bairros")->OnClick = [] { frmBairros().Show(); };
    Add<web::Button>("btnAbreLog", "Logradouros")->OnClick = [] { frmLogradouros().Show(); };
    Add<web::Button>("btnPesqBai", "Pesquisa bairro")->OnClick = [this] {
      TfrmPesq_Bairro& f = frmPesq_Bairro();
      const int r = f.ShowModal();
      // The caption is the modal result, followed by a space and the chosen code only when the
      // lookup ended with mrOk. After any other result the dataset is not read, so the number
      // stands alone.
      lblResultado->SetCaption(std::to_string(r) +
                               (r == web::mrOk ? " " + f.cdsPesquisa.FieldByName("CD_BAIRRO").AsString() : ""));
    };
    Add<web::Button>("btnPesqLog", "Pesquisa logradouro")->OnClick = [this] {
      TfrmPesq_Logradouro& f = frmPesq_Logradouro();
      const int r = f.ShowModal();
      lblResultado->SetCaption(std::to_string(r) +
                               (r == web::mrOk ? " " + f.cdsPesquisa.FieldByName("CD_LOGRADOURO").AsString() : ""));
    };
  }
  // Holds the outcome of the latest lookup; the next one overwrites it.
  web::Label* lblResultado;
};

}  // namespace

std::unique_ptr<web::Form> HospedeiroEnderecos() { return std::make_unique<TfrmHospedeiroEnderecos>(); }

// Rows come after those whose codes they name: municipalities, then neighbourhoods and street
// types, then streets. The set includes edge cases: a neighbourhood without municipality (00005),
// a name with an apostrophe (00004, its quote doubled for SQL) and a street with neighbourhood,
// CEP and municipality all null (30). Each insert is committed on its own, and nothing is cleared
// first, so a second call would try to insert the same rows again.
void CadastraEnderecos(BancosTabelas& b) {
  for (const char* sql : {
           "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3509502', 'CAMPINAS', 'SP')",
           "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
           "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('4205407', 'FLORIANOPOLIS', 'SC')",
           "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('2800308', 'ARACAJU', 'SE')",
           "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('4106902', 'CURITIBA', 'PR')",
           "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00001', 'CENTRO', '3509502')",
           "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00002', 'CENTRO VELHO', '3509502')",
           "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00003', 'SE', '3550308')",
           "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00004', 'D''AVILA', '4106902')",
           "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00005', 'SEM CIDADE', NULL)",
           "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00007', 'JARDIM', '3509502')",
           "INSERT INTO TIPOLOGR (CD_TIPOLOGR, TIPO) VALUES (8, 'AVENIDA')",
           "INSERT INTO TIPOLOGR (CD_TIPOLOGR, TIPO) VALUES (81, 'RUA')",
           "INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, CD_MUNICIPIO, FLG_SIGEP) "
           "VALUES (10, 81, 'RUA ANTIGA', '00001', '13010-000', '3509502', NULL)",
           "INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, CD_MUNICIPIO, FLG_SIGEP) "
           "VALUES (20, 8, 'AVENIDA NOVA', '00002', '13020-000', '3509502', NULL)",
           "INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, CD_MUNICIPIO, FLG_SIGEP) "
           "VALUES (13030000, 81, 'RUA DOS CORREIOS', '00007', '13030-000', '3509502', 'C')",
           "INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, CD_MUNICIPIO, FLG_SIGEP) "
           "VALUES (30, 81, 'TRAVESSA SEM CEP', NULL, NULL, NULL, NULL)",
       })
    b.Executa(sql);
}

}  // namespace orv::test
