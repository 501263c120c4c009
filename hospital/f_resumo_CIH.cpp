/*
 * Two UNION queries, one per tab, are assembled from small tables of parts that describe where
 * attendances come from, and their results fill two grids over one footer. A search gathers the
 * filter boxes into one Filtro, turns the parts into SELECTs with numbered parameters and reopens
 * both datasets, whichever tab is visible. Navigation, the position label, opening and printing go
 * through Lista(), which follows the active tab. Opening a row hands its code to one of three
 * entry forms and then searches again, so that the mark reflects what was saved there.
 */
#include "hospital/f_resumo_CIH.h"

#include "hospital/f_lancar_cih.h"
#include "hospital/f_lancar_cih_FA.h"
#include "hospital/f_lancar_cih_SADT.h"
#include "hospital/u_relatorios_hospital.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_padrao.h"
#include "shell/u_configura_form.h"
#include "shell/u_filtro_datas.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

// The values are item positions of cbSituacao, so their order must match the strings given to
// ComboFiltro. Consulta adds no condition for kAmbosCih.
enum SituacaoResumoCIH { kAFaturarCih, kProntosCih, kAmbosCih };

// Row colours (blue, green, red bytes): money green for sheets, sky blue for admissions.
constexpr int kVerdeDinheiro = 0xC0DCC0;
// Read blue first: F0 is blue, CA green and A6 red, which is RGB(166, 202, 240).
constexpr int kAzulCeu = 0xF0CAA6;

// One part of a list's union: the kind, the source with its procedure lines, the CIH row's link, the
// part's own condition and the date the exit range applies to.
struct Parte {
  // At most five characters, because Consulta casts it to VARCHAR(5); "INTER" fills it. It later
  // decides the row colour and the entry form.
  const char* tipo;
  // With nullptr the POS column is left out of the SELECT, so parts of the same union must agree
  // on having it or not.
  const char* pos;  // nullptr in the consolidated list
  // Unit, ID, CODIGO, entry and exit, in that order: UNION matches columns by position, not by
  // alias.
  const char* colunas;
  const char* de;
  // Alias of the table that supplies NMATRICULA, CD_CONVENIO and CD_UNIDADE.
  const char* cab;
  // Goes in the ON of a LEFT JOIN, so an attendance without a CIH row stays in the list with null
  // CIH columns.
  const char* cih;
  // Appended after an AND without parentheses; a condition containing OR has to bring its own.
  const char* condicao;
  const char* data;
};

// A sheet has a single date, which serves as both entry and exit.
const char* const kColunasFicha = "F.CD_UNIDADE, F.NFICHA AS ID, F.NFICHA AS CODIGO, F.DATA AS DT_ENTRADA, F.DATA AS DT_SAIDA";
const char* const kColunasSadt = "S.CD_UNIDADE, S.NFICHA AS ID, S.NFICHA AS CODIGO, S.DATA AS DT_ENTRADA, S.DATA AS DT_SAIDA";
// The join repeats a sheet for each of its procedure lines. No procedure column is selected, so
// the copies are identical and UNION folds them: three matching lines still give one row. UNION
// ALL would show three.
const char* const kFichaComLinhas =
    "FICHAATENDIMENTO F INNER JOIN PROCEDFICHA PF ON PF.CD_UNIDADE = F.CD_UNIDADE AND PF.NFICHA = F.NFICHA";
const char* const kSadtComLinhas = "SADT S INNER JOIN PROCEDSADT PS ON PS.CD_UNIDADE = S.CD_UNIDADE AND PS.NFICHA = S.NFICHA";
const char* const kCihFicha = "CIH.CD_UNIDADE_FICHA = F.CD_UNIDADE AND CIH.NFICHA = F.NFICHA";
const char* const kCihSadt = "CIH.CD_UNIDADE_SADT = S.CD_UNIDADE AND CIH.NSADT = S.NFICHA";
// The arguments are pasted between string literals, so they must be literals themselves. EXISTS
// tests the registration without multiplying rows when a procedure has several.
#define ORV_REGISTRO_CIH(linha, registro) \
  "EXISTS (SELECT 1 FROM PR_CIH R WHERE R.CD_PROCED = " linha ".CD_PROCED AND R.CD_REGISTRO = '" registro "')"

