/*
 * Prints patient labels or patient cards from one shared form. The base class owns the range and
 * list pages and a fixed print sequence: Prepara fills cdsRel, the layout is loaded, the header
 * data is opened, AntesDeGerar binds the report events, and the report is generated. The two
 * subclasses supply the queries and the events. The layout button runs the same click handler with
 * cdsRel.Tag set to 1, which ends it right after Prepara. For labels, Prepara also collects the
 * patients whose counters are raised once printing completes.
 */
#include "patients/f_rel_paciente_identificacao.h"

#include <algorithm>
#include <stdexcept>

#include "model/u_classe_cadsocial.h"
#include "patients/u_historico_paciente.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/base/ini_file.h"
#include "platform/base/text.h"
#include "platform/data/transaction_scope.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// Patients per counter statement.
constexpr size_t kLoteContador = 500;

// The spin value typed, within 1 and 1,000,000; 1 for what is no number.
int Quantidade(const web::Edit* e) {
  // Typing 0 gives 1, and 2500000 gives 1000000. The bound applies to each field alone; the label
  // form checks the product separately.
  return std::clamp(TryStrToInt(Trim(e->Text())).value_or(1), 1, 1000000);
}

// The detail band of the layout loaded, -1 when it has none.
int BandaDetalhe(report::Report& r) {
  // The index is a position in the bands of the current layout, so it must be looked up again
  // after another layout is loaded.
  const auto& bandas = r.layout().bands;
  for (size_t i = 0; i < bandas.size(); ++i)
    if (bandas[i].kind == report::BandKind::Detail) return static_cast<int>(i);
  return -1;
}

// Walks nested components as well, since a label may sit inside a container. Components of other
// kinds keep their visibility.
void MostraRotulos(std::vector<report::Component>& componentes, bool visivel) {
  for (report::Component& c : componentes) {
    if (c.kind == report::ComponentKind::Label) c.visible = visivel;
    MostraRotulos(c.children, visivel);
  }
}

}  // namespace

