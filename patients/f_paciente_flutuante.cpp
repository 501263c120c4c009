/*
 * Runs the registration form for floating patients, with a search tab whose list feeds a record
 * tab. Moving in cdsLista makes CarregaPaciente open that patient in dm().cdsFlutuante, the shared
 * dataset to which the record boxes are bound. Inserir and Alterar put that dataset in edit,
 * Salvar posts it and sends it to the database, and Cancelar closes it and reads the selected
 * patient again. While an edit is open the list cannot replace the record, and inclusao_ tells a
 * new row from a changed one for the rights, the duplicate checks and the unit that is stamped.
 */
#include "patients/f_paciente_flutuante.h"

#include <vector>

#include "billing/u_dm_listas.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_raca.h"
#include "model/u_classe_ruas.h"
#include "patients/f_paciente.h"
#include "patients/f_paciente_historico_fichas.h"
#include "patients/f_paciente_historico_produtos.h"
#include "patients/f_pesquisa_paciente.h"
#include "patients/f_rel_paciente_identificacao.h"
#include "patients/f_rel_pacientes.h"
#include "patients/u_campos_paciente.h"
#include "patients/u_importa_cns.h"
#include "patients/u_pesquisa_paciente.h"
#include "patients/u_verifica_paciente.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "platform/web/vantarel_controls.h"
#include "shell/u_change_principal.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_municipios.h"
#include "tables/f_pesquisa_bairro.h"
#include "tables/f_pesquisa_logradouro.h"

