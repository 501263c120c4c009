/*
 * Shows four product lists, coded and still to code for drugs and for materials, each tied to its
 * own dataset through a Lista record. The constructor fills the records and builds their pages,
 * each show reloads the datasets, and typed codes stay in the datasets' change logs until they are
 * saved, cancelled or dropped on close. Saving applies just the two lists to code and then
 * reloads, while printing works on whichever list the two levels of tabs have in front.
 */
#include "insurer/f_medicamento_material_tiss.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cadest.h"
#include "platform/data/errors.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_cadastro.h"
#include "tables/u_lista_impressa.h"

namespace orv {
namespace {

// A closed or empty dataset gives "Item 0 de 0"; the third of 12 records gives "Item 3 de 12".
std::string Contador(const data::TClientDataSet& ds) {
  const int total = ds.Active() ? ds.RecordCount() : 0;
  return "Item " + std::to_string(total ? ds.RecNo() : 0) + " de " + std::to_string(total) + "  " + "     ";
}

}  // namespace

TfrmMedMat_TISS& frmMedMat_TISS() { return web::Session::Current().Single<TfrmMedMat_TISS>(); }

TfrmMedMat_TISS::TfrmMedMat_TISS() : web::Form("frmMedMat_TISS") {
  SetCaption(".: Medicamentos/Materiais - Codificação");
  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnSalvar = pnTopo->Add<web::Button>("btnSalvar", "Salvar");
  btnSalvar->SetWaitText("Aguarde ...");
  btnCancelar = pnTopo->Add<web::Button>("btnCancelar", "Cancelar");
  btnImprimir = pnTopo->Add<web::Button>("btnImprimir", "Imprimir");
  btnSair = pnTopo->Add<web::Button>("btnSair", "Sair");

  pgcPrincipal = Add<web::PageControl>("pgcPrincipal");
  tsMedicamentos = pgcPrincipal->AddPage("tsMedicamentos", ".: Medicamentos :.");
  tsMateriais = pgcPrincipal->AddPage("tsMateriais", ".: Materiais :.");
  pgcMed = tsMedicamentos->Add<web::PageControl>("pgcMed");
  pgcMat = tsMateriais->Add<web::PageControl>("pgcMat");
  // The records must be filled before MontaLista runs: it reads cds and codificar from them, and
  // assigning a whole record afterwards would set its page, grid, edit and counter pointers back
  // to null.
  MedC = {&cdsMedC, 14, false, "RELATÓRIO DE MEDICAMENTOS JÁ CODIFICADOS COM O CÓDIGO TISS/TUSS"};
  MedNC = {&cdsMedNC, 15, true, "RELATÓRIO DE MEDICAMENTOS NÃO CODIFICADOS COM O CÓDIGO TISS/TUSS"};
  MatC = {&cdsMatC, 16, false, "RELATÓRIO DE MATERIAIS JÁ CODIFICADOS COM O CÓDIGO TISS/TUSS"};
  MatNC = {&cdsMatNC, 17, true, "RELATÓRIO DE MATERIAIS NÃO CODIFICADOS COM O CÓDIGO TISS/TUSS"};
  MontaLista(MedC, pgcMed, "MedC", ".: Codificados :.", "edPesquisa_Med_Codificados", "pnRecnoMedC");
  MontaLista(MedNC, pgcMed, "MedNC", ".: Codificar :.", "edPesquisa_Med_Nao_Codificados", "pnRecnoMedNc");
  MontaLista(MatC, pgcMat, "MatC", ".: Codificados :.", "edPesquisa_Mat_Codificados", "pnRecnoMatC");
  MontaLista(MatNC, pgcMat, "MatNC", ".: Codificar :.", "edPesquisa_Mat_Nao_Codificados", "pnRecnoMatNc");

  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnSair->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
  // Unsaved codes are dropped with the form.
  OnClose = [this](web::CloseAction&) {
    for (Lista* l : {&MedC, &MedNC, &MatC, &MatNC}) l->cds->Close();
  };
}

// Builds one list's page and hooks its dataset. The handlers keep pointers to the controls and a
// reference to the dataset, not to the record, so both must live as long as the handlers can run.
void TfrmMedMat_TISS::MontaLista(Lista& l, web::PageControl* pai, const std::string& nome,
                                 const std::string& caption, const std::string& edit, const std::string& contador) {
  l.pagina = pai->AddPage("ts" + nome, caption);
  auto* pn = l.pagina->Add<web::Panel>("pnPesquisa" + nome, web::Panel::Direction::kRow);
  l.pesquisa = pn->Add<web::Edit>(edit);
  l.pesquisa->SetFieldLabel("Pesquisa por descrição:");
  l.contador = pn->Add<web::Label>(contador, "");
  l.grade = l.pagina->Add<web::DBGrid>("dbg" + nome);
  l.grade->SetPaged(false);
  l.grade->SetReadOnly(!l.codificar);
  for (const auto& [campo, titulo] : std::vector<std::pair<std::string, std::string>>{
           {"CADPRO", "Código"}, {"DISC1", "Descrição"}, {"UNID1", "Unidade"}, {"CD_TISS", "Brasindice"}})
    l.grade->AddColumn(campo, titulo).ReadOnly = true;
  // The one column not marked read-only, so a code can be typed here, provided the grid itself
  // belongs to a list to code.
  l.grade->AddColumn("CD_CADEST_TISS", "Código TISS");
  l.grade->SetDataSet(l.cds);

  data::TClientDataSet& ds = *l.cds;
  web::Label* rotulo = l.contador;
  ds.AfterOpen = [rotulo](data::TClientDataSet& d) { rotulo->SetCaption(Contador(d)); };
  // Products come from the stock register: none is added or removed here.
  ds.BeforeInsert = [](data::TClientDataSet&) { data::Abort(); };
  ds.BeforeDelete = [](data::TClientDataSet&) { data::Abort(); };
  web::Edit* ed = l.pesquisa;
  // Moves the cursor instead of filtering: typing "dip" goes to a description beginning with
  // "DIP", whatever its case. An emptied edit leaves the cursor where it is.
  ed->OnChange = [ed, &ds] {
    if (!ds.Active() || ed->Text().empty()) return;
    ds.Locate("DISC1", data::Variant(ed->Text()), data::loCaseInsensitive | data::loPartialKey);
  };
}

// Queries again on each show, since closing the form closes the datasets, and starts from the
// coded drugs.
void TfrmMedMat_TISS::UniFormShow() {
  ConfiguraFormulario(this);
  Carrega();
  pgcMed->SetActivePage(MedC.pagina);
  pgcMat->SetActivePage(MatC.pagina);
  pgcPrincipal->SetActivePage(tsMedicamentos);
}

// GCC 12 takes the string of the integer Variant copied into each parameter list for possibly
// uninitialized (a false positive of its std::variant copy, inlined into the loop).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void TfrmMedMat_TISS::Carrega() {
  // The stock unit is read at each load, so a reload follows a change of unit; the same value
  // filters all four queries.
  const data::Variant unidade(static_cast<int64_t>(dmOvlu().Unidade_Estoque));
  for (Lista* l : {&MedC, &MedNC, &MatC, &MatNC}) {
    // Closing first discards the old rows with their pending changes, so call this when those are
    // saved or may be lost.
    l->cds->Close();
    AbreConsulta(TCadest::Classe(), l->consulta, {{"CD_UNIDADE", unidade}}, *l->cds);
    // The lists to code are applied through the stock provider, bound when their updates are applied.
    if (l->codificar) l->cds->ProviderName = "dmOvlu.dspCadest";
    // Sorted by description, the same order btnImprimirClick gives its printed copy.
    l->cds->SetIndexFieldNames("DISC1");
    l->cds->First();
  }
}
#pragma GCC diagnostic pop

