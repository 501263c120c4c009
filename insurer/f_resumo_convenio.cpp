/*
 * Lists the attendances of the working unit with their insurer accounts and starts the work on a
 * chosen row. MontaPesquisa checks the filter boxes and builds the SQL from one to three legs,
 * each written by TextoPerna from a Perna table entry, and btnPesquisaClick loads the result into
 * cdsLista. The open, mirror and print actions all read the current row or the rows of cdsLista.
 * Opening passes the attendance or account through public fields of the account form and searches
 * again afterwards, so the list shows what changed.
 */
#include "insurer/f_resumo_convenio.h"

#include <optional>

#include "insurer/f_fatura_convenio.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "platform/web/session.h"
#include "shell/u_dm_principal.h"
#include "shell/u_filtro_datas.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_conta_convenio.h"
#include "reporting/u_relatorio_padrao.h"
#include "tables/u_lista_impressa.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_convenio_files();
}

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

// Both enums are combo positions: their order must follow the item lists given to cbTipo and
// cbSituacao in the constructor.
enum TipoResumoConvenio { kTodos, kInternacoes, kConsultas, kServicos };
enum Situacao { kTodas, kAFaturar, kFaturadas };

// Delphi colours, blue in the high byte: money green and sky blue.
// The account mirror's action, opened through the form registry.
constexpr const char* kAcaoEspelhoResumoConvenio = "F_Espelho_Conta";
constexpr int kVerdeDinheiro = 0xC0DCC0;
// Read by bytes it is blue F0, green CA, red A6, which is A6CAF0 in RGB order.
constexpr int kAzulCeu = 0xF0CAA6;

// One leg of the list: an attendance table and how its columns and account are found.
struct Perna {
  // The literal that marks the leg's rows; OnRowColor and btnAbrirClick compare against it.
  const char* tipo;
  const char* tabela;
  // `id` joins the attendance to CONTAS, while `codigo` is the number shown. They differ for
  // admissions alone.
  const char* id;
  const char* codigo;
  const char* entrada;
  const char* saida;
  const char* conta;  // the CONTAS column that points at the attendance
  const char* fixa;   // a condition of the leg's own
};

// A sheet has one date, so DATA stands for both entry and exit, and the exit filter reads it.
const Perna kFicha{"FA", "FICHAATENDIMENTO", "NFICHA", "NFICHA", "DATA", "DATA", "NFICHA", ""};
// The fixed condition leaves out admissions without a discharge, the same ones the account opening
// refuses.
const Perna kInternacao{"INTER",          "INTERNACAO", "ID_INTERNACAO", "CD_INTERNACAO",
                        "DT_INTERNA",     "DT_SAIDA",   "ID_INTERNACAO", " AND A.DT_SAIDA IS NOT NULL"};
const Perna kSadt{"SADT", "SADT", "NFICHA", "NFICHA", "DATA", "DATA", "NSADT", ""};

// The values typed into the filters, already checked.
struct Filtros {
  // MontaPesquisa sets both dates or neither.
  std::optional<Date> de, ate;
  std::string apresentacao;
  std::optional<int> convenio, conta, paciente;
  int situacao = kTodas;
};