namespace orv {
namespace {

// Message kinds for MostraMensagem.
constexpr int kAlertaPacienteFlutuante = 0, kErroPacienteFlutuante = 1, kInformacaoPacienteFlutuante = 2;
// The answer of MostraPergunta that counts as yes; any other result leaves the action undone.
constexpr int kSimPacienteFlutuante = 6;
// Key of this form for its configuration and for the INC, ALT and EXC rights. The move to the
// patient register is checked against the key of that form instead.
constexpr const char* kOpcaoFlutuante = "Cad_Pacientes_Flutuante";

using T = TTipoCaixa;

const std::vector<TItemCombo> kSexoPacienteFlutuante = {{"M", "M"}, {"F", "F"}};

// The record's boxes, in their order on the tab.
const std::vector<TCaixaPaciente> kCaixasFlutuante = {
    {"", "dbeNOME", "Nome", "NOME"},
    {"", "dbcSEXO", "Sexo", "SEXO", T::Combo, kSexoPacienteFlutuante},
    {"", "dbeDATANASCIMENTO", "Nascimento", "DATANASCIMENTO", T::Data},
    {"", "dbeNCARTAO", "Nº Cartão SUS", "NCARTAO"},
    {"", "dbeRG", "RG (Identidade)", "RG"},
    {"", "dbeUFRG", "UF", "UFRG"},
    {"", "dbeCPF", "CPF", "CPF"},
    {"", "dbeCELULAR", "Fone Celular", "CELULAR"},
    {"", "dbeFONE", "Fone Residencial", "FONE"},
    {"", "dblCD_RACA", "Raça/Cor", "CD_RACA", T::Lista, {}, "cdsLisRaca", "RACA", "CD_RACA"},
    {"", "dbeCD_LOGRADOURO", "Logradouro", "CD_LOGRADOURO", T::ComoDigitado},
    {"", "dbeENDERECO", "", "ENDERECO"},
    {"", "dbeNUMERO", "Número", "NUMERO"},
    {"", "dbeCOMPLEMENTO", "Complemento", "COMPLEMENTO"},
    {"", "dbeCD_BAIRRO", "Bairro", "CD_BAIRRO"},
    {"", "dbeBAIRRO", "", "BAIRRO", T::Descricao},
    {"", "dbeCEP", "CEP", "CEP"},
    {"", "dbeCD_MUNICIPIO", "Município", "CD_MUNICIPIO"},
    {"", "dbeMUNICIPIO", "", "MUNICIPIO", T::Descricao},
    {"", "dbeUF", "", "UF", T::Descricao},
    {"", "dbePAI", "Nome do Pai", "PAI"},
    {"", "dbeMAE", "Nome da Mãe", "MAE"},
    {"", "dbePROFISSAO", "Profissão", "PROFISSAO"},
    {"", "dbeEMPRESA", "Empresa", "EMPRESA"},
    {"", "dbeEMPRESA_FONE", "Telefone/Fax Empresa", "EMPRESA_FONE"},
    {"", "dbmALERTA", "Observações", "ALERTA", T::Memo},
};

}  // namespace

// One instance per session, so filters, list and flags outlive a closing; UniFormShow clears them
// at each showing.
TfrmPaciente_Flutuante& frmPaciente_Flutuante() { return web::Session::Current().Single<TfrmPaciente_Flutuante>(); }

// The order matters: MontaCadastro fills caixas_, and LigaSaidas looks the boxes up there and
// dereferences them at once, so it has to come after.
TfrmPaciente_Flutuante::TfrmPaciente_Flutuante() : web::Form("frmPaciente_Flutuante") {
  SetCaption(".: Cadastro de População Flutuante");
  SetWidth(980);
  SetHeight(640);

  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnIncluir = pnTopo->Add<web::Button>("btnIncluir", "Inserir");
  btnAlterar = pnTopo->Add<web::Button>("btnAlterar", "Alterar");
  btnExcluir = pnTopo->Add<web::Button>("btnExcluir", "Excluir");
  btnPaciente = pnTopo->Add<web::Button>("btnPaciente", "&Paciente");
  btnImprimir = pnTopo->Add<web::MenuButton>("btnImprimir", "Imprimir");
  // The captions double as action names: AcaoSelecionado compares this text, so a caption changed
  // here must be changed there too.
  for (const char* item : {"Listagem", "Etiqueta"}) btnImprimir->Add(item);
  btnImprimir->ItemsChanged();
  btnHistorico = pnTopo->Add<web::MenuButton>("btnHistorico", "Historico");
  for (const char* item : {"Atendimentos", "Medicamentos"}) btnHistorico->Add(item);
  btnHistorico->ItemsChanged();
  btnSair = pnTopo->Add<web::Button>("btnSair", "Sair");

  pgcPrincipal = Add<web::PageControl>("pgcPrincipal");
  tsCadastro = pgcPrincipal->AddPage("tsCadastro", "   Cadastro   ");
  tsVisualizar = pgcPrincipal->AddPage("tsVisualizar", "   Visualizar   ");
  MontaCadastro();
  MontaVisualizar();

  auto* pnRodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  // lblRegistro is passed by reference and set by the call; the lambda reads it through this only
  // when a button is pressed, by which time it points to the label.
  pnNavegar = BarraNavegacaoPaciente(pnRodape, [this](int passo) { NavegaLista(cdsLista, passo, *lblRegistro); }, lblRegistro);
  btnSalvar = pnRodape->Add<web::Button>("btnSalvar", "Salvar");
  btnSalvar->SetWaitText("Aguarde ...");
  btnCancelar = pnRodape->Add<web::Button>("btnCancelar", "Cancelar");

  btnIncluir->OnClick = [this] { btnIncluirClick(); };
  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnPaciente->OnClick = [this] { btnPacienteClick(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnSair->OnClick = [this] { Close(); };
  btnImprimir->OnItemClick = [this](web::MenuItem& item) { AcaoSelecionado(item.Caption()); };
  btnHistorico->OnItemClick = [this](web::MenuItem& item) { AcaoSelecionado(item.Caption()); };

  LigaSaidas();
  OnShow = [this] { UniFormShow(); };
}

// Gives nullptr for an unknown name, but the callers here use the result unchecked, so each name
// they pass must exist in kCaixasFlutuante.
web::Control* TfrmPaciente_Flutuante::Caixa(const std::string& nome) const {
  auto it = caixas_.find(nome);
  return it == caixas_.end() ? nullptr : it->second;
}

void TfrmPaciente_Flutuante::MontaCadastro() {
  data::TClientDataSet& registro = dm().cdsFlutuante;
  auto* pnDados = tsCadastro->Add<web::Panel>("pnDados", web::Panel::Direction::kRow);
  pnDados->SetTitle("Dados do Paciente");
  pnDados->Add<web::Label>("lblNMATRICULA", "Matrícula:");
  dbeNMATRICULA = pnDados->Add<TDBEditTeclas>("dbeNMATRICULA", std::vector<std::string>{"F3"});
  dbeNMATRICULA->SetField(web::DataField(registro, "NMATRICULA"));
  dbeNMATRICULA->SetTag(2);
  // F3 in the number box asks to renumber the patient; edMatriculaF3 ignores it unless a new row
  // is being edited.
  dbeNMATRICULA->OnKey = [this](const std::string&) { edMatriculaF3(); };
  dbxATIVO = pnDados->Add<web::DBCheckBox>("dbxATIVO");
  dbxATIVO->SetCaption("Ativo");
  dbxATIVO->SetValues("T", "F");
  dbxATIVO->SetField(web::DataField(registro, "ATIVO"));
  // The table drives the tab: its order is the order on the panel, and its names become the keys
  // that Caixa searches.
  for (const TCaixaPaciente& c : kCaixasFlutuante) caixas_[c.Nome] = CriaCaixaPaciente(pnDados, c, registro);
  // The casts to web::Edit are unchecked, so these two entries must keep a box type derived from
  // it; another type would give a null pointer here.
  dynamic_cast<web::Edit*>(Caixa("dbeCPF"))->SetMask("999.999.999-99");
  dynamic_cast<web::Edit*>(Caixa("dbeCEP"))->SetMask("99.999-999");
  Caixa("dbeNOME")->AddCls("orv-bold");
  lblBairro = pnDados->Add<web::Label>("lblBairro", "");
  btnBuscaLogradouro = pnDados->Add<web::Button>("btnBuscaLogradouro", "...");
  btnBuscaBairro = pnDados->Add<web::Button>("btnBuscaBairro", "...");
  btnBuscaMunicipio = pnDados->Add<web::Button>("btnBuscaMunicipio", "...");
  btnBuscaPacienteCNS = pnDados->Add<web::Button>("btnBuscaPacienteCNS", "CNS");
  btnBuscaPacienteCNS->SetHint("Buscar na Base Nacional do Cartão SUS - Requer conexão com internet");
  btnBuscaPacienteCNS->OnClick = [this] { btnBuscaPacienteCNSClick(); };

  // Closing the picker without OK, or with no rows, leaves the record untouched. EditaDataSet
  // comes just before the write, so a cancelled choice does not start an edit.
  btnBuscaBairro->OnClick = [this] {
    data::TClientDataSet& r = dm().cdsFlutuante;
    if (!r.Active()) return;
    TfrmPesq_Bairro& f = frmPesq_Bairro();
    if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
    EditaDataSet(r);
    r.FieldByName("CD_BAIRRO").SetValue(f.cdsPesquisa.FieldByName("CD_BAIRRO").Value());
  };
  // Only the code is written here. CD_LOGRADOURO has no OnChange rule, so the address follows when
  // the street box is left; that is why the focus is put there before the picker opens.
  btnBuscaLogradouro->OnClick = [this] {
    data::TClientDataSet& r = dm().cdsFlutuante;
    Caixa("dbeCD_LOGRADOURO")->SetFocus();
    if (!r.Active()) return;
    TfrmPesq_Logradouro& f = frmPesq_Logradouro();
    if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
    EditaDataSet(r);
    r.FieldByName("CD_LOGRADOURO").SetValue(f.cdsPesquisa.FieldByName("CD_LOGRADOURO").Value());
  };
  btnBuscaMunicipio->OnClick = [this] {
    data::TClientDataSet& r = dm().cdsFlutuante;
    Caixa("dbeCD_MUNICIPIO")->SetFocus();
    if (!r.Active()) return;
    // PesquisaCampo is handed the field itself, so the record is put in edit before the search and
    // not after a choice, unlike the two pickers above.
    EditaDataSet(r);
    PesquisaCampo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", r.FieldByName("CD_MUNICIPIO"),
                  ClasseFormulario<TfrmMunicipios>("TfrmMunicipios"));
  };
}

void TfrmPaciente_Flutuante::MontaVisualizar() {
  auto* pnFiltros = tsVisualizar->Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  auto filtro = [&](const char* nome, const char* rotulo) {
    auto* e = pnFiltros->Add<web::Edit>(nome);
    e->SetFieldLabel(rotulo);
    e->AddCls("orv-upper");
    e->SetTag(3);
    return e;
  };
  edPaciente = filtro("edPaciente", "Matrícula");
  btnPesquisa_Matricula = pnFiltros->Add<web::Button>("btnPesquisa_Matricula", "...");
  btnPesquisa_Matricula->SetHint("Busca Avançada");
  edNome = filtro("edNome", "Nome");
  edNascimento = filtro("edNascimento", "Nascimento");
  AplicaMascaraCliente(edNascimento, "99/99/9999");
  btnPesquisa = pnFiltros->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");

  dbgLista = tsVisualizar->Add<web::DBGrid>("dbgLista");
  dbgLista->SetReadOnly(true);
  const std::pair<const char*, const char*> colunas[] = {{"NMATRICULA", "Código"}, {"NOME", "Nome"},
                                                         {"DATANASCIMENTO", "Nascimento"}, {"RG", "RG"},
                                                         {"ENDERECO", "Endereço"}, {"NUMERO", "Número"}};
  for (const auto& [campo, titulo] : colunas) dbgLista->AddColumn(campo, titulo).Sortable = true;
  dbgLista->SetDataSet(&cdsLista);
  dbgLista->OnDblClick = [this] { pgcPrincipal->SetActivePage(tsCadastro); };
  // This is the link between the tabs: each move in the list, by grid or navigation bar, opens the
  // record of the new row.
  cdsLista.AfterScroll = [this](data::TClientDataSet&) { CarregaPaciente(); };

  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  edNome->OnEnterKey = [this] { btnPesquisaClick(); };
  // A changed number closes the list, so rows found for the previous number do not stay on screen
  // beside the new one.
  edPaciente->OnChange = [this] {
    if (cdsLista.Active()) cdsLista.Close();
  };
  // Leaving the box with a number clears the other two filters and searches at once;
  // btnPesquisaClick would ignore them anyway when a number is present.
  edPaciente->OnExit = [this] {
    if (IsBlank(edPaciente->Text())) return;
    edNome->SetText("");
    edNascimento->SetText("");
    btnPesquisaClick();
  };
  btnPesquisa_Matricula->OnClick = [this] {
    TfrmPesq_Paciente& f = frmPesq_Paciente();
    // The search form is shared, so its buttons for creating patients, the record sheet and
    // changing the chart number are hidden and it serves here only to choose.
    for (web::Button* b : {f.btnNovo, f.btnNovoFlutuante, f.btnFichaCadastral, f.btnTrocarProntuario}) b->SetVisible(false);
    if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty()) {
      // The chosen number still passes through this form's own search, so the floating-patients
      // query decides whether it is listed.
      edPaciente->SetText(f.cdsLista.FieldByName("NMATRICULA").AsString());
      btnPesquisaClick();
    } else {
      edNome->SetFocus();
    }
  };
}

// The member hides the free function of the same name, so orv:: is needed to reach it. The Active
// test comes first, so a closed dataset simply counts as not editing.
bool TfrmPaciente_Flutuante::Editando() const {
  const data::TClientDataSet& r = dm().cdsFlutuante;
  return r.Active() && orv::Editando(r);
}

// The lookups of the codes and the telephone rule, attached whenever the record is opened.
void TfrmPaciente_Flutuante::LigaRegrasCampos() {
  data::TClientDataSet& r = dm().cdsFlutuante;
  const std::pair<const char*, void (*)(data::TField&)> buscas[] = {
      {"CD_BAIRRO", &TChange_principal::CD_BAIRRO_OnChange},
      {"CD_MUNICIPIO", &TChange_principal::CD_MUNICIPIO_OnChange},
      {"CD_ETNIA", &TChange_principal::CD_ETNIA_OnChange},
      {"CD_CONVENIO", &TChange_principal::CD_CONVENIO_PAC_OnChange},
      {"CD_PLANO", &TChange_principal::CD_PLANO_OnChange}};
  // FindField gives null for a column the query does not return, and its rule is then skipped;
  // this lets the table name columns that have no box on this form, such as CD_ETNIA.
  for (const auto& [campo, regra] : buscas)
    if (data::TField* f = r.FindField(campo)) f->OnChange = regra;
  for (const char* campo : {"FONE", "FONE2", "CELULAR"})
    if (data::TField* f = r.FindField(campo)) f->OnSetText = &TChange_principal::CorrigeTELEFONE;
  // The street is looked up when its box is left (RegraLogradouro), with its number range.
  if (data::TField* f = r.FindField("CD_LOGRADOURO")) f->OnChange = nullptr;
}

// Attaches the checks that run when a box is left. They act only during an edit, so walking
// through the boxes of a loaded patient shows no message and changes nothing.
void TfrmPaciente_Flutuante::LigaSaidas() {
  auto saida = [this](const char* nome, std::function<void()> regra) {
    // The rule is captured by value because the parameter is gone when LigaSaidas returns, long
    // before the box is left.
    dynamic_cast<web::InputControl*>(Caixa(nome))->OnExit = [this, regra] {
      if (Editando()) regra();
    };
  };
  // Fetches the field at each call instead of keeping a reference, since the dataset is closed and
  // reopened between patients.
  auto campo = [](const char* c) -> data::TField& { return dm().cdsFlutuante.FieldByName(c); };

  saida("dbeNOME", [this, campo] {
    data::TField& nome = campo("NOME");
    const std::string texto = Trim(nome.AsString());
    // Written back only when trimming changed something, so leaving an already trimmed name does
    // not touch the field.
    if (texto != nome.AsString()) nome.SetAsString(texto);
    // Duplicates are searched for new patients only; when an existing one is altered, his own row
    // would be among the matches.
    if (!inclusao_ || texto.empty()) return;
    const data::TDataPacket achados = LeVerificacao(dm(), TVerificacao::Nome, dm().cdsFlutuante, true);
    if (achados.RowCount() > 0) MostraEncontrados(achados, nullptr, "Paciente(s) encontrado(s) com o mesmo Nome");
  });
  saida("dbeDATANASCIMENTO", [this, campo] {
    data::TField& nascimento = campo("DATANASCIMENTO");
    if (nascimento.IsNull()) return;
    const int idade = IdadeAnos(dm().Relogio().date.FormatBR(), nascimento.AsString());
    // Ages 0 to 100 pass. At 101, or with a negative age, the notice is shown and the duplicate
    // check is skipped, but the date stays as typed and the focus is not sent back.
    if (idade < 0 || idade > 100) {
      MostraMensagem("Verifique a data de nascimento do paciente! Idade: " + std::to_string(idade) + " anos",
                     kInformacaoPacienteFlutuante);
      return;
    }
    if (!inclusao_) return;
    const data::TDataPacket achados = LeVerificacao(dm(), TVerificacao::NomeNascimento, dm().cdsFlutuante, true);
    if (achados.RowCount() == 0) return;
    // Yes lists the matches; any other answer sends the focus on to the card number. Neither one
    // stops the registration.
    if (MostraPergunta("Já existe(m) paciente(s) cadastrada(s) com nome parecido e a mesma data de nascimento, deseja "
                       "visualizar?",
                       3, 3, false) == kSimPacienteFlutuante) {
      MostraEncontrados(achados, nullptr, "Paciente(s) encontrado(s) com nome parecido e a mesma data de nascimento");
    } else {
      Caixa("dbeNCARTAO")->SetFocus();
    }
  });
  // The third duplicate check waits for the mother's name because it compares first name, mother's
  // first name and birth date together.
  saida("dbeMAE", [this] {
    if (!inclusao_) return;
    const data::TDataPacket achados = LeVerificacao(dm(), TVerificacao::NomeMaeNascimento, dm().cdsFlutuante, true);
    if (achados.RowCount() > 0)
      MostraEncontrados(achados, nullptr,
                        "Paciente(s) encontrado(s) com as mesmas características (1º Nome, 1º Nome da Mãe e Dt.Nascto)");
  });
  saida("dbeNCARTAO", [this, campo] {
    const std::string cartao = campo("NCARTAO").AsString();
    // A blank card is accepted. Punctuation is removed before the check, so a number typed with
    // spaces or dots is judged by its digits.
    if (IsBlank(cartao) || ValidaCNS(ApenasNumeros(cartao))) return;
    MostraMensagem("Número cartão SUS inválido.", kErroPacienteFlutuante);
    Caixa("dbeNCARTAO")->SetFocus();
  });
  for (const char* fone : {"dbeCELULAR", "dbeFONE"}) {
    // The column name is the box name without its first three letters: "dbeCELULAR" gives
    // "CELULAR".
    const std::string coluna = std::string(fone).substr(3);
    // fone can be captured as a bare pointer because it points to a string literal, which lives as
    // long as the program.
    saida(fone, [this, coluna, fone] {
      data::TField& f = dm().cdsFlutuante.FieldByName(coluna);
      // An incomplete number is erased, not reported. The box text is then set from the field in
      // both cases, so the screen shows what the record really holds.
      if (TelefoneIncompleto(f.AsString())) f.Clear();
      DefineTextoCliente(Caixa(fone), f.AsString());
    });
  }
  saida("dbeCD_LOGRADOURO", [this] { RegraLogradouro(); });
  // The limits come from the last street lookup in RegraLogradouro; a number outside them brings
  // the focus back after NumeroNaFaixa has shown the range.
  saida("dbeNUMERO", [this, campo] {
    if (!NumeroNaFaixa(campo("NUMERO").AsString(), vNumInicial, vNumFinal)) Caixa("dbeNUMERO")->SetFocus();
  });
}

// Fills the address from the typed street code and keeps the street's number range for the house
// number check. The postal code rule runs last and so prevails over the street's own CEP: code
// 12345678 leaves CEP as 12345-678. A blank code changes nothing.
void TfrmPaciente_Flutuante::RegraLogradouro() {
  Tdm& d = dm();
  data::TClientDataSet& r = d.cdsFlutuante;
  const std::string codigo = Trim(r.FieldByName("CD_LOGRADOURO").AsString());
  if (codigo.empty()) return;
  // Text that is no number is looked up as -1 instead of throwing, so it is handled by the same
  // query and the same empty-result test as an unknown code.
  const std::optional<int> numero = TryStrToInt(codigo);
  d.AbreLeitor(d.cdsGet_Values, TRuas::Classe().Get_SQL(kSGBD, 2),
               {{"CD_LOGRADOURO", data::Variant(static_cast<int64_t>(numero.value_or(-1)))}});
  if (d.cdsGet_Values.IsEmpty()) {
    Tdm::FechaLeitor(d.cdsGet_Values);
    MostraMensagem("Código de logradouro inválido!", kAlertaPacienteFlutuante);
    // Calls the picker's handler directly, as if its button had been pressed. A code chosen there
    // is looked up when the street box is left again.
    btnBuscaLogradouro->OnClick();
    return;
  }
  // The row is copied so that the shared reader can be closed before the record is written: the
  // writes below touch CD_BAIRRO and CD_MUNICIPIO, whose fields carry lookup rules of their own.
  data::TClientDataSet rua;
  rua.SetData(d.cdsGet_Values.Data());
  Tdm::FechaLeitor(d.cdsGet_Values);
  const std::pair<const char*, const char*> copias[] = {{"NOME", "ENDERECO"}, {"CD_BAIRRO", "CD_BAIRRO"},
                                                        {"BAIRRO", "BAIRRO"},  {"CEP", "CEP"},
                                                        {"CD_MUNICIPIO", "CD_MUNICIPIO"}, {"MUNICIPIO", "MUNICIPIO"},
                                                        {"UF", "UF"}};
  for (const auto& [origem, destino] : copias) {
    const std::string valor = Trim(rua.FieldByName(origem).AsString());
    // Blank street columns are skipped, so a street without, say, a CEP keeps the one already in
    // the record.
    if (!valor.empty()) r.FieldByName(destino).SetAsString(valor);
  }
  // A missing limit opens its side of the range: with NR_INI null and NR_FIM 500 the pair is 0 and
  // 500, and with both null it is 0 and 99999.
  vNumInicial = rua.FieldByName("NR_INI").IsNull() ? 0 : rua.FieldByName("NR_INI").AsInteger();
  vNumFinal = rua.FieldByName("NR_FIM").IsNull() ? 99999 : rua.FieldByName("NR_FIM").AsInteger();
  // A code of eight characters is the street's postal code.
  if (codigo.size() == 8) r.FieldByName("CEP").SetAsString(codigo.substr(0, 5) + "-" + codigo.substr(5, 3));
}

void TfrmPaciente_Flutuante::UniFormShow() {
  // The session keeps the form: each showing starts as a new one, with the key of mode 2 only.
  if (Tag() != 2) edPaciente->SetText("");
  edNome->SetText("");
  edNascimento->SetText("");
  if (cdsLista.Active()) cdsLista.Close();
  // Closing the shared dataset drops any edit left from an earlier showing; otherwise Editando
  // would stay true and CarregaPaciente would refuse to load.
  if (dm().cdsFlutuante.Active()) dm().cdsFlutuante.Close();
  inclusao_ = false;
  ConfiguraFormulario(this, kOpcaoFlutuante);
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsVisualizar);
  AjustaPaginacaoGrid(dbgLista, false);
  data::TClientDataSet& racas = dmLista().Lista("cdsLisRaca");
  // The race list is shared and queried only the first time; the boxes are still filled from it at
  // each showing.
  if (!racas.Active()) dm().AbreConsulta(racas, TRaca::Classe().Get_SQL(kSGBD, 0));
  for (const TCaixaPaciente& c : kCaixasFlutuante)
    if (c.Tipo == T::Lista) CarregaItensLista(*dynamic_cast<web::TUniVantarelDBComboBox*>(Caixa(c.Nome)), c);

