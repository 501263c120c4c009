/*
 * Computes the history rules, finds a patient by number or through the search, and runs the
 * history form from the patient edit to the printed report. TEntradaPaciente drives the input: it
 * closes the old rows, shows the patient and then calls the form's search, which fills
 * cdsHistorico. Printing copies those rows into the main data module's cdsLista, which other code
 * can also use, so the form closes it after each print or layout session. What differs between the
 * histories comes from the TDefinicaoHistorico given to the constructor.
 */
#include "patients/u_historico_paciente.h"

#include "model/u_classe_cadsocial.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

std::string ProximaLiberacao(const std::optional<Date>& datas, const std::optional<Decimal>& quan2,
                             const std::optional<Decimal>& dose) {
  // A dose of zero or below never divides and never gives a date before the handing-out.
  if (!datas || !quan2 || !dose || dose->Sign() <= 0) return "???";
  // A quantity of 30 at a dose of 4 gives 7.5, cut to 7, so 01/03/2024 becomes 08/03/2024.
  // Rounding up to 8 would leave the last day only half covered.
  const Decimal dias = quan2->Divide(*dose, 0, Rounding::TowardZero);
  return datas->AddDays(static_cast<int>(dias.Truncated())).FormatBR();
}

std::string DiaSemana(const Date& data) {
  static const char* const kDias[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"};
  // The table relies on DayOfWeek giving 0 for Sunday up to 6 for Saturday.
  return kDias[data.DayOfWeek()];
}

std::optional<TPacienteLido> LePaciente(const std::string& numero) {
  const std::optional<int> n = TryStrToInt(Trim(numero));
  if (!n) return std::nullopt;
  data::TClientDataSet cds("cdsPaciente");
  // The class's query is wrapped so that only three columns are read; the number goes in as a
  // parameter, not as text.
  dm().AbreConsulta(cds, "SELECT NMATRICULA, NOME, DATANASCIMENTO FROM (" + TCadsocial::Classe().Get_SQL(kSGBD, 2) + ")",
                {{"NMATRICULA", *n}});
  if (cds.IsEmpty()) return std::nullopt;
  const data::TField& nasc = cds.FieldByName("DATANASCIMENTO");
  return TPacienteLido{*n, cds.FieldByName("NOME").AsString(), nasc.IsNull() ? "" : nasc.AsDate().FormatBR()};
}

std::optional<TPacienteLido> EscolhePaciente(bool liberar) {
  TfrmPesq_Paciente& f = frmPesq_Paciente();
  for (web::Button* b : {f.btnNovo, f.btnNovoFlutuante, f.btnFichaCadastral, f.btnTrocarProntuario})
    b->SetVisible(false);
  std::optional<TPacienteLido> escolhido;
  // OK alone is not enough: the list may be closed or empty, and then there is no current row to
  // read and the result stays nullopt.
  if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty()) {
    const data::TField& nasc = f.cdsLista.FieldByName("DATANASCIMENTO");
    escolhido = TPacienteLido{f.cdsLista.FieldByName("NMATRICULA").AsInteger(),
                              f.cdsLista.FieldByName("NOME").AsString(), nasc.IsNull() ? "" : nasc.AsDate().FormatBR()};
  }
  // Must follow the copy into `escolhido`, because `f` and its list are gone after this.
  if (liberar) web::Session::Current().FreeForm(&f);
  return escolhido;
}

void TEntradaPaciente::Sai() {
  // Leaving a blank edit does nothing, so the user can pass through it without a message or the
  // search.
  if (Trim(edPaciente->Text()).empty()) return;
  // Closed before the lookup, so that the previous patient's rows never stand beside another name.
  Fecha();
  if (const auto p = LePaciente(edPaciente->Text())) {
    Mostra(*p);
    Pesquisa();
    return;
  }
  MostraMensagem("Paciente não encontrado!", 0);
  // Sai and Escolhe call each other: a patient picked here goes back through Sai, and the exchange
  // ends when the number is found or the search is cancelled.
  Escolhe();
}