// The initialisers read def and not def_, because def_ is declared after Relatorio and is not yet
// built at that point.
TfrmRel_Paciente_Identificacao::TfrmRel_Paciente_Identificacao(const TDefinicaoIdentificacao& def)
    : web::Form(def.nome),
      Relatorio(LayoutPacientes(def.desenho), def.chave, def.titulo_gerenciador),
      def_(def) {
  SetCaption(def.caption);
  SetWidth(640);
  SetHeight(320);
  pcPacientes = Add<web::PageControl>("pcPacientes");
  tsIntervalo = pcPacientes->AddPage("tsIntervalo", ".: Por Intervalo ::..");
  Faixa.Monta(*tsIntervalo);
  tsEscolher = pcPacientes->AddPage("tsEscolher", " .: Aleatório ::..");
  tsEscolher->Add<web::Label>("lblInforme", "Informe os Pacientes separados por \",\" caso sejam mais de um ");
  auto* lista = tsEscolher->Add<web::Panel>("pnLista", web::Panel::Direction::kRow);
  edPacientes = lista->Add<web::Edit>("edPacientes");
  btnBusca_Pacientes = lista->Add<web::Button>("btnBusca_Pacientes", "");
  btnBusca_Pacientes->SetHint("Pesquisar Paciente");
  pcPacientes->SetActivePage(tsIntervalo);
  pnOpcoes = Add<web::Panel>("pnOpcoes");
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  btnImprimir = rodape->Add<web::Button>("btnImprimir", "Imprimir");
  btnLayout = rodape->Add<web::Button>("btnLayout", "");
  btnLayout->SetHint("Layout");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");
  Faixa.Proximo = btnImprimir;

  Tdm& d = dm();
  ppRel_ = std::make_unique<report::DataSetPipeline>(cdsRel, "ppRel", "Rel", def.nome, report::OwnerKind::Form);
  ppCab_ = std::make_unique<report::DataSetPipeline>(d.cdsCliente, "ppCabecalho", "CabMunicipio", "dm",
                                                      report::OwnerKind::DataModule);
  ppLogo_ = std::make_unique<report::DataSetPipeline>(d.cdsLogo, "ppLogo", "Logotipo", "dm",
                                                       report::OwnerKind::DataModule);
  Relatorio.Relatorio.SetPipeline("Rel", ppRel_.get());
  Relatorio.Relatorio.SetPipeline("CabMunicipio", ppCab_.get());
  Relatorio.Relatorio.SetPipeline("Logotipo", ppLogo_.get());
  dono_.Nome = def.nome;
  dono_.Tipo = report::OwnerKind::Form;
  // Only pipelines over the form's own datasets are listed; the card form adds its photo pipeline
  // to this list later.
  dono_.Pipelines = {ppRel_.get()};
  dono_.Relatorios = {&Relatorio.Relatorio};

  btnBusca_Pacientes->OnClick = [this] { btnBusca_PacientesClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  OnShow = [this] { UniFormShow(); };
}

TfrmRel_Paciente_Identificacao::~TfrmRel_Paciente_Identificacao() = default;

void TfrmRel_Paciente_Identificacao::UniFormShow() { Relatorio.SalvaPadrao(); }

// Returns 0 when no unit is open.
int TfrmRel_Paciente_Identificacao::Unidade() {
  const Tdm& d = dm();
  return d.cdsUA.Active() && !d.cdsUA.IsEmpty() ? d.cdsUA.FieldByName("CD_UNIDADE").AsInteger() : 0;
}

void TfrmRel_Paciente_Identificacao::Abre(data::TClientDataSet& destino, const std::string& sql,
                                          std::vector<data::TParam> params) {
  dm().AbreConsulta(destino, sql, std::move(params));
}

// Numbers 12 and 40 give "IN (:N1, :N2)" with N1 = 12 and N2 = 40. The parameters are appended to
// those already in the vector, so a caller may put its own in first. The list must hold at least
// one number, or the brackets would be empty.
std::string TfrmRel_Paciente_Identificacao::FiltroLista(const std::vector<int>& numeros,
                                                        std::vector<data::TParam>& params) {
  std::string s = " WHERE P.NMATRICULA IN (";
  for (size_t i = 0; i < numeros.size(); ++i) {
    const std::string nome = "N" + std::to_string(i + 1);
    s += (i ? ", :" : ":") + nome;
    params.push_back({nome, numeros[i]});
  }
  return s + ") ORDER BY P.NMATRICULA";
}

std::optional<std::vector<int>> TfrmRel_Paciente_Identificacao::ListaDigitada() const {
  std::string erro;
  auto numeros = NumerosPacientes(edPacientes->Text(), erro);
  if (!numeros) MostraMensagem(erro, 2);
  return numeros;
}

void TfrmRel_Paciente_Identificacao::btnBusca_PacientesClick() {
  if (const auto p = EscolhePaciente()) AdicionaTextoEdit(*edPacientes, std::to_string(p->Numero));
}

// Serves both the print button and the layout manager's request for data, which is why the mode is
// tested halfway through.
void TfrmRel_Paciente_Identificacao::btnImprimirClick() {
  bool pronto = false;
  try {
    pronto = Prepara();
  } catch (...) {
    // Prepara may fail with cdsRel already open, so it is closed before the error goes on.
    cdsRel.Close();
    throw;
  }
  if (!pronto) {
    cdsRel.Close();
    return;
  }
  // In layout mode cdsRel is left open for the manager; the guard in btnLayoutClick closes it
  // afterwards.
  if (ModoLayout()) return;
  // The layout comes before AntesDeGerar, because the label form looks up its detail band in the
  // layout just loaded.
  Relatorio.CarregaLayout();
  if (cdsRel.Active() && !cdsRel.IsEmpty()) {
    Tdm& d = dm();
    // The municipality and logo pipelines read these session datasets, so both are prepared before
    // the report is generated.
    if (!d.cdsCliente.Active()) d.CarregaCliente();
    d.AbreLogo();
    AntesDeGerar();
    GerarImpressao(def_.titulo_impressao, Relatorio.Relatorio);
  } else {
    MostraMensagem("Não há dados para impressão!", 2);
  }
  cdsRel.Close();
  if (pcPacientes->ActivePage() == tsIntervalo) Faixa.edPacienteAte->SetFocus();
  btnImprimir->SetFocus();
}

void TfrmRel_Paciente_Identificacao::btnLayoutClick() {
  // Holds layout mode for as long as the manager call lasts. Resetting the tag in the destructor
  // covers errors too; a tag left at 1 would make each later print stop after Prepara.
  struct Modo {
    data::TClientDataSet& cds;
    explicit Modo(data::TClientDataSet& c) : cds(c) { cds.Tag = 1; }
    ~Modo() {
      cds.Tag = 0;
      cds.Close();
    }
  } modo(cdsRel);
  Relatorio.AbreGerenciador(dono_, [this] { btnImprimirClick(); });
}

// --- Labels ---

namespace {
// The first string is both the form's name and the owner name given to its pipelines, and the
// fourth is the key handed to the report object along with the built-in layout.
const TDefinicaoIdentificacao kEtiqueta{"frmRel_Paciente_Etiqueta", ".: Emissão de Etiquetas", "etqpac.json",
                                        "ETQPAC", "Etiqueta Paciente", "rpt_etiqueta_paciente"};
const TDefinicaoIdentificacao kCarteirinha{"frmRel_Paciente_Carteirinha", ".: Emissão de Carteirinhas",
                                           "carpac.json", "CARPAC", "Carteirinha do Paciente", "rpt_carteirinha"};
}  // namespace

TfrmRel_Paciente_Etiqueta::TfrmRel_Paciente_Etiqueta() : TfrmRel_Paciente_Identificacao(kEtiqueta) {
  pnOpcoes->SetTitle("Opções de Impressão");
  auto* linha = pnOpcoes->Add<web::Panel>("pnCopias", web::Panel::Direction::kRow);
  linha->Add<web::Label>("lblCopias", "Quantidade de Etiquetas por Paciente: ");
  seCopias = linha->Add<web::Edit>("seCopias");
  seCopias->SetText("1");
  linha->Add<web::Label>("lblInicio", "Posição da Primeira Etiqueta:");
  seInicio = linha->Add<web::Edit>("seInicio");
  seInicio->SetText("1");
  lblAviso = tsIntervalo->Add<web::Label>("lblAviso", "");
  const Tdm& d = dm();
  // The setting replaces the default of 20000 only if it is present, and a value of 0 or less
  // becomes 1.
  if (!d.Config.arquivo.empty())
    LimiteEtiquetas = std::max(1, IniFile(d.Config.arquivo).ReadInteger("relatorios", "etiquetas_maximas", LimiteEtiquetas));
  Faixa.AposSairAte = [this] { AtualizaAviso(); };
}

// The notice speaks of a single patient, so it is filled only when both ends of the range hold the
// same text. An end that is no number, or that matches no patient, leaves the notice as it was.
void TfrmRel_Paciente_Etiqueta::AtualizaAviso() {
  const std::string de = Trim(Faixa.edPacienteDe->Text()), ate = Trim(Faixa.edPacienteAte->Text());
  const std::optional<int> n = TryStrToInt(ate);
  if (!n) return;
  data::TClientDataSet cds("cdsContador");
  Abre(cds, "SELECT COALESCE(NR_ORDEM, 0) AS NR_ORDEM FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA",
       {{"NMATRICULA", *n}});
  if (cds.IsEmpty()) return;
  // A true range has no single counter to show, so an earlier notice is wiped.
  if (de != ate) {
    lblAviso->SetCaption("");
    return;
  }
  const int contador = cds.FieldByName("NR_ORDEM").AsInteger();
  lblAviso->SetCaption(contador != 0
                           ? "Já foram impressas " + std::to_string(contador) + " etiqueta(s) para este paciente!"
                           : "Ainda não foram impressas etiquetas para este paciente!");
}

// Works in two datasets: the patients are read into the shared cdsAux, then copied into cdsRel
// once per label. It returns false after a rejected list or range, or when the label limit is
// exceeded.
bool TfrmRel_Paciente_Etiqueta::Prepara() {
  const TCadsocial& classe = TCadsocial::Classe();
  const std::string faixa = classe.Get_SQL(kSGBD, 14);
  // Patients left over from a print that never completed must not be counted with this one.
  impressos_.clear();
  // This first opening, over the range 0 to 0, gives cdsRel its columns; layout mode needs no
  // more, and a real print appends its rows to it.
  Abre(cdsRel, faixa, {{"CD_UNIDADE", Unidade()}, {"NMATRICULA1", 0}, {"NMATRICULA2", 0}});
  if (ModoLayout()) return true;

  Tdm& d = dm();
  data::TClientDataSet& aux = d.cdsAux;
  if (pcPacientes->ActivePage() == tsEscolher) {
    const auto numeros = ListaDigitada();
    if (!numeros) return false;
    std::vector<data::TParam> params{{"CD_UNIDADE", Unidade()}};
    // The SQL is built in a statement of its own because FiltroLista adds to params, which the
    // next line moves away.
    const std::string sql = classe.Get_SQL(kSGBD, 18) + FiltroLista(*numeros, params);
    Abre(aux, sql, std::move(params));
  } else {
    int de = 0, ate = 0;
    if (!Faixa.Verifica(de, ate)) return false;
    Abre(aux, faixa, {{"CD_UNIDADE", Unidade()}, {"NMATRICULA1", de}, {"NMATRICULA2", ate}});
  }
  const int copias = Quantidade(seCopias), inicio = Quantidade(seInicio);
  // Refused before a row is built: the shared server keeps every label in memory.
  const int64_t total = static_cast<int64_t>(aux.RecordCount()) * copias + (inicio - 1);
  // With the default limit, 300 patients at 50 copies starting at position 5 make 15000 + 4 =
  // 15004 labels and pass, while 400 patients make 20004 and are refused. The product is computed
  // in 64 bits, since the two factors together can exceed an int.
  if (total > LimiteEtiquetas) {
    aux.Close();
    MostraMensagem("A impressão teria " + std::to_string(total) + " etiquetas, acima do limite de " +
                       std::to_string(LimiteEtiquetas) + " por impressão!",
                   2);
    return false;
  }
  for (aux.First(); !aux.Eof(); aux.Next()) {
    // Each patient is noted once, outside the copies loop: two patients with three copies give six
    // rows but two entries to count.
    impressos_.push_back(aux.FieldByName("NMATRICULA").AsInteger());
    for (int c = 0; c < copias; ++c) {
      cdsRel.Append();
      // Values are copied by position, not by name. The list page reads with a different query
      // from the one that shaped cdsRel, so both must return their columns in the same order.
      for (size_t i = 0; i < aux.FieldCount() && i < cdsRel.FieldCount(); ++i)
        cdsRel.Fields(i).SetValue(aux.Fields(i).Value());
      cdsRel.Post();
    }
  }
  aux.Close();
  // The fillers take the first positions of the sheet: numbers below every patient's.
  for (int i = 1; i < inicio; ++i) {
    cdsRel.Append();
    // Position 4 adds -1, -2 and -3. The minus sign is also how the band event in AntesDeGerar
    // recognises a filler. Fillers are not added to impressos_, so they reach no counter.
    cdsRel.FieldByName("NMATRICULA").SetAsInteger(-i);
    cdsRel.FieldByName("PRONTUARIO").SetAsString(".");
    cdsRel.Post();
  }
  // The fillers were appended last; sorting by number moves them to the front and keeps the copies
  // of a patient together.
  cdsRel.SetIndexFieldNames("NMATRICULA");
  cdsRel.First();
  return true;
}

void TfrmRel_Paciente_Etiqueta::AntesDeGerar() {
  report::Report& r = Relatorio.Relatorio;
  // Bound in code, so that the counter moves whatever layout is loaded.
  r.OnReport(report::ReportEvent::OnPrintingComplete, [this](report::EventArgs&) { ppRelatorioPrintingComplete(); });
  const int detalhe = BandaDetalhe(r);
  // A layout without a detail band still prints and counts; only the blanking of fillers is
  // skipped.
  if (detalhe < 0) return;
  r.OnBand(detalhe, report::BandEvent::BeforePrint, [](report::EventArgs& a) {
    if (!a.band) return;
    const report::Value n = a.Field("NMATRICULA");
    // Visibility is set on each row in both directions, so labels hidden for a filler come back
    // for the first patient. A value that is not a number is treated as a patient.
    MostraRotulos(a.band->components, !(n.IsNumber() && n.AsDecimal().Sign() < 0));
  });
}

// Uses the list collected by Prepara. It is cleared only after the commit, so a second completion
// event finds it empty and does not count twice.
void TfrmRel_Paciente_Etiqueta::ppRelatorioPrintingComplete() {
  if (impressos_.empty()) return;
  Tdm& d = dm();
  data::TTransactionScope transacao(d.Conexao);
  // Splits the patients into batches under a single transaction: 1200 patients run as 500, 500 and
  // 200. Parameter names start again at N1 in each batch.
  for (size_t i = 0; i < impressos_.size(); i += kLoteContador) {
    std::vector<data::TParam> params;
    std::string lista;
    for (size_t j = i; j < std::min(impressos_.size(), i + kLoteContador); ++j) {
      const std::string nome = "N" + std::to_string(j - i + 1);
      lista += (lista.empty() ? ":" : ", :") + nome;
      params.push_back({nome, impressos_[j]});
    }
    // An unset counter goes from null to 1. The step is one per patient whatever the number of
    // copies, so three labels for one patient still add 1.
    d.Conexao.ExecuteDirect("UPDATE CADSOCIAL SET NR_ORDEM = COALESCE(NR_ORDEM, 0) + 1 WHERE NMATRICULA IN (" + lista +
                                ")",
                            params);
  }
  transacao.Commit();
  impressos_.clear();
}

// --- Patient card ---

TfrmRel_Paciente_Carteirinha::TfrmRel_Paciente_Carteirinha() : TfrmRel_Paciente_Identificacao(kCarteirinha) {
  // The photo pipeline gets a loader that reads one patient's photo into cdsFotos by number, so
  // photos stay out of the main card query.
  ppFoto_ = std::make_unique<TFotoPaciente>(
      cdsFotos, [this](int nmatricula) { LeFotoPaciente(cdsFotos, nmatricula); }, "ppFotos", "Foto",
      kCarteirinha.nome, report::OwnerKind::Form);
  Relatorio.Relatorio.SetPipeline("Foto", ppFoto_.get());
  dono_.Pipelines.push_back(ppFoto_.get());
}

// The rows go straight into cdsRel, one query for each way of choosing patients, with no copies or
// fillers. False means that the list or range was rejected, or that neither page was active.
bool TfrmRel_Paciente_Carteirinha::Prepara() {
  const TCadsocial& classe = TCadsocial::Classe();
  if (ModoLayout()) {
    Abre(cdsRel, classe.Get_SQL(kSGBD, 10), {{"CD_UNIDADE", Unidade()}, {"NMATRICULA1", 0}, {"NMATRICULA2", 0}});
    return true;
  }
  if (pcPacientes->ActivePage() == tsEscolher) {
    const auto numeros = ListaDigitada();
    if (!numeros) return false;
    // The card's list: the columns of the single-patient card query over the numbers listed.
    const std::string um = classe.Get_SQL(kSGBD, 20);
    // The search runs from the end, so that the same text occurring earlier in the query would not
    // be taken for the final filter.
    const size_t onde = um.rfind("WHERE P.NMATRICULA = :NMATRICULA");
    // Without this stop, substr would keep the whole query and a second WHERE would be appended to
    // it.
    if (onde == std::string::npos) throw std::logic_error("consulta da carteirinha sem filtro por paciente");
    std::vector<data::TParam> params;
    Abre(cdsRel, um.substr(0, onde) + FiltroLista(*numeros, params), std::move(params));
  } else if (pcPacientes->ActivePage() == tsIntervalo) {
    int de = 0, ate = 0;
    if (!Faixa.Verifica(de, ate)) return false;
    Abre(cdsRel, classe.Get_SQL(kSGBD, 10), {{"CD_UNIDADE", Unidade()}, {"NMATRICULA1", de}, {"NMATRICULA2", ate}});
  } else {
    // With neither page active there is nothing to select by, so the range page is brought up and
    // the print stops.
    pcPacientes->SetActivePage(tsIntervalo);
    return false;
  }
  cdsRel.First();
  return true;
}

void TfrmRel_Paciente_Carteirinha::AntesDeGerar() {
  ppFoto_->Segue(Relatorio.Relatorio);
  // FOTO2 when it holds a picture, else FOTO1; one that cannot be read leaves the frame empty.
  Relatorio.Relatorio.OnComponent("imgFoto", report::ComponentEvent::OnPrint, [this](report::EventArgs& a) {
    if (!a.component) return;
    // The field is chosen anew each time the image prints, so one patient's choice does not carry
    // over to the next card.
    const report::Value foto2 = ppFoto_->FieldValue("FOTO2");
    a.component->field = foto2.AsBytes().empty() ? "FOTO1" : "FOTO2";
  });
}

}  // namespace orv