  // Tag 1 opens straight into a new patient, 2 into the edit of the number the caller left in
  // edPaciente, and any other value into the search. The click methods check the user's rights
  // again themselves.
  if (Tag() == 1) {
    if (btnIncluir->Visible()) btnIncluirClick();
  } else if (Tag() == 2) {
    // The search has to come first, as it loads the record that btnAlterarClick edits. If the
    // number is not found the record stays closed, and btnAlterarClick reports that nothing is
    // selected.
    btnPesquisaClick();
    if (btnAlterar->Visible()) btnAlterarClick();
  } else {
    edPaciente->SetFocus();
    Estado(false);
  }
}

void TfrmPaciente_Flutuante::Estado(bool edicao) {
  if (edicao) {
    HabilitaCampos(this);
  } else {
    DesabilitaCampos(this);
  }
}

// Builds the query from the filters, reopens the list and loads its current row. It also serves as
// the refresh after saving, deleting or moving a patient, which is why it tries to keep the row
// position.
void TfrmPaciente_Flutuante::btnPesquisaClick() {
  // Read before the list is reopened, so that a refresh can return to the same row.
  const int atual = RegistroAtual(cdsLista);
  std::vector<data::TParam> params;
  std::vector<std::string> condicoes;
  bool ordena = true;
  if (!IsBlank(edPaciente->Text())) {
    // A number takes precedence: name and birth date are not even read. Text that is no number
    // searches for -1 instead of failing.
    const std::optional<int> numero = TryStrToInt(Trim(edPaciente->Text()));
    condicoes.push_back("P.NMATRICULA = :NMATRICULA");
    params.push_back({"NMATRICULA", data::Variant(static_cast<int64_t>(numero.value_or(-1)))});
    ordena = false;
  } else {
    const std::string nome = UpperCase(Trim(edNome->Text()));
    // The name is matched by its beginning, in capitals: "mar" searches for "MAR%". CondicaoPadrao
    // receives params, so the condition and its value are built in one call.
    if (!nome.empty()) condicoes.push_back(CondicaoPadrao("P.NOME", nome + "%", "NOME", params));
    if (DataPreenchida(edNascimento->Text())) {
      // A filled date that cannot be read stops the search here, before the list is touched, so
      // the previous result stays on screen.
      const std::optional<Date> data = Date::ParseBR(Trim(edNascimento->Text()));
      if (!data) {
        MostraMensagem("Data inválida!", kErroPacienteFlutuante);
        edNascimento->SetFocus();
        return;
      }
      condicoes.push_back("P.DATANASCIMENTO = :DATANASCIMENTO");
      params.push_back({"DATANASCIMENTO", data::Variant(*data)});
    }
  }
  // Without this stop the query would have no condition beyond its own and would bring the whole
  // list of floating patients.
  if (condicoes.empty()) {
    MostraMensagem("Preencha pelo menos um parâmetro para a pesquisa!", kInformacaoPacienteFlutuante);
    edPaciente->SetFocus();
    return;
  }
  // The list of floating patients only.
  std::string sql = TCadsocial::Classe().Get_SQL(kSGBD, 4);
  // The conditions are joined with AND alone, so the base query must already end in a WHERE
  // clause; they also rely on its table alias P.
  for (const std::string& c : condicoes) sql += " AND " + c;
  if (ordena) sql += " ORDER BY P.NOME";
  // The controls stay detached while the list is reopened. The catch attaches them again before
  // passing the error on, as otherwise the grid would stay frozen after a failed query.
  cdsLista.DisableControls();
  try {
    dm().AbreConsulta(cdsLista, sql, std::move(params));
  } catch (...) {
    cdsLista.EnableControls();
    throw;
  }
  if (cdsLista.IndexDefs.empty()) CriaIndices(cdsLista);
  cdsLista.EnableControls();
  if (!cdsLista.IsEmpty()) {
    // Positions start at 1, so a list that had no current row is placed on its first one.
    PosicionaRegistro(cdsLista, std::max(1, atual));
    // Called directly as well as from AfterScroll, so the record is loaded even when the
    // positioning did not move the row.
    CarregaPaciente();
  } else if (!Editando() && dm().cdsFlutuante.Active()) {
    // With nothing found, the record of the previous search is closed so that it cannot be altered
    // or deleted by mistake; an open edit is left alone.
    dm().cdsFlutuante.Close();
  }
  lblRegistro->SetCaption(TextoPosicao(cdsLista));
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
}