// A part's place in this table gives its parameter suffix, 1 to 4. The "FA*" part reads the sheets
// without joining their procedure lines, and admissions count only once they have an exit date.
const Parte kIndividuais[] = {
    {"FA", "S", kColunasFicha, kFichaComLinhas, "F", kCihFicha, ORV_REGISTRO_CIH("PF", "02"), "F.DATA"},
    {"FA*", "N", kColunasFicha, "FICHAATENDIMENTO F", "F", kCihFicha, "F.POSCONSULTA <> 'S'", "F.DATA"},
    {"INTER", "S",
     "I.CD_UNIDADE, I.ID_INTERNACAO AS ID, I.CD_INTERNACAO AS CODIGO, I.DT_INTERNA AS DT_ENTRADA, I.DT_SAIDA",
     "INTERNACAO I", "I", "CIH.ID_INTERNACAO = I.ID_INTERNACAO", "I.DT_SAIDA IS NOT NULL", "I.DT_SAIDA"},
    {"SADT", "S", kColunasSadt, kSadtComLinhas, "S", kCihSadt,
     "PS.CD_PROCED IS NOT NULL AND " ORV_REGISTRO_CIH("PS", "02"), "S.DATA"},
};
// Procedures registered under "01" instead of "02", and no admissions part: "INTER" never occurs
// in the consolidated list.
const Parte kConsolidados[] = {
    {"FA", nullptr, kColunasFicha, kFichaComLinhas, "F", kCihFicha, ORV_REGISTRO_CIH("PF", "01"), "F.DATA"},
    {"SADT", nullptr, kColunasSadt, kSadtComLinhas, "S", kCihSadt,
     "PS.CD_PROCED IS NOT NULL AND " ORV_REGISTRO_CIH("PS", "01"), "S.DATA"},
};
#undef ORV_REGISTRO_CIH

// The filters of one search, each bound under its own name in every part.
struct Filtro {
  Variant unidade;
  // Used as a pair: the range is applied only when both are set.
  std::optional<Date> de, ate;
  std::string apresentacao;  // empty for none
  std::optional<int64_t> convenio;
  int situacao = kAFaturarCih;
};

// Writes the SELECT of one part and appends its parameters to `params`. The suffix n keeps names
// apart inside the union: part 2 binds :CD_UNIDADE2, :DATA1_2 and :DATA2_2. Only constants from
// the tables above are pasted into the text; what the user typed is bound.
std::string Consulta(const Parte& p, int n, const Filtro& f, std::vector<data::TParam>& params) {
  const std::string c = p.cab, k = std::to_string(n);
  std::string s = std::string("SELECT CAST('") + p.tipo + "' AS VARCHAR(5)) AS TIPO, ";
  if (p.pos) s += std::string("CAST('") + p.pos + "' AS VARCHAR(1)) AS POS, ";
  // The inner join on CONVENIOS drops attendances whose insurer is not found or has TIPO_CIH '0';
  // patient, unit and CIH are left joins and drop nothing. FLG_OK is 'S' exactly when a CIH row
  // with a presentation was found.
  s += std::string(p.colunas) + ", " + c + ".NMATRICULA, P.NOME, " + c +
       ".CD_CONVENIO, CO.NOME AS CONVENIO, CIH.CD_CIH, CIH.APRESENTACAO, U.NOMEFANTASIA, CAST(CASE WHEN "
       "CIH.APRESENTACAO IS NULL THEN 'N' ELSE 'S' END AS VARCHAR(1)) AS FLG_OK FROM " +
       p.de + " LEFT JOIN CADSOCIAL P ON P.NMATRICULA = " + c + ".NMATRICULA INNER JOIN CONVENIOS CO ON "
       "CO.CD_CONVENIO = " + c + ".CD_CONVENIO AND CO.TIPO_CIH <> '0' LEFT JOIN CIH ON " + p.cih +
       " LEFT JOIN CADUNI U ON U.CD_UNIDADE = " + c + ".CD_UNIDADE WHERE " + c + ".CD_UNIDADE = :CD_UNIDADE" + k +
       " AND " + p.condicao;
  params.push_back({"CD_UNIDADE" + k, f.unidade});
  if (f.de && f.ate) {
    s += std::string(" AND ") + p.data + " BETWEEN :DATA1_" + k + " AND :DATA2_" + k;
    params.push_back({"DATA1_" + k, Variant(*f.de)});
    params.push_back({"DATA2_" + k, Variant(*f.ate)});
  }
  // A null presentation cannot equal the parameter, so this also removes attendances without a CIH
  // row.
  if (!f.apresentacao.empty()) {
    s += " AND CIH.APRESENTACAO = :APRESENTACAO" + k;
    params.push_back({"APRESENTACAO" + k, Variant(f.apresentacao)});
  }
  if (f.convenio) {
    s += " AND " + c + ".CD_CONVENIO = :CD_CONVENIO" + k;
    params.push_back({"CD_CONVENIO" + k, Variant(*f.convenio)});
  }
  // IS NULL covers both cases of unfinished work: no CIH row, and a CIH row still without a
  // presentation.
  if (f.situacao == kAFaturarCih) s += " AND CIH.APRESENTACAO IS NULL";
  if (f.situacao == kProntosCih) s += " AND CIH.APRESENTACAO IS NOT NULL";
  return s;
}

