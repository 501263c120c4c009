/*
 * Builds the psychosocial conference screen and runs its search. The constructor creates the
 * filters, grid and navigation and hangs the handlers on them. A search goes through
 * MontaPesquisa, which loads the competence row into cdsComp and turns the filters into query
 * texts and bound values, and btnPesquisaClick then opens the joined result in cdsLista. That
 * dataset is the shared state: the grid, the cell colours, the position label, the launch button
 * and the printout all read it. Launching a line ends by searching again, so the list shows what
 * was changed.
 */
#include "outpatient/f_resumo_fatura_raas.h"

#include "model/u_classe_base.h"
#include "model/u_producao_extracao.h"
#include "outpatient/f_lancar_raas.h"
#include "outpatient/u_cores_producao.h"
#include "outpatient/u_resumo_producao.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_procedimento_sus.h"
#include "tables/f_pesq_profissional.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

const char* const kTitulo = "Producao_RAAS";
const char* const kLayoutResumoFaturaRaas = "resumo_raas.json";

}  // namespace

TfrmAmb_Resumo_RAAS& frmAmb_Resumo_RAAS() { return web::Session::Current().Single<TfrmAmb_Resumo_RAAS>(); }

TfrmAmb_Resumo_RAAS::TfrmAmb_Resumo_RAAS() : web::Form("frmAmb_Resumo_RAAS") {
  SetCaption(".: Produção Psicossocial-SUS (RAAS) - [Unidade Atual]");
  auto* filtros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  // The header leaves these pointers uninitialised, so this call has to come before the handlers
  // further down, which dereference them.
  MontaCaixasProducao(*filtros, {edCompetencia, edProfissional, btnBusca_Profissional, edPaciente, btnBusca_Paciente,
                                 edCBO, btnBusca_CBO, edProcedimento, btnBusca_Procedimento});
  // The items must stay in the order of the Situacao enum, because MontaPesquisa and LinhasFiltro
  // compare ItemIndex with kTodas (0), kAFaturar (1) and kFaturadas (2).
  cbSituacao = ComboFiltro(*filtros, "cbSituacao", "Situação", {"Todas", "À Faturar", "Faturadas"}, kTodas);
  btnPesquisa = filtros->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Aguarde... Pesquisando...");

  auto* principal = Add<web::Panel>("pnPrincipal", web::Panel::Direction::kColumn);
  principal->SetAlign(web::Align::Client);
  dbgLista = MontaGradeLista(*principal, "dbgLista", 16, false);
  web::GridColumn& ok = ColunaMarca(*dbgLista, "IMG_OK", "Ok", 40);
  ok.Alignment = data::TAlignment::Center;
  // Field name and title, in display order. The title CNS appears twice: NCARTAO stands among the
  // patient's columns, while the field CNS follows MEDICO.
  const std::pair<const char*, const char*> colunas[] = {
      {"CODIGO", "Ficha"},
      {"DATA", "Data"},
      {"NOME", "Paciente"},
      {"SEXO", "Sexo"},
      {"IDADE", "Idade"},
      {"NCARTAO", "CNS"},
      {"DT_ADMISSAO_RAAS", "Admissão"},
      {"CD_ORIGEM_RAAS", "Origem"},
      {"MEDICO", "Profissional"},
      {"CNS", "CNS"},
      {"CD_CBO", "CBO"},
      {"FLG_LOCAL_RAAS", "Local"},
      {"CD_PROCED", "Procedimento"},
      {"CD_REGISTRO", "Reg."},
      {"CD_CID", "CID"},
      {"CD_SERVICO", "Serv."},
      {"CD_CLASS", "Class."},
      {"DE_PROCED", "Descrição do Procedimento"},
      {"FLG_VALIDA_SEXO", "Valida Sexo"},
      {"FLG_VALIDA_IDADE", "Valida Idade"},
      {"FLG_EXIGE_CID", "Exige CID"},
      {"FLG_EXIGE_SC", "Exige Serv./Class."},
  };
  for (const auto& [c, t] : colunas) dbgLista->AddColumn(c, t).Sortable = true;
  dbgLista->SetDataSet(&cdsLista);
  // The colour rule gets a reader of field texts instead of the dataset, and the reader takes its
  // values from the dataset the grid passes in.
  dbgLista->OnCellColor = [](TClientDataSet& d, const web::GridColumn& col, int& fundo, int& fonte) {
    const CorCelula c =
        CorCelulaRaas(col.FieldName, [&d](std::string_view campo) { return data::FieldText(d, campo); });
    fundo = c.fundo;
    fonte = c.fonte;
  };
  MarcaDaFlag(cdsLista, "IMG_OK", "FLG_OK", "Ok");
  // lblRegistro is only assigned by MontaNavegacaoLista below. These handlers read it through this
  // when they fire, so cdsLista must not be opened before that call.
  cdsLista.AfterScroll = [this](TClientDataSet&) { MostraPosicao(cdsLista, *lblRegistro); };
  cdsLista.AfterOpen = [this](TClientDataSet&) { MostraPosicao(cdsLista, *lblRegistro); };

  web::Panel* rodape =
      MontaNavegacaoLista(*this, cdsLista, {btnPrimeiro, btnAnterior, lblRegistro, btnProximo, btnUltimo});
  btnLancar = rodape->Add<web::Button>("btnLancar", "Lançar/Conferir");
  btnLancar->SetWaitText("Aguarde ...");
  btnLista = rodape->Add<web::Button>("btnLista", "Lista");
  btnSair = rodape->Add<web::Button>("btnSair", "Sair");

  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  btnLancar->OnClick = [this] { btnLancarClick(); };
  btnLista->OnClick = [this] { btnListaClick(); };
  btnSair->OnClick = [this] { Close(); };
  // Leaving the edit blank stays silent; only a typed competence is looked up here. The blank case
  // is reported when the user searches.
  edCompetencia->OnExit = [this] {
    if (!CompetenciaDigitada(*edCompetencia).empty()) edCompetenciaExit();
  };
  // Cancelling, or confirming with no row, keeps the professional already typed.
  btnBusca_Profissional->OnClick = [this] {
    TfrmPesq_Profissional& f = frmPesq_Profissional();
    if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty())
      edProfissional->SetText(f.cdsPesquisa.FieldByName("CD_MEDICO").AsString());
  };
  // Unlike the professional search, leaving this one without a patient clears the filter, so
  // cancelling is also a way to remove it.
  btnBusca_Paciente->OnClick = [this] {
    TfrmPesq_Paciente& f = frmPesq_Paciente();
    f.MostraBotoesCadastro();
    if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty())
      edPaciente->SetText(f.cdsLista.FieldByName("NMATRICULA").AsString());
    else
      edPaciente->SetText("");
  };
  // The condition counts a null FLG_ATIVO as active, so only the rows marked 'F' are left out.
  btnBusca_CBO->OnClick = [this] {
    PesquisaEditFiltro("CBO", "TU_CBO", "CD_CBO", "DE_CBO", "COALESCE(FLG_ATIVO, 'T') <> 'F'", *edCBO);
  };
  btnBusca_Procedimento->OnClick = [this] {
    btnPesquisa->SetFocus();
    TfrmPesq_Procedimento_SUS& f = frmPesq_Procedimento_SUS();
    if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty())
      edProcedimento->SetText(f.cdsPesquisa.FieldByName("CD_PROCED").AsString());
  };
  OnShow = [this] { UniFormShow(); };
}

