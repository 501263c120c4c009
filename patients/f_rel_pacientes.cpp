/*
 * Prints a filtered patient list, or a list of duplicates, from the choices made on a form. The
 * constructor builds the controls, binds the report pipelines and hooks the events; the handlers
 * then keep the filters consistent with the chosen model. Printing goes from btnImprimirClick to
 * Imprime, which turns the choices into SQL, loads the rows into cdsRel through AbreRel and prints
 * them. btnLayoutClick reaches the same path through a callback, with cdsRel.Tag at 1 so that
 * Imprime stops once the rows are loaded. The model index links model table, query and report, so
 * their numbering must agree.
 */
#include "patients/f_rel_pacientes.h"

#include "model/u_classe_base.h"
#include "patients/f_filtro_avancado.h"
#include "patients/u_historico_paciente.h"
#include "patients/u_rel_pacientes.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/base/text.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// Background of an enabled range control; the grey below marks a disabled one.
constexpr int kBrancoRelPacientes = 0xFFFFFF;
constexpr int kFaceBotaoRelPacientes = 0xF0F0F0;
// This caption doubles as a state marker: Imprime applies the advanced conditions when the label
// shows anything else, so code that drops the filter must put exactly this text back.
const char* const kSemFiltroAvancado = "[...]";

// Both ends are included and nothing is padded: Numeros(1, 12) gives "1" to "12", and de greater
// than ate gives an empty list.
std::vector<std::string> Numeros(int de, int ate) {
  std::vector<std::string> v;
  for (int i = de; i <= ate; ++i) v.push_back(std::to_string(i));
  return v;
}

// The order is A to V, then X, W, Y, Z, so a position in the list is not a reliable alphabet
// position. Imprime reads the selected text, not the index.
std::vector<std::string> Letras() {
  std::vector<std::string> v;
  for (char c = 'A'; c <= 'V'; ++c) v.emplace_back(1, c);
  for (const char* c : {"X", "W", "Y", "Z"}) v.emplace_back(c);
  return v;
}

// The index goes straight into the model table without a check here, so callers must pass an
// existing position.
TRelatorioPadrao Padrao(int modelo) {
  const TModeloRelPacientes& m = ModelosRelPacientes()[modelo];
  return TRelatorioPadrao(LayoutPacientes(m.desenho), m.chave, m.titulo_gerenciador);
}

// The date comes from the data module's clock, which gives the age calculation and the HOJE query
// parameter one common source.
Date Hoje() { return dm().Relogio().date; }

}  // namespace