// Gives both grids the same columns in the same order. The individualised one marks readiness with
// an image, the consolidated one with a coloured cell, and the latter's titles start with a blank
// except for "Matrícula".
void Colunas(web::DBGrid* g, bool individual) {
  g->SetReadOnly(true);
  g->SetPageSize(16);
  const std::string b = individual ? "" : " ";
  g->AddColumn("TIPO", b + "Tipo", 50);
  if (individual) {
    web::GridColumn& ok = g->AddColumn("IMG_OK", "Ok", 40);
    // The image addresses follow the values of IMG_OK: 0 unmarked, 1 marked.
    ok.Image = true;
    ok.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
  } else {
    // cdsConsolidado has no IMG_OK field, so this grid shows the query's own FLG_OK.
    g->AddColumn("FLG_OK", "Ok", 40);
  }
  const std::pair<const char*, const char*> colunas[] = {
      {"CODIGO", "Código"},        {"DT_ENTRADA", "Entrada"}, {"DT_SAIDA", "Saída"},
      {"NMATRICULA", "Matrícula"}, {"NOME", "Paciente"},      {"CONVENIO", "Convênio"},
      {"APRESENTACAO", "Apres."},  {"NOMEFANTASIA", "Unidade Origem"}};
  for (const auto& [campo, titulo] : colunas)
    g->AddColumn(campo, std::string(campo) == "NMATRICULA" ? titulo : b + titulo, 0).Sortable = true;
  g->OnRowColor = [](TClientDataSet& d, int& fundo, int& fonte) {
    const std::string tipo = d.FieldByName("TIPO").AsString();
    // A prefix test, so "FA" and "FA*" share the green. "SADT" matches neither branch and keeps
    // the colours it came with.
    if (tipo.rfind("FA", 0) == 0) {
      fundo = kVerdeDinheiro;
      fonte = 0;
    } else if (tipo == "INTER") {
      fundo = kAzulCeu;
      fonte = 0;
    }
  };
  // The mark's text is not read: its colour is the cell's.
  g->OnCellColor = [](TClientDataSet&, const web::GridColumn& c, int& fundo, int& fonte) {
    if (c.FieldName == "FLG_OK") fonte = fundo;
  };
}

}  // namespace

TfrmResumo_CIH& frmResumo_CIH() { return web::Session::Current().Single<TfrmResumo_CIH>(); }

