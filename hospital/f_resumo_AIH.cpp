/*
 * Searches the unit's discharged SUS admissions and offers, for the current row, the AIH entry,
 * its mirror and a printed list. btnPesquisaClick turns the filter boxes into one query on
 * cdsLista, which the grid, the buttons and the report all read. The two other forms are not
 * called directly: the entry is a callback handed over through RegistraLancamentoAih, and the
 * mirror is looked up in the session's form registry. Their buttons are hidden when they are not
 * available.
 */
#include "hospital/f_resumo_AIH.h"

#include "hospital/u_relatorios_hospital.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_padrao.h"
#include "shell/u_filtro_datas.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_internacao.h"
#include "tables/u_lista_impressa.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

// The values are the positions of the items given to cbSituacao, so the two orders must change
// together.
enum SituacaoResumoAIH { kAFaturar, kProntos, kAmbos };

constexpr const char* kAcaoEspelho = "F_Espelho_AIH_MedMat";

// A static inside the function exists from the first call on, so the callback can be registered
// during start-up regardless of initialisation order. It is shared by all sessions of the process.
AbreLancamentoAih& Lancamento() {
  static AbreLancamentoAih abre;
  return abre;
}

// Null when the session has no registry, when the action is not in it, or when its entry has no
// modal factory; callers need just this one test.
const TRegistroFormularios::Formulario* Espelho() {
  const TRegistroFormularios* registro = SessaoAtual().formularios.get();
  const auto* f = registro ? registro->Procura(kAcaoEspelho) : nullptr;
  return f && f->modal ? f : nullptr;
}

}  // namespace

void RegistraLancamentoAih(AbreLancamentoAih abre) { Lancamento() = std::move(abre); }

TfrmResumo_AIH& frmResumo_AIH() { return web::Session::Current().Single<TfrmResumo_AIH>(); }

TfrmResumo_AIH::TfrmResumo_AIH() : web::Form("frmResumo_AIH") {
  SetCaption(".: Orvalune de Internações - SUS");
  auto* filtros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  CaixasSaida(*filtros, "Alta (De/Até)", edSaida1, edSaida2);
  edApresentacao = filtros->Add<web::Edit>("edApresentacao");
  edApresentacao->SetFieldLabel("Apresentação");
  edApresentacao->SetMask("99/9999");
  edInternacao = CaixaFiltro(*filtros, "edInternacao", "Internação", "btnBusca_Internacao", &btnBusca_Internacao);
  cbSituacao = ComboFiltro(*filtros, "cbSituacao", "Situação", {"À Faturar", "Prontos", "Ambos"}, kAFaturar);

  MontaBotoesLista(*this, {btnPesquisa, btnAbrir, btnImprimir, btnListar, btnSair}, "Lançar/Abrir AIH",
                   "Espelho da AIH",
                   {[this] { btnPesquisaClick(); }, [this] { btnAbrirClick(); }, [this] { btnImprimirClick(); },
                    [this] { btnListarClick(); }});

  dbgLista = MontaGradeLista(*this, "dbgLista", 0, false);
  ColunaMarca(*dbgLista, "IMG_OK", "Ok", 40);
  // Apart from the mark column above, these names are columns or aliases of the SELECT in
  // btnPesquisaClick; renaming one there empties its column here.
  ColunasLista(*dbgLista, {{"CODIGO", "Internação", 0}, {"DT_ENTRADA", "Entrada", 0}, {"DT_SAIDA", "Alta", 0},
                          {"NMATRICULA", "Matrícula", 0}, {"NOME", "Paciente", 250}, {"DE_CLINICA", "Clínica", 150},
                          {"AIH", "AIH", 110}, {"APRESENTACAO", "Apres.", 0},
                          {"MEDICO_RESPONSAVEL", "Médico Responsável Internação", 220}});

  btnBusca_Internacao->OnClick = [this] { btnBusca_InternacaoClick(); };
  LigaListaResumo(*this, *dbgLista, cdsLista, {btnPrimeiro, btnAnterior, lblRegistro, btnProximo, btnUltimo},
                  [this] { AposMover(); }, [this] { UniFormShow(); });
}