void TEntradaPaciente::Escolhe() {
  Fecha();
  if (const auto p = EscolhePaciente()) {
    edPaciente->SetText(std::to_string(p->Numero));
    Mostra(*p);
    // Sai reads the picked number again and, once it is found, runs Pesquisa; without this call
    // the name would show but the grid would stay closed.
    Sai();
  }
}

// --- The visit and drug histories ---

TfrmPaciente_Historico::TfrmPaciente_Historico(TDefinicaoHistorico definicao)
    : web::Form(definicao.nome),
      Relatorio(definicao.desenho, definicao.origem, definicao.descricao),
      def_(std::move(definicao)) {
  // `definicao` has been moved from by now, so the body reads def_ only.
  SetCaption(def_.caption);
  SetWidth(980);
  SetHeight(560);

  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  topo->Add<web::Label>("lblPaciente", "Paciente");
  edPaciente = topo->Add<web::Edit>("edPaciente");
  btnPesquisaPaciente = topo->Add<web::Button>("btnPesquisaPaciente", "");
  btnPesquisaPaciente->SetHint("Pesquisar Paciente");
  edNome = topo->Add<web::Edit>("edNome");
  edNome->SetReadOnly(true);
  topo->Add<web::Label>("lblNascimento", "Nascimento");
  edNascimento = topo->Add<web::Edit>("edNascimento");
  edNascimento->SetReadOnly(true);
  btnPesquisa = topo->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");

  grdHistorico = Add<web::DBGrid>("grdHistorico");
  grdHistorico->SetAlign(web::Align::Client);
  grdHistorico->SetReadOnly(true);
  grdHistorico->SetPaged(false);
  for (const TColunaHistorico& c : def_.colunas) grdHistorico->AddColumn(c.campo, c.titulo);
  grdHistorico->SetDataSet(&cdsHistorico);
  grdHistorico->OnRowColor = def_.cor;

  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  btnImprimir = rodape->Add<web::Button>("btnImprimir", "Imprimir");
  btnLayout = rodape->Add<web::Button>("btnLayout", "Layout");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");  // Esc

  // The report's pipelines: the list holder of the main data module or the form's own rows, and the unit header.
  Tdm& d = dm();
  ppLista_ = std::make_unique<report::DataSetPipeline>(d.cdsLista, "ppLista", "Lista", "dm",
                                                        report::OwnerKind::DataModule);
  ppHistorico_ = std::make_unique<report::DataSetPipeline>(cdsHistorico, "ppHistorico", "Historico", def_.nome,
                                                            report::OwnerKind::Form);
  ppCabUnidade_ = std::make_unique<report::DataSetPipeline>(d.cdsUA, "ppCabUnidade", "CabUnidade", "dm",
                                                             report::OwnerKind::DataModule);
  // Only one of the two sources is bound, under the name that the layout's bands expect.
  Relatorio.Relatorio.SetPipeline(def_.le_lista ? "Lista" : "Historico",
                                  def_.le_lista ? ppLista_.get() : ppHistorico_.get());
  Relatorio.Relatorio.SetPipeline("CabUnidade", ppCabUnidade_.get());
  dono_.Nome = def_.nome;
  dono_.Tipo = report::OwnerKind::Form;
  dono_.Pipelines = {ppHistorico_.get()};
  dono_.Relatorios = {&Relatorio.Relatorio};

  // Built after the edits exist, since it copies the pointer held in edPaciente.
  entrada_ = {edPaciente, [this] { FechaGrade(); },
              [this](const TPacienteLido& p) {
                edNome->SetText(p.Nome);
                edNascimento->SetText(p.Nascimento);
              },
              [this] { btnPesquisaClick(); }};
  edPaciente->OnExit = [this] { edPacienteExit(); };
  btnPesquisaPaciente->OnClick = [this] { btnPesquisaPacienteClick(); };
  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  OnShow = [this] { UniFormShow(); };
}

