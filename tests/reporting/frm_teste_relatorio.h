// A report form as the layout packages see one: a list report "rptLista" over two pipelines of the
// form on one dataset with named fields, plus the main data module's header pipeline (automatic
// fields) and logo pipeline, and a title handler whose text shows that the handlers still apply; a
// test report form that opens the layout manager on it.
#pragma once

#include <memory>
#include <string>

#include "platform/data/packet.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_sessao.h"
#include "reporting/u_report_class.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_teste.h"

namespace orv::test {

inline constexpr const char* kTextoHandler = "TEXTO DO HANDLER";

inline report::Layout LayoutLista(const std::string& titulo) {
  report::Layout l;
  l.name = "rptLista";
  l.pipeline = "Rel";
  report::Component titulo_c;
  titulo_c.kind = report::ComponentKind::Label;
  titulo_c.name = "lblTitulo";
  titulo_c.caption = titulo;
  titulo_c.width = 150;
  report::Component handler;
  handler.kind = report::ComponentKind::Label;
  handler.name = "lblHandler";
  handler.top = 6;
  handler.width = 150;
  report::Band cab;
  cab.kind = report::BandKind::Title;
  cab.height = 14;
  cab.components = {titulo_c, handler};
  report::Component nome;
  nome.kind = report::ComponentKind::DBText;
  nome.name = "dbNome";
  nome.field = "NOME";
  nome.width = 100;
  report::Band det;
  det.kind = report::BandKind::Detail;
  det.components = {nome};
  l.bands = {cab, det};
  return l;
}

struct RelatorioDeTeste {
  explicit RelatorioDeTeste(std::string form = "frmTesteRel") {
    // Named fields, made by the form: the package carries their structure only.
    cdsRel.AddField("NOME", data::FieldType::String, 60);
    cdsRel.AddField("IDADE", data::FieldType::Integer);
    cdsRel.CreateDataSet();
    cdsRel.AppendRecord({"MARIA", 40});
    cdsRel.AppendRecord({"JOSE", 51});
    // Automatic fields: its rows go too.
    auto cab = data::TDataPacket::FromColumns({{"CAB1", data::FieldType::String, 60}});
    cab.AppendRow({"PREFEITURA DE TESTE"});
    cdsCab.SetData(cab);
    cdsLogo.AddField("LOGO", data::FieldType::String, 20);
    cdsLogo.CreateDataSet();
    cdsLogo.AppendRecord({"LOGOTIPO"});

    ppRel = std::make_unique<report::DataSetPipeline>(cdsRel, "ppRel", "Rel", form, report::OwnerKind::Form);
    ppRel2 = std::make_unique<report::DataSetPipeline>(cdsRel, "ppRel2", "Rel2", form, report::OwnerKind::Form);
    ppCab = std::make_unique<report::DataSetPipeline>(cdsCab, "ppCabecalho", "CabMunicipio", "dm",
                                                      report::OwnerKind::DataModule);
    ppLogo = std::make_unique<report::DataSetPipeline>(cdsLogo, "ppLogo", "Logotipo", "dm",
                                                       report::OwnerKind::DataModule);
    rel.SetLayout(LayoutLista("Lista de Teste"));
    rel.SetPipeline("Rel", ppRel.get());
    rel.SetPipeline("CabMunicipio", ppCab.get());
    rel.SetPipeline("Logotipo", ppLogo.get());
    rel.OnComponent("lblHandler", report::ComponentEvent::OnGetText,
                    [](report::EventArgs& a) { *a.text = kTextoHandler; });
    dono.Nome = form;
    dono.Tipo = report::OwnerKind::Form;
    dono.Pipelines = {ppRel.get(), ppRel2.get()};
    dono.Relatorios = {&rel};
  }
  data::TClientDataSet cdsRel{"cdsRel"};
  data::TClientDataSet cdsCab{"cdsCab"};
  data::TClientDataSet cdsLogo{"cdsLogo"};
  std::unique_ptr<report::DataSetPipeline> ppRel, ppRel2, ppCab, ppLogo;
  report::Report rel;
  TDonoRelatorio dono;
};

// A report form whose "Layout" button opens the manager of its key.
class TfrmTesteRel : public web::Form {
 public:
  explicit TfrmTesteRel(std::string origem) : web::Form("frmTesteRel") {
    auto* b = Add<web::Button>("btnLayout", "Layout");
    b->OnClick = [this, origem] { AbrirGerenciadorLayout(t.dono, origem, t.rel, "Modelos de Teste"); };
  }
  RelatorioDeTeste t;
};

// Sessions of the administrator on `config`'s databases, without admission, showing TfrmTesteRel.
inline web::AppFactory SessaoTesteRel(Configuracao config, std::string origem) {
  return [config, origem](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    PreparaSessaoAdministrador(session, config);
    return std::make_unique<TfrmTesteRel>(origem);
  };
}

}  // namespace orv::test