void TfrmPaciente_Flutuante::CarregaPaciente() {
  // The Editando test protects unsaved work: reopening the dataset during an edit would discard
  // it.
  if (!cdsLista.Active() || cdsLista.IsEmpty() || Editando()) return;
  MostraPosicao(cdsLista, *lblRegistro);
  dm().AbreConsulta(dm().cdsFlutuante, TCadsocial::Classe().Get_SQL(kSGBD, 2),
       {{"NMATRICULA", cdsLista.FieldByName("NMATRICULA").Value()}});
  LigaRegrasCampos();
}

// Opens the record query, attaches the field rules and only then appends the row, so the rules are
// in place before anything is typed. inclusao_ is set after Append, so a failure up to that point
// does not mark the form as inserting.
void TfrmPaciente_Flutuante::btnIncluirClick() {
  if (!PermissaoAtual(kOpcaoFlutuante, "INC")) return;
  data::TClientDataSet& r = dm().cdsFlutuante;
  try {
    dm().AbreConsulta(r, TCadsocial::Classe().Get_SQL(kSGBD, 1));
    LigaRegrasCampos();
    r.Append();
    inclusao_ = true;
    Estado(true);
    lblBairro->SetCaption("");
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsCadastro);
    Caixa("dbeNOME")->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossível incluir registro!", kAlertaPacienteFlutuante);
  }
}