// Writes one leg. All legs give the same columns in the same order, and the casts give the
// literals one type, so that MontaPesquisa can join them with UNION. The parameter names are also
// the same in each leg, so a value is bound once however many legs use it.
std::string TextoPerna(const Perna& p, const Filtros& f) {
  const std::string a = "A.";
  // The left join to CONTAS keeps attendances without an account, with FLG_OK 'N' and null account
  // columns. The TIPO_CIH test stands in the WHERE, so a row whose insurer is missing or has a
  // null TIPO_CIH drops out despite its left join.
  std::string sql = std::string("SELECT CAST('") + p.tipo + "' AS VARCHAR(5)) AS TIPO, A.CD_UNIDADE, " + a + p.id +
                    " AS ID, " + a + p.codigo + " AS CODIGO, " + a + p.entrada + " AS DT_ENTRADA, " + a + p.saida +
                    " AS DT_SAIDA, A.NMATRICULA, P.NOME, A.CD_CONVENIO, CV.NOME AS CONVENIO, CT.CD_CONTA, "
                    "CT.APRESENTACAO, CT.TOTAL_GERAL, CAST(CASE WHEN CT.CD_CONTA IS NULL THEN 'N' ELSE 'S' END AS "
                    "VARCHAR(1)) AS FLG_OK FROM " +
                    p.tabela +
                    " A LEFT JOIN CADSOCIAL P ON P.NMATRICULA = A.NMATRICULA "
                    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = A.CD_CONVENIO "
                    "LEFT JOIN CONTAS CT ON CT.CD_UNIDADE = A.CD_UNIDADE AND CT." +
                    p.conta + " = A." + p.id +
                    " WHERE A.CD_UNIDADE = :CD_UNIDADE AND CV.TIPO_CIH <> '0'" + p.fixa;
  // The period applies to the exit date and includes both ends.
  if (f.de && f.ate) sql += std::string(" AND A.") + p.saida + " BETWEEN :DATA1 AND :DATA2";
  if (!f.apresentacao.empty()) sql += " AND CT.APRESENTACAO = :APRESENTACAO";
  if (f.convenio) sql += " AND A.CD_CONVENIO = :CD_CONVENIO";
  if (f.conta) sql += " AND CT.CD_CONTA = :CD_CONTA";
  if (f.paciente) sql += " AND A.NMATRICULA = :NMATRICULA";
  // A null CD_CONTA after the left join means that no account points at the attendance.
  if (f.situacao == kAFaturar) sql += " AND CT.CD_CONTA IS NULL";
  if (f.situacao == kFaturadas) sql += " AND CT.CD_CONTA IS NOT NULL";
  return sql;
}

}  // namespace

TfrmResumo_Convenio& frmResumo_Convenio() { return web::Session::Current().Single<TfrmResumo_Convenio>(); }

TfrmResumo_Convenio::TfrmResumo_Convenio() : web::Form("frmResumo_Convenio") {
  SetCaption(".: Orvalune de Convênios");
  auto* filtros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  CaixasSaida(*filtros, "Saída (De/Até)", edSaida1, edSaida2);
  edConvenio = CaixaFiltro(*filtros, "edConvenio", "Convênio", "btnBusca_Convenio", &btnBusca_Convenio);
  edApresentacao = CaixaFiltro(*filtros, "edApresentacao", "Apresentação");
  edApresentacao->SetMask("99/9999");
  edConta = CaixaFiltro(*filtros, "edConta", "Conta", "btnBusca_Conta", &btnBusca_Conta);
  edPaciente = CaixaFiltro(*filtros, "edPaciente", "Paciente", "btnBusca_Paciente", &btnBusca_Paciente);
  // Codes: the boxes take digits only, as the search reads them.
  for (web::Edit* e : {edConvenio, edConta, edPaciente}) e->SetCharacters(web::Characters::kDigits);
  cbTipo = ComboFiltro(*filtros, "cbTipo", "Tipo de Atendimento",
                         {"Todos", "Internações", "Consultas", "Serviços"}, kTodos);
  cbSituacao = ComboFiltro(*filtros, "cbSituacao", "Situação", {"Todas", "À Faturar", "Faturadas"}, kTodas);

  MontaBotoesLista(*this, {btnPesquisa, btnAbrir, btnImprimir, btnListar, btnSair}, "Lançar/Abrir Conta",
                   "Espelho da Conta",
                   {[this] { btnPesquisaClick(); }, [this] { btnAbrirClick(); }, [this] { btnImprimirClick(); },
                    [this] { btnListarClick(); }});
  btnAbrir->SetWaitText("Aguarde ...");
  btnImprimir->SetWaitText("Aguarde ...");

  dbgLista = MontaGradeLista(*this, "dbgLista", 16, false);
  ColunaMarca(*dbgLista, "IMG_OK", "Ok", 40);
  ColunasLista(*dbgLista, {{"TIPO", "Tipo", 0}, {"CODIGO", "Código", 0}, {"DT_ENTRADA", "Entrada", 0},
                          {"DT_SAIDA", "Saída", 0}, {"NMATRICULA", "Matrícula", 0}, {"NOME", "Paciente", 250},
                          {"CONVENIO", "Convênio", 150}, {"CD_CONTA", "Conta", 0}, {"APRESENTACAO", "Apres.", 0}});
  // SADT rows match neither test and keep the default colours.
  dbgLista->OnRowColor = [](TClientDataSet& d, int& fundo, int& fonte) {
    const std::string tipo = d.FieldByName("TIPO").AsString();
    if (tipo == "FA") fundo = kVerdeDinheiro, fonte = 0;
    else if (tipo == "INTER") fundo = kAzulCeu, fonte = 0;
  };

  btnBusca_Convenio->OnClick = [this] { btnBusca_ConvenioClick(); };
  btnBusca_Conta->OnClick = [this] { btnBusca_ContaClick(); };
  btnBusca_Paciente->OnClick = [this] { btnBusca_PacienteClick(); };
  LigaListaResumo(*this, *dbgLista, cdsLista, {btnPrimeiro, btnAnterior, lblRegistro, btnProximo, btnUltimo},
                  [this] { AposMover(); }, [this] { UniFormShow(); });
}