// Detaches the grid first, so that it does not hold on to cdsLista while the form is being taken
// apart.
TfrmResumo_AIH::~TfrmResumo_AIH() { dbgLista->SetDataSet(nullptr); }

void TfrmResumo_AIH::UniFormShow() {
  // Only the forms this session can reach are offered.
  btnAbrir->SetVisible(static_cast<bool>(Lancamento()));
  btnImprimir->SetVisible(Espelho() != nullptr);
  // The month of the day 30 days ago.
  const Date antes = dm().Relogio().date.AddDays(-30);
  // Covers that whole month. On 15 March 2024 the day is 14 February, giving 1 to 29 February; on
  // 31 March it is 1 March, giving March itself.
  MostraListaResumo(*this, *dbgLista, *edSaida1, *edSaida2, Date::FromYMD(antes.Year(), antes.Month(), 1),
                    Date::FromYMD(antes.Year(), antes.Month(), Date::DaysInMonth(antes.Year(), antes.Month())));
}

void TfrmResumo_AIH::AposMover() { MostraPosicao(cdsLista, *lblRegistro); }

void TfrmResumo_AIH::btnPesquisaClick() {
  // An admission code overrides the other filters, which are cleared so that an old date or month
  // cannot hide the admission. Otherwise a typed month forces "Prontos", whatever the user had
  // chosen. Both happen before the query is built, as it reads the same boxes.
  if (!Trim(edInternacao->Text()).empty()) {
    cbSituacao->SetItemIndex(kAmbos);
    edSaida1->SetText("");
    edSaida2->SetText("");
    edApresentacao->SetText("");
  } else if (!CompetenciaDigitada(*edApresentacao).empty()) {
    cbSituacao->SetItemIndex(kProntos);
  }
  if (!DatasDoFiltroValidas({edSaida1, edSaida2})) return;
  // The joins are outer joins, but the test on C.TIPO_CIH drops admissions without a matching
  // CONVENIOS row, since a null is not equal to '0'. FLG_OK is 'S' as soon as AIH is not null.
  std::string sql =
      "SELECT I.CD_UNIDADE, I.ID_INTERNACAO AS ID, I.CD_INTERNACAO AS CODIGO, I.DT_INTERNA AS DT_ENTRADA, "
      "I.DT_SAIDA AS DT_SAIDA, I.NMATRICULA, I.CD_MEDICO_RESPONSAVEL, M.NOME AS MEDICO_RESPONSAVEL, P.NOME, I.AIH, "
      "I.APRESENTACAO, CL.DE_CLINICA, CAST(CASE WHEN I.AIH IS NULL THEN 'N' ELSE 'S' END AS VARCHAR(1)) AS FLG_OK "
      "FROM INTERNACAO I LEFT JOIN CADSOCIAL P ON P.NMATRICULA = I.NMATRICULA "
      "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = I.CD_CONVENIO LEFT JOIN CLINICA CL ON CL.CD_CLINICA = I.CD_CLINICA "
      "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
      "WHERE I.CD_UNIDADE = :CD_UNIDADE AND (C.TIPO_CIH = '0') AND (I.DT_SAIDA IS NOT NULL) ";
  std::vector<data::TParam> params = {{"CD_UNIDADE", dm().cdsUA.FieldByName("CD_UNIDADE").Value()}};
  // The period applies when both dates are filled in; a single one is ignored. BETWEEN includes
  // both ends.
  if (DataPreenchida(edSaida1->Text()) && DataPreenchida(edSaida2->Text())) {
    sql += " AND (I.DT_SAIDA BETWEEN :DATA1 AND :DATA2)";
    params.push_back({"DATA1", Variant(*edSaida1->GetDate())});
    params.push_back({"DATA2", Variant(*edSaida2->GetDate())});
  }
  if (!CompetenciaDigitada(*edApresentacao).empty()) {
    sql += " AND (I.APRESENTACAO = :APRESENTACAO)";
    params.push_back({"APRESENTACAO", Variant(Trim(edApresentacao->Text()))});
  }
  if (!Trim(edInternacao->Text()).empty()) {
    // A code that is no number finds nothing.
    std::optional<int> codigo = TryStrToInt(edInternacao->Text());
    sql += " AND (I.CD_INTERNACAO = :CD_INTERNACAO)";
    params.push_back({"CD_INTERNACAO", codigo ? Variant(*codigo) : Variant(int64_t{-1})});
  }
  // "Ambos" adds no condition, so both kinds are listed.
  if (cbSituacao->ItemIndex() == kAFaturar) sql += " AND (I.AIH IS NULL) ";
  if (cbSituacao->ItemIndex() == kProntos) sql += " AND (I.AIH IS NOT NULL) ";
  AbreListaResumo(cdsLista, sql, std::move(params));
  AposMover();
}