void TfrmPaciente_Flutuante::btnAlterarClick() {
  data::TClientDataSet& r = dm().cdsFlutuante;
  if (!r.Active() || r.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", kInformacaoPacienteFlutuante);
    return;
  }
  if (!PermissaoAtual(kOpcaoFlutuante, "ALT")) return;
  try {
    // Edit comes before the stamps because they are writes to the record. Date, user and unit are
    // set when the edit begins, so the date is that of pressing Alterar.
    r.Edit();
    r.FieldByName("DT_ALTEROU").SetAsDate(dm().Relogio().date);
    const int usuario = StrToIntSeguro(UniMainModule().US_CODIGO);
    // A user code that does not convert to a positive number is left out, and the column keeps its
    // earlier value.
    if (usuario > 0) r.FieldByName("USUARIO_ALTEROU").SetAsInteger(usuario);
    r.FieldByName("CD_UNIDADE_ALTEROU").SetAsInteger(TfrmPaciente::UnidadeTrabalho());
    inclusao_ = false;
    Estado(true);
    lblBairro->SetCaption("");
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsCadastro);
    if (Tag() != 2) Caixa("dbeNOME")->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", kAlertaPacienteFlutuante);
  }
}

// Validates, stamps the unit, posts the row and sends it to the database. Each early return leaves
// the edit open with what was typed, so the user can correct it and save again.
void TfrmPaciente_Flutuante::btnSalvarClick() {
  Tdm& d = dm();
  data::TClientDataSet& r = d.cdsFlutuante;
  if (!r.Active()) return;
  // A right taken away since Inserir or Alterar: nothing is written, the edits stay on screen.
  if (!PermissaoAtual(kOpcaoFlutuante, inclusao_ ? "INC" : "ALT")) return;
  auto* nome_caixa = dynamic_cast<web::Edit*>(Caixa("dbeNOME"));
  // The name is refused only when both the box and the field are blank; text in either one is
  // enough to go on.
  if (IsBlank(nome_caixa->Text()) && data::FieldBlank(r.FieldByName("NOME"))) {
    MostraMensagem("O nome do paciente é obrigatório!", kAlertaPacienteFlutuante);
    nome_caixa->SetFocus();
    return;
  }
  if (data::FieldBlank(r.FieldByName("SEXO"))) {
    MostraMensagem("O sexo do paciente é obrigatório!", kAlertaPacienteFlutuante);
    return;
  }
  if (r.FieldByName("DATANASCIMENTO").IsNull()) {
    MostraMensagem("A data de nascimento do paciente é obrigatória!", kAlertaPacienteFlutuante);
    return;
  }
  if (!CamposObrigatoriosTela(r, "FLG_FLUTUANTE")) return;
  EditaDataSet(r);
  // A blank value, such as an empty choice, is turned into a real null before it is stored.
  if (data::FieldBlank(r.FieldByName("CD_RACA"))) r.FieldByName("CD_RACA").Clear();
  // Kept aside because the search further down reloads the dataset, and the name is needed to find
  // the patient again.
  const std::string nome = r.FieldByName("NOME").AsString();
  const int unidade = TfrmPaciente::UnidadeTrabalho();
  // A new row records the unit where it was created, a changed one the unit that altered it; the
  // creation unit is not touched by later edits.
  r.FieldByName(inclusao_ ? "CD_UNIDADE_ORIGEM" : "CD_UNIDADE_ALTEROU").SetAsInteger(unidade);
  try {
    r.Post();
  } catch (const data::EAbort&) {
    return;
  }
  // A refused save keeps the row pending and the boxes open; the save showed why.
  if (d.GravaDados({&r}) != 0) return;
  // Cleared only after the database accepted the row. After a refusal it stays true, so the next
  // attempt still asks for the INC right and stamps the origin unit.
  inclusao_ = false;
  Estado(false);
  // With no list on screen the saved name becomes the filter, which gives the search below a
  // condition to work with.
  if (!cdsLista.Active() || cdsLista.IsEmpty()) edNome->SetText(nome);
  MostraMensagem("Registro salvo com sucesso!", kInformacaoPacienteFlutuante);
  btnPesquisaClick();
  // The filters still in use may not include the saved patient, so his record is loaded only when
  // his name is among the rows.
  if (cdsLista.Active() && !cdsLista.IsEmpty() && cdsLista.Locate("NOME", data::Variant(nome))) CarregaPaciente();
}