// Gathers the pending changes, asks, then applies them. A result of 0 from GravaDados reloads all
// four lists, so that newly coded products can move to the coded side; any other result skips the
// reload, which would discard the typed codes.
void TfrmMedMat_TISS::btnSalvarClick() {
  bool alterado = false;
  for (Lista* l : {&MedC, &MedNC, &MatC, &MatNC}) {
    if (!l->cds->Active()) continue;
    // Posted before counting, so that a row still in edit is part of ChangeCount. The post stands
    // outside the || expression, so it runs for the later lists even when a change is already
    // found.
    PostaDataSet(*l->cds);
    alterado = alterado || l->cds->ChangeCount() > 0;
  }
  if (!alterado) {
    MostraMensagem("Não existem alterações a serem salvas!", 2);
    return;
  }
  // "No" keeps the typed codes for a later "Salvar" or "Cancelar".
  if (MostraPergunta("Confirma alterações?", 3, 3, false) != web::mrYes) return;
  // The coded lists are read-only and have no provider: the two lists to code are applied, in one transaction.
  if (dm().GravaDados({MedNC.cds, MatNC.cds}) == 0) Carrega();
}

// Undoes in two steps: Cancel drops the row still in edit, then CancelUpdates reverts the rows
// already posted to the change log. The lists stay open and are not queried again.
void TfrmMedMat_TISS::btnCancelarClick() {
  for (Lista* l : {&MedC, &MedNC, &MatC, &MatNC}) {
    if (!l->cds->Active()) continue;
    if (Editando(*l->cds)) l->cds->Cancel();
    l->cds->CancelUpdates();
  }
}

// The outer tab decides between drugs and materials, the inner one between coded and to code.
// Whatever is not the page to code counts as the coded list, so the result is never null.
TfrmMedMat_TISS::Lista* TfrmMedMat_TISS::ListaAtiva() {
  const bool materiais = pgcPrincipal->ActivePage() == tsMateriais;
  web::PageControl* pgc = materiais ? pgcMat : pgcMed;
  Lista& codificados = materiais ? MatC : MedC;
  Lista& codificar = materiais ? MatNC : MedNC;
  return pgc->ActivePage() == codificar.pagina ? &codificar : &codificados;
}

void TfrmMedMat_TISS::btnImprimirClick() {
  Lista& l = *ListaAtiva();
  data::TClientDataSet& ds = *l.cds;
  if (!ds.Active() || ds.IsEmpty()) {
    MostraMensagem("Não há dados para impressão!", 2);
    return;
  }
  ds.First();
  // A copy in the list's order, so that printing never moves the grid.
  data::TClientDataSet copia("cdsLista");
  copia.IndexDefs = ds.IndexDefs;
  copia.SetData(ds.Data());
  copia.SetIndexFieldNames("DISC1");
  report::Report repRel;
  repRel.LoadLayout(LayoutEmbutido("medmat_tiss.json"));
  // A layout without this component still prints, just without the list's own title.
  if (report::Component* titulo = repRel.FindComponent("lblTitulo")) titulo->caption = l.titulo;
  // The report receives the addresses of these local pipelines, so they and the copy must stay
  // alive until GerarImpressao returns.
  report::DataSetPipeline ppLista(copia);
  report::DataSetPipeline ppCabUni(dm().cdsUA);
  repRel.SetPipeline("Lista", &ppLista);
  repRel.SetPipeline("CabUni", &ppCabUni);
  GerarImpressao("Medicamentos_Materiais", repRel);
}

}  // namespace orv