void TfrmResumo_AIH::btnAbrirClick() {
  if (!Lancamento()) return;
  if (!cdsLista.Active() || cdsLista.IsEmpty()) {
    MostraMensagem("Selecione uma internação SUS!", 0);
    return;
  }
  Lancamento()(StrToIntSeguro(cdsLista.FieldByName("CODIGO").AsString()));
  // Searches again because the entry may have given the admission an AIH: under "À Faturar" it
  // then leaves the list.
  btnPesquisaClick();
}

void TfrmResumo_AIH::btnImprimirClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  // The mirror needs an AIH, so an admission without one is turned away before the form is
  // created.
  if (Trim(cdsLista.FieldByName("AIH").AsString()).empty()) {
    MostraMensagem("Ainda não foi lançada uma AIH para a internação selecionada!", 0);
    return;
  }
  const auto* espelho = Espelho();
  if (!espelho) return;
  // The factory hands over a new form owned by this pointer, so it is destroyed when the handler
  // returns.
  std::unique_ptr<web::Form> f = espelho->modal();
  if (!f) return;
  // The form is known here just as a web::Form, so its boxes are found by name and a missing one
  // is skipped. They are filled before ShowModal, so the month and the admission are in place when
  // it opens.
  if (auto* e = dynamic_cast<web::Edit*>(f->FindComponent("edMes")))
    e->SetText(cdsLista.FieldByName("APRESENTACAO").AsString());
  if (auto* e = dynamic_cast<web::Edit*>(f->FindComponent("edInternacao")))
    e->SetText(cdsLista.FieldByName("CODIGO").AsString());
  f->SetTag(1);
  f->ShowModal();
}

void TfrmResumo_AIH::btnBusca_InternacaoClick() {
  edInternacao->SetFocus();
  TfrmPesq_Internacao& f = frmPesq_Internacao();
  // The box changes only when the dialog was confirmed on a row; cancelling keeps what was typed.
  if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty())
    edInternacao->SetText(f.cdsLista.FieldByName("CD_INTERNACAO").AsString());
}

// Describes the filter from the boxes as they stand when printing, using the same tests as the
// query: a period with one date gives no line, and neither does "Ambos". "Prontos" is printed as
// "Faturado".
std::vector<std::string> TfrmResumo_AIH::LinhasFiltro() const {
  std::vector<std::string> linhas;
  if (cbSituacao->ItemIndex() == kAFaturar) linhas.push_back("Situação = À Faturar");
  if (cbSituacao->ItemIndex() == kProntos) linhas.push_back("Situação = Faturado");
  if (!CompetenciaDigitada(*edApresentacao).empty())
    linhas.push_back("Apresentação = " + Trim(edApresentacao->Text()));
  if (DataPreenchida(edSaida1->Text()) && DataPreenchida(edSaida2->Text()))
    linhas.push_back("Alta entre " + edSaida1->Text() + " e " + edSaida2->Text());
  if (!Trim(edInternacao->Text()).empty()) linhas.push_back("Internação = " + Trim(edInternacao->Text()));
  return linhas;
}

void TfrmResumo_AIH::btnListarClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  std::string filtro;
  // The line break goes before each line but the first, so the text has none at its end and stays
  // empty without filters.
  for (const std::string& l : LinhasFiltro()) filtro += (filtro.empty() ? "" : "\n") + l;
  const std::string_view layout = ArquivoEmbutido(embedded::relatorios_hospital_files(), "resumo_aih.json");
  ImprimeListaLayout(cdsLista, "Resumo AIH", layout, [&](report::Report& rel) {
    // A layout without ppFiltro still prints, just without the filter text.
    if (report::Component* c = rel.FindComponent("ppFiltro")) c->caption = filtro;
  });
}

}  // namespace orv