void TfrmPaciente_Flutuante::btnCancelarClick() {
  data::TClientDataSet& r = dm().cdsFlutuante;
  // Closing the dataset discards the pending edit and also ends the editing state; only then can
  // CarregaPaciente below read the selected patient again.
  if (r.Active()) r.Close();
  inclusao_ = false;
  pgcPrincipal->SetActivePage(tsCadastro);
  Estado(false);
  // Without a list there is no patient to go back to, so the record stays closed and the
  // navigation bar hidden.
  if (!cdsLista.Active()) {
    pnNavegar->SetVisible(false);
    return;
  }
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
  CarregaPaciente();
}

void TfrmPaciente_Flutuante::btnExcluirClick() {
  data::TClientDataSet& r = dm().cdsFlutuante;
  if (!r.Active() || r.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", kInformacaoPacienteFlutuante);
    return;
  }
  if (!PermissaoAtual(kOpcaoFlutuante, "EXC")) return;
  if (MostraPergunta("Deseja excluir o paciente " + r.FieldByName("NOME").AsString() + " ?", 3, 3, false) !=
      kSimPacienteFlutuante)
    return;
  // Checked after the confirmation and before the delete: a patient still named by care, billing
  // or scheduling rows is refused, and RecusaExclusao tells the user itself.
  if (TfrmPaciente::RecusaExclusao(r.FieldByName("NMATRICULA").AsLargeInt())) return;
  try {
    r.Delete();
    // The list is refreshed only when the database accepted the deletion. After a search by
    // number, that refresh finds nothing and closes the record.
    if (dm().GravaDados({&r}) == 0) btnPesquisaClick();
  } catch (const std::exception&) {
    MostraMensagem("Impossível excluir este registro!", kAlertaPacienteFlutuante);
  }
}

