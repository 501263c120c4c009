// A session of the administrator (US_CODIGO 1) on a test configuration, without admission, whose main
// form is a stand-in register: a record with code fields and their descriptions, a data-aware edit of
// the CBO code, two plain edits, a grid over the record, and a button that runs whatever the test sets
// (`Acao`), its answer shown in lblResultado.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/data_field.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "shell/u_sessao.h"
#include "tests/support/test_database.h"

namespace orv::test {

struct TfrmTesteBuscaDados {
  data::TClientDataSet cdsCadastro{"cdsCadastro"};
};

class TfrmTesteBusca : public TfrmTesteBuscaDados, public web::Form {
 public:
  TfrmTesteBusca() : Form("frmTesteBusca") {
    SetCaption("Cadastro de teste");
    using data::FieldType;
    for (auto [nome, tipo, tamanho] : std::vector<std::tuple<const char*, FieldType, int>>{
             {"CD_CBO", FieldType::String, 6},       {"DE_CBO", FieldType::String, 150},
             {"PROFISSAO", FieldType::String, 150},  {"CD_CONVENIO", FieldType::Integer, 0},
             {"CD_PLANO", FieldType::String, 15},    {"DE_PLANO", FieldType::String, 40},
             {"CD_PROCED", FieldType::String, 11},   {"NOME_PROC", FieldType::String, 250},
             {"CODIGO_TEXTO", FieldType::String, 10}, {"NOME", FieldType::String, 70},
             {"CPF", FieldType::String, 11},          {"DATANASCIMENTO", FieldType::Date, 0}})
      cdsCadastro.AddField(nome, tipo, tamanho);
    cdsCadastro.CreateDataSet();
    cdsCadastro.Append();
    dbeCBO = Add<web::DBEdit>("dbeCBO");
    dbeCBO->SetField(web::DataField(cdsCadastro, "CD_CBO"));
    dbeDescricao = Add<web::DBEdit>("dbeDescricao");
    dbeDescricao->SetField(web::DataField(cdsCadastro, "DE_CBO"));
    edCodigo = Add<web::Edit>("edCodigo");
    edDescricao = Add<web::Edit>("edDescricao");
    grdCadastro = Add<web::DBGrid>("grdCadastro");
    grdCadastro->AddColumn("CD_CBO", "CBO", 60);
    grdCadastro->SetDataSet(&cdsCadastro);
    btnAcao = Add<web::Button>("btnAcao", "Ação");
    lblResultado = Add<web::Label>("lblResultado");
    btnAcao->OnClick = [this] {
      if (Acao) lblResultado->SetCaption(Acao());
    };
  }
  std::function<std::string()> Acao;
  web::DBEdit* dbeCBO;
  web::DBEdit* dbeDescricao;
  web::Edit* edCodigo;
  web::Edit* edDescricao;
  web::DBGrid* grdCadastro;
  web::Button* btnAcao;
  web::Label* lblResultado;
};

// The browser-test servers' databases: fresh embedded main and log databases, `dados` run on the main one
// in one transaction, and the configuration of sessions on them (no photo database).
struct BancosTeste {
  explicit BancosTeste(std::initializer_list<const char*> dados) {
    {
      auto att = principal.Open();
      auto tx = att->Start();
      for (const char* sql : dados) att->Execute(*tx, sql);
      tx->Commit();
    }
    config.banco = principal.options().location;
    config.usuario = principal.options().user;
    config.banco_log = log.options().location;
    config.banco_fotos = "/srv/fotos.fdb";
  }
  TestDatabase principal{schema::DatabaseKind::Main, true};
  TestDatabase log{schema::DatabaseKind::Log};
  Configuracao config;
};

// Sessions on `config`'s databases showing a fresh form from `forma` (TfrmTesteBusca when empty);
// `registro` is the session's form registry (none when null).
inline web::AppFactory SessaoBusca(Configuracao config, std::function<std::unique_ptr<web::Form>()> forma = {},
                                   std::shared_ptr<const TRegistroFormularios> registro = nullptr) {
  return [=](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
    s.config = config;
    s.formularios = registro;
    s.mm.US_CODIGO = "1";
    s.mm.CodigoUsuario = 1;
    s.mm.US_LOGIN = "ADMIN";
    s.mm.CAM_SESSAO = session.CacheDir();
    s.mm.CAM_URLSESSAO = session.CacheUrl();
    s.dm = std::make_unique<Tdm>(s.mm, s.config);
    s.dm->CarregaCliente();  // as the main form's show does
    if (forma) return forma();
    return std::make_unique<TfrmTesteBusca>();
  };
}

}  // namespace orv::test