// The report names do not follow the model indexes: RP_4 is built from model 3 and RP_5 from model
// 2. RelatorioModelo has to keep the same pairing, or a model would print with another model's
// design.
TfrmRel_Pacientes::TfrmRel_Pacientes()
    : web::Form("frmRel_Pacientes"), RP_1(Padrao(0)), RP_2(Padrao(1)), RP_4(Padrao(3)), RP_5(Padrao(2)) {
  SetCaption(".: Listagem de Pacientes");
  SetWidth(760);
  SetHeight(600);

  gbFiltro = Add<web::Panel>("gbFiltro");
  gbFiltro->SetTitle("Filtros");
  auto linha = [this](const char* nome) { return gbFiltro->Add<web::Panel>(nome, web::Panel::Direction::kRow); };
  // The combo is returned with its items but without a selection made here.
  auto combo = [](web::Panel* p, const char* nome, std::vector<std::string> itens) {
    auto* c = p->Add<web::ComboBox>(nome);
    c->SetItems(std::move(itens));
    return c;
  };

  // l is moved on to the next row by each call of linha, so a row's controls must be added before
  // the next call.
  auto* l = linha("pnMatricula");
  cbNMATRICULA = l->Add<web::CheckBox>("cbNMATRICULA", "Matrícula");
  edNMATRICULA_DE = l->Add<web::Edit>("edNMATRICULA_DE");
  l->Add<web::Label>("lblMatriculaA", "a");
  edNMATRICULA_ATE = l->Add<web::Edit>("edNMATRICULA_ATE");
  l = linha("pnIdade");
  cbIDADE = l->Add<web::CheckBox>("cbIDADE", "Pacientes com idade");
  cmbIDADE_DE = combo(l, "cmbIDADE_DE", Numeros(0, 130));
  l->Add<web::Label>("lblIdadeA", "a");
  cmbIDADE_ATE = combo(l, "cmbIDADE_ATE", Numeros(0, 130));
  l = linha("pnMes");
  cbMES = l->Add<web::CheckBox>("cbMES", "Pacientes nascidas no mês");
  cmbMES_DE = combo(l, "cmbMES_DE", Numeros(1, 12));
  l->Add<web::Label>("lblMesA", "a");
  cmbMES_ATE = combo(l, "cmbMES_ATE", Numeros(1, 12));
  l = linha("pnLetra");
  cbLETRA = l->Add<web::CheckBox>("cbLETRA", "Pacientes com nome da letra");
  cmbLETRA_DE = combo(l, "cmbLETRA_DE", Letras());
  l->Add<web::Label>("lblLetraA", "a");
  cmbLETRA_ATE = combo(l, "cmbLETRA_ATE", Letras());
  l = linha("pnSetor");
  cbSETOR = l->Add<web::CheckBox>("cbSETOR", "Pacientes por Setor");
  // l is captured by value, so this helper must be created after l points at pnSetor; created
  // earlier, it would put the six boxes into another row.
  auto setor = [l](const char* nome, const char* mascara, int tamanho) {
    auto* e = l->Add<web::Edit>(nome);
    e->SetMask(mascara);
    e->SetMaxLength(tamanho);
    return e;
  };
  l->Add<web::Label>("lblSegmento", "Segmento");
  edSEGMENTO_DE = setor("edSEGMENTO_DE", "99", 2);
  edSEGMENTO_ATE = setor("edSEGMENTO_ATE", "99", 2);
  l->Add<web::Label>("lblArea", "Área");
  edAREA_DE = setor("edAREA_DE", "9999", 4);
  edAREA_ATE = setor("edAREA_ATE", "9999", 4);
  l->Add<web::Label>("lblMicro", "Micro");
  edMICRO_DE = setor("edMICRO_DE", "99", 2);
  edMICRO_ATE = setor("edMICRO_ATE", "99", 2);

  l = linha("pnListas");
  l->Add<web::Label>("lblSexo", "Sexo");
  // The texts of these four lists are passed on as they stand in TEscolhasRelPacientes, so
  // rewording an item also changes the value MontaFiltroRelPacientes receives.
  cmbSEXO = combo(l, "cmbSEXO", {"Todos", "M", "F"});
  l->Add<web::Label>("lblSituacao", "Situação");
  cmbSITUACAO = combo(l, "cmbSITUACAO", {"Todos", "Ativos", "Inativos"});
  l->Add<web::Label>("lblObito", "Óbito");
  cmbOBITO = combo(l, "cmbOBITO", {"Todos", "Vivos", "Mortos"});
  l->Add<web::Label>("lblTipo", "Tipo");
  cmbTIPO = combo(l, "cmbTIPO", {"Todos", "Residente", "Flutuante"});
  l = linha("pnSaude");
  cbMENTAL = l->Add<web::CheckBox>("cbMENTAL", "Transtorno Mental");
  cbGESTANTE = l->Add<web::CheckBox>("cbGESTANTE", "Gestantes");
  cbDIABETICO = l->Add<web::CheckBox>("cbDIABETICO", "Diabetes");
  cbINSULINA = l->Add<web::CheckBox>("cbINSULINA", "Insulinodependente");
  cbHIPERTENSO = l->Add<web::CheckBox>("cbHIPERTENSO", "Hipertensos");

  auto* todos = Add<web::Panel>("pnTodos", web::Panel::Direction::kRow);
  cbTODOS = todos->Add<web::CheckBox>("cbTODOS", "TODOS OS PACIENTES");
  cbFILTRO_AVANCADO = todos->Add<web::CheckBox>("cbFILTRO_AVANCADO", "Filtro Avançado:");
  lbFiltro_Avancado = todos->Add<web::Label>("lbFiltro_Avancado", kSemFiltroAvancado);

  auto* modelo = Add<web::Panel>("pnModelo", web::Panel::Direction::kRow);
  modelo->Add<web::Label>("lblOrdem", "Ordem de Impressão:");
  cmbORDEM = modelo->Add<web::ComboBox>("cmbORDEM");
  // Positions matter here: Imprime hands the index to MontaSQLRelPacientes, and cmbMODELOChange
  // forces 0 (number) or 4 (address) for some models. Reordering the items means changing those
  // places too.
  cmbORDEM->SetItems({"Matrícula do Paciente", "Nome do Paciente", "Segmento/Área/Microárea/Família",
                      "Idade do Paciente", "Endereço do Paciente", "Bairro do Paciente", "Data de Óbito"});
  cmbORDEM->SetItemIndex(1);
  modelo->Add<web::Label>("lblModelo", "Escolha o Modelo do Relatório:");
  cmbMODELO = modelo->Add<web::ComboBox>("cmbMODELO");
  std::vector<std::string> modelos;
  // Filled in table order, so the combo's index is also the index into ModelosRelPacientes.
  for (const TModeloRelPacientes& m : ModelosRelPacientes()) modelos.emplace_back(m.texto);
  cmbMODELO->SetItems(std::move(modelos));

  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  btnImprimir = rodape->Add<web::Button>("btnImprimir", "Imprimir");
  btnImprimir->SetWaitText("Aguarde imprimindo....");
  btnLayout = rodape->Add<web::Button>("btnLayout", "Layout");
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");

  // Ties each range box to the inputs it governs. The start-up state, cbFaixaClick, cbTODOSClick
  // and the check for important filters all work from this list, so a new range has to be entered
  // here to take part in them.
  faixas_ = {{cbNMATRICULA, {edNMATRICULA_DE, edNMATRICULA_ATE}},
             {cbIDADE, {cmbIDADE_DE, cmbIDADE_ATE}},
             {cbMES, {cmbMES_DE, cmbMES_ATE}},
             {cbLETRA, {cmbLETRA_DE, cmbLETRA_ATE}},
             {cbSETOR, {edSEGMENTO_DE, edSEGMENTO_ATE, edAREA_DE, edAREA_ATE, edMICRO_DE, edMICRO_ATE}}};
  for (Faixa& f : faixas_) {
    for (web::InputControl* c : f.controles) {
      c->SetEnabled(false);
      c->SetColor(kFaceBotaoRelPacientes);
    }
    // The handler keeps a copy of the checkbox pointer, not the loop reference, so it does not
    // depend on the vector's storage.
    f.caixa->OnClick = [this, caixa = f.caixa] { cbFaixaClick(caixa); };
  }

  // The reports read the list, the institution header and its coat of arms.
  Tdm& d = dm();
  // The form owns the three pipelines; the reports and dono_ receive plain pointers to them. The
  // name "Rel" here is the one used in SetPipeline below.
  ppRel_ = std::make_unique<report::DataSetPipeline>(cdsRel, "ppRel", "Rel", "frmRel_Pacientes",
                                                      report::OwnerKind::Form);
  ppCab_ = std::make_unique<report::DataSetPipeline>(d.cdsCliente, "ppCabecalho", "CabMunicipio", "dm",
                                                      report::OwnerKind::DataModule);
  ppLogo_ = std::make_unique<report::DataSetPipeline>(d.cdsLogo, "ppLogo", "Logotipo", "dm",
                                                       report::OwnerKind::DataModule);
  for (TRelatorioPadrao* r : {&RP_1, &RP_2, &RP_4, &RP_5}) {
    r->Relatorio.SetPipeline("Rel", ppRel_.get());
    r->Relatorio.SetPipeline("CabMunicipio", ppCab_.get());
    r->Relatorio.SetPipeline("Logotipo", ppLogo_.get());
    // The age as text, nothing when it is unknown.
    r->Relatorio.OnComponent("varIdade", report::ComponentEvent::OnCalc, [](report::EventArgs& a) {
      const report::Value idade = a.Field("IDADE");
      *a.value = idade.IsNull() ? report::Value(std::string()) : report::Value(idade.AsString());
    });
  }
  dono_.Nome = "frmRel_Pacientes";
  dono_.Tipo = report::OwnerKind::Form;
  // Just the list pipeline is named, because the other two were created with the data module as
  // their owner.
  dono_.Pipelines = {ppRel_.get()};
  dono_.Relatorios = {&RP_1.Relatorio, &RP_2.Relatorio, &RP_4.Relatorio, &RP_5.Relatorio};

  // Fills the field that AbreRel adds for the filtered models. A missing birth date gives an empty
  // text instead of an age; otherwise both dates go to IdadeExtenso as Brazilian-format text.
  cdsRel.OnCalcFields = [](data::TClientDataSet& ds) {
    const data::TField& nasc = ds.FieldByName("DATANASCIMENTO");
    ds.FieldByName("IDADE_DETALHADA")
        .SetAsString(nasc.IsNull() ? "" : IdadeExtenso(Hoje().FormatBR(), nasc.AsDate().FormatBR()));
  };

  cbTODOS->OnClick = [this] { cbTODOSClick(); };
  cmbMODELO->OnChange = [this] { cmbMODELOChange(); };
  cbFILTRO_AVANCADO->OnClick = [this] { cbFILTRO_AVANCADOClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnLayout->OnClick = [this] { btnLayoutClick(); };
  OnShow = [this] { UniFormShow(); };
}

TfrmRel_Pacientes::~TfrmRel_Pacientes() = default;

// Model 0 and any index outside 1 to 4, including -1 for no selection, fall to RP_1.
TRelatorioPadrao& TfrmRel_Pacientes::RelatorioModelo(int modelo) {
  switch (modelo) {
    case 1:
      return RP_2;
    case 2:
      return RP_5;
    case 3:
    case 4:
      return RP_4;
    default:
      return RP_1;
  }
}

// Runs on each show and returns to model 0. The change handler is called directly, so the enabled
// controls match that model whether or not SetItemIndex raises the event.
void TfrmRel_Pacientes::UniFormShow() {
  for (TRelatorioPadrao* r : {&RP_1, &RP_2, &RP_4, &RP_5}) r->SalvaPadrao();
  cmbMODELO->SetItemIndex(0);
  cmbMODELOChange();
}

// Finds the range by comparing checkbox pointers; a box that is not in faixas_ has no effect.
void TfrmRel_Pacientes::cbFaixaClick(web::CheckBox* caixa) {
  for (Faixa& f : faixas_) {
    if (f.caixa != caixa) continue;
    const bool on = caixa->Checked();
    for (web::InputControl* c : f.controles) {
      c->SetEnabled(on);
      c->SetColor(on ? kBrancoRelPacientes : kFaceBotaoRelPacientes);
      // Values are cleared only when the box is unticked; ticking it leaves the inputs as they
      // are.
      if (on) continue;
      // The list holds the common base type, so the casts pick the right way to empty each
      // control: no text for an edit, index -1 for a combo.
      if (auto* e = dynamic_cast<web::Edit*>(c)) e->SetText("");
      if (auto* cb = dynamic_cast<web::ComboBox*>(c)) cb->SetItemIndex(-1);
    }
  }
}

void TfrmRel_Pacientes::cbTODOSClick() {
  const bool todos = cbTODOS->Checked();
  if (todos) {
    for (Faixa& f : faixas_) {
      f.caixa->SetChecked(false);
      // Called by hand after unticking, so the range's inputs are emptied and greyed as if the
      // user had clicked the box.
      cbFaixaClick(f.caixa);
    }
    for (web::CheckBox* c : {cbMENTAL, cbGESTANTE, cbDIABETICO, cbINSULINA, cbHIPERTENSO}) c->SetChecked(false);
  }
  // Gives back the checkboxes but not their inputs, which stay disabled until the range is ticked
  // and cbFaixaClick runs.
  for (Faixa& f : faixas_) f.caixa->SetEnabled(!todos);
  // The element type is spelled out because the list mixes CheckBox and ComboBox pointers, from
  // which no common type can be deduced.
  for (web::InputControl* c : std::initializer_list<web::InputControl*>{
           cbMENTAL, cbGESTANTE, cbDIABETICO, cbINSULINA, cbHIPERTENSO, cmbSEXO, cmbSITUACAO, cmbOBITO, cmbTIPO})
    c->SetEnabled(!todos);
}

void TfrmRel_Pacientes::cmbMODELOChange() {
  const int modelo = cmbMODELO->ItemIndex();
  // Models 3 and up lock the form: "all patients" is ticked, the filter group and the advanced
  // filter are switched off, and the order is fixed at index 0.
  if (modelo >= 3) {
    cbTODOS->SetChecked(true);
    cbTODOSClick();
    gbFiltro->SetEnabled(false);
    cbFILTRO_AVANCADO->SetChecked(false);
    cbFILTRO_AVANCADO->SetEnabled(false);
    // Restoring the marker text matters beyond the display, since Imprime looks at this caption
    // and not at the checkbox.
    lbFiltro_Avancado->SetCaption(kSemFiltroAvancado);
    lbFiltro_Avancado->SetEnabled(false);
    cmbORDEM->SetItemIndex(0);
    cmbORDEM->SetEnabled(false);
    return;
  }
  gbFiltro->SetEnabled(true);
  cbFILTRO_AVANCADO->SetEnabled(true);
  lbFiltro_Avancado->SetEnabled(true);
  // Model 2 is tied to the address order, index 4; models 0 and 1 leave the order to the user and
  // keep the index currently selected.
  if (modelo == 2) {
    cmbORDEM->SetItemIndex(4);
    cmbORDEM->SetEnabled(false);
  } else {
    cmbORDEM->SetEnabled(true);
  }
}

void TfrmRel_Pacientes::cbFILTRO_AVANCADOClick() {
  if (!cbFILTRO_AVANCADO->Checked()) {
    lbFiltro_Avancado->SetCaption(kSemFiltroAvancado);
    return;
  }
  TfrmFiltro_Avancado& f = frmFiltro_Avancado();
  // The table must be set before the dialog opens, as the form instance is obtained from a
  // function and not created for this call.
  f.Tabela = "CADSOCIAL";
  f.ShowModal();
  // The dialog's result is not consulted: the lines it holds afterwards decide. No lines brings
  // the marker caption back, which means no advanced filter.
  const std::string linhas = f.TextoLinhas();
  lbFiltro_Avancado->SetCaption(linhas.empty() ? kSemFiltroAvancado : linhas);
}

// Reads the query into a temporary dataset, then rebuilds the fields of cdsRel, because the
// columns left from an earlier model may differ from those of this query.
void TfrmRel_Pacientes::AbreRel(const std::string& sql, std::vector<data::TParam> params, bool idade_detalhada) {
  data::TClientDataSet leitura("cdsLeitura");
  dm().AbreConsulta(leitura, sql, std::move(params));
  // The fields of this query: every column, and the detailed age for models 0 to 2.
  cdsRel.Close();
  while (cdsRel.FieldCount() > 0) cdsRel.RemoveField(cdsRel.Fields(cdsRel.FieldCount() - 1));
  cdsRel.FieldDefs = leitura.FieldDefs;
  // The duplicate models pass false, so their rows carry no IDADE_DETALHADA.
  if (idade_detalhada) {
    TClasse_Base::AddFields(cdsRel);
    TClasse_Base::AddFieldsCalculated(cdsRel, "IDADE_DETALHADA", data::FieldType::String, 30);
  }
  // The rows read are taken over, not copied again.
  cdsRel.CloneCursor(leitura);
}

void TfrmRel_Pacientes::Imprime() {
  // No selection (-1) is treated as model 0, which keeps the table lookup below in range.
  const int modelo = std::max(0, cmbMODELO->ItemIndex());
  const TModeloRelPacientes& m = ModelosRelPacientes()[modelo];
  Tdm& d = dm();
  const Date hoje = Hoje();
  std::vector<std::string> descricoes;
  if (m.duplicados) {
    // The duplicate queries ignore the filters; the flag tells model 4 from model 3, and today's
    // date is their sole parameter.
    AbreRel(SQLDuplicados(modelo == 4), {{"HOJE", hoje}}, false);
  } else {
    TEscolhasRelPacientes e;
    e.sexo = cmbSEXO->Text();
    e.situacao = cmbSITUACAO->Text();
    e.obito = cmbOBITO->Text();
    e.tipo = cmbTIPO->Text();
    // An unticked range stays unset in e, which is how the filter builder can tell "not chosen"
    // from "chosen but left empty".
    if (cbNMATRICULA->Checked()) e.matricula = TFaixaEscolhida{edNMATRICULA_DE->Text(), edNMATRICULA_ATE->Text()};
    if (cbIDADE->Checked()) e.idade = TFaixaEscolhida{cmbIDADE_DE->Text(), cmbIDADE_ATE->Text()};
    if (cbMES->Checked()) e.mes = TFaixaEscolhida{cmbMES_DE->Text(), cmbMES_ATE->Text()};
    if (cbLETRA->Checked()) e.letra = TFaixaEscolhida{cmbLETRA_DE->Text(), cmbLETRA_ATE->Text()};
    // The territory works differently: one flag covers three ranges, and their texts are copied
    // even when the box is unticked, in which case cbFaixaClick has emptied them.
    e.setor = cbSETOR->Checked();
    e.segmento = {edSEGMENTO_DE->Text(), edSEGMENTO_ATE->Text()};
    e.area = {edAREA_DE->Text(), edAREA_ATE->Text()};
    e.microarea = {edMICRO_DE->Text(), edMICRO_ATE->Text()};
    e.diabetico = cbDIABETICO->Checked();
    e.insulina = cbINSULINA->Checked();
    e.hipertenso = cbHIPERTENSO->Checked();
    e.mental = cbMENTAL->Checked();
    e.gestante = cbGESTANTE->Checked();
    TFiltroRelPacientes f = MontaFiltroRelPacientes(e, hoje);
    // A rejected choice ends here, before any query runs.
    if (!f.erro.empty()) {
      MostraMensagem(f.erro, 2);
      return;
    }
    const bool avancado = lbFiltro_Avancado->Caption() != kSemFiltroAvancado;
    const std::string sql = MontaSQLRelPacientes(
        f, avancado ? frmFiltro_Avancado().Condicoes() : std::vector<TCondicaoAvancada>{}, modelo,
        cmbORDEM->ItemIndex());
    f.params.push_back({"HOJE", hoje});
    // Without an active cdsUA the unit parameter is sent as 0.
    f.params.push_back({"CD_UNIDADE", d.cdsUA.Active() ? d.cdsUA.FieldByName("CD_UNIDADE").AsInteger() : 0});
    AbreRel(sql, std::move(f.params), true);
    descricoes = std::move(f.descricoes);
  }
  // In layout mode the job is done once the rows are loaded. This test comes before the empty
  // check, so the layout can be opened on an empty list without a message.
  if (cdsRel.Tag == 1) return;
  if (cdsRel.IsEmpty()) {
    MostraMensagem("Nada a imprimir", 2);
    return;
  }
  // The institution header is loaded when it is not open yet; together with the logo it feeds the
  // ppCab_ and ppLogo_ pipelines, so both must be ready before printing.
  if (!d.cdsCliente.Active()) d.CarregaCliente();
  d.AbreLogo();
  TRelatorioPadrao& r = RelatorioModelo(modelo);
  // The layout is loaded before lblFiltro is looked up, so the caption lands on the layout that
  // gets printed. The lookup may find nothing, and the filter line is then left out.
  r.CarregaLayout();
  if (!m.duplicados)
    if (report::Component* c = r.Relatorio.FindComponent("lblFiltro")) c->caption = LinhaFiltro(descricoes);
  GerarImpressao(m.titulo_impressao, r.Relatorio);
}

// Serves both the print button and the callback of the layout manager; in the second case, with
// Tag at 1, no questions are asked.
void TfrmRel_Pacientes::btnImprimirClick() {
  const int modelo = cmbMODELO->ItemIndex();
  if (cdsRel.Tag != 1) {
    if (cbTODOS->Checked() &&
        MostraPergunta("Você optou por imprimir uma listagem com TODOS os pacientes cadastrados no sistema!\r\r"
                       "Essa operação pode demorar alguns minutos.\r\rDeseja realmente continuar?",
                       3, 3, false) != web::mrYes)
      return;
    // Only the range boxes and the advanced filter count as important. Ticking just "Gestantes",
    // for example, leaves this false, and models 0 to 2 ask for confirmation.
    bool importante = false;
    for (Faixa& f : faixas_) importante = importante || f.caixa->Checked();
    importante = importante || cbFILTRO_AVANCADO->Checked();
    if (!importante && modelo <= 2 &&
        MostraPergunta("Você não escolheu nenhum filtro importante!\r\rEssa operação pode demorar alguns minutos."
                       "\r\rDeseja continuar mesmo assim?",
                       3, 3, false) != web::mrYes)
      return;
  }
  try {
    Imprime();
  } catch (...) {
    // In layout mode the rows are left open, because the guard in btnLayoutClick closes them
    // later.
    if (cdsRel.Tag != 1) cdsRel.Close();
    throw;
  }
  if (cdsRel.Tag != 1) cdsRel.Close();
}

void TfrmRel_Pacientes::btnLayoutClick() {
  TRelatorioPadrao& r = RelatorioModelo(std::max(0, cmbMODELO->ItemIndex()));
  // Holds layout mode for the lifetime of this object. The destructor closes cdsRel and resets Tag
  // even if the manager throws, so a later print is not mistaken for a layout run.
  struct Modo {
    data::TClientDataSet& cds;
    explicit Modo(data::TClientDataSet& c) : cds(c) { cds.Tag = 1; }
    ~Modo() {
      cds.Close();
      cds.Tag = 0;
    }
  } modo(cdsRel);
  // The manager gets the data through the callback, which runs the normal print path with Tag at
  // 1.
  r.AbreGerenciador(dono_, [this] { btnImprimirClick(); });
}

}  // namespace orv