// Hands the selected patient to the main register, which opens in mode 3 to edit him as a register
// patient. The search afterwards refreshes the floating list with whatever was saved there.
void TfrmPaciente_Flutuante::btnPacienteClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  // The record edits him there: without its Alterar the move would open a record it cannot save.
  if (!PermissaoAtual("Cad_Pacientes", "ALT")) return;
  if (MostraPergunta("Deseja remanejar esse paciente flutuante para o cadastro de pacientes do sistema?", 3, 3,
                     false) != kSimPacienteFlutuante)
    return;
  TfrmPaciente& cadastro = frmPaciente();
  // The register form is shared, so setting its tag and number while it is showing would disturb
  // the work open in it.
  if (cadastro.Showing()) {
    MostraMensagem("O Cadastro de Pacientes já está aberto. Feche-o e tente novamente!", kInformacaoPacienteFlutuante);
    return;
  }
  // Mode and number are set before ShowModal so that they are in place when the form is shown.
  cadastro.SetTag(3);
  cadastro.edPaciente->SetText(cdsLista.FieldByName("NMATRICULA").AsString());
  cadastro.ShowModal();
  btnPesquisaClick();
}

void TfrmPaciente_Flutuante::btnBuscaPacienteCNSClick() {
  data::TClientDataSet& r = dm().cdsFlutuante;
  // The chosen answer is written into the record, so the lookup runs only while it is being
  // edited.
  if (!Editando()) return;
  PedidoBuscaCNS pedido;
  pedido.Nome = r.FieldByName("NOME").AsString();
  pedido.Nascimento = r.FieldByName("DATANASCIMENTO").AsString();
  pedido.Cartao = r.FieldByName("NCARTAO").AsString();
  pedido.CPF = r.FieldByName("CPF").AsString();
  pedido.Flutuante = true;
  // Without a result the district label keeps its text.
  if (auto resultado = BuscaPacienteCNS(r, pedido)) lblBairro->SetCaption(resultado->RotuloBairro);
}

