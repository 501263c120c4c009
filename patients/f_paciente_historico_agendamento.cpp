/*
 * Shows one patient's appointments in one grid and his referrals and requests in another, both
 * filled by the same search on the patient's number. Showing the form first restores the user's
 * saved filter and order; if edPaciente already holds a text, that box is locked and the search
 * runs at once. Otherwise the patient is typed or picked through entrada_, whose callbacks empty
 * the grids, fill the name and start the search. Closing the form saves the filter and order for
 * the next showing.
 */
#include "patients/f_paciente_historico_agendamento.h"

#include "model/u_classe_agenda.h"
#include "model/u_classe_encaminhamento.h"
#include "patients/u_historico_paciente.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

constexpr const char* kTelaPacienteHistoricoAgendamento = "PACIENTE_AGENDA";
// Both values serve as item positions in cbOrdem and as the stored ORDEM preference, so the
// combo's items can't be reordered without changing these and the saved settings too.
constexpr int kCrescente = 0;
constexpr int kDecrescente = 1;
// Colours carry red in the low byte, so 0x0000FF is red here and not blue.
constexpr int kVermelhoPacienteHistoricoAgendamento = 0x0000FF;
constexpr int kBrancoPacienteHistoricoAgendamento = 0xFFFFFF;

}  // namespace

TfrmPaciente_Historico_Agendamento& frmPaciente_Historico_Agendamento() {
  return web::Session::Current().Single<TfrmPaciente_Historico_Agendamento>();
}