// The handlers are attached while both datasets are still closed. AposMover returns early for a
// closed list, so it cannot reach lblRegistro before the footer creates it.
TfrmResumo_CIH::TfrmResumo_CIH() : web::Form("frmResumo_CIH") {
  SetCaption(".: Lançamento de CIHA ::..");
  auto* filtros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  CaixasSaida(*filtros, "Saída (De/Até)", edSaida1, edSaida2);
  auto* convenio = filtros->Add<web::Panel>("pnConvenio", web::Panel::Direction::kRow);
  edConvenio = convenio->Add<web::Edit>("edConvenio");
  edConvenio->SetFieldLabel("Convênio");
  convenio->Add<web::Button>("btnConvenio", "...")->OnClick = [this] { btnConvenioClick(); };
  edApresentacao = filtros->Add<web::Edit>("edApresentacao");
  edApresentacao->SetFieldLabel("Apresentação");
  edApresentacao->SetMask("99/9999");
  cbSituacao = ComboFiltro(*filtros, "cbSituacao", "Situação", {"À Faturar", "Prontos", "Ambos"}, kAFaturarCih);
  btnPesquisa = filtros->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");

  pcLista = Add<web::PageControl>("pcLista");
  pcLista->SetAlign(web::Align::Client);
  tsIndividualizado = pcLista->AddPage("tsIndividualizado", "Individualizado");
  tsConsolidado = pcLista->AddPage("tsConsolidado", "Consolidado");
  dbgIndividualizado = tsIndividualizado->Add<web::DBGrid>("dbgIndividualizado");
  dbgConsolidado = tsConsolidado->Add<web::DBGrid>("dbgConsolidado");
  // IMG_OK is not in the SQL; it is declared as a calculated field before the dataset is opened
  // and filled by OnCalcFields from FLG_OK.
  data::TField& img =
      cdsIndividualizado.AddField("IMG_OK", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  img.DisplayLabel = "Ok";
  cdsIndividualizado.OnCalcFields = [](TClientDataSet& d) {
    d.FieldByName("IMG_OK").SetAsInteger(d.FieldByName("FLG_OK").AsString() == "S" ? 1 : 0);
  };
  Colunas(dbgIndividualizado, true);
  Colunas(dbgConsolidado, false);
  dbgIndividualizado->SetDataSet(&cdsIndividualizado);
  dbgConsolidado->SetDataSet(&cdsConsolidado);
  // Events of either dataset refresh the label from the visible list, not from the dataset that
  // fired.
  for (TClientDataSet* d : {&cdsIndividualizado, &cdsConsolidado}) {
    d->AfterScroll = [this](TClientDataSet&) { AposMover(); };
    d->AfterOpen = [this](TClientDataSet&) { AposMover(); };
  }
  pcLista->OnChange = [this] { AposMover(); };

  auto* rodape = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnPrimeiro = rodape->Add<web::Button>("btnPrimeiro", "<<");
  btnAnterior = rodape->Add<web::Button>("btnAnterior", "<");
  btnProximo = rodape->Add<web::Button>("btnProximo", ">");
  btnUltimo = rodape->Add<web::Button>("btnUltimo", ">>");
  lblRegistro = rodape->Add<web::Label>("lblRegistro", "0/0");
  btnAbrir = rodape->Add<web::Button>("btnAbrir", "Lançar/Abrir AIH");
  btnLista = rodape->Add<web::Button>("btnLista", "Lista");
  btnSair = rodape->Add<web::Button>("btnSair", "Sair");
  Add<web::Label>("lblObs",
                  "Obs: Serão consideradas: \"Internações\" de Convênios ou Particulares e \"Pós Consultas\"/\"Outros "
                  "Atendimentos\" de Convênios ou Particulares cujos Procedimentos (da tabela UNIFICADA) são do tipo "
                  "\"Individualizado\".");

  // Asks for Lista() at each click, so the four buttons follow the tab. The handlers hold copies
  // of this lambda, which therefore survives the constructor.
  auto aberta = [this] { return Lista().Active() && !Lista().IsEmpty(); };
  btnPrimeiro->OnClick = [this, aberta] { if (aberta()) Lista().First(); };
  btnAnterior->OnClick = [this, aberta] { if (aberta()) Lista().Prior(); };
  btnProximo->OnClick = [this, aberta] { if (aberta()) Lista().Next(); };
  btnUltimo->OnClick = [this, aberta] { if (aberta()) Lista().Last(); };
  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  btnAbrir->OnClick = [this] { btnAbrirClick(); };
  btnLista->OnClick = [this] { btnListaClick(); };
  btnSair->OnClick = [this] { Close(); };
  dbgIndividualizado->OnResize = [this] { AjustaPaginacaoGrid(dbgIndividualizado, false); };
  dbgConsolidado->OnResize = [this] { AjustaPaginacaoGrid(dbgConsolidado, false); };
  OnShow = [this] { UniFormShow(); };
}

// Unbinds the grids first, so that none still refers to a dataset while the form and its controls
// are torn down.
TfrmResumo_CIH::~TfrmResumo_CIH() {
  dbgIndividualizado->SetDataSet(nullptr);
  dbgConsolidado->SetDataSet(nullptr);
}

// Anything but the consolidated page counts as individualised, so there is always a list to
// return.
TClientDataSet& TfrmResumo_CIH::Lista() {
  return pcLista->ActivePage() == tsConsolidado ? cdsConsolidado : cdsIndividualizado;
}

// Resets the range on showing to the first of the current month up to today: on 17 March, 1 to 17
// March. It does not search.
void TfrmResumo_CIH::UniFormShow() {
  ConfiguraFormulario(this);
  const Date hoje = dm().Relogio().date;
  edSaida1->SetDate(Date::FromYMD(hoje.Year(), hoje.Month(), 1));
  edSaida2->SetDate(hoje);
  edSaida1->SetFocus();
}

// Leaves the label untouched for a closed or empty list; the search therefore writes "0/0" itself
// beforehand.
void TfrmResumo_CIH::AposMover() {
  TClientDataSet& l = Lista();
  if (l.Active() && !l.IsEmpty()) MostraPosicao(l, *lblRegistro);
}

void TfrmResumo_CIH::btnConvenioClick() {
  edConvenio->SetFocus();
  PesquisaEdit("Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", *edConvenio);
}

// Checks the boxes, fills one Filtro and runs both unions with it. The early returns come before
// either dataset is opened, so a rejected filter leaves the previous results on screen.
void TfrmResumo_CIH::btnPesquisaClick() {
  if (!DatasDoFiltroValidas({edSaida1, edSaida2})) return;
  Filtro f;
  const std::string convenio = Trim(edConvenio->Text());
  if (!convenio.empty()) {
    const std::optional<int> codigo = TryStrToInt(convenio);
    if (!codigo) {
      MostraMensagem("Código do convênio inválido!", 2);
      edConvenio->SetFocus();
      return;
    }
    f.convenio = *codigo;
  }
  // A typed presentation forces "Prontos": with "À Faturar" the query would ask for a null
  // presentation equal to a value and find nothing. This must precede the reading of ItemIndex
  // below.
  if (!CompetenciaDigitada(*edApresentacao).empty()) {
    cbSituacao->SetItemIndex(kProntosCih);
    f.apresentacao = Trim(edApresentacao->Text());
  }
  f.unidade = dm().cdsUA.FieldByName("CD_UNIDADE").Value();
  // With either date missing no range is applied, and the exit date does not limit the search.
  if (DataPreenchida(edSaida1->Text()) && DataPreenchida(edSaida2->Text())) {
    f.de = edSaida1->GetDate();
    f.ate = edSaida2->GetDate();
  }
  f.situacao = cbSituacao->ItemIndex();
  // Joins the SELECTs of a table's parts. The suffix stays the table position even when a part is
  // skipped: "Prontos" numbers the individualised parts 1, 3 and 4.
  auto uniao = [&](const Parte* partes, size_t n, std::vector<data::TParam>& params) {
    std::string sql;
    for (size_t i = 0; i < n; ++i) {
      // Ready rows have a CIH row: sheets that are no post-consultation are left out then.
      if (f.situacao == kProntosCih && std::string(partes[i].tipo) == "FA*") continue;
      // Tests the text rather than i, so a skipped part never leaves a stray UNION.
      if (!sql.empty()) sql += " UNION ";
      sql += Consulta(partes[i], static_cast<int>(i) + 1, f, params);
    }
    return sql;
  };
  // One parameter list per query, because the numbering starts again at 1 in the second.
  std::vector<data::TParam> pi, pc;
  const std::string individual = uniao(kIndividuais, std::size(kIndividuais), pi);
  const std::string consolidado = uniao(kConsolidados, std::size(kConsolidados), pc);
  dm().AbreConsulta(cdsIndividualizado, individual, std::move(pi));
  dm().AbreConsulta(cdsConsolidado, consolidado, std::move(pc));
  for (TClientDataSet* d : {&cdsIndividualizado, &cdsConsolidado}) {
    // Exit date is only the starting order; an order already set on the dataset survives a new
    // search.
    if (d->IndexFieldNames().empty()) d->SetIndexFieldNames("DT_SAIDA");
    d->First();
  }
  lblRegistro->SetCaption("0/0");
  AposMover();
}

// Opens the entry form for the current row, then searches again, also after the refusal message. A
// closed or empty list does nothing.
void TfrmResumo_CIH::btnAbrirClick() {
  TClientDataSet& l = Lista();
  if (!l.Active() || l.IsEmpty()) return;
  const bool individual = &l == &cdsIndividualizado;
  // The rows were filtered by the working unit at search time, so the two differ only when that
  // unit has changed since.
  if (l.FieldByName("CD_UNIDADE").AsString() != dm().cdsUA.FieldByName("CD_UNIDADE").AsString()) {
    MostraMensagem("Este lançamento só pode ser realizado da sua unidade de origem: " +
                       l.FieldByName("NOMEFANTASIA").AsString() + "!",
                   0);
  } else {
    // "FA*" and "INTER" exist only in the individualised parts; what matches no test goes to the
    // SADT form.
    const std::string tipo = l.FieldByName("TIPO").AsString();
    TfrmLancar_CIH_Base* f = nullptr;
    if (tipo == "FA" || (individual && tipo == "FA*"))
      f = &frmLancar_CIH_FA();
    else if (individual && tipo == "INTER")
      f = &frmLancar_CIH_Internacao();
    else
      f = &frmLancar_CIH_SADT();
    // CODIGO, not ID: for an admission it is CD_INTERNACAO. Text and tag are set before ShowModal,
    // which holds this method until the form closes.
    f->edBusca->SetText(l.FieldByName("CODIGO").AsString());
    f->SetTag(1);
    f->ShowModal();
  }
  btnPesquisaClick();
}

// One line of text per filter in use, read from the boxes as they stand at the call, with the same
// emptiness tests as the search.
std::vector<std::string> TfrmResumo_CIH::LinhasFiltro() const {
  std::vector<std::string> linhas;
  if (DataPreenchida(edSaida1->Text()) && DataPreenchida(edSaida2->Text()))
    linhas.push_back("Saída entre " + edSaida1->Text() + " e " + edSaida2->Text());
  if (!Trim(edConvenio->Text()).empty()) linhas.push_back("Convênio = " + Trim(edConvenio->Text()));
  if (!CompetenciaDigitada(*edApresentacao).empty())
    linhas.push_back("Apresentação = " + Trim(edApresentacao->Text()));
  if (cbSituacao->ItemIndex() >= 0) linhas.push_back("Situação = " + cbSituacao->Text());
  return linhas;
}

void TfrmResumo_CIH::btnListaClick() {
  TClientDataSet& l = Lista();
  if (!l.Active() || l.IsEmpty()) return;
  std::string filtro;
  // The separator goes before every line but the first, so the caption has no blank line at its
  // end.
  for (const std::string& linha : LinhasFiltro()) filtro += (filtro.empty() ? "" : "\n") + linha;
  const std::string_view layout = ArquivoEmbutido(embedded::relatorios_hospital_files(), "resumo_cih.json");
  // The caption is written only if the layout has a ppFiltro component.
  ImprimeListaLayout(l, "Resumo CIH", layout, [&](report::Report& rel) {
    if (report::Component* c = rel.FindComponent("ppFiltro")) c->caption = filtro;
  });
}

}  // namespace orv