// Detaches the grid while both sides still live. cdsHistorico sits in the first base class, so it
// is built before the form and destroyed after it; swapping the bases would reverse that.
TfrmPaciente_Historico::~TfrmPaciente_Historico() { grdHistorico->SetDataSet(nullptr); }

void TfrmPaciente_Historico::UniFormShow() {
  Relatorio.SalvaPadrao();
  // A number set before the form is shown fixes the patient: the edit and its button are locked
  // and the search runs at once. This path does not call Mostra, so the name and birth date stay
  // as the opener left them.
  const bool informado = !Trim(edPaciente->Text()).empty();
  edPaciente->SetEnabled(!informado);
  btnPesquisaPaciente->SetEnabled(!informado);
  if (informado) btnPesquisaClick();
}

void TfrmPaciente_Historico::FechaGrade() { cdsHistorico.Close(); }

void TfrmPaciente_Historico::edPacienteExit() { entrada_.Sai(); }

void TfrmPaciente_Historico::btnPesquisaPacienteClick() { entrada_.Escolhe(); }

void TfrmPaciente_Historico::btnPesquisaClick() {
  const std::optional<int> numero = TryStrToInt(Trim(edPaciente->Text()));
  if (Trim(edPaciente->Text()).empty()) {
    FechaGrade();
    MostraMensagem("Primeiro informe o Paciente!", 2);
    return;
  }
  if (!numero) {
    // Not a patient number: no patient has it.
    FechaGrade();
    MostraMensagem("Paciente não encontrado!", 0);
    // A patient picked there comes back to this method through entrada_.Pesquisa, this time with a
    // valid number.
    btnPesquisaPacienteClick();
    return;
  }
  // The query text is asked for at each search, so def_.sql may build it from values current at
  // that moment.
  dm().AbreConsulta(cdsHistorico, def_.sql(), {{"NMATRICULA", *numero}});
  cdsHistorico.First();
  btnCancelar->SetFocus();
}

void TfrmPaciente_Historico::Imprime() {
  // The list holder gets the rows (closed first); the visit report reads it.
  Tdm& d = dm();
  d.cdsLista.Close();
  d.cdsLista.SetData(cdsHistorico.Data());
  // In layout mode the rows are all that is needed, so it stops before loading a layout or
  // printing.
  if (Relatorio.ModoLayout) return;
  Relatorio.CarregaLayout();
  // Set after CarregaLayout, because the label belongs to the layout just loaded. A layout without
  // lblPaciente prints without the name.
  if (report::Component* c = Relatorio.Relatorio.FindComponent("lblPaciente")) c->caption = edNome->Text();
  GerarImpressao("rpt_produtos_pacientes", Relatorio.Relatorio);
}

void TfrmPaciente_Historico::btnImprimirClick() {
  if (!cdsHistorico.Active() || cdsHistorico.IsEmpty()) {
    MostraMensagem("Não há dados para impressão!", 2);
    return;
  }
  // A std::exception from loading or printing ends as a message, so the shared list is still
  // closed below.
  try {
    Imprime();
  } catch (const std::exception&) {
    MostraMensagem("Não há nada para imprimir!", 0);
  }
  dm().cdsLista.Close();
}

void TfrmPaciente_Historico::btnLayoutClick() {
  Relatorio.AbreGerenciador(dono_, [this] {
    // Runs the search only when the grid is closed and a number is typed, so the layout can be
    // worked on with real rows without pressing Pesquisa first. With no rows, Imprime is skipped.
    if (!cdsHistorico.Active() && !Trim(edPaciente->Text()).empty()) btnPesquisaClick();
    if (cdsHistorico.Active() && !cdsHistorico.IsEmpty()) Imprime();
  });
  dm().cdsLista.Close();
}

}  // namespace orv