// cdsLista lives in the first base class and so is destroyed after web::Form. Detaching the grid
// here breaks the link before either of them goes.
TfrmResumo_Convenio::~TfrmResumo_Convenio() { dbgLista->SetDataSet(nullptr); }

void TfrmResumo_Convenio::UniFormShow() {
  // The mirror is offered once its report form is registered.
  const TRegistroFormularios* registro = SessaoAtual().formularios.get();
  const auto* espelho = registro ? registro->Procura(kAcaoEspelhoResumoConvenio) : nullptr;
  // A registered form that is not modal also hides the button.
  btnImprimir->SetVisible(espelho && espelho->modal);
  const Date hoje = dm().Relogio().date;
  // The default period runs from the first of the month to today: on 17 March, from 1 to 17 March.
  MostraListaResumo(*this, *dbgLista, *edSaida1, *edSaida2, Date::FromYMD(hoje.Year(), hoje.Month(), 1), hoje);
}

void TfrmResumo_Convenio::AposMover() {
  MostraPosicao(cdsLista, *lblRegistro);
  // A row with an account opens it; one without starts its new account.
  btnAbrir->SetEnabled(cdsLista.Active() && !cdsLista.IsEmpty());
}

// Besides building the text, this rewrites boxes on the screen, so the user sees the filters that
// really apply. An account number overrides the presentation, which in turn overrides the dates.
bool TfrmResumo_Convenio::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  // The presentation is stored in the account, so rows without one could not match. The dates are
  // cleared so that accounts of that presentation are found whatever their exit date.
  if (!Trim(edApresentacao->Text()).empty() && Trim(edApresentacao->Text()) != "/") {
    edSaida1->SetText("");
    edSaida2->SetText("");
    cbSituacao->SetItemIndex(kFaturadas);
  }
  // Runs after the presentation block because it clears that box too. The patient and attendance
  // type are left alone and still narrow the result.
  if (!Trim(edConta->Text()).empty()) {
    edSaida1->SetText("");
    edSaida2->SetText("");
    edConvenio->SetText("");
    edApresentacao->SetText("");
    cbSituacao->SetItemIndex(kFaturadas);
  }
  Filtros f;
  // The first box that fails ends the check, so one bad value stops the search before the rest are
  // read.
  if (!NumeroDigitado(*edConvenio, "Convênio", f.convenio) || !NumeroDigitado(*edConta, "Conta", f.conta) ||
      !NumeroDigitado(*edPaciente, "Paciente", f.paciente))
    return false;
  if (!DatasDoFiltroValidas({edSaida1, edSaida2})) return false;
  // A single date is ignored: with just "De" filled in, no period condition is written.
  if (DataPreenchida(edSaida1->Text()) && DataPreenchida(edSaida2->Text())) {
    f.de = edSaida1->GetDate();
    f.ate = edSaida2->GetDate();
  }
  f.apresentacao = Trim(edApresentacao->Text());
  // A masked edit left empty holds only its literal.
  if (f.apresentacao == "/") f.apresentacao.clear();
  f.situacao = cbSituacao->ItemIndex();

  // The pushes below repeat the tests in TextoPerna. A filter added there needs its parameter here
  // under the same condition, or the text and its values stop matching.
  params = {{"CD_UNIDADE", Variant(dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger())}};
  if (f.de && f.ate) {
    params.push_back({"DATA1", Variant(*f.de)});
    params.push_back({"DATA2", Variant(*f.ate)});
  }
  if (!f.apresentacao.empty()) params.push_back({"APRESENTACAO", Variant(f.apresentacao)});
  if (f.convenio) params.push_back({"CD_CONVENIO", Variant(*f.convenio)});
  if (f.conta) params.push_back({"CD_CONTA", Variant(*f.conta)});
  if (f.paciente) params.push_back({"NMATRICULA", Variant(*f.paciente)});

  switch (cbTipo->ItemIndex()) {
    case kInternacoes: sql = TextoPerna(kInternacao, f); break;
    case kConsultas: sql = TextoPerna(kFicha, f); break;
    case kServicos: sql = TextoPerna(kSadt, f); break;
    default:
      sql = TextoPerna(kFicha, f) + " UNION " + TextoPerna(kInternacao, f) + " UNION " + TextoPerna(kSadt, f);
  }
  return true;
}