// The datasets live in the base listed before web::Form, so they are built before the controls and
// destroyed after them. The grid lets go of cdsLista here, while both still exist.
TfrmAmb_Resumo_RAAS::~TfrmAmb_Resumo_RAAS() { dbgLista->SetDataSet(nullptr); }

void TfrmAmb_Resumo_RAAS::UniFormShow() { MostraResumoProducao(*this, *edCompetencia, *dbgLista); }

bool TfrmAmb_Resumo_RAAS::edCompetenciaExit() {
  return AbreCompetenciaProducao(cdsComp, *edCompetencia);
}

// Both texts share one filter and one parameter list, so a parameter name has to mean the same in
// A and B. The outputs are only touched once the competence has been accepted.
bool TfrmAmb_Resumo_RAAS::MontaPesquisa(std::vector<std::string>& textos, std::vector<data::TParam>& params) {
  if (CompetenciaDigitada(*edCompetencia).empty()) {
    MostraMensagem("Informe uma competência para pesquisa!", 2);
    return false;
  }
  // The typed competence, read as leaving its edit does.
  if (!edCompetenciaExit()) return false;
  extracao::FiltroRaas f;
  // The dates come from the cdsComp row that edCompetenciaExit has just loaded, so this must stay
  // after that call.
  params = {{"CD_UNIDADE", Variant(dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger())},
            {"DATA1", Variant(cdsComp.FieldByName("DT_INI").AsDate())},
            {"DATA2", Variant(cdsComp.FieldByName("DT_FIM").AsDate())}};
  // Sets the filter flag and pushes its parameter together, so the text has a condition exactly
  // when a value is bound for it. A blank edit does neither; " 123 " is bound as the text "123".
  auto texto = [&](const web::Edit& e, const char* parametro, bool& usa) {
    const std::string t = Trim(e.Text());
    if (t.empty()) return;
    usa = true;
    params.push_back({parametro, Variant(t)});
  };
  texto(*edProfissional, "CD_MEDICO", f.profissional);
  texto(*edPaciente, "NMATRICULA", f.paciente);
  texto(*edCBO, "CD_CBO", f.cbo);
  texto(*edProcedimento, "CD_PROCED", f.procedimento);
  const int situacao = cbSituacao->ItemIndex();
  using extracao::ConsultaRaas;
  textos.clear();
  // Billed sheets come from A alone, so this choice returns a single text and the search has no
  // UNION.
  if (situacao == kFaturadas) {
    f.posconsulta = "S";
    textos.push_back(extracao::ListaRaas(ConsultaRaas::A, f));
    return true;
  }
  // "À Faturar" keeps A's sheets still to confer beside B's.
  if (situacao == kAFaturar) f.posconsulta = "N";
  textos.push_back(extracao::ListaRaas(ConsultaRaas::A, f));
  textos.push_back(extracao::ListaRaas(ConsultaRaas::B, f));
  return true;
}