TfrmPaciente_Historico_Agendamento::TfrmPaciente_Historico_Agendamento()
    : web::Form("frmPaciente_Historico_Agendamento") {
  SetCaption(".: Histórico de Agendamentos do Paciente");
  SetWidth(1000);
  SetHeight(600);

  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  topo->Add<web::Label>("lblPaciente", "Paciente");
  edPaciente = topo->Add<web::Edit>("edPaciente");
  btnPesquisaPaciente = topo->Add<web::Button>("btnPesquisaPaciente", "");
  btnPesquisaPaciente->SetHint("Pesquisar Paciente");
  edNome = topo->Add<web::Edit>("edNome");
  edNome->SetReadOnly(true);
  cbFuturos = topo->Add<web::CheckBox>("cbFuturos", "Mostrar apenas agendamentos futuros");
  cbOrdem = topo->Add<web::ComboBox>("cbOrdem");
  cbOrdem->SetItems({"Ordenado por Data crescente", "Ordenado por Data decrescente"});
  cbOrdem->SetItemIndex(kDecrescente);
  btnPesquisar = topo->Add<web::Button>("btnPesquisar", "&Pesquisar");

  // The weekday is computed per row from DATA instead of being fetched; a row with no date gets an
  // empty text.
  cdsHistConsulta.AddField("DIA_SEMANA", data::FieldType::String, 3, data::FieldKind::Calculated);
  cdsHistConsulta.OnCalcFields = [](data::TClientDataSet& d) {
    const data::TField& dia = d.FieldByName("DATA");
    d.FieldByName("DIA_SEMANA").SetAsString(dia.IsNull() ? "" : DiaSemana(dia.AsDate()));
  };
  grdConsulta = Add<web::DBGrid>("grdConsulta");
  grdConsulta->SetAlign(web::Align::Client);
  grdConsulta->SetReadOnly(true);
  grdConsulta->SetPaged(false);
  const std::pair<const char*, const char*> consultas[] = {
      {"DIA_SEMANA", "Dia"}, {"DATA", "Data"}, {"HORA", "Hora"}, {"OK", "OK"}, {"UNIDADE", "Unidade de Saúde"},
      {"ESPECIFICACAO", "Especialidade"}, {"MEDICO", "Profissional"}, {"OBS", "Observação"}};
  for (const auto& [c, t] : consultas) grdConsulta->AddColumn(c, t);
  grdConsulta->SetDataSet(&cdsHistConsulta);
  grdConsulta->OnRowColor = [](data::TClientDataSet& d, int& fundo, int& fonte) {
    if (d.FieldByName("EXCLUIR").AsString() == "S")
      fundo = kBrancoPacienteHistoricoAgendamento, fonte = kVermelhoPacienteHistoricoAgendamento;
  };

  pnEncaminhamentos = Add<web::Panel>("pnEncaminhamentos");
  pnEncaminhamentos->SetTitle("Encaminhamentos e Solicitações");
  grdEncaminhamento = pnEncaminhamentos->Add<web::DBGrid>("grdEncaminhamento");
  grdEncaminhamento->SetReadOnly(true);
  grdEncaminhamento->SetPaged(false);
  const std::pair<const char*, const char*> guias[] = {
      {"DT_GUIA_ENCA", "Data Guia"},   {"DESCRICAO", "Tipo Encaminhamento"}, {"LUGAR", "Local"},
      {"DE_ENCA_STATUS", "Situação"}, {"DATA_AGENDADA", "Agendado"},        {"HORA_AGENDADA", "Hora"},
      {"PROCED", "Procedimento"},      {"DE_CBO", "Especialidade"},          {"NOMEFANTASIA", "Unidade Solicitante"}};
  for (const auto& [c, t] : guias) grdEncaminhamento->AddColumn(c, t);
  grdEncaminhamento->SetDataSet(&cdsHistEncam);

  btnCancelar = Add<web::Button>("btnCancelar", "&Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");

  entrada_ = {edPaciente, [this] { FechaGrades(); }, [this](const TPacienteLido& p) { edNome->SetText(p.Nome); },
              [this] { btnPesquisarClick(); }};
  edPaciente->OnExit = [this] { edPacienteExit(); };
  btnPesquisaPaciente->OnClick = [this] { btnPesquisaPacienteClick(); };
  btnPesquisar->OnClick = [this] { btnPesquisarClick(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

// The data sets belong to the first base class, so they are destroyed after web::Form. Unhooking
// the grids here happens while both sides still exist.
TfrmPaciente_Historico_Agendamento::~TfrmPaciente_Historico_Agendamento() {
  grdConsulta->SetDataSet(nullptr);
  grdEncaminhamento->SetDataSet(nullptr);
}

// The preferences go into the controls before any search, because btnPesquisarClick reads
// cbFuturos and cbOrdem to build its queries.
void TfrmPaciente_Historico_Agendamento::UniFormShow() {
  Tdm& d = dm();
  d.CarregaPreferencias(StrToIntSeguro(UniMainModule().US_CODIGO), kTelaPacienteHistoricoAgendamento);
  cbFuturos->SetChecked(d.GetPreferencia("MOSTRAR_FUTUROS", "FALSE") == "TRUE");
  // Any stored order but the two of the list counts as the default.
  const std::optional<int> ordem = TryStrToInt(d.GetPreferencia("ORDEM", "1"));
  // A stored "0" gives ascending. "1", "7" or "abc" give descending; the last leaves ordem empty,
  // and an empty optional is never equal to kCrescente.
  cbOrdem->SetItemIndex(ordem == kCrescente ? kCrescente : kDecrescente);
  d.FechaPreferencias();
  // A number set before the showing fixes the patient. Both controls are set either way, since the
  // session's single instance may have been locked by an earlier showing.
  const bool informado = !Trim(edPaciente->Text()).empty();
  edPaciente->SetEnabled(!informado);
  btnPesquisaPaciente->SetEnabled(!informado);
  if (informado) btnPesquisarClick();
}

// UniFormShow closed the preferences after reading them, so they are loaded again before being
// changed. A negative combo index is stored as 0, which the next showing reads as ascending.
void TfrmPaciente_Historico_Agendamento::UniFormClose() {
  Tdm& d = dm();
  const int usuario = StrToIntSeguro(UniMainModule().US_CODIGO);
  d.CarregaPreferencias(usuario, kTelaPacienteHistoricoAgendamento);
  d.SetPreferencia("MOSTRAR_FUTUROS", cbFuturos->Checked() ? "TRUE" : "FALSE", usuario,
                   kTelaPacienteHistoricoAgendamento);
  d.SetPreferencia("ORDEM", std::to_string(std::max(0, cbOrdem->ItemIndex())), usuario,
                   kTelaPacienteHistoricoAgendamento);
  d.GravaPreferencias();
}

// Closing both data sets together keeps one patient's rows from staying on screen beside another
// patient's number.
void TfrmPaciente_Historico_Agendamento::FechaGrades() {
  cdsHistConsulta.Close();
  cdsHistEncam.Close();
}

void TfrmPaciente_Historico_Agendamento::edPacienteExit() { entrada_.Sai(); }

void TfrmPaciente_Historico_Agendamento::btnPesquisaPacienteClick() { entrada_.Escolhe(); }

// An empty box only warns, while a text that isn't a number also opens the patient search. Both
// cases empty the grids and return before any query is built.
void TfrmPaciente_Historico_Agendamento::btnPesquisarClick() {
  const std::string texto = Trim(edPaciente->Text());
  if (texto.empty()) {
    FechaGrades();
    MostraMensagem("Primeiro informe o Paciente!", 2);
    return;
  }
  const std::optional<int> numero = TryStrToInt(texto);
  if (!numero) {
    FechaGrades();
    MostraMensagem("Paciente não encontrado!", 0);
    btnPesquisaPacienteClick();
    return;
  }
  const bool crescente = cbOrdem->ItemIndex() == kCrescente;
  // The text returned must end inside its WHERE clause and carry no ORDER BY, as both are appended
  // below. With the box ticked and ascending order it ends in " AND A.DATARETORNO >= :HOJE ORDER
  // BY DATARETORNO".
  std::string sql = TAgenda::Classe().Get_SQL(kSGBD, 5);
  std::vector<data::TParam> params = {{"NMATRICULA", *numero}};
  if (cbFuturos->Checked()) {
    // Today's appointments count as future ones because of the >=. HOJE is bound only when the
    // condition that names it has been added.
    sql += " AND A.DATARETORNO >= :HOJE";
    params.push_back({"HOJE", dm().Relogio().date});
  }
  sql += crescente ? " ORDER BY DATARETORNO" : " ORDER BY DATARETORNO DESC";
  dm().AbreConsulta(cdsHistConsulta, sql, std::move(params));
  cdsHistConsulta.First();
  // Referrals regardless of the future-only box.
  dm().AbreConsulta(cdsHistEncam, TEncaminhamento::Classe().Get_SQL(kSGBD, crescente ? 4 : 3), {{"NMATRICULA", *numero}});
  cdsHistEncam.First();
  btnCancelar->SetFocus();
}

}  // namespace orv