void TfrmResumo_Convenio::btnPesquisaClick() {
  std::string sql;
  std::vector<data::TParam> params;
  // A refused filter leaves the list already on the screen as it was.
  if (!MontaPesquisa(sql, params)) return;
  AbreListaResumo(cdsLista, sql, std::move(params));
  AposMover();
}

// Opens the row's account, or starts a new one when the row has none. The account form receives
// exactly one non-zero field in the usual case, which tells it what to open.
void TfrmResumo_Convenio::btnAbrirClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  TfrmLancar_Conta& f = frmLancar_Conta();
  // Every opening field is set, so that a value left by an earlier opening never opens another attendance.
  f._Conta = f._Ficha = f._Internacao = f._SADT = 0;
  const std::string conta = Trim(cdsLista.FieldByName("CD_CONTA").AsString());
  if (!conta.empty()) {
    const std::optional<int> numero = TryStrToInt(conta);
    if (!numero) return;
    f._Conta = *numero;
  } else {
    // The opening looks admissions up by CD_INTERNACAO, which is CODIGO in this list, while ID
    // holds ID_INTERNACAO. For sheets and SADT orders ID is already the NFICHA it expects.
    const std::string tipo = Trim(cdsLista.FieldByName("TIPO").AsString());
    const int id = StrToIntSeguro(Trim(cdsLista.FieldByName("ID").AsString()));
    if (tipo == "FA")
      f._Ficha = id;
    else if (tipo == "INTER")
      f._Internacao = StrToIntSeguro(Trim(cdsLista.FieldByName("CODIGO").AsString()));
    else
      f._SADT = id;
  }
  // A non-zero Tag makes the opening take the number set above instead of asking for the kind of
  // attendance.
  f.SetTag(1);
  try {
    f.ShowModal();
  } catch (...) {
    // The form object outlives this call, so the fields and Tag are reset on failure as well,
    // before the error goes on to the caller.
    f._Conta = f._Ficha = f._Internacao = f._SADT = 0;
    f.SetTag(0);
    throw;
  }
  f._Conta = f._Ficha = f._Internacao = f._SADT = 0;
  f.SetTag(0);
  // Searching again shows an account just created on its row; under "À Faturar" that row leaves
  // the list.
  btnPesquisaClick();
}