// Runs the search from the button and again after a launch. When MontaPesquisa refuses, the list
// on screen stays as it was.
void TfrmAmb_Resumo_RAAS::btnPesquisaClick() {
  std::vector<std::string> textos;
  std::vector<data::TParam> params;
  if (!MontaPesquisa(textos, params)) return;
  // Taken before the query replaces the rows, so that PosicionaRegistro can bring the user back to
  // the same place in the new result.
  const int atual = RegistroAtual(cdsLista);
  std::string sql;
  // UNION, not UNION ALL: a row that both texts return with identical values is listed once.
  for (const std::string& t : textos) sql += (sql.empty() ? "" : " UNION ") + t;
  ShowMask("Aguarde... Pesquisando...");
  // Controls and mask are restored on both paths. Without the catch, a failing query would leave
  // the grid disabled and the wait mask over the screen; the error still goes on to the caller.
  try {
    cdsLista.DisableControls();
    dm().AbreConsulta(cdsLista, sql, params);
    // The default order applies only when the dataset has no index yet, so an order already set
    // survives a new search.
    if (cdsLista.IndexFieldNames().empty()) cdsLista.SetIndexFieldNames("DATA;CODIGO;TIPO");
    cdsLista.EnableControls();
  } catch (...) {
    cdsLista.EnableControls();
    HideMask();
    throw;
  }
  HideMask();
  PosicionaRegistro(cdsLista, atual);
  MostraPosicao(cdsLista, *lblRegistro);
}

// Ficha is set before ShowModal so the launch form opens on the current row's sheet. The search is
// repeated whatever the modal result, using the filters as they stand then.
void TfrmAmb_Resumo_RAAS::btnLancarClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  TfrmAmb_Lancar_RAAS& f = frmAmb_Lancar_RAAS();
  f.Ficha = cdsLista.FieldByName("CODIGO").AsInteger();
  f.ShowModal();
  btnPesquisaClick();
}

// The situation gets a line only when it narrows the list, for example "Situação = Faturadas";
// with kTodas nothing is added.
std::vector<std::string> TfrmAmb_Resumo_RAAS::LinhasFiltro() const {
  std::vector<std::string> linhas =
      LinhasFiltroProducao(cdsLista, *edCompetencia, *edProfissional, *edPaciente, *edCBO, *edProcedimento);
  if (cbSituacao->ItemIndex() != kTodas) linhas.push_back("Situação = " + cbSituacao->Text());
  return linhas;
}

void TfrmAmb_Resumo_RAAS::btnListaClick() {
  ImprimeListaProducao(cdsLista, kTitulo, kLayoutResumoFaturaRaas, LinhasFiltro());
}

}  // namespace orv