void TfrmPaciente_Flutuante::edMatriculaF3() {
  // Only a new row is renumbered here: a saved patient's references would keep his old number.
  if (!Editando() || !inclusao_) return;
  if (MostraPergunta("Deseja atualizar número do prontuário do paciente?", 3, 3, false) != kSimPacienteFlutuante)
    return;
  // Floating patients take numbers from a counter of their own, raised by one million: a counter
  // value of 42 gives 1000042. The value is widened to 64 bits before the sum, so the addition
  // cannot overflow an int.
  dm().cdsFlutuante.FieldByName("NMATRICULA").SetAsInteger(int64_t{dm().GeraID("CADSOCIAL2")} + 1000000);
}

void TfrmPaciente_Flutuante::AcaoSelecionado(const std::string& acao) {
  // The list report needs no patient, so it is handled before the test for a selected row; the
  // actions below use that row.
  if (acao == "Listagem") {
    TfrmRel_Pacientes f;
    f.cmbTIPO->SetItemIndex(2);
    f.ShowModal();
    return;
  }
  if (!cdsLista.Active() || cdsLista.IsEmpty()) {
    MostraMensagem("Primeiro selecione um paciente!", kInformacaoPacienteFlutuante);
    return;
  }
  const std::string numero = cdsLista.FieldByName("NMATRICULA").AsString();
  const std::string nome = cdsLista.FieldByName("NOME").AsString();
  if (acao == "Etiqueta") {
    TfrmRel_Paciente_Etiqueta f;
    // Both ends of the range get the same patient, so the report starts set to his label alone.
    f.Faixa.edPacienteDe->SetText(numero);
    f.Faixa.edPacienteAte->SetText(numero);
    f.Faixa.dePacienteDe->SetText(nome);
    f.Faixa.dePacienteAte->SetText(nome);
    f.ShowModal();
    return;
  }
  // The cast gives both branches the common base type that the conditional needs. Any caption
  // other than "Atendimentos" that gets this far opens the products history.
  TfrmPaciente_Historico& f = acao == "Atendimentos" ? static_cast<TfrmPaciente_Historico&>(frmPaciente_Historico_Fichas())
                                                    : frmPaciente_Historico_Produtos();
  f.edPaciente->SetText(numero);
  f.edNome->SetText(nome);
  f.edNascimento->SetText(cdsLista.FieldByName("DATANASCIMENTO").AsString());
  f.ShowModal();
}

}  // namespace orv