void TfrmResumo_Convenio::btnImprimirClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  const std::string conta = Trim(cdsLista.FieldByName("CD_CONTA").AsString());
  if (conta.empty()) {
    MostraMensagem("Ainda não foi lançada uma Conta para o atendimento selecionado!", 0);
    return;
  }
  // The same number fills both ends of the range, so the mirror covers this one account.
  AbreFormularioRegistrado(kAcaoEspelhoResumoConvenio,
                           {.textos = {{"edContaDe", conta}, {"edContaAte", conta}}, .tag = 1});
}

// The lines describe the boxes as they stand now, not the values bound by the last search.
std::vector<std::string> TfrmResumo_Convenio::LinhasFiltro() const {
  std::vector<std::string> linhas;
  if (!Trim(edConvenio->Text()).empty()) {
    // The box holds just the code, so the name comes from the current row; with an empty list the
    // line ends after the equals sign.
    const bool linha = cdsLista.Active() && !cdsLista.IsEmpty();
    linhas.push_back("Convênio = " + (linha ? cdsLista.FieldByName("CONVENIO").AsString() : std::string()));
  }
  if (cbSituacao->ItemIndex() != kTodas) linhas.push_back("Situação = " + cbSituacao->Text());
  const std::string apresentacao = Trim(edApresentacao->Text());
  if (!apresentacao.empty() && apresentacao != "/") linhas.push_back("Apresentação = " + apresentacao);
  if (cbTipo->ItemIndex() != kTodos) linhas.push_back("Tipo de Atendimento = " + cbTipo->Text());
  if (DataPreenchida(edSaida1->Text()) && DataPreenchida(edSaida2->Text()))
    linhas.push_back("Data/Alta entre " + edSaida1->Text() + " e " + edSaida2->Text());
  if (!Trim(edConta->Text()).empty()) linhas.push_back("Conta = " + Trim(edConta->Text()));
  return linhas;
}

void TfrmResumo_Convenio::btnListarClick() {
  const std::vector<std::string> linhas = LinhasFiltro();
  std::string filtro;
  // The break goes before each line but the first, so the caption has none at its end: "Situação =
  // Faturadas", a break, then "Conta = 12".
  for (const std::string& l : linhas) filtro += (filtro.empty() ? "" : "\n") + l;
  const std::string_view layout =
      ArquivoEmbutido(embedded::relatorios_convenio_files(), "resumo_convenio.json");
  ImprimeListaLayout(cdsLista, "Resumo Convênios", layout, [&](report::Report& rel) {
    // A layout without ppFiltro is printed without the filter text.
    if (report::Component* c = rel.FindComponent("ppFiltro")) c->caption = filtro;
  });
}

void TfrmResumo_Convenio::btnBusca_ConvenioClick() {
  edConvenio->SetFocus();
  PesquisaEdit("Convênio", "CONVENIOS", "CD_CONVENIO", "NOME", *edConvenio);
}

void TfrmResumo_Convenio::btnBusca_ContaClick() {
  edConta->SetFocus();
  TfrmPesq_Conta_Convenio& f = frmPesq_Conta_Convenio();
  // A cancelled search or an empty list leaves the box as it was.
  if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty())
    edConta->SetText(f.cdsLista.FieldByName("CD_CONTA").AsString());
}

void TfrmResumo_Convenio::btnBusca_PacienteClick() {
  // The code brought back is NMATRICULA, the column the patient filter compares.
  TfrmPesq_Paciente& f = frmPesq_Paciente();
  f.MostraBotoesCadastro();
  if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty())
    edPaciente->SetText(f.cdsLista.FieldByName("NMATRICULA").AsString());
}

}  // namespace orv
