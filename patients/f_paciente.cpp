/*
 * Runs the patient register: one form that searches patients into cdsLista, loads the selected
 * row's full record into cdsPaciente with its medicines, pictures and chart numbers, and inserts,
 * edits, deletes or renumbers it. Scrolling the list calls CarregaPaciente; Inserir or Alterar
 * puts the datasets into editing; the rules bound in LigaRegras check boxes as they are left;
 * Salva posts everything and writes it in two transactions, one per connection. The flags
 * inclusao_, renumerar_ and gerar_prontuario_ carry pending intentions to the save, and
 * FechaRegistro drops them together with the open datasets.
 */
#include "patients/f_paciente.h"

#include "billing/u_dm_listas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cadsocial_caduni.h"
#include "model/u_classe_cadsocial_continuo.h"
#include "model/u_classe_cadsocial_historico.h"
#include "model/u_classe_cadsocial_obrigatorios.h"
#include "model/u_classe_caduni_psf.h"
#include "model/u_classe_fotos.h"
#include "model/u_classe_raca.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_tipoescolaridade.h"
#include "model/u_classe_tipoidentidade.h"
#include "model/u_classe_Tu_cbo.h"
#include "patients/f_anexos_paciente.h"
#include "patients/f_domicilio.h"
#include "patients/f_paciente_historico_agendamento.h"
#include "patients/f_paciente_historico_endereco.h"
#include "patients/f_paciente_historico_fichas.h"
#include "patients/f_paciente_historico_produtos.h"
#include "patients/f_pesquisa_paciente.h"
#include "patients/f_rel_ficha_familiar.h"
#include "patients/f_rel_paciente_ficha_cadastral.h"
#include "patients/f_rel_paciente_identificacao.h"
#include "patients/f_rel_pacientes.h"
#include "patients/f_webcam.h"
#include "patients/u_campos_paciente.h"
#include "patients/u_importa_cns.h"
#include "patients/u_pesquisa_paciente.h"
#include "patients/u_unifica_pacientes.h"
#include "patients/u_verifica_paciente.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "platform/data/transaction_scope.h"
#include "platform/report/image_decode.h"
#include "platform/web/data_field.h"
#include "platform/web/files.h"
#include "platform/web/json_out.h"
#include "platform/web/protocol.h"
#include "platform/web/session.h"
#include "shell/u_arquivos.h"
#include "shell/u_change_principal.h"
#include "shell/u_configura_form.h"
#include "shell/u_dataset_geral.h"
#include "shell/u_fonetica.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_produto_receita.h"
#include "tables/f_pesquisa_bairro.h"
#include "tables/f_pesquisa_logradouro.h"
#include "tables/u_importacao.h"

namespace orv {
namespace {

// In bytes: 5000 times 1024. It is the limit handed to the picture upload.
constexpr int64_t kTamanhoFoto = 5120000;
// The message kinds passed as the last argument of MostraMensagem.
constexpr int kAlertaPaciente = 0, kErro = 1, kInformacao = 2;
// The answer of MostraPergunta that means yes. The questions here compare against it, so closing
// the dialog in another way counts as a refusal.
constexpr int kSimPaciente = 6;
// The record's rights: it is opened by the patient search's buttons, which follow the same option.
constexpr const char* kOpcaoPaciente = "Cad_Pacientes";

// The search list: the patient, the chart number of the register unit (bound) and the marks.
const char* const kLista =
    "SELECT CAST(NULL AS VARCHAR(1)) AS COR, P.NMATRICULA, P.NOME, P.SEGMENTO, P.AREA, P.MICROAREA, P.FAMILIA, "
    "P.DATANASCIMENTO, P.SEXO, P.ENDERECO, P.NUMERO, P.RG, P.CPF, P.CD_BAIRRO, B.DESCRICAO AS BAIRRO, P.NCARTAO, "
    "P.FONE, P.CELULAR, P.OBITO, P.FLG_FLUTUANTE, P.CD_CONVENIO, CC.USOMUN AS PRONTUARIO_FISICO, P.ESUS_SITUACAO, "
    "P.ATIVO, P.GESTANTE FROM CADSOCIAL P LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
    "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = P.NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE_CADASTRO ";

// The tables whose rows a deleted patient takes with him; every other table of the re-pointing table
// names him in care, billing or scheduling and keeps him.
const char* const kProprios[] = {"CADSOCIAL_CONTINUO", "PSF_HISTORICO", "CADSOCIAL_HISTORICO", "DIGITAL"};

// A renumbered patient's chart rows move with him too.
const TPassoUnificacao kPassoProntuarios = {"CADSOCIAL_CADUNI", "NMATRICULA"};

// Second entry of the list's image column, picked when the calculated field ICONE is 1.
constexpr const char* kIconeGestantePaciente = "imgs/pacientes/gestante.svg";

// Tests Active first, so a closed dataset counts as not being edited and callers need no check of
// their own.
bool EditandoDs(const data::TClientDataSet& d) { return d.Active() && Editando(d); }

// Opens `destino` with the rows of `sql` read through `leitor`.
void Abre(data::TClientDataSet& leitor, data::TClientDataSet& destino, const std::string& sql,
          std::vector<data::TParam> params = {}) {
  // The reader is shared by many queries, so its parameters are emptied on success and on failure
  // alike; left behind, they would still be there for the next statement run through it.
  Tdm& d = dm();
  leitor.CommandText = sql;
  leitor.Params = std::move(params);
  try {
    d.OpenSetDataTo(leitor, destino);
  } catch (...) {
    leitor.Params.clear();
    throw;
  }
  leitor.Params.clear();
}

}  // namespace

// The text of a row's tooltip, with the first matching state winning: a deceased patient still
// marked as pregnant gives "Falecido", and an inactive one with situation "M" gives "Inativo",
// since the move is reported for active patients. The grid's OnCellColor tests the same states in
// the same order, so a change here has to be made there too.
std::string MarcaLinhaPaciente(const std::string& obito, const std::string& gestante, const std::string& ativo,
                               const std::string& situacao) {
  if (ObitoMarcado(obito)) return "Falecido";
  if (gestante == "T") return "Gestante";
  if (ativo == "T" && situacao == "M") return "Mudou de Município";
  if (ativo == "F") return "Inativo";
  return "";
}

// Creates the control that fits the box's type, bound to the column in the given dataset, and
// returns it as a plain Control. The parent owns it. Callers that need the real class cast it
// back, as UniFormShow does with the list boxes.
web::Control* CriaCaixaPaciente(web::Container* p, const TCaixaPaciente& c, data::TClientDataSet& ds) {
  web::Control* caixa = nullptr;
  switch (c.Tipo) {
    case TTipoCaixa::Data: {
      auto* e = p->Add<web::DBDateEdit>(c.Nome);
      e->SetField(web::DataField(ds, c.Coluna));
      caixa = e;
      break;
    }
    case TTipoCaixa::Combo:
    // Both kinds become the same combo. A Combo carries its items in the table; a Lista gets them
    // later from CarregaItensLista, once its lookup dataset is open.
    case TTipoCaixa::Lista: {
      auto* e = p->Add<web::TUniVantarelDBComboBox>(c.Nome);
      for (const TItemCombo& i : c.Itens) e->AddItems(i.Texto, i.Valor);
      e->SetField(web::DataField(ds, c.Coluna));
      caixa = e;
      break;
    }
    case TTipoCaixa::Memo: {
      auto* e = p->Add<web::DBMemo>(c.Nome);
      e->SetField(web::DataField(ds, c.Coluna));
      caixa = e;
      break;
    }
    // The remaining types are plain edits. Texto adds the uppercase class and Descricao the tag 1;
    // any other type gets neither.
    default: {
      auto* e = p->Add<web::DBEdit>(c.Nome);
      e->SetField(web::DataField(ds, c.Coluna));
      if (c.Tipo == TTipoCaixa::Texto) e->AddCls("orv-upper");
      if (c.Tipo == TTipoCaixa::Descricao) e->SetTag(1);
      caixa = e;
    }
  }
  // Controls that are not inputs have no field label, and an empty label in the table leaves the
  // box without one.
  if (auto* entrada = dynamic_cast<web::InputControl*>(caixa); entrada && *c.Rotulo) entrada->SetFieldLabel(c.Rotulo);
  return caixa;
}

// Fills a combo from an open lookup list as two parallel vectors, the shown texts and the stored
// codes. Both are filled in the same pass, so entry n of one belongs to entry n of the other.
void CarregaItensLista(web::TUniVantarelDBComboBox& combo, const TCaixaPaciente& c) {
  data::TClientDataSet& l = dmLista().Lista(c.ListaNome);
  std::vector<std::string> textos, valores;
  for (l.First(); !l.Eof(); l.Next()) {
    textos.push_back(l.FieldByName(c.ListaTexto).AsString());
    valores.push_back(l.FieldByName(c.ListaCodigo).AsString());
  }
  combo.SetItems(textos);
  combo.SetValues(valores);
}

// Adds the four arrows and the position label to a panel. The new label is handed back through the
// reference, because the caller updates its caption. Steps of 1 and -1 move by one row, 2 and -2
// go to the ends.
web::Panel* BarraNavegacaoPaciente(web::Container* pai, std::function<void(int)> navega, web::Label*& lblRegistro) {
  auto* barra = pai->Add<web::Panel>("pnNavegar", web::Panel::Direction::kRow);
  const std::pair<const char*, const char*> setas[] = {{"btnPrimeiro", "|<"}, {"btnAnterior", "<"}, {"btnProximo", ">"}, {"btnUltimo", ">|"}};
  const int passos[] = {-2, -1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    auto* b = barra->Add<web::Button>(setas[i].first, setas[i].second);
    b->SetTag(1);
    // A copy per turn of the loop, so that each handler keeps its own step after the loop ends.
    const int passo = passos[i];
    b->OnClick = [navega, passo] { navega(passo); };
  }
  lblRegistro = barra->Add<web::Label>("lblRegistro", "0/0");
  return barra;
}

void NavegaLista(data::TClientDataSet& lista, int passo, web::Label& lblRegistro) {
  if (MoveLista(lista, passo)) lblRegistro.SetCaption(TextoPosicao(lista));
}

// True means the house number can stay. No range (inicial of 0 or less) and texts that are not
// numbers, such as "S/N", pass. With a range of 100 to 200, "150" passes, as do both ends, while
// "250" shows the message and returns false; moving the focus back is the caller's job.
bool NumeroNaFaixa(const std::string& numero, int inicial, int final) {
  const std::optional<int> n = TryStrToInt(Trim(numero));
  if (inicial <= 0 || !n || (*n >= inicial && *n <= final)) return true;
  MostraMensagem("Número está fora da faixa permitida para esse logradouro!\r\rFaixa: " + std::to_string(inicial) +
                     " à " + std::to_string(final),
                 kInformacao);
  return false;
}

TDBEditTeclas::TDBEditTeclas(web::Container* parent, std::string name, std::vector<std::string> teclas)
    : web::DBEdit(parent, std::move(name)), teclas_(std::move(teclas)) {}

// Handles the "key" event itself and hands the others to the base edit. A key outside the declared
// list is dropped even if the browser sends it, so OnKey sees declared keys alone.
void TDBEditTeclas::HandleEvent(const web::ClientEvent& ev) {
  if (ev.name != "key") {
    web::DBEdit::HandleEvent(ev);
    return;
  }
  if (OnKey && std::find(teclas_.begin(), teclas_.end(), ev.value) != teclas_.end()) OnKey(ev.value);
}

void TDBEditTeclas::WriteProps(web::JsonOut& out) const {
  web::DBEdit::WriteProps(out);
  // Sends the list of keys to the browser after the base edit's own properties.
  out.Key("keys").Arr();
  for (const std::string& t : teclas_) out.Str(t);
  out.EndArr();
}

void TDBEditTeclas::ListEvents(std::vector<const char*>& events) const {
  web::DBEdit::ListEvents(events);
  // Adds the event that HandleEvent answers to those the base edit already announces.
  events.push_back("key");
}

// One instance per session, so filters, list and flags survive closing the form. FechaRegistro on
// close and UniFormShow on opening bring it back to a known state.
TfrmPaciente& frmPaciente() { return web::Session::Current().Single<TfrmPaciente>(); }

TfrmPaciente::TfrmPaciente() : web::Form("frmPaciente") {
  SetCaption(".: Cadastro de Pacientes");
  SetWidth(1100);
  SetHeight(680);

  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnIncluir = pnTopo->Add<web::Button>("btnIncluir", "Inserir");
  btnAlterar = pnTopo->Add<web::Button>("btnAlterar", "Alterar");
  btnExcluir = pnTopo->Add<web::Button>("btnExcluir", "Excluir");
  btnImprimir = pnTopo->Add<web::MenuButton>("btnImprimir", "Imprimir");
  for (const char* item : {"Ficha Cadastral", "Carteirinha", "Etiqueta", "Ficha Familiar", "Listagem"}) btnImprimir->Add(item);
  btnImprimir->ItemsChanged();
  btnHistorico = pnTopo->Add<web::MenuButton>("btnHistorico", "Historico");
  for (const char* item : {"Atendimentos", "Medicamentos", "Agendamentos", "Endereços"}) btnHistorico->Add(item);
  btnHistorico->ItemsChanged();
  btnAnexos = pnTopo->Add<web::Button>("btnAnexos", "Anexos");
  btnFamilia = pnTopo->Add<web::Button>("btnFamilia", "Família");

  pgcPrincipal = Add<web::PageControl>("pgcPrincipal");
  pgcPrincipal->SetAlign(web::Align::Client);
  tsCadastro = pgcPrincipal->AddPage("tsCadastro", "   Cadastro   ");
  tsVisualizar = pgcPrincipal->AddPage("tsVisualizar", "   Visualizar   ");
  // MontaCadastro fills caixas_ and creates the sheets that the next call puts its controls on, so
  // it comes first.
  MontaCadastro();
  MontaSubRegistros();
  MontaVisualizar();

  auto* pnRodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  pnNavegar = BarraNavegacaoPaciente(pnRodape, [this](int passo) { Navega(passo); }, lblRegistro);
  btnSalvar = pnRodape->Add<web::Button>("btnSalvar", "Salvar");
  btnCancelar = pnRodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnSair = pnRodape->Add<web::Button>("btnSair", "Sair");

  btnIncluir->OnClick = [this] { btnIncluirClick(); };
  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnSair->OnClick = [this] { Close(); };
  // The captions double as action names: AcaoSelecionado compares the text it is given, so
  // renaming a button or menu item means changing the comparison there as well.
  btnAnexos->OnClick = [this] { AcaoSelecionado("Anexos"); };
  btnFamilia->OnClick = [this] { AcaoSelecionado("Família"); };
  btnHistorico->OnItemClick = [this](web::MenuItem& item) { AcaoSelecionado(item.Caption()); };
  btnImprimir->OnItemClick = [this](web::MenuItem& item) {
    // The listing works without a selected patient; the other print items go through
    // AcaoSelecionado, which demands one.
    if (item.Caption() == "Listagem") {
      Listagem();
    } else {
      AcaoSelecionado(item.Caption());
    }
  };

  TDataset_geral::Atribui(dm(), cdsPaciente);
  // Looks its boxes up in caixas_ and uses them without a null test, so it has to follow
  // MontaCadastro.
  LigaRegras();
  OnShow = [this] { UniFormShow(); };
  // Closing the form in any way drops the record and its unsaved edits.
  OnClose = [this](web::CloseAction&) { FechaRegistro(); };
}

// Finds a box of kCaixasPaciente by name, or null. Many callers use the result directly, so a box
// renamed or removed in that table has to be changed in the rules that name it too.
web::Control* TfrmPaciente::Caixa(const std::string& nome) const {
  auto it = caixas_.find(nome);
  return it == caixas_.end() ? nullptr : it->second;
}

void TfrmPaciente::MontaCadastro() {
  auto* pnCabecalho = tsCadastro->Add<web::Panel>("pnCabecalho", web::Panel::Direction::kRow);
  lblNMATRICULA = pnCabecalho->Add<web::Label>("lblNMATRICULA", "Matrícula:");
  dbeNMATRICULA = pnCabecalho->Add<TDBEditTeclas>("dbeNMATRICULA", std::vector<std::string>{"F3"});
  dbeNMATRICULA->SetField(web::DataField(cdsPaciente, "NMATRICULA"));
  dbeNMATRICULA->SetTag(2);
  // F3 on the number asks for a new patient number, which the save then takes.
  dbeNMATRICULA->OnKey = [this](const std::string&) { edMatriculaF3(); };
  dbcESUS_SITUACAO = pnCabecalho->Add<web::TUniVantarelDBComboBox>("dbcESUS_SITUACAO");
  for (const TItemCombo& i : kItensSituacao) dbcESUS_SITUACAO->AddItems(i.Texto, i.Valor);
  dbcESUS_SITUACAO->SetField(web::DataField(cdsPaciente, "ESUS_SITUACAO"));
  imgInformacao = pnCabecalho->Add<web::Label>("imgInformacao", "i");
  imgInformacao->SetVisible(false);

  pgcCadastro = tsCadastro->Add<web::PageControl>("pgcCadastro");
  tsPessoais = pgcCadastro->AddPage("tsPessoais", "Dados Pessoais");
  tsEndereco = pgcCadastro->AddPage("tsEndereco", "   Endereço   ");
  tsDocumentos = pgcCadastro->AddPage("tsDocumentos", "   Documentação   ");
  tsProgramas = pgcCadastro->AddPage("tsProgramas", "   Programas e Características   ");
  tsUso = pgcCadastro->AddPage("tsUso", "Uso Contínuo");
  tsFotos = pgcCadastro->AddPage("tsFotos", "   Fotos   ");
  tsProntuarios = pgcCadastro->AddPage("tsProntuarios", "   Prontuários   ");

  std::map<std::string, web::Panel*> paineis;
  // The table-driven boxes go on these four tabs. An entry of kCaixasPaciente that names another
  // tab makes paineis.at throw while the form is being built.
  for (web::TabSheet* aba : {tsPessoais, tsEndereco, tsDocumentos, tsProgramas})
    paineis[aba->Name()] = aba->Add<web::Panel>("pn" + aba->Name(), web::Panel::Direction::kRow);
  for (const TCaixaPaciente& c : kCaixasPaciente) {
    web::Control* caixa = CriaCaixaPaciente(paineis.at(c.Aba), c, cdsPaciente);
    caixas_[c.Nome] = caixa;
  }
  if (auto* nome = Caixa("dbeNOME")) nome->AddCls("orv-bold");
  dbeUSOMUN_UNIDADE = paineis.at("tsPessoais")->Add<TDBEditTeclas>("dbeUSOMUN_UNIDADE", std::vector<std::string>{"F3"});
  dbeUSOMUN_UNIDADE->SetFieldLabel("Prontuário Físico");
  // Bound to cdsPacUni, the row of the register unit, and not to the patient: the chart number
  // differs from unit to unit.
  dbeUSOMUN_UNIDADE->SetField(web::DataField(dm().cdsPacUni, "USOMUN"));
  dbeUSOMUN_UNIDADE->OnKey = [this](const std::string&) { ProntuarioF3(); };
  lblPlano = paineis.at("tsPessoais")->Add<web::Label>("lblPlano", "Plano");
  dbxOBITO = paineis.at("tsPessoais")->Add<web::DBCheckBox>("dbxOBITO");
  dbxOBITO->SetCaption("Óbito");
  dbxOBITO->SetValues("T", "F");
  dbxOBITO->SetField(web::DataField(cdsPaciente, "OBITO"));
  // Hidden, yet its column is still written: the situation rule and the date of death set OBITO.
  dbxOBITO->SetVisible(false);
  auto* frequenta = paineis.at("tsPessoais")->Add<web::DBCheckBox>("dbxFREQESCOLA");
  frequenta->SetCaption("Frequenta escola");
  // This column stores S and N, unlike the T and F of the death mark above.
  frequenta->SetValues("S", "N");
  frequenta->SetField(web::DataField(cdsPaciente, "FREQESCOLA"));
  btnBuscaPacienteCNS = paineis.at("tsPessoais")->Add<web::Button>("btnBuscaPacienteCNS", "CNS");
  btnBuscaPacienteCNS->SetHint("Buscar na Base Nacional do Cartão SUS - Requer conexão com internet");
  btnBuscaPacienteCNS->OnClick = [this] { btnBuscaPacienteCNSClick(); };
  lblBairroCNS = paineis.at("tsEndereco")->Add<web::Label>("lblBairroCNS", "");
  edProfissao = paineis.at("tsPessoais")->Add<web::Edit>("edProfissao");
  // A hidden carrier: the occupation search leaves its code here and CarregaProfissao reads it
  // from here.
  edProfissao->SetVisible(false);

  std::string grupo;
  web::Panel* marcas = nullptr;
  for (const TMarcaPaciente& m : kMarcasPaciente) {
    // A new panel starts whenever the group changes from the entry before, so marks of one group
    // must stand together in the table: A, A, B gives two panels, but A, B, A gives three, two of
    // them with the same title.
    if (grupo != m.Grupo) {
      grupo = m.Grupo;
      // The count of children grows with each panel added, which makes the names distinct.
      marcas = tsProgramas->Add<web::Panel>("pnMarcas" + std::to_string(tsProgramas->Children().size()),
                                            web::Panel::Direction::kRow);
      marcas->SetTitle(m.Grupo);
    }
    auto* x = marcas->Add<web::DBCheckBox>(std::string("dbx") + m.Coluna);
    x->SetCaption(m.Rotulo);
    x->SetValues(m.Marcado, m.Desmarcado);
    x->SetField(web::DataField(cdsPaciente, m.Coluna));
  }

  // The code pickers beside their boxes.
  auto picker = [this](const char* nome, const char* aba) {
    // Wrapping one side in std::string compares the texts; two bare char pointers would compare
    // addresses.
    web::TabSheet* t = aba == std::string("tsEndereco") ? tsEndereco : aba == std::string("tsDocumentos") ? tsDocumentos : tsPessoais;
    auto* b = t->Add<web::Button>(nome, "...");
    return b;
  };
  btnBuscaConvenio = picker("btnBuscaConvenio", "tsPessoais");
  btnBuscaEtnia = picker("btnBuscaEtnia", "tsPessoais");
  btnBuscaProfissao = picker("btnBuscaProfissao", "tsPessoais");
  btnBuscaLogradouro = picker("btnBuscaLogradouro", "tsEndereco");
  btnBuscaBairro = picker("btnBuscaBairro", "tsEndereco");
  btnBuscaMunicipio = picker("btnBuscaMunicipio", "tsEndereco");
  btnBuscaNaturalidade = picker("btnBuscaNaturalidade", "tsDocumentos");
  btnBuscaNacionalidade = picker("btnBuscaNacionalidade", "tsDocumentos");
  btnBuscaConvenio->SetHint("Convênios");

  // Shared by the simple pickers: it puts the record into editing and lets the search write the
  // chosen code straight into the column, where the field rules take over. Without an open record
  // it stops after moving the focus.
  auto pesquisa = [this](const char* titulo, const char* tabela, const char* codigo, const char* nome,
                         const char* coluna, web::Control* caixa) {
    if (caixa) caixa->SetFocus();
    if (!cdsPaciente.Active()) return;
    EditaDataSet(cdsPaciente);
    PesquisaCampo(titulo, tabela, codigo, nome, cdsPaciente.FieldByName(coluna));
  };
  btnBuscaConvenio->OnClick = [this, pesquisa] {
    pesquisa("Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", "CD_CONVENIO", Caixa("dbeCD_CONVENIO"));
    // The plan box depends on the insurance, so its visibility is settled again right after the
    // choice.
    AjustaPlano();
  };
  btnBuscaEtnia->OnClick = [this, pesquisa] {
    pesquisa("Etnia", "ETNIAS_INDIGENAS", "CD_ETNIA", "DE_ETNIA", "CD_ETNIA", Caixa("dbeCD_ETNIA"));
  };
  btnBuscaMunicipio->OnClick = [this, pesquisa] {
    pesquisa("Município", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO, UF", "CD_MUNICIPIO", Caixa("dbeCD_MUNICIPIO"));
  };
  btnBuscaNacionalidade->OnClick = [this, pesquisa] {
    pesquisa("Nacionalidade", "NACIONALIDADE", "CD_NACIONALIDADE", "DESCRICAO, PAIS", "CD_NACIONALIDADE",
             Caixa("dbeCD_NACIONALIDADE"));
  };
  btnBuscaNaturalidade->OnClick = [this, pesquisa] {
    pesquisa("Naturalidade", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO, UF", "MUNNASCTO", Caixa("dbeMUNNASCTO"));
  };
  btnBuscaProfissao->OnClick = [this] {
    if (!cdsPaciente.Active()) return;
    // Emptied first, so that a cancelled search leaves it blank and is told apart from a code
    // chosen earlier.
    edProfissao->SetText("");
    PesquisaEdit("Profissão", "TU_CBO", "CD_CBO", "DE_CBO", *edProfissao);
    if (IsBlank(edProfissao->Text())) return;
    EditaDataSet(cdsPaciente);
    CarregaProfissao();
  };
  btnBuscaBairro->OnClick = [this] {
    if (!cdsPaciente.Active()) return;
    TfrmPesq_Bairro& f = frmPesq_Bairro();
    // The record goes into editing after a row was really chosen; a cancelled search leaves it
    // untouched.
    if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty()) {
      EditaDataSet(cdsPaciente);
      cdsPaciente.FieldByName("CD_BAIRRO").SetValue(f.cdsPesquisa.FieldByName("CD_BAIRRO").Value());
    }
  };
  btnBuscaLogradouro->OnClick = [this] {
    if (!cdsPaciente.Active()) return;
    TfrmPesq_Logradouro& f = frmPesq_Logradouro();
    if (f.btnNovo)
      f.btnNovo->SetVisible(dm().VerificaPermissaoBotao("acCadLogradouro", StrToIntSeguro(UniMainModule().US_CODIGO), "INC"));
    if (f.ShowModal() == web::mrOk && f.cdsPesquisa.Active() && !f.cdsPesquisa.IsEmpty()) {
      EditaDataSet(cdsPaciente);
      cdsPaciente.FieldByName("CD_LOGRADOURO").SetValue(f.cdsPesquisa.FieldByName("CD_LOGRADOURO").Value());
    }
    // Runs after a cancelled search too, so that the address boxes match the street code the
    // record holds.
    RegraLogradouro();
  };
}

void TfrmPaciente::MontaSubRegistros() {
  Tdm& d = dm();
  // Medicines in continuous use.
  auto* pnUso = tsUso->Add<web::Panel>("pnUso", web::Panel::Direction::kRow);
  btnIncluirUso = pnUso->Add<web::Button>("btnIncluirUso", "[Insert] - Incluir");
  btnMedicamentoUso = pnUso->Add<web::Button>("btnMedicamentoUso", "[F2] - Medicamento");
  btnExcluirUso = pnUso->Add<web::Button>("btnExcluirUso", "[Delete] - Excluir");
  for (web::Button* b : {btnIncluirUso, btnMedicamentoUso, btnExcluirUso}) b->SetTag(55);
  dbgUso = tsUso->Add<web::DBGrid>("dbgUso");
  dbgUso->SetTag(9);
  dbgUso->SetPaged(false);
  // Description and unit are looked up from the product or medicine, so the grid does not let them
  // be typed.
  dbgUso->AddColumn("DISC1", "Descrição").ReadOnly = true;
  dbgUso->AddColumn("UNID1", "Unidade").ReadOnly = true;
  dbgUso->AddColumn("DOSE_DIARIA", "Dose Diária");
  dbgUso->AddColumn("DOSE_RECEITA", "Dose Receita");
  dbgUso->AddColumn("POSOLOGIA", "Frequência de Uso");
  dbgUso->AddColumn("OBSERVACAO", "Observação");
  // The medicines live in the data module; this form binds to that dataset and opens and closes it
  // with the patient.
  dbgUso->SetDataSet(&d.cdsPacUso);
  btnIncluirUso->OnClick = [this] { btnIncluirUsoClick(); };
  btnMedicamentoUso->OnClick = [this] { btnMedicamentoUsoClick(); };
  btnExcluirUso->OnClick = [this] { btnExcluirUsoClick(); };
  dbgUso->OnKeyDown = [this](int tecla, bool, bool) {
    // The shortcuts act while the patient is being edited, the same condition that
    // btnIncluirUsoClick tests.
    if (dbgUso->ReadOnly() || !EditandoDs(cdsPaciente)) return;
    data::TClientDataSet& uso = dm().cdsPacUso;
    switch (tecla) {
      case web::kKeyF2: btnMedicamentoUsoClick(); break;
      case web::kKeyInsert: btnIncluirUsoClick(); break;
      case web::kKeyDelete:
        if (uso.Active() && !uso.IsEmpty()) btnExcluirUsoClick();
        break;
      default: break;
    }
  };
  // Both arrows post the row (a row without product and medicine is refused and stays); down on the last
  // row opens a new one.
  dbgUso->OnArrowKey = [this](int tecla, bool& mover) {
    data::TClientDataSet& uso = dm().cdsPacUso;
    if (dbgUso->ReadOnly() || !uso.Active()) return;
    if (Editando(uso)) uso.Post();
    // The state test comes after the Post: a refused row is still in editing, so no new one is
    // opened over it. With three rows, down on the third appends a fourth, and an empty list gets
    // its first row.
    if (tecla == web::kKeyDown && uso.State() == data::dsBrowse && (uso.IsEmpty() || uso.RecNo() == uso.RecordCount())) {
      uso.Append();
      // The cursor is already on the appended row; letting the grid move as well would take it off
      // again.
      mover = false;
    }
  };

  // Pictures.
  auto* pnFotos = tsFotos->Add<web::Panel>("pnFotos", web::Panel::Direction::kRow);
  // Builds the controls of picture 1 or 2 and binds them to the columns whose names end in that
  // digit, such as CENTER1 and AJUSTAR1. It captures by reference and is used within this method
  // alone; the handlers it installs take n by value because they run later.
  auto foto = [&](int n, const char* titulo, const char* excluir) {
    auto* p = pnFotos->Add<web::Panel>("pnFoto" + std::to_string(n));
    p->SetTitle(titulo);
    auto* img = p->Add<web::Image>("imgFoto" + std::to_string(n));
    auto* botoes = p->Add<web::Panel>("pnBotoesFoto" + std::to_string(n), web::Panel::Direction::kRow);
    auto* carregar = botoes->Add<web::Button>("btnCarregarFoto" + std::to_string(n), "Carregar");
    auto* webcam = botoes->Add<web::Button>("btnWebcam" + std::to_string(n), "Webcam");
    auto* apagar = botoes->Add<web::Button>("btnExcluirFoto" + std::to_string(n), excluir);
    auto* centro = botoes->Add<web::DBCheckBox>("dbxCENTER" + std::to_string(n));
    centro->SetCaption("Centralizar");
    centro->SetField(web::DataField(d.cdsPacFot, "CENTER" + std::to_string(n)));
    auto* ajustar = botoes->Add<web::DBCheckBox>("dbxAJUSTAR" + std::to_string(n));
    ajustar->SetCaption("Ajustar");
    ajustar->SetField(web::DataField(d.cdsPacFot, "AJUSTAR" + std::to_string(n)));
    for (web::DBCheckBox* x : {centro, ajustar}) x->OnClick = [this] { MostraFotos(); };
    carregar->OnClick = [this, n] { EnviaFoto(n); };
    webcam->OnClick = [this, n] { btnWebcamClick(n); };
    apagar->OnClick = [this, n] {
      data::TClientDataSet& f = dm().cdsPacFot;
      if (!EditandoDs(f)) return;
      // Empties the picture's column in the edited row. Salva later drops the row itself if both
      // pictures are gone.
      f.FieldByName("FOTO" + std::to_string(n)).Clear();
      MostraFotos();
    };
    // The order has to match the std::tie lists below: two neighbours of the same type swapped
    // here would compile and bind the wrong buttons.
    return std::tuple{img, carregar, webcam, apagar, centro, ajustar};
  };
  std::tie(imgFoto1, btnCarregarFoto1, btnWebcam1, btnExcluirFoto1, dbxCENTER1, dbxAJUSTAR1) = foto(1, "3 x 4", "Excluir");
  std::tie(imgFoto2, btnCarregarFoto2, btnWebcam2, btnExcluirFoto2, dbxCENTER2, dbxAJUSTAR2) =
      foto(2, "Imagem para Identificação", "Excluir Imagem");
  // One upload control serves both pictures; EnviaFoto notes in foto_destino_ which of them asked.
  uplFoto = pnFotos->Add<web::FileUpload>("uplFoto");
  uplFoto->SetTitle("Upload de Fotos do ZAV");
  uplFoto->SetFilter("*.jpg");
  uplFoto->SetMaxAllowedSize(kTamanhoFoto);
  uplFoto->OnCompleted = [this](const std::string& nome, const std::filesystem::path& salvo) { uplFotoCompleted(nome, salvo); };
  uplFoto->OnError = [](const std::string&) { MostraMensagem("Erro ao efetuar o upload.", kErro); };

  // Chart numbers.
  auto* lblUnidade = tsProntuarios->Add<web::Label>("lblUnidadeCadastro", "");
  (void)lblUnidade;
  auto* p1 = tsProntuarios->Add<web::Panel>("pnPront");
  p1->SetTitle("Prontuários Físicos Atuais do Paciente em cada Unidade");
  dbgPront = p1->Add<web::DBGrid>("dbgPront");
  dbgPront->SetTag(88);
  dbgPront->AddColumn("CD_UNIDADE", "Unidade");
  dbgPront->AddColumn("NOMEFANTASIA", "Nome");
  dbgPront->AddColumn("USOMUN", "Prontuário Físico");
  // These two grids show datasets of the form itself, opened by AbreSubRegistros for the current
  // patient.
  dbgPront->SetDataSet(&cdsPacPront);
  auto* p2 = tsProntuarios->Add<web::Panel>("pnProntExc");
  p2->SetTitle("Histórico de Prontuários Excluídos do Paciente");
  dbgProntExc = p2->Add<web::DBGrid>("dbgProntExc");
  dbgProntExc->SetTag(88);
  dbgProntExc->AddColumn("NMATRICULA_ANTERIOR", "Matrícula");
  dbgProntExc->AddColumn("CD_UNIDADE", "Unidade");
  dbgProntExc->AddColumn("NOMEFANTASIA", "Nome");
  dbgProntExc->AddColumn("USOMUN", "Prontuário Físico");
  dbgProntExc->AddColumn("DATA", "Data Exclusão");
  dbgProntExc->SetDataSet(&cdsProntExc);
}

void TfrmPaciente::MontaVisualizar() {
  auto* pnFiltros = tsVisualizar->Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  auto filtro = [&](const char* nome, const char* rotulo) {
    auto* e = pnFiltros->Add<web::Edit>(nome);
    if (*rotulo) e->SetFieldLabel(rotulo);
    e->AddCls("orv-upper");
    e->SetTag(3);
    return e;
  };
  edPaciente = filtro("edPaciente", "Matrícula");
  btnBuscaPaciente = pnFiltros->Add<web::Button>("btnPesqPaciente", "...");
  edNome = filtro("edNome", "Nome");
  edNascimento = filtro("edNascimento", "Nascimento");
  AplicaMascaraCliente(edNascimento, "99/99/9999");
  edMae = filtro("edMae", "Nome da Mãe");
  edMunicipal = filtro("edMunicipal", "Uso Municipal");
  edSegmento = filtro("edSegmento", "Segto/Área/Micro Área/Familia");
  edArea = filtro("edArea", "");
  edMicroarea = filtro("edMicroarea", "");
  edFamilia = filtro("edFamilia", "");
  btnPesquisa = pnFiltros->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");

  // The row's marks: its pregnancy icon and its tooltip.
  data::TField& icone = cdsLista.AddField("ICONE", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  icone.DisplayLabel = " ";
  cdsLista.AddField("IDADE", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  cdsLista.AddField("DICA", data::FieldType::String, 40, data::FieldKind::Calculated);
  // Runs per row. The age is worked out against the data module's clock and stays null without a
  // birth date, and the tooltip is empty for a patient with no special state.
  cdsLista.OnCalcFields = [](data::TClientDataSet& d) {
    auto v = [&](const char* c) { return d.FieldByName(c).AsString(); };
    d.FieldByName("ICONE").SetAsInteger(v("GESTANTE") == "T" ? 1 : 0);
    const data::TField& nascimento = d.FieldByName("DATANASCIMENTO");
    if (!nascimento.IsNull()) d.FieldByName("IDADE").SetAsInteger(IdadeAnos(dm().Relogio().date.FormatBR(), nascimento.AsString()));
    const std::string dica = MarcaLinhaPaciente(v("OBITO"), v("GESTANTE"), v("ATIVO"), v("ESUS_SITUACAO"));
    d.FieldByName("DICA").SetAsString(dica.empty() ? "" : "<b>" + dica + "</b>");
  };

  dbgLista = tsVisualizar->Add<web::DBGrid>("dbgLista");
  dbgLista->SetAlign(web::Align::Client);
  dbgLista->SetReadOnly(true);
  dbgLista->SetPageSize(12);
  dbgLista->OnResize = [this] { AjustaPaginacaoGrid(dbgLista, false); };
  web::GridColumn& cor = dbgLista->AddColumn("ICONE", " ", 28);
  cor.Image = true;
  // The field's value is the index: 0 shows nothing, 1 the pregnancy icon.
  cor.ImageUrls = {"", kIconeGestantePaciente};
  const std::pair<const char*, const char*> colunas[] = {
      {"NMATRICULA", "Matrícula"}, {"NOME", "Nome"},        {"SEXO", "Sexo"},      {"DATANASCIMENTO", "Nascimento"},
      {"IDADE", "Idade"},          {"NCARTAO", "Cartão SUS"}, {"RG", "RG"},         {"CPF", "CPF"},
      {"PRONTUARIO_FISICO", "Prontuário"}, {"SEGMENTO", "Segmento"}, {"AREA", "Área"}, {"MICROAREA", "Microárea"},
      {"FAMILIA", "Família"},      {"ENDERECO", "Endereço"}, {"NUMERO", "Número"}, {"BAIRRO", "Bairro"},
      {"FONE", "Telefone"},        {"CELULAR", "Celular"}};
  for (const auto& [campo, titulo] : colunas) dbgLista->AddColumn(campo, titulo).Sortable = true;
  for (const char* oculta : {"OBITO", "GESTANTE", "ATIVO", "ESUS_SITUACAO"}) dbgLista->AddColumn(oculta, oculta).Visible = false;
  dbgLista->SetHintField("DICA");
  dbgLista->SetDataSet(&cdsLista);
  // Colours the icon cell alone, by the same order of states as MarcaLinhaPaciente, so that colour
  // and tooltip name the same state.
  dbgLista->OnCellColor = [](data::TClientDataSet& d, const web::GridColumn& col, int& fundo, int& fonte) {
    if (col.FieldName != "ICONE") return;
    auto v = [&](const char* c) { return d.FieldByName(c).AsString(); };
    if (ObitoMarcado(v("OBITO"))) fundo = 0x0000FF, fonte = 0xFFFFFF;
    else if (v("GESTANTE") == "T") fundo = 4227327, fonte = 0xFFFFFF;
    else if (v("ATIVO") == "T" && v("ESUS_SITUACAO") == "M") fundo = 0xF0CAA6, fonte = 0xFFFFFF;
    else if (v("ATIVO") == "F") fundo = 0xFFFFFF, fonte = 0x808080;
  };
  dbgLista->OnDblClick = [this] { pgcPrincipal->SetActivePage(tsCadastro); };
  // Moving in the list loads the record of the new row. While a record is being edited the load is
  // held back, since it would replace what was typed; with Tag 2 it goes ahead regardless.
  cdsLista.AfterScroll = [this](data::TClientDataSet& l) {
    if (l.IsEmpty()) return;
    if (!EditandoDs(cdsPaciente) || Tag() == 2) CarregaPaciente();
  };

  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  edNome->OnEnterKey = [this] { btnPesquisaClick(); };
  for (web::Edit* e : {edPaciente, edNome, edNascimento, edMae, edMunicipal, edSegmento, edArea, edMicroarea, edFamilia})
    e->OnChange = [this] {
      // A changed filter closes the list, so rows found by the old filters do not stay beside the
      // new ones.
      if (cdsLista.Active()) cdsLista.Close();
    };
  edPaciente->OnExit = [this] {
    if (IsBlank(edPaciente->Text())) return;
    // A patient number identifies one record, so the other personal filters are emptied before the
    // search starts by itself.
    for (web::Edit* e : {edNome, edNascimento, edMae}) e->SetText("");
    btnPesquisaClick();
  };
  // The widths are those of the stored codes: "7" becomes "07" in the segment and "0007" in the
  // area. The search compares these columns for equality, so an unpadded code would find nothing.
  const std::pair<web::Edit*, int> territorio[] = {{edSegmento, 2}, {edArea, 4}, {edMicroarea, 2}, {edFamilia, 4}};
  for (const auto& [e, digitos] : territorio) {
    web::Edit* caixa = e;
    const int n = digitos;
    caixa->OnExit = [caixa, n] {
      if (!IsBlank(caixa->Text())) caixa->SetText(ComZeros(StrToIntSeguro(Trim(caixa->Text())), n));
    };
  }
  btnBuscaPaciente->OnClick = [this] {
    TfrmPesq_Paciente& f = frmPesq_Paciente();
    // Hides the dialog's buttons for new patients, the record sheet and the chart change while it
    // serves as a filter here.
    for (web::Button* b : {f.btnNovo, f.btnNovoFlutuante, f.btnFichaCadastral, f.btnTrocarProntuario}) b->SetVisible(false);
    if (f.ShowModal() == web::mrOk && f.cdsLista.Active() && !f.cdsLista.IsEmpty()) {
      edPaciente->SetText(f.cdsLista.FieldByName("NMATRICULA").AsString());
      btnPesquisaClick();
    } else {
      edNome->SetFocus();
    }
  };
}

// The unit the user works in, or 0 when no unit is loaded.
int TfrmPaciente::UnidadeTrabalho() {
  Tdm& d = dm();
  return d.cdsUA.Active() && !d.cdsUA.IsEmpty() ? d.cdsUA.FieldByName("CD_UNIDADE").AsInteger() : 0;
}

// The unit whose chart numbers apply: the one named in CD_UNIDADE_CADASTRO, otherwise the working
// unit. Unit 5 that points to 2 gives 2; with a null or 0 there it gives 5. Several working units
// can therefore share one set of chart rows.
int TfrmPaciente::UnidadeCadastro() const {
  Tdm& d = dm();
  if (!d.cdsUA.Active() || d.cdsUA.IsEmpty()) return 0;
  data::TField* cadastro = d.cdsUA.FindField("CD_UNIDADE_CADASTRO");
  if (cadastro && !cadastro->IsNull() && cadastro->AsInteger() > 0) return cadastro->AsInteger();
  return UnidadeTrabalho();
}

// Uses a flag and not the dataset's state: Salva posts the record before writing it, so after a
// failed write the state no longer says insert, while the next attempt must still count as an
// inclusion.
bool TfrmPaciente::Novo() const { return inclusao_ && cdsPaciente.Active(); }

// Tag says how the form was opened: 1 goes straight to a new record, 2 and 3 search at once and
// open the record found for editing, and other values wait on the search page. With 2 or 3 the
// caller has to fill a filter beforehand, because a search without one is refused. The order
// matters: settings first, then the lists, then Estado, then the automatic action.
void TfrmPaciente::UniFormShow() {
  Tdm& d = dm();
  ConfiguraFormulario(this, kOpcaoPaciente);
  d.AtualizaParametros();
  // A setting reads as an empty string when the settings are closed, have no row or lack the
  // column.
  auto conf = [&](const char* campo) {
    data::TField* f = d.cdsConf.Active() && !d.cdsConf.IsEmpty() ? d.cdsConf.FindField(campo) : nullptr;
    return f ? f->AsString() : std::string();
  };
  vAceita_Acentos = conf("FLG_CADSOCIAL_ACENTOS");
  vProntuario = conf("FLG_PRONT_FISICO");
  vSetor = conf("FLG_LIBERA_SETOR");
  // The four territory codes can be typed when the setting is "S"; any other value, an empty one
  // included, locks them.
  for (const char* c : {"dbeSEGMENTO", "dbeAREA", "dbeMICROAREA", "dbeFAMILIA"}) MarcaLeitura(c, vSetor != "S");
  dbgUso->SetReadOnly(false);
  SelecionaTextoAoFocar(dbgUso);

  int cadastro = 0;
  // Shows the unit's own setting, 0 when it is null, without the fallback to the working unit that
  // UnidadeCadastro applies.
  if (data::TField* f = d.cdsUA.Active() && !d.cdsUA.IsEmpty() ? d.cdsUA.FindField("CD_UNIDADE_CADASTRO") : nullptr)
    cadastro = f->IsNull() ? 0 : f->AsInteger();
  if (auto* l = dynamic_cast<web::Label*>(FindComponent("lblUnidadeCadastro"))) l->SetCaption(std::to_string(cadastro) + " ");

  pnNavegar->SetVisible(false);
  pgcCadastro->SetActivePage(tsPessoais);
  pgcPrincipal->SetActivePage(tsVisualizar);

  Abre(d.cdsGet_Data, d.cdsPacFields, TCadsocial_obrigatorios::Classe().Get_SQL(kSGBD, 0));
  TdmLista& listas = dmLista();
  const std::tuple<const char*, const TClasse_Base*> abertas[] = {
      {"cdsLisRaca", &TRaca::Classe()}, {"cdsLisIdent", &TTipoidentidade::Classe()},
      {"cdsLisEscol", &TTipoescolaridade::Classe()}, {"cdsLisPlano", &TPlanos::Classe()}};
  for (const auto& [nome, classe] : abertas) {
    data::TClientDataSet& l = listas.Lista(nome);
    // A list already open is kept. The plans are the exception in use: CarregaPaciente reopens
    // them for the patient's insurance.
    if (!l.Active()) Abre(d.cdsGet_Data, l, classe->Get_SQL(kSGBD, 0));
  }
  // Comes after the lists were opened, since CarregaItensLista reads their rows. The cast relies
  // on CriaCaixaPaciente building a Lista box as this combo.
  for (const TCaixaPaciente& c : kCaixasPaciente)
    if (c.Tipo == TTipoCaixa::Lista) CarregaItensLista(*dynamic_cast<web::TUniVantarelDBComboBox*>(Caixa(c.Nome)), c);

  Estado(false);
  if (Tag() == 1) {
    // The button's visibility decides here too, so a user who is not shown it does not reach its
    // action through the Tag.
    if (btnIncluir->Visible()) btnIncluirClick();
  } else if (Tag() == 2 || Tag() == 3) {
    btnPesquisaClick();
    if (btnAlterar->Visible()) btnAlterarClick();
  }
}

// Switches the whole form between viewing and editing. It works over the controls as a group, so
// callers that hide or lock single boxes do so after it.
void TfrmPaciente::Estado(bool edicao) {
  if (edicao) {
    HabilitaCampos(this);
  } else {
    DesabilitaCampos(this);
  }
  // The chart number is typed only when the institution does not make it.
  const bool prontuario = vProntuario != "I" && vProntuario != "S";
  // Has the last word on the chart number, after the general switch above. With the setting "I" or
  // "S" the box is greyed and disabled in both states; otherwise it can be typed while editing.
  dbeUSOMUN_UNIDADE->SetEnabled(prontuario);
  dbeUSOMUN_UNIDADE->SetReadOnly(!prontuario || !edicao);
  dbeUSOMUN_UNIDADE->SetColor(prontuario ? kCorBranca : kCorCinza);
}

// Marks a box as locked or free. The mark is kept in marcas_ and in the tag, and shown at once
// when the record is being edited; otherwise the box's look is left for the next change of state.
void TfrmPaciente::MarcaLeitura(const std::string& nome, bool marcado) {
  marcas_[nome] = marcado;
  if (web::Control* c = Caixa(nome)) {
    // Tag 2 is the locked mark. Unlocking takes away that value alone: 2 becomes 0, while a box
    // with tag 1 keeps it.
    c->SetTag(marcado ? 2 : (c->Tag() == 2 ? 0 : c->Tag()));
    if (EditandoDs(cdsPaciente)) {
      if (auto* e = dynamic_cast<web::InputControl*>(c)) e->SetReadOnly(marcado);
      c->SetColor(marcado ? kCorCinza : kCorBranca);
    }
  }
}

// GCC 12 at -O3 takes the text alternative of the integer Variant `m` for uninitialized once its copies
// are inlined (a false positive: the variant holds its integer).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void TfrmPaciente::AbreSubRegistros(int64_t matricula) {
  // Opens everything that hangs from one patient: medicines, pictures, the chart row of the
  // register unit, the chart rows of every unit and the removed ones. The handlers on the medicine
  // fields are attached again after each opening. btnIncluirClick passes -1, a number meant to
  // match no patient, to get the datasets open and empty.
  Tdm& d = dm();
  const data::Variant m(matricula);
  // Gives each new medicine row its patient, so the places that append one need not do it.
  d.cdsPacUso.OnNewRecord = [this](data::TClientDataSet& u) {
    if (cdsPaciente.Active()) u.FieldByName("NMATRICULA").SetValue(cdsPaciente.FieldByName("NMATRICULA").Value());
  };
  Abre(d.cdsGet_Data, d.cdsPacUso, TCadsocial_continuo::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", m}});
  if (data::TField* cadpro = d.cdsPacUso.FindField("CADPRO")) {
    // The field carries the grid's name so that the shared change handler can tell which grid it
    // serves.
    cadpro->Origin = NomeGrid(*this, *dbgUso);
    cadpro->OnChange = &TChange_principal::CADPRO_USO_OnChange;
  }
  if (data::TField* med = d.cdsPacUso.FindField("CD_MEDICAMENTO"))
    med->OnChange = [this](data::TField&) { cdsPacUsoCD_MEDICAMENTOChange(); };
  // The pictures have a reader of their own, apart from the one used for the other sub-records.
  Abre(d.cdsGet_Foto, d.cdsPacFot, TFotos::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", m}});
  // This one row is the chart number that the form edits; cdsPacPront below is opened by patient
  // alone and serves the overview grid.
  Abre(d.cdsGet_Data, d.cdsPacUni, TCadsocial_caduni::Classe().Get_SQL(kSGBD, 3),
       {{"NMATRICULA", m}, {"CD_UNIDADE", data::Variant(static_cast<int64_t>(UnidadeCadastro()))}});
  Abre(d.cdsGet_Data, cdsProntExc, TCadsocial_historico::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", m}});
  Abre(d.cdsGet_Data, cdsPacPront, TCadsocial_caduni::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", m}});
  MostraFotos();
}
#pragma GCC diagnostic pop

// Loads the list's current row as the full record. The list carries the columns of the grid, so
// the record is read again by its number, followed by the sub-records and the plans of its
// insurance; the rules that show, enable or lock boxes come last because they read that data.
void TfrmPaciente::CarregaPaciente() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  Tdm& d = dm();
  lblRegistro->SetCaption(TextoPosicao(cdsLista));
  const data::Variant matricula = cdsLista.FieldByName("NMATRICULA").Value();
  Abre(d.cdsGet_Data, cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", matricula}});
  d.NMatricula_Cadpac = matricula.AsString();
  // Opens the units responsible for the patient's area, for the warning in btnAlterarClick, which
  // looks at them under the same condition.
  if (!cdsPaciente.FieldByName("AREA").IsNull())
    Abre(d.cdsGet_Data, d.cdsValidaPSF, TCaduni_psf::Classe().Get_SQL(kSGBD, 3),
         {{"SEGMENTO", cdsPaciente.FieldByName("SEGMENTO").Value()}, {"AREA", cdsPaciente.FieldByName("AREA").Value()}});
  AbreSubRegistros(matricula.AsInt64());
  // Narrows the plans to the patient's insurance; AjustaPlano has to follow, as it reads this
  // list.
  Abre(d.cdsGet_Data, dmLista().Lista("cdsLisPlano"), TPlanos::Classe().Get_SQL(kSGBD, 2),
       {{"CD_CONVENIO", cdsLista.FieldByName("CD_CONVENIO").Value()}});
  AjustaPlano();
  RegraNacionalidade();
  RegraSituacao();
}

// Shows the plan box when the insurance has plans and hides it otherwise, letting the insurance
// name grow from 165 to 344 to fill the gap. The visibility is more than looks: Salva demands a
// plan when the box is visible and clears the column when it is not.
void TfrmPaciente::AjustaPlano() {
  data::TClientDataSet& planos = dmLista().Lista("cdsLisPlano");
  if (!planos.Active()) return;
  web::Control* plano = Caixa("dblCD_PLANO");
  web::Control* convenio = Caixa("dbeCONVENIO");
  const bool tem = !planos.IsEmpty();
  plano->SetVisible(tem);
  lblPlano->SetVisible(tem);
  convenio->SetWidth(tem ? 165 : 344);
  // A plan left from another insurance is dropped, but just while editing, so viewing a record
  // changes nothing.
  if (!tem && EditandoDs(cdsPaciente)) cdsPaciente.FieldByName("CD_PLANO").Clear();
  if (tem) {
    auto* combo = dynamic_cast<web::TUniVantarelDBComboBox*>(plano);
    std::vector<std::string> textos, valores;
    for (planos.First(); !planos.Eof(); planos.Next()) {
      textos.push_back(planos.FieldByName("DE_PLANO").AsString());
      valores.push_back(planos.FieldByName("CD_PLANO").AsString());
    }
    combo->SetItems(textos);
    combo->SetValues(valores);
  }
}

// Checks what the chosen insurance demands and stops at the first thing missing, with its message
// and the focus on its box. A patient without insurance passes, and so does a code that finds no
// row, since its demands then read as not set.
bool TfrmPaciente::ValidaConvenioPaciente() {
  const std::string convenio = Trim(cdsPaciente.FieldByName("CD_CONVENIO").AsString());
  if (convenio.empty()) return true;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Values, TConvenios::Classe().Get_SQL(kSGBD, 2), {{"CD_CONVENIO", data::Variant(convenio)}});
  auto flag = [&](const char* c) {
    data::TField* f = d.cdsGet_Values.IsEmpty() ? nullptr : d.cdsGet_Values.FindField(c);
    return f && f->AsString() == "T";
  };
  // Ties a flag of the insurance to the patient's column it makes mandatory, the message, and the
  // box to go to.
  struct Exigencia {
    const char* Flag;
    const char* Coluna;
    const char* Mensagem;
    const char* Caixa;
  };
  const Exigencia exigencias[] = {
      {"FLG_EXIGE_PLANO_PAC", "CD_PLANO", "O plano é obrigatório para o convênio informado!", "dblCD_PLANO"},
      {"FLG_EXIGE_CARTEIRA_PAC", "CONV_CARTEIRA", "O número da carteira é obrigatório para o convênio informado!",
       "dbeCONV_CARTEIRA"},
      {"FLG_EXIGE_VALIDADE_PAC", "CONV_CARTEIRA_VALIDADE",
       "A validade da carteira é obrigatória para o convênio informado!", "dbeCONV_CARTEIRA_VALIDADE"},
      {"FLG_EXIGE_ADM_PAC", "CONV_CARTEIRA_ADM", "A data de admissão é obrigatório para o convênio informado!",
       "dbeCONV_CARTEIRA_ADM"}};
  const Exigencia* falta = nullptr;
  for (const Exigencia& e : exigencias)
    if (flag(e.Flag) && data::FieldBlank(cdsPaciente.FieldByName(e.Coluna))) {
      falta = &e;
      break;
    }
  // The flags have been read by now; falta points into the local table and not into the reader, so
  // it stays usable after this.
  Tdm::FechaLeitor(d.cdsGet_Values);
  if (!falta) return true;
  MostraMensagem(falta->Mensagem, kAlertaPaciente);
  pgcCadastro->SetActivePage(tsPessoais);
  if (web::Control* c = Caixa(falta->Caixa)) c->SetFocus();
  return false;
}

// Returns a free chart number as text, or an empty string after 1000 numbers in a row turned out
// to be taken. If the counter gives 10 and 11 and both belong to others, the result is 12. Numbers
// skipped this way are not given back.
std::string TfrmPaciente::GeraProntuario() {
  Tdm& d = dm();
  const std::string contador = "PRONTUARIO-" + std::to_string(UnidadeTrabalho());
  // The counter is the working unit's, the row the register unit's: units that share a register unit
  // skip the numbers another of them gave there.
  for (int tentativa = 0; tentativa < 1000; ++tentativa) {
    const std::string numero = std::to_string(d.GeraID(contador));
    if (!ProntuarioDeOutro(numero)) return numero;
  }
  return "";
}

// True when a different patient holds this chart number in the register unit. The patient's own
// row is left out by the last condition, so saving an unchanged number is no conflict. Without an
// open record the number 0 stands in for the patient.
bool TfrmPaciente::ProntuarioDeOutro(const std::string& numero) {
  Tdm& d = dm();
  const int64_t matricula = cdsPaciente.Active() ? cdsPaciente.FieldByName("NMATRICULA").AsLargeInt() : 0;
  return d.ExisteLinha(d.cdsGet_Values,
                       "SELECT 1 FROM CADSOCIAL_CADUNI WHERE CD_UNIDADE = :CD_UNIDADE AND USOMUN = :USOMUN AND "
                       "NMATRICULA <> :NMATRICULA",
                       {{"CD_UNIDADE", data::Variant(static_cast<int64_t>(UnidadeCadastro()))},
                        {"USOMUN", data::Variant(numero)},
                        {"NMATRICULA", data::Variant(matricula)}});
}

// Opens empty datasets and appends one row to the patient, chart and picture sets, so that their
// boxes have a row to write to. Salva later removes the chart or picture row if it was left empty.
// A failure on the way closes everything again.
void TfrmPaciente::btnIncluirClick() {
  if (!PermissaoAtual(kOpcaoPaciente, "INC")) return;
  Tdm& d = dm();
  try {
    d.NMatricula_Cadpac = "0";
    Abre(d.cdsGet_Data, cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 1));
    Abre(d.cdsGet_Data, d.cdsPacUni, TCadsocial_caduni::Classe().Get_SQL(kSGBD, 1));
    AbreSubRegistros(-1);
    // A failure to open the pictures has its own message and ends the inclusion, since Salva
    // writes them together with the record.
    try {
      Abre(d.cdsGet_Foto, d.cdsPacFot, TFotos::Classe().Get_SQL(kSGBD, 1));
    } catch (const std::exception& e) {
      MostraMensagem(std::string("Erro ao tentar abrir banco de Fotos do Paciente!\r\rDescrição do erro (2): \r\r") + e.what(),
                     kErro);
      FechaRegistro();
      return;
    }
    cdsPaciente.Append();
    // From here on Novo() is true, until the save succeeds or the record is closed.
    inclusao_ = true;
    d.cdsPacUni.Append();
    d.cdsPacFot.Append();
    AjustaPlano();
    const int64_t cadastro = UnidadeCadastro();
    cdsPaciente.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(cadastro);
    d.cdsPacUni.FieldByName("CD_UNIDADE").SetAsInteger(cadastro);
    // A new patient has no insurance yet. The plans in the list may still be those of the patient
    // seen before, so the box is hidden whatever AjustaPlano decided, and with it the plan stops
    // being mandatory.
    Caixa("dblCD_PLANO")->SetVisible(false);
    lblPlano->SetVisible(false);
    Caixa("dbeCONVENIO")->SetWidth(344);
    // Releases the locks that the street of an earlier patient may have left on these two boxes.
    for (const char* c : {"dbeCD_BAIRRO", "dbeCD_MUNICIPIO"}) MarcaLeitura(c, false);
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcCadastro->SetActivePage(tsPessoais);
    pgcPrincipal->SetActivePage(tsCadastro);
    // The number and its label stay hidden during an inclusion; btnAlterarClick shows them again.
    dbeNMATRICULA->SetVisible(false);
    lblNMATRICULA->SetVisible(false);
    lblBairroCNS->SetCaption("");
    imgInformacao->SetVisible(false);
    RegraSituacao();
    RegraNacionalidade();
    MostraFotos();
    Caixa("dbeNOME")->SetFocus();
  } catch (const std::exception& e) {
    MostraMensagem(std::string("Erro ao tentar incluir paciente!\r\rDescrição do erro (1): \r\r") + e.what(), kErro);
    Tdm::FechaLeitor(d.cdsGet_Data);
    FechaRegistro();
  }
}

// Puts the loaded patient, his chart row and his picture row into editing. The permission is
// tested here and once more at the save.
void TfrmPaciente::btnAlterarClick() {
  Tdm& d = dm();
  if (!cdsPaciente.Active() || cdsPaciente.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", kInformacao);
    return;
  }
  if (!PermissaoAtual(kOpcaoPaciente, "ALT")) return;
  try {
    cdsPaciente.Edit();
    RegraNacionalidade();
    // Saving through this form turns a floating patient into a regular one. Cancelling undoes it
    // with the other edits.
    cdsPaciente.FieldByName("FLG_FLUTUANTE").SetAsString("F");
    const int usuario = StrToIntSeguro(UniMainModule().US_CODIGO);
    if (usuario > 0) cdsPaciente.FieldByName("USUARIO_ALTEROU").SetAsInteger(usuario);
    cdsPaciente.FieldByName("CD_UNIDADE_ALTEROU").SetAsInteger(UnidadeTrabalho());
    // The unit of origin is filled once, when missing; later changes by other units are recorded
    // in CD_UNIDADE_ALTEROU alone.
    if (cdsPaciente.FieldByName("CD_UNIDADE_ORIGEM").IsNull())
      cdsPaciente.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(UnidadeTrabalho());

    // Warns when another unit is responsible for the patient's area. The rows of cdsValidaPSF are
    // scanned for one with the working unit and the same segment and area; if there is none and
    // the first row asks for the warning with "S", the user has to confirm.
    if (!cdsPaciente.FieldByName("AREA").IsNull()) {
      data::TClientDataSet& psf = d.cdsValidaPSF;
      if (psf.Active() && !psf.IsEmpty()) {
        psf.First();
        bool atende = false;
        for (psf.First(); !psf.Eof(); psf.Next())
          if (psf.FieldByName("CD_UNIDADE").AsInteger() == UnidadeTrabalho() &&
              psf.FieldByName("SEGMENTO").AsString() == cdsPaciente.FieldByName("SEGMENTO").AsString() &&
              psf.FieldByName("AREA").AsString() == cdsPaciente.FieldByName("AREA").AsString())
            atende = true;
        psf.First();
        if (psf.FieldByName("FLG_AVISO_PSF").AsString() == "S" && !atende &&
            MostraPergunta(
                "Este paciente não faz parte do setor de responsabilidade desta Unidade!\rDeseja realmente continuar?",
                3, 3, false) != kSimPaciente) {
          psf.Close();
          // The record is already in editing, so refusing has to close it and not merely return.
          FechaRegistro();
          return;
        }
      }
      psf.Close();
    }

    // An existing chart row is edited; a patient who has none in the register unit gets a new row,
    // which the save drops again if it stays without a number.
    if (d.cdsPacUni.Active() && !d.cdsPacUni.IsEmpty()) {
      d.cdsPacUni.Edit();
    } else {
      if (!d.cdsPacUni.Active()) Abre(d.cdsGet_Data, d.cdsPacUni, TCadsocial_caduni::Classe().Get_SQL(kSGBD, 1));
      d.cdsPacUni.Append();
      d.cdsPacUni.FieldByName("CD_UNIDADE").SetAsInteger(UnidadeCadastro());
    }
    if (d.cdsPacFot.IsEmpty()) {
      d.cdsPacFot.Append();
    } else {
      d.cdsPacFot.Edit();
    }
    // Written for both cases, because a row just appended does not yet belong to anyone.
    d.cdsPacFot.FieldByName("NMATRICULA").SetValue(cdsPaciente.FieldByName("NMATRICULA").Value());

    Estado(true);
    imgInformacao->SetVisible(true);
    imgInformacao->SetHint("Cadastrado: " + cdsPaciente.FieldByName("DATAMATRICULA").AsString() + "|Alterado: " +
                           cdsPaciente.FieldByName("DT_ALTEROU").AsString() + " por " +
                           cdsPaciente.FieldByName("USUARIO").AsString());
    pnNavegar->SetVisible(false);
    // Called again because Estado(true) has just switched the boxes as a group, which would leave
    // enabled those that the nationality closes.
    RegraNacionalidade();
    pgcCadastro->SetActivePage(tsPessoais);
    pgcPrincipal->SetActivePage(tsCadastro);
    lblBairroCNS->SetCaption("");
    dbeNMATRICULA->SetVisible(true);
    lblNMATRICULA->SetVisible(true);
    Caixa("dbeNOME")->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", kAlertaPaciente);
  }
}

// Checks the record, posts it and its sub-records in memory, then writes them all in one go.
// Returns true when everything was saved or nothing had changed, and false when a check, a rule or
// the database refused; the edits then stay on screen for another try. The checks come first, so a
// refusal there happens before anything is posted.
bool TfrmPaciente::Salva() {
  Tdm& d = dm();
  if (!CamposObrigatoriosTela(cdsPaciente, "FLG_PACIENTE")) return false;
  if (Caixa("dblCD_PLANO")->Visible() && data::FieldBlank(cdsPaciente.FieldByName("CD_PLANO"))) {
    MostraMensagem("O plano é obrigatório!", kAlertaPaciente);
    pgcCadastro->SetActivePage(tsPessoais);
    Caixa("dblCD_PLANO")->SetFocus();
    return false;
  }
  if (!ValidaConvenioPaciente()) return false;
  // After a failed write the record is already posted, so it is put back into editing for the
  // assignments below.
  EditaDataSet(cdsPaciente);
  // A blank code is stored as null and not as an empty value.
  for (const char* c : {"CD_TIPOIDENT", "CD_RACA"})
    if (data::FieldBlank(cdsPaciente.FieldByName(c))) cdsPaciente.FieldByName(c).Clear();
  // Read once up front; the flag behind it is cleared at the end of a successful save.
  const bool novo = Novo();
  if (!novo) {
    const int usuario = StrToIntSeguro(UniMainModule().US_CODIGO);
    if (usuario > 0) cdsPaciente.FieldByName("USUARIO_ALTEROU").SetAsInteger(usuario);
    cdsPaciente.FieldByName("CD_UNIDADE_ALTEROU").SetAsInteger(UnidadeTrabalho());
  } else {
    cdsPaciente.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(UnidadeCadastro());
  }
  data::TField& plano = cdsPaciente.FieldByName("CD_PLANO");
  if (!Caixa("dblCD_PLANO")->Visible() || data::FieldBlank(plano)) plano.Clear();

  const std::string situacao = cdsPaciente.FieldByName("ESUS_SITUACAO").AsString();
  // A patient who moved away, died or has situation "N" leaves the territory. The date required
  // for "M" or "O" is checked first, so that a refusal returns before any territory code was
  // cleared.
  if (situacao == "M" || situacao == "O" || situacao == "N") {
    if (situacao == "M" && DataVazia(cdsPaciente.FieldByName("DTMUDANCA").AsString())) {
      MostraMensagem("Informe a data da mudança/saída do paciente do município!", kAlertaPaciente);
      pgcCadastro->SetActivePage(tsEndereco);
      Caixa("dbeDTMUDANCA")->SetFocus();
      return false;
    }
    if (situacao == "O" && DataVazia(cdsPaciente.FieldByName("DTOBITO").AsString())) {
      MostraMensagem("Informe a data de óbito do paciente!", kAlertaPaciente);
      pgcCadastro->SetActivePage(tsPessoais);
      Caixa("dbeDTOBITO")->SetFocus();
      return false;
    }
    for (const char* c : {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"}) {
      data::TField& f = cdsPaciente.FieldByName(c);
      // Keeps the code that is being removed: AREA "0012" goes to AREA_EXC and AREA becomes null.
      // A column already null leaves the kept code alone, so saving the same patient again does
      // not erase it.
      if (!f.IsNull()) cdsPaciente.FieldByName(std::string(c) + "_EXC").SetValue(f.Value());
      f.Clear();
    }
  }
  // A typed chart number another patient holds in the unit stops the save.
  data::TClientDataSet& uni = d.cdsPacUni;
  const bool digitado = vProntuario != "I" && vProntuario != "S";
  if (digitado && EditandoDs(uni) && !data::FieldBlank(uni.FieldByName("USOMUN"))) {
    const std::string numero = uni.FieldByName("USOMUN").AsString();
    if (ProntuarioDeOutro(numero)) {
      MostraMensagem("O prontuário físico " + numero + " já pertence a outro paciente nesta unidade!", kAlertaPaciente);
      pgcCadastro->SetActivePage(tsPessoais);
      dbeUSOMUN_UNIDADE->SetFocus();
      return false;
    }
  }
  try {
    cdsPaciente.Post();
  } catch (const data::EAbort&) {
    // EAbort is the quiet exception of a refused post, so the save ends here without a further
    // message.
    return false;
  }

  // The chart row of the register unit; a number of the system is drawn inside the save's transaction.
  bool sortear = false;
  if (EditandoDs(uni)) {
    // Decides the fate of the chart row. A typed number is kept. A blank one is drawn by the
    // system with the setting "S", with "I" for a new patient, or when the clerk asked for it with
    // F3. In the other cases, such as "I" on an existing patient, the row's edit is cancelled.
    const bool vazio = data::FieldBlank(uni.FieldByName("USOMUN"));
    if (vazio && (vProntuario == "S" || (vProntuario == "I" && novo) || (digitado && gerar_prontuario_))) {
      // Posted while still blank, so that the row exists for the transaction below to put the
      // number into.
      uni.Post();
      sortear = true;
    } else if (!vazio) {
      uni.Post();
    } else {
      uni.Cancel();
    }
  }
  // Medicines: a row without product and medicine is dropped.
  data::TClientDataSet& uso = d.cdsPacUso;
  if (EditandoDs(uso)) {
    if (!data::FieldBlank(uso.FieldByName("CADPRO")) || !data::FieldBlank(uso.FieldByName("CD_MEDICAMENTO"))) {
      uso.Post();
    } else {
      uso.Cancel();
    }
  }
  // Pictures: a row left without both goes.
  data::TClientDataSet& fot = d.cdsPacFot;
  auto semFotos = [&] { return fot.FieldByName("FOTO1").IsNull() && fot.FieldByName("FOTO2").IsNull(); };
  if (EditandoDs(fot)) {
    // A new picture row that received no picture never reaches the database; any other is posted,
    // and the test after this deletes an existing row whose pictures were both removed.
    if (fot.State() == data::dsInsert && semFotos()) {
      fot.Cancel();
    } else {
      fot.Post();
    }
  }
  if (fot.Active() && !fot.IsEmpty() && semFotos()) fot.Delete();

  const std::vector<data::TClientDataSet*> datasets = {&cdsPaciente, &uso, &uni, &fot};
  bool pendente = false;
  for (data::TClientDataSet* ds : datasets) pendente = pendente || (ds->Active() && ds->ChangeCount() > 0);
  // Nothing to write counts as saved. A pending renumbering is work of its own even when no field
  // changed.
  if (!pendente && !renumerar_) {
    inclusao_ = false;
    return true;
  }

  // The record, its sub-records, the pictures and a renumbering are kept together or not at all.
  std::vector<data::TDataPacket> guardados;
  // Copies taken after the posts and before the write, so that a failed attempt can go back to
  // exactly this point. A closed dataset gives an empty packet, which restaura passes over.
  for (data::TClientDataSet* ds : datasets) guardados.push_back(ds->Active() ? ds->Data() : data::TDataPacket{});
  auto restaura = [&] {
    for (size_t i = 0; i < datasets.size(); ++i)
      if (!guardados[i].Empty()) datasets[i]->SetData(guardados[i]);
  };
  // Read before the write, since the renumbering further down needs the number that the other
  // tables still point to.
  const int64_t antigo = cdsPaciente.FieldByName("NMATRICULA").AsLargeInt();
  int64_t novo_numero = 0;
  // A chart number the database refuses (another server's save took it meanwhile) is drawn again; the
  // refusal is no message of the clerk's.
  for (int tentativa = 0;; ++tentativa) {
    std::vector<std::pair<std::string, TipoMensagem>> avisos;
    const ExibeMensagem exibe = d.Mensagens;
    // Messages raised during an attempt are collected and not shown, because an attempt that is
    // going to be repeated should leave no trace on screen. mostra puts the real handler back and
    // replays them once the outcome is settled.
    d.Mensagens = [&](const std::string& texto, TipoMensagem tipo) { avisos.emplace_back(texto, tipo); };
    struct Devolve {
      Tdm& d;
      const ExibeMensagem& exibe;
      // Restores the handler on each way out of the turn, the continue included. The temporary one
      // refers to avisos, which ends with the turn; this object is declared later and so is
      // destroyed first.
      ~Devolve() { d.Mensagens = exibe; }
    } devolve{d, exibe};
    auto mostra = [&] {
      d.Mensagens = exibe;
      if (exibe)
        for (const auto& [texto, tipo] : avisos) exibe(texto, tipo);
    };
    // The main data and the pictures are on separate connections, so each needs its own
    // transaction, and every failure path rolls back both.
    data::TTransactionScope principal(d.Conexao);
    data::TTransactionScope fotos(d.CnxFoto);
    try {
      if (sortear) {
        std::string numero;
        try {
          // A failure to draw a number does not stop the save: the number stays empty, and the
          // patient is saved without a chart row.
          numero = GeraProntuario();
        } catch (const std::exception&) {
        }
        uni.Edit();
        if (numero.empty()) {
          // No number, no chart row.
          uni.Delete();
        } else {
          uni.FieldByName("USOMUN").SetAsString(numero);
          uni.Post();
        }
      }
      if (d.GravaDadosNaTransacao(datasets) != 0) {
        principal.Rollback();
        fotos.Rollback();
        bool recusado = false;
        // The refusal is recognised by the name of the unique index inside the message text, so
        // renaming that index in the database would turn the quiet retry into an error for the
        // clerk.
        for (const auto& aviso : avisos) recusado = recusado || aviso.first.find("IDX_CADSOCIAL_CADUNI_USOMUN") != std::string::npos;
        // Attempts 0 to 19 may be repeated, so the 21st refusal is the one shown. Only a drawn
        // number is tried again; one typed by the clerk is reported at once. The restore brings
        // the blank chart row back, ready for the next number.
        if (sortear && recusado && tentativa < 20) {
          restaura();
          continue;
        }
        restaura();
        mostra();
        return false;
      }
      // Moves the saved patient to a new number inside the same transactions, so the record and
      // the rows that refer to it change together or stay as they were.
      if (renumerar_ && !novo) {
        const bool da_unidade = d.cdsUA.Active() && !d.cdsUA.IsEmpty() && d.cdsUA.FindField("CD_UNIDADE_CADASTRO") &&
                                d.cdsUA.FieldByName("CD_UNIDADE_CADASTRO").AsInteger() > 0;
        // The counter belongs to the register unit when the working unit names one, for example
        // "CADSOCIAL-2", and is the general "CADSOCIAL" otherwise.
        novo_numero = d.GeraID(da_unidade ? "CADSOCIAL-" + std::to_string(UnidadeCadastro()) : "CADSOCIAL");
        const std::vector<data::TParam> chaves = {{"NOVO", data::Variant(novo_numero)}, {"ANTIGO", data::Variant(antigo)}};
        // The old number remains readable in NMATRICULA_ANT.
        d.Conexao.ExecuteDirect(
            "UPDATE CADSOCIAL SET NMATRICULA = :NOVO, NMATRICULA_ANT = :ANTIGO WHERE NMATRICULA = :ANTIGO", chaves);
        // The steps are those of merging two patients, with the chart rows added, so a table added
        // to that list is followed here too. The pictures are moved on their own connection.
        std::vector<TPassoUnificacao> passos = kPassosUnificacao;
        passos.push_back(kPassoProntuarios);
        ReapontaPaciente(d.Conexao, passos, antigo, novo_numero);
        ReapontaPaciente(d.CnxFoto, {kPassoFotos}, antigo, novo_numero);
      }
      if (!d.ConfirmaGravacao({&principal, &fotos})) {
        // Not known whether it was saved: the screen keeps the changes for the clerk to check first.
        restaura();
        mostra();
        return false;
      }
      mostra();
      // Saved: leaves the retry loop.
      break;
    } catch (const std::exception& e) {
      principal.Rollback();
      fotos.Rollback();
      restaura();
      mostra();
      MostraMensagemIcone(std::string("Erro ao gravar o paciente!\r\rErro: ") + e.what(), kErro);
      return false;
    }
  }
  // The flags are cleared after a confirmed save. On a failure they keep their values, so the next
  // attempt still draws the number or renumbers.
  gerar_prontuario_ = false;
  inclusao_ = false;
  if (novo_numero > 0) {
    renumerar_ = false;
    // Puts the new number into the filter, so the search that follows the save finds the patient
    // under it.
    edPaciente->SetText(std::to_string(novo_numero));
  }
  return true;
}

void TfrmPaciente::btnSalvarClick() {
  if (!cdsPaciente.Active()) return;
  // Both are read before Salva, which resets the flags they come from.
  const bool renumerou = renumerar_;
  const bool novo = Novo();
  // A right taken away since Inserir or Alterar: nothing is written, the edits stay on screen.
  if (!PermissaoAtual(kOpcaoPaciente, novo ? "INC" : "ALT")) return;
  if (!Salva()) return;
  // Taken now, because the search below replaces the record on screen.
  const std::string nome = cdsPaciente.FieldByName("NOME").AsString();
  Estado(false);
  // The search that follows lists the patient saved: a new one is in no list of an earlier search.
  if (!cdsLista.Active() || cdsLista.IsEmpty() || novo) {
    // The other filters are emptied so that they cannot hide the patient just saved; the name
    // alone is searched.
    for (web::Edit* e : {edNascimento, edMae, edMunicipal, edSegmento, edArea, edMicroarea, edFamilia}) e->SetText("");
    edNome->SetText(nome);
  }
  MostraMensagem("Registro salvo com sucesso!", kInformacao);
  // Opened by another form for one patient: the work is done, and control goes back to the caller.
  if (Tag() == 2 || Tag() == 3) {
    Close();
    return;
  }
  // The search prefers a number over the other filters, so it is cleared here unless the save has
  // just put the new number in it.
  if (!renumerou) edPaciente->SetText("");
  btnPesquisaClick();
  if (cdsLista.Active()) cdsLista.Locate("NOME", data::Variant(nome));
}

// Closes the record and the sub-records edited with it; unsaved changes are lost. The three flags
// go too, as a renumbering or a chart number requested and then abandoned would otherwise be
// carried out on the next patient saved. MostraFotos, finding no row, blanks the pictures.
void TfrmPaciente::FechaRegistro() {
  Tdm& d = dm();
  for (data::TClientDataSet* ds : {&cdsPaciente, &d.cdsPacUni, &d.cdsPacFot, &d.cdsPacUso})
    if (ds->Active()) ds->Close();
  renumerar_ = false;
  inclusao_ = false;
  gerar_prontuario_ = false;
  MostraFotos();
}

// Gives up the edits. If the list is still open, its current row is loaded again, so the screen
// shows the stored record; a form opened with Tag 2 or 3 closes instead.
void TfrmPaciente::btnCancelarClick() {
  FechaRegistro();
  pgcPrincipal->SetActivePage(tsCadastro);
  Estado(false);
  if (Tag() == 2 || Tag() == 3) {
    Close();
    return;
  }
  if (!cdsLista.Active()) {
    pnNavegar->SetVisible(false);
    return;
  }
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
  if (!cdsLista.IsEmpty()) CarregaPaciente();
}

// Names the tables that still refer to the patient, as in "A, B", or gives an empty string when
// none does. It walks the same steps as the merging of patients, leaving out the tables in
// kProprios, whose rows are removed with him.
std::string TfrmPaciente::ReferenciasPaciente(int64_t matricula) {
  Tdm& d = dm();
  std::string tabelas;
  for (const TPassoUnificacao& passo : kPassosUnificacao) {
    if (std::find_if(std::begin(kProprios), std::end(kProprios),
                     [&](const char* t) { return std::string(t) == passo.Tabela; }) != std::end(kProprios))
      continue;
    // FIRST 1 ends the query at the first row found: the presence of a row matters, not how many
    // there are.
    if (d.ExisteLinha(d.cdsGet_Values,
                      std::string("SELECT FIRST 1 1 FROM ") + passo.Tabela + " WHERE " + passo.Coluna + " = :NMATRICULA",
                      {{"NMATRICULA", data::Variant(matricula)}}))
      tabelas += (tabelas.empty() ? "" : ", ") + std::string(passo.Tabela);
  }
  return tabelas;
}

// True means the deletion must not go on; the message with the tables has then been shown.
bool TfrmPaciente::RecusaExclusao(int64_t matricula) {
  const std::string tabelas = ReferenciasPaciente(matricula);
  if (tabelas.empty()) return false;
  MostraMensagem(
      "O paciente possui registros em " + tabelas + " e não pode ser excluído. Utilize a unificação de cadastros.",
      kAlertaPaciente);
  return true;
}

// Three outcomes: true when the patient was deleted, false when he was not, and no value when the
// confirmation failed and it is not known whether the deletion took effect. Rows of four datasets
// and the histories of other tables go in the same pair of transactions.
std::optional<bool> TfrmPaciente::Exclui() {
  Tdm& d = dm();
  const data::Variant m(cdsPaciente.FieldByName("NMATRICULA").AsLargeInt());
  // The dependent datasets are listed ahead of the patient they belong to.
  const std::vector<data::TClientDataSet*> datasets = {&d.cdsPacFot, &d.cdsPacUni, &d.cdsPacUso, &cdsPaciente};
  std::vector<data::TDataPacket> guardados;
  // Kept from before the first delete, so that restaura can bring the rows back on screen.
  for (data::TClientDataSet* ds : datasets) guardados.push_back(ds->Active() ? ds->Data() : data::TDataPacket{});
  auto restaura = [&] {
    for (size_t i = 0; i < datasets.size(); ++i)
      if (!guardados[i].Empty()) datasets[i]->SetData(guardados[i]);
  };
  data::TTransactionScope principal(d.Conexao);
  data::TTransactionScope fotos(d.CnxFoto);
  try {
    cdsPaciente.Delete();
    if (d.cdsPacFot.Active() && !d.cdsPacFot.IsEmpty()) d.cdsPacFot.Delete();
    for (data::TClientDataSet* ds : {&d.cdsPacUni, &d.cdsPacUso}) {
      if (!ds->Active()) continue;
      // The loop deletes the current row until the dataset is empty, so it needs no Next.
      ds->First();
      while (!ds->IsEmpty()) ds->Delete();
    }
    if (d.GravaDadosNaTransacao(datasets) != 0) {
      principal.Rollback();
      fotos.Rollback();
      return false;
    }
    // His chart rows in every unit and his own histories go with him.
    for (const char* t : {"CADSOCIAL_CADUNI", "PSF_HISTORICO", "CADSOCIAL_HISTORICO", "DIGITAL"})
      d.Conexao.ExecuteDirect(std::string("DELETE FROM ") + t + " WHERE NMATRICULA = :NMATRICULA", {{"NMATRICULA", m}});
    if (!d.ConfirmaGravacao({&principal, &fotos})) {
      // The rows come back on screen, and the missing value tells the caller not to report either
      // success or failure.
      restaura();
      return std::nullopt;
    }
  } catch (const std::exception&) {
    principal.Rollback();
    fotos.Rollback();
    restaura();
    return false;
  }
  return true;
}

// Goes from the cheap checks to the costly one: a record, the permission, the question, then the
// references in the other tables. The deletion starts after all four have let it through.
void TfrmPaciente::btnExcluirClick() {
  if (!cdsPaciente.Active() || cdsPaciente.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", kInformacao);
    return;
  }
  if (!PermissaoAtual(kOpcaoPaciente, "EXC")) return;
  if (MostraPergunta("Deseja excluir o paciente " + cdsPaciente.FieldByName("NOME").AsString() + " ?", 3, 3, false) !=
      kSimPaciente)
    return;
  if (RecusaExclusao(cdsPaciente.FieldByName("NMATRICULA").AsLargeInt())) return;
  // Starts as false so that an exception that gets out of Exclui ends as an ordinary failure with
  // its message.
  std::optional<bool> excluiu = false;
  try {
    excluiu = Exclui();
  } catch (const std::exception&) {
  }
  // The outcome is unknown: the record stays on screen and neither message is shown.
  if (!excluiu) return;
  if (!*excluiu) {
    MostraMensagem("Impossível excluir este registro!", kAlertaPaciente);
    return;
  }
  FechaRegistro();
  btnPesquisaClick();
}

// Builds the list's query from the filters in use. A patient number excludes the others; without
// one, the remaining filters are joined by AND. Values go in as parameters. After opening, the
// cursor returns to about where it was and that row's record is loaded; an empty result closes the
// record instead.
void TfrmPaciente::btnPesquisaClick() {
  Tdm& d = dm();
  const int atual = RegistroAtual(cdsLista);
  std::string sql = kLista;
  // Belongs to the join on the chart numbers in kLista, so it is needed whatever filters follow.
  std::vector<data::TParam> params = {{"CD_UNIDADE_CADASTRO", data::Variant(static_cast<int64_t>(UnidadeCadastro()))}};
  std::vector<std::string> condicoes;
  bool ordena = true;
  if (!IsBlank(edPaciente->Text())) {
    for (web::Edit* e : {edNome, edNascimento, edMae, edMunicipal, edSegmento, edArea, edMicroarea, edFamilia}) e->SetText("");
    const std::optional<int> numero = TryStrToInt(Trim(edPaciente->Text()));
    condicoes.push_back("P.NMATRICULA = :NMATRICULA");
    // A text that is no number searches for -1, so a mistyped number is not taken as no filter at
    // all.
    params.push_back({"NMATRICULA", data::Variant(static_cast<int64_t>(numero.value_or(-1)))});
    ordena = false;
  } else {
    const std::string nome = UpperCase(Trim(edNome->Text()));
    if (!nome.empty()) {
      // The name is compared by its phonetic key, so spellings that sound alike are found
      // together. A key of one character or none would be too wide, and the plain start of the
      // name is used in its place.
      const std::string chave = GeraFonetica(nome, false);
      condicoes.push_back(chave.size() > 1 ? CondicaoPadrao("P.NOME_FONETICO", chave + "%", "NOME_FONETICO", params)
                                           : CondicaoPadrao("P.NOME", nome + "%", "NOME", params));
    }
    if (DataPreenchida(edNascimento->Text())) {
      const std::optional<Date> data = Date::ParseBR(Trim(edNascimento->Text()));
      // A date that cannot be read stops the search; leaving it out would list patients the user
      // meant to exclude.
      if (!data) {
        MostraMensagem("Data inválida!", kErro);
        edNascimento->SetFocus();
        return;
      }
      condicoes.push_back("P.DATANASCIMENTO = :DATANASCIMENTO");
      params.push_back({"DATANASCIMENTO", data::Variant(*data)});
    }
    if (!IsBlank(edMae->Text()))
      condicoes.push_back(CondicaoPadrao("P.MAE", UpperCase(Trim(edMae->Text())) + "%", "MAE", params));
    if (!IsBlank(edMunicipal->Text()))
      condicoes.push_back(CondicaoPadrao("P.USOMUN", UpperCase(Trim(edMunicipal->Text())) + "%", "USOMUN", params));
    const std::pair<web::Edit*, const char*> territorio[] = {
        {edSegmento, "SEGMENTO"}, {edArea, "AREA"}, {edMicroarea, "MICROAREA"}, {edFamilia, "FAMILIA"}};
    for (const auto& [e, coluna] : territorio) {
      if (IsBlank(e->Text())) continue;
      condicoes.push_back(std::string("P.") + coluna + " = :" + coluna);
      // Compared for equality as text, which is why the boxes pad the codes with zeros when they
      // are left.
      params.push_back({coluna, data::Variant(Trim(e->Text()))});
    }
  }
  // Without a filter the query would return the whole register. The test stands before the
  // floating-patient condition below, as that one does not count as a filter.
  if (condicoes.empty()) {
    MostraMensagem("Preencha pelo menos um parâmetro para a pesquisa!", kInformacao);
    pgcPrincipal->SetActivePage(tsVisualizar);
    return;
  }
  // Floating patients are left out of the list unless the form was opened with Tag 3.
  if (Tag() != 3) condicoes.push_back("(P.FLG_FLUTUANTE IS NULL OR P.FLG_FLUTUANTE = 'F')");
  sql += "WHERE ";
  for (size_t i = 0; i < condicoes.size(); ++i) sql += (i ? " AND " : "") + condicoes[i];
  if (ordena) sql += " ORDER BY P.NOME";
  cdsLista.DisableControls();
  try {
    Abre(d.cdsGet_Data, cdsLista, sql, params);
  } catch (...) {
    // Without this a failed query would leave the grid frozen, since the controls were disabled
    // above.
    cdsLista.EnableControls();
    throw;
  }
  // The indexes are created once, on the first search, and reused by the later ones.
  if (cdsLista.IndexDefs.empty()) CriaIndices(cdsLista);
  cdsLista.EnableControls();
  if (!cdsLista.IsEmpty()) {
    // At least 1, for a first search that had no earlier position.
    PosicionaRegistro(cdsLista, std::max(1, atual));
    // Called outright, because the scroll handler may hold back the load while a record is in
    // editing.
    CarregaPaciente();
  } else {
    FechaRegistro();
  }
  lblRegistro->SetCaption(TextoPosicao(cdsLista));
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
}

void TfrmPaciente::Navega(int passo) { NavegaLista(cdsLista, passo, *lblRegistro); }

// Opens the form that belongs to a caption for the list's current patient. A caption that matches
// none of the branches does nothing. The data comes from the list's row and not from the record,
// so edits not yet saved are not passed on.
void TfrmPaciente::AcaoSelecionado(const std::string& acao) {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) {
    MostraMensagem("Primeiro selecione um paciente!", kInformacao);
    return;
  }
  const std::string numero = cdsLista.FieldByName("NMATRICULA").AsString();
  const std::string nome = cdsLista.FieldByName("NOME").AsString();
  const std::string nascimento = cdsLista.FieldByName("DATANASCIMENTO").AsString();
  if (acao == "Atendimentos" || acao == "Medicamentos") {
    // The cast gives both sides of the choice the common base, through which the boxes are filled.
    TfrmPaciente_Historico& f = acao == "Atendimentos" ? static_cast<TfrmPaciente_Historico&>(frmPaciente_Historico_Fichas())
                                                      : frmPaciente_Historico_Produtos();
    f.edPaciente->SetText(numero);
    f.edNome->SetText(nome);
    f.edNascimento->SetText(nascimento);
    f.ShowModal();
  } else if (acao == "Agendamentos") {
    TfrmPaciente_Historico_Agendamento& f = frmPaciente_Historico_Agendamento();
    f.edPaciente->SetText(numero);
    f.edNome->SetText(nome);
    f.ShowModal();
  } else if (acao == "Endereços") {
    TfrmPaciente_Historico_Endereco& f = frmPaciente_Historico_Endereco();
    f.vNmatricula = StrToIntSeguro(numero);
    f.ShowModal();
  } else if (acao == "Ficha Cadastral" || acao == "Carteirinha" || acao == "Etiqueta") {
    // A range whose two ends are the same patient. The lambda is generic because the three print
    // forms are separate classes with the same Faixa member.
    auto mostra = [&](auto& f) {
      f.Faixa.edPacienteDe->SetText(numero);
      f.Faixa.edPacienteAte->SetText(numero);
      f.Faixa.dePacienteDe->SetText(nome);
      f.Faixa.dePacienteAte->SetText(nome);
      f.ShowModal();
    };
    if (acao == "Ficha Cadastral") {
      TfrmRel_Paciente_Ficha_Cadastral f;
      mostra(f);
    } else if (acao == "Carteirinha") {
      TfrmRel_Paciente_Carteirinha f;
      mostra(f);
    } else {
      TfrmRel_Paciente_Etiqueta f;
      mostra(f);
    }
  } else if (acao == "Ficha Familiar") {
    // The family sheet needs both codes, while "Família" below refuses only when both are missing.
    if (IsBlank(cdsLista.FieldByName("MICROAREA").AsString()) || IsBlank(cdsLista.FieldByName("FAMILIA").AsString())) {
      MostraMensagem("O paciente selecionado não está vinculado à uma Microárea/Família!", kInformacao);
      return;
    }
    TfrmRel_Ficha_Familiar f;
    for (web::Edit* e : {f.edPaciente_De, f.edPaciente_Ate}) e->SetText(numero);
    for (web::Edit* e : {f.edNomePaciente_De, f.edNomePaciente_Ate}) e->SetText(nome);
    f.edSegmento->SetText(cdsLista.FieldByName("SEGMENTO").AsString());
    f.edArea->SetText(cdsLista.FieldByName("AREA").AsString());
    f.edMicroArea->SetText(cdsLista.FieldByName("MICROAREA").AsString());
    f.edFamilia->SetText(cdsLista.FieldByName("FAMILIA").AsString());
    // The range is fixed to this patient's household, so its boxes cannot be changed.
    f.gbDe->SetEnabled(false);
    f.gbAte->SetEnabled(false);
    f.ShowModal();
  } else if (acao == "Família") {
    if (IsBlank(cdsLista.FieldByName("MICROAREA").AsString()) && IsBlank(cdsLista.FieldByName("FAMILIA").AsString())) {
      MostraMensagem("Este paciente não está vinculado à nenhuma Microárea/Família!", kAlertaPaciente);
      return;
    }
    // The household register opens on his household.
    TfrmDomicilio& f = frmDomicilio();
    f.edSegmento->SetText(cdsLista.FieldByName("SEGMENTO").AsString());
    f.edArea->SetText(cdsLista.FieldByName("AREA").AsString());
    f.edMicroArea->SetText(cdsLista.FieldByName("MICROAREA").AsString());
    f.edFamilia->SetText(cdsLista.FieldByName("FAMILIA").AsString());
    f.ShowModal();
  } else if (acao == "Anexos") {
    TfrmAnexos_Paciente& f = frmAnexos_Paciente();
    // Tells the attachments form that it was opened from here, with the patient already given.
    f.SetTag(1);
    f.edPaciente->SetText(numero);
    f.edNome->SetText(nome);
    f.ShowModal();
  }
}

// Opens the patient report. After a search by number or name it proposes the lowest and highest
// patient numbers of the list as the range: rows 35, 12 and 40 give 12 to 40. Otherwise the report
// opens with its own defaults.
void TfrmPaciente::Listagem() {
  TfrmRel_Pacientes f;
  if (cdsLista.Active() && !cdsLista.IsEmpty() && (!IsBlank(edPaciente->Text()) || !IsBlank(edNome->Text()))) {
    f.cbNMATRICULA->SetChecked(true);
    f.cbFaixaClick(f.cbNMATRICULA);
    // The range of the numbers listed, the list kept where it was.
    const int rec = cdsLista.RecNo();
    int64_t menor = 0, maior = 0;
    cdsLista.DisableControls();
    for (cdsLista.First(); !cdsLista.Eof(); cdsLista.Next()) {
      const int64_t n = cdsLista.FieldByName("NMATRICULA").AsInteger();
      // Zero stands for no number seen yet, so the first row sets the lower end.
      if (menor == 0 || n < menor) menor = n;
      if (n > maior) maior = n;
    }
    cdsLista.SetRecNo(rec);
    cdsLista.EnableControls();
    f.edNMATRICULA_DE->SetText(std::to_string(menor));
    f.edNMATRICULA_ATE->SetText(std::to_string(maior));
  }
  f.ShowModal();
}

// Searches the national card base with the name, birth date and card typed so far and lets
// BuscaPacienteCNS fill the record. The two rules passed along are those that run on leaving the
// CPF and card boxes, so imported numbers get the same checks as typed ones. Without a result the
// district label stays as it was.
void TfrmPaciente::btnBuscaPacienteCNSClick() {
  if (!cdsPaciente.Active()) return;
  PedidoBuscaCNS pedido;
  pedido.Nome = cdsPaciente.FieldByName("NOME").AsString();
  pedido.Nascimento = cdsPaciente.FieldByName("DATANASCIMENTO").AsString();
  pedido.Cartao = cdsPaciente.FieldByName("NCARTAO").AsString();
  const VerificacoesImportacaoCNS verificacoes{[this] { SaidaCPF(false); }, [this] { SaidaCartao(); }};
  if (auto r = BuscaPacienteCNS(cdsPaciente, pedido, verificacoes)) lblBairroCNS->SetCaption(r->RotuloBairro);
}

// ---- Sub-records ----

void TfrmPaciente::MostraFotos() {
  // Redraws both pictures from the current row; it is called after every change of that row. A row
  // still being inserted counts as present, although the dataset may yet be empty. Content that is
  // not a JPEG shows as no picture, and without a row both are blanked.
  Tdm& d = dm();
  data::TClientDataSet& f = d.cdsPacFot;
  const bool linha = f.Active() && (!f.IsEmpty() || f.State() == data::dsInsert);
  const std::pair<web::Image*, int> imagens[] = {{imgFoto1, 1}, {imgFoto2, 2}};
  for (const auto& [img, n] : imagens) {
    const std::string sufixo = std::to_string(n);
    const std::string bytes = linha ? f.FieldByName("FOTO" + sufixo).AsString() : std::string();
    if (report::DetectImage(bytes) == report::ImageType::Jpeg) {
      img->SetPicture(bytes, "jpg");
    } else {
      img->SetPicture("", "");
    }
    img->SetCenter(linha && f.FieldByName("CENTER" + sufixo).AsString() == "S");
    img->SetStretch(linha && f.FieldByName("AJUSTAR" + sufixo).AsString() == "S");
  }
}

// Notes which picture the upload is for, since uplFotoCompleted receives nothing but the file.
void TfrmPaciente::EnviaFoto(int numero) {
  if (!EditandoDs(dm().cdsPacFot)) return;
  foto_destino_ = numero;
  AbreUpload(*uplFoto, "*.jpg");
}

void TfrmPaciente::uplFotoCompleted(const std::string& nome, const std::filesystem::path& salvo) {
  Tdm& d = dm();
  data::TClientDataSet& f = d.cdsPacFot;
  // Reduces the name sent by the browser to a bare file name, with no folder part, because it is
  // used below to build a path in the session's folder.
  const std::optional<std::string> simples = web::BareName(nome);
  // The record may have been closed or saved while the file was on its way.
  if (!EditandoDs(f)) return;
  try {
    if (!simples) throw std::runtime_error("nome");
    DestinoUpload = GetSession().CacheDir();
    ArquivoUpload = DestinoUpload / *simples;
    std::error_code ec;
    // The upload may already be the target file, and copying a file onto itself fails. If the
    // target does not exist, equivalent returns false through ec and the copy goes ahead.
    if (!std::filesystem::equivalent(salvo, ArquivoUpload, ec))
      std::filesystem::copy_file(salvo, ArquivoUpload, std::filesystem::copy_options::overwrite_existing);
    if (!CarregaFoto(foto_destino_, LeArquivo(ArquivoUpload))) throw std::runtime_error("formato");
  } catch (const std::exception&) {
    MostraMensagem("Erro ao efetuar o upload.", kErro);
  }
  MostraFotos();
}

bool TfrmPaciente::CarregaFoto(int numero, const std::string& bytes) {
  // Puts a picture into column FOTO1 or FOTO2 of the row in editing and returns whether it was
  // accepted; the callers make sure that the row is being edited.
  data::TClientDataSet& f = dm().cdsPacFot;
  // Only a JPEG picture is taken; anything else leaves the picture as it was.
  if (report::DetectImage(bytes) != report::ImageType::Jpeg) return false;
  f.FieldByName("FOTO" + std::to_string(numero)).SetAsString(bytes);
  // A row being inserted is tied to the patient at the moment it gets its first content.
  if (f.State() == data::dsInsert) f.FieldByName("NMATRICULA").SetValue(cdsPaciente.FieldByName("NMATRICULA").Value());
  return true;
}

void TfrmPaciente::btnWebcamClick(int numero) {
  if (!EditandoDs(dm().cdsPacFot)) return;
  // Any other way of closing the dialog leaves the picture as it was.
  if (frmWebCam().ShowModal() != web::mrOk) return;
  // The dialog leaves only a readable JPEG behind.
  if (EditandoDs(dm().cdsPacFot)) CarregaFoto(numero, LeArquivo(GetSession().CacheDir() / "webcam.jpg"));
  MostraFotos();
}

// Finishes the row in hand, appends a new one and opens the medicine search for it. A row that its
// rules refuse is cancelled, so an unfinished line does not block the next.
void TfrmPaciente::btnIncluirUsoClick() {
  data::TClientDataSet& uso = dm().cdsPacUso;
  if (!uso.Active() || !EditandoDs(cdsPaciente)) return;
  if (Editando(uso)) {
    try {
      uso.Post();
    } catch (const data::EAbort&) {
      uso.Cancel();
    }
  }
  uso.Append();
  btnMedicamentoUsoClick();
}

void TfrmPaciente::btnMedicamentoUsoClick() {
  data::TClientDataSet& uso = dm().cdsPacUso;
  // An empty dataset in insertion does have a row to fill, so it is let through.
  if (!uso.Active() || (uso.IsEmpty() && uso.State() != data::dsInsert)) return;
  TfrmPesq_Produto_Receita& f = frmPesq_Produto_Receita();
  if (f.ShowModal() != web::mrOk || !f.cdsPesquisa.Active() || f.cdsPesquisa.IsEmpty()) return;
  EditaDataSet(uso);
  // A medicine is named either by CADPRO or by CD_MEDICAMENTO. The product code is preferred when
  // the search returned one; the change handlers of the two fields then fill in the rest.
  const std::string produto = f.cdsPesquisa.FindField("CADPRO") ? f.cdsPesquisa.FieldByName("CADPRO").AsString() : "";
  if (!IsBlank(produto)) {
    uso.FieldByName("CADPRO").SetAsString(produto);
  } else {
    uso.FieldByName("CD_MEDICAMENTO").SetValue(f.cdsPesquisa.FieldByName("CD_MEDICAMENTO").Value());
  }
}

void TfrmPaciente::btnExcluirUsoClick() {
  data::TClientDataSet& uso = dm().cdsPacUso;
  if (!uso.Active() || (uso.IsEmpty() && uso.State() != data::dsInsert)) return;
  // A row not yet posted is withdrawn by cancelling; Delete is for one that is already in the
  // dataset.
  if (uso.State() == data::dsInsert) {
    uso.Cancel();
  } else {
    uso.Delete();
  }
  dbgUso->RefreshRow();
}

// Runs when a medicine code is set: it drops the product code, as a row names one or the other,
// and looks the code up to fill description, unit and application.
void TfrmPaciente::cdsPacUsoCD_MEDICAMENTOChange() {
  data::TClientDataSet& uso = dm().cdsPacUso;
  data::TField& med = uso.FieldByName("CD_MEDICAMENTO");
  // Clearing the medicine code also fires this handler; returning here keeps it from wiping a
  // product code just entered.
  if (med.IsNull()) return;
  uso.FieldByName("CADPRO").Clear();
  ValidaCampoTabela("CADEST_OUTROS", "CD_MEDICAMENTO", "DISC1,UNID1,CD_APLICACAO", "DISC1,UNID1,CD_APLICACAO",
                    "Código do medicamento não encontrado!", "I", &med, "S");
}

// Asks for a system-drawn chart number where numbers are normally typed. It empties the box and
// sets a flag: Salva draws a number when it finds both. A number typed after this wins, because
// the box is then no longer blank.
void TfrmPaciente::ProntuarioF3() {
  if (vProntuario == "I" || vProntuario == "S" || !EditandoDs(dm().cdsPacUni)) return;
  if (MostraPergunta("Deseja gerar/atualizar o número do prontuário físico do paciente nesta unidade?", 3, 3, false) !=
      kSimPaciente)
    return;
  // The number is drawn at the save, inside its transaction.
  dm().cdsPacUni.FieldByName("USOMUN").Clear();
  gerar_prontuario_ = true;
}

void TfrmPaciente::edMatriculaF3() {
  // A patient still being included has no earlier number to move away from.
  if (!cdsPaciente.Active() || cdsPaciente.IsEmpty() || Novo()) return;
  if (MostraPergunta("Deseja atualizar número do prontuário do paciente?", 3, 3, false) != kSimPaciente) return;
  // The new number is taken with the save, which moves every reference to it.
  EditaDataSet(cdsPaciente);
  renumerar_ = true;
}

// ---- Box rules ----

void TfrmPaciente::LigaRegras() {
  // The code lookups and the telephone rule of the record's columns.
  cdsPaciente.AfterOpen = [](data::TClientDataSet& p) { Tdm::AplicaRegrasDeCampo(p, "cdsPaciente"); };

  // Binds a rule to leaving a box. It runs while the record is being edited, so the rules
  // themselves may write fields without testing this. The name has to be that of an input in
  // kCaixasPaciente.
  auto saida = [this](const char* nome, std::function<void()> regra) {
    auto* c = dynamic_cast<web::InputControl*>(Caixa(nome));
    c->OnExit = [this, regra] {
      if (EditandoDs(cdsPaciente)) regra();
    };
  };
  auto campo = [this](const char* c) -> data::TField& { return cdsPaciente.FieldByName(c); };

  saida("dbeNOME", [this, campo] {
    data::TField& nome = campo("NOME");
    if (IsBlank(nome.AsString())) return;
    std::string texto = Trim(nome.AsString());
    if (vAceita_Acentos == "N") texto = RemoveAcentos(texto);
    // The column is written only if trimming or the removal of accents changed something, so a
    // name that was already in order causes no change.
    if (texto != nome.AsString()) nome.SetAsString(texto);
    ExecutaVerificacao(dm(), TVerificacao::Nome, cdsPaciente, Novo());
  });
  saida("dbeDATANASCIMENTO", [this, campo] {
    data::TField& nascimento = campo("DATANASCIMENTO");
    if (!nascimento.IsNull()) {
      const int idade = IdadeAnos(dm().Relogio().date.FormatBR(), nascimento.AsString());
      // An age under 0 or over 100 is reported, and the search for similar patients is skipped,
      // since it would compare a date that is probably mistyped. A birth date in the future gives
      // a negative age.
      if (idade < 0 || idade > 100) {
        MostraMensagem("Verifique a data de nascimento do paciente! Idade: " + std::to_string(idade) + " anos",
                       kAlertaPaciente);
        return;
      }
    }
    if (!DataVazia(nascimento.AsString())) ExecutaVerificacao(dm(), TVerificacao::NomeNascimento, cdsPaciente, Novo());
  });
  saida("dbeMAE", [this] { ExecutaVerificacao(dm(), TVerificacao::NomeMaeNascimento, cdsPaciente, Novo()); });
  // The CPF has a box on two tabs for the same column; the argument says which one was left.
  saida("dbeCPF", [this] { SaidaCPF(false); });
  saida("dbeCPF_", [this] { SaidaCPF(true); });
  saida("dbeNCARTAO", [this] { SaidaCartao(); });
  saida("dbePIS", [this, campo] {
    if (PISValido(campo("PIS").AsString())) return;
    MostraMensagem("PIS inválido! Verifique.", kErro);
    Caixa("dbePIS")->SetFocus();
  });
  saida("dbeDTOBITO", [this, campo] {
    data::TField& obito = campo("DTOBITO");
    if (obito.IsNull()) return;
    const Date data = obito.AsDate();
    data::TField& nascimento = campo("DATANASCIMENTO");
    const char* erro = nullptr;
    // Today's date and the date of birth are themselves accepted; a day after the one or before
    // the other is refused.
    if (data > dm().Relogio().date) erro = "A data do óbito não pode ser maior que a data de hoje! Verifique";
    else if (!nascimento.IsNull() && data < nascimento.AsDate())
      erro = "A data do óbito não pode ser anterior à data de nascimento! Verifique";
    if (erro) {
      MostraMensagem(erro, kAlertaPaciente);
      Caixa("dbeDTOBITO")->SetFocus();
      return;
    }
    // An accepted date of death also sets the death mark, whose own box is hidden.
    campo("OBITO").SetAsString("T");
  });
  for (const char* fone : {"dbeCELULAR", "dbeFONE", "dbeFONE2"}) {
    // The column is the box's name without its first three letters: "dbeFONE2" gives FONE2.
    const std::string coluna = std::string(fone).substr(3);
    saida(fone, [this, coluna, fone] {
      data::TField& f = cdsPaciente.FieldByName(coluna);
      if (TelefoneIncompleto(f.AsString())) f.Clear();
      // Sends the resulting text back to the browser, where the box could still show the part of a
      // number that was just cleared.
      DefineTextoCliente(Caixa(fone), f.AsString());
    });
  }
  // Territory: segment and family must be numbers, the area becomes one, "FA" is a micro-area of its own.
  struct Territorio {
    const char* Caixa;
    const char* Coluna;
    int Digitos;
    bool Estrito;
  };
  // Static because the handlers below keep a reference to its entries and run long after this
  // method has returned.
  static const Territorio kTerritorio[] = {
      {"dbeSEGMENTO", "SEGMENTO", 2, true}, {"dbeAREA", "AREA", 4, false},
      {"dbeMICROAREA", "MICROAREA", 2, true}, {"dbeFAMILIA", "FAMILIA", 4, true}};
  for (const Territorio& t : kTerritorio) {
    saida(t.Caixa, [this, &t] {
      data::TField& f = cdsPaciente.FieldByName(t.Coluna);
      const std::string valor = Trim(f.AsString());
      if (valor.empty() || (std::string(t.Coluna) == "MICROAREA" && valor == "FA")) return;
      const std::optional<int> n = TryStrToInt(valor);
      // In the strict boxes a text that is no number is refused and emptied. The area is not
      // strict: there such a text becomes "0000". A number is padded in all four, so "7" gives
      // "0007" in the family.
      if (!n && t.Estrito) {
        MostraMensagem("Código inválido", kInformacao);
        f.Clear();
        Caixa(t.Caixa)->SetFocus();
        return;
      }
      f.SetAsString(ComZeros(n.value_or(0), t.Digitos));
    });
  }
  saida("dbeCD_LOGRADOURO", [this] { RegraLogradouro(); });
  saida("dbeNUMERO", [this, campo] {
    // The range is that of the last street applied by RegraLogradouro.
    if (!NumeroNaFaixa(campo("NUMERO").AsString(), vNumInicial, vNumFinal)) Caixa("dbeNUMERO")->SetFocus();
  });
  saida("dbeNCERTIDAO", [campo] {
    try {
      // The certificate number carries book, sheet and term within it. When it can be divided, the
      // three columns are filled from it; otherwise they stay as typed, and an error in the
      // division is ignored.
      if (const std::optional<TPartesCertidao> partes = DivideCertidao(campo("NCERTIDAO").AsString())) {
        campo("LIVRO").SetAsString(partes->Livro);
        campo("FOLHA").SetAsString(partes->Folha);
        campo("TERMO").SetAsString(partes->Termo);
      }
    } catch (const std::exception&) {
    }
  });
  saida("dbeCD_ETNIA", [campo] {
    if (IsBlank(campo("CD_ETNIA").AsString())) campo("CD_ETNIA").Clear();
  });
  saida("dbeCD_CONVENIO", [this] { AjustaPlano(); });
  // Continues on the first box of the next tab, so the record can be typed through with the
  // keyboard alone; dbeUSOMUN below does the same.
  saida("dbeCONV_CARTEIRA_ADM", [this] {
    pgcCadastro->SetActivePage(tsEndereco);
    Caixa("dbeCD_LOGRADOURO")->SetFocus();
  });
  saida("dbeUSOMUN", [this] {
    pgcCadastro->SetActivePage(tsDocumentos);
    Caixa("dbeCPF_")->SetFocus();
  });
  // Backspace or Delete empties these dates whole, never leaving part of a date behind.
  for (const char* nome : {"dbeDTOBITO", "dbeCONV_CARTEIRA_VALIDADE", "dbeDTMUDANCA", "dbeDTEMRG", "dbeDTEMCERTIDAO",
                           "dbeDTEMCARTEIRA", "dbeDTCHEGADABRASIL", "dbeDTNATURALIZACAO"}) {
    auto* caixa = dynamic_cast<web::DateEdit*>(Caixa(nome));
    // Box and column share the name after the "dbe" prefix, so a box added to this list has to
    // follow that pattern.
    const std::string coluna = std::string(nome).substr(3);
    caixa->SetKeyUpKeys({"Backspace", "Delete"});
    caixa->OnKeyUp = [this, coluna](const std::string&) {
      if (EditandoDs(cdsPaciente)) cdsPaciente.FieldByName(coluna).Clear();
    };
  }
  for (const char* combo : {"dbcFLG_NACIONALIDADE", "dbcTIPOCERTIDAO"})
    dynamic_cast<web::InputControl*>(Caixa(combo))->OnChange = [this] { RegraNacionalidade(); };
  dbcESUS_SITUACAO->OnChange = [this] { RegraSituacao(); };
}

// Opens and closes the boxes of origin by nationality. "1" leaves the birthplace town open, "2"
// the country and the naturalization data, "3" the country and the date of arrival; any other
// value changes nothing. While editing, the columns behind the closed boxes are emptied, so no
// data of another nationality is saved.
void TfrmPaciente::RegraNacionalidade() {
  if (!cdsPaciente.Active()) return;
  const std::string n = cdsPaciente.FieldByName("FLG_NACIONALIDADE").AsString();
  struct Regra {
    const char* Valor;
    std::vector<const char*> Habilita, Desabilita, Limpa;
  };
  static const Regra kRegras[] = {
      {"1",
       {"dbeMUNNASCTO", "btnBuscaNaturalidade"},
       {"dbeCD_NACIONALIDADE", "btnBuscaNacionalidade", "dbeDTCHEGADABRASIL", "dbeDTNATURALIZACAO", "dbePORTNATURA"},
       {"CD_NACIONALIDADE", "DTCHEGADABRASIL", "DTNATURALIZACAO", "PORTNATURA"}},
      {"2",
       {"dbeCD_NACIONALIDADE", "btnBuscaNacionalidade", "dbeDTNATURALIZACAO", "dbePORTNATURA"},
       {"dbeMUNNASCTO", "btnBuscaNaturalidade", "dbeDTCHEGADABRASIL"},
       {"MUNNASCTO", "DTCHEGADABRASIL"}},
      {"3",
       {"dbeCD_NACIONALIDADE", "btnBuscaNacionalidade", "dbeDTCHEGADABRASIL"},
       {"dbeMUNNASCTO", "btnBuscaNaturalidade", "dbeDTNATURALIZACAO", "dbePORTNATURA"},
       {"MUNNASCTO", "DTNATURALIZACAO", "PORTNATURA"}}};
  for (const Regra& r : kRegras) {
    if (n != r.Valor) continue;
    // The names in the rules mix boxes of caixas_ with picker buttons, which are found among the
    // form's components.
    auto controle = [this](const char* nome) { return Caixa(nome) ? Caixa(nome) : FindComponent(nome); };
    for (const char* c : r.Habilita) controle(c)->SetEnabled(true);
    for (const char* c : r.Desabilita) controle(c)->SetEnabled(false);
    // When a record is merely shown, the boxes follow the rule but no value is touched.
    if (EditandoDs(cdsPaciente))
      for (const char* c : r.Limpa) cdsPaciente.FieldByName(c).Clear();
  }
}

// Applies the patient's situation. The boxes of death and of moving are opened by "O" and "M" on
// viewing as well; the columns are written while editing alone. "S" clears both dates, "M" and "O"
// lead to the date that Salva will demand, and "N" makes the patient inactive.
void TfrmPaciente::RegraSituacao() {
  if (!cdsPaciente.Active()) return;
  const std::string s = cdsPaciente.FieldByName("ESUS_SITUACAO").AsString();
  Caixa("dbeDTOBITO")->SetEnabled(s == "O");
  Caixa("dbeCERTOBITO")->SetEnabled(s == "O");
  Caixa("dbeDTMUDANCA")->SetEnabled(s == "M");
  if (!EditandoDs(cdsPaciente)) return;
  auto campo = [this](const char* c) -> data::TField& { return cdsPaciente.FieldByName(c); };
  if (s == "S") {
    campo("ATIVO").SetAsString("T");
    campo("DTOBITO").Clear();
    campo("DTMUDANCA").Clear();
    campo("OBITO").SetAsString("F");
  } else if (s == "M") {
    campo("DTOBITO").Clear();
    campo("ATIVO").SetAsString("T");
    pgcCadastro->SetActivePage(tsEndereco);
    Caixa("dbeDTMUDANCA")->SetFocus();
  } else if (s == "O") {
    campo("OBITO").SetAsString("T");
    campo("ATIVO").SetAsString("T");
    pgcCadastro->SetActivePage(tsPessoais);
    Caixa("dbeDTOBITO")->SetFocus();
  } else if (s == "N") {
    campo("ATIVO").SetAsString("F");
  }
}

// Copies the address of the record's street into the patient. There are three results: Vazio set
// when no code was typed, nullopt when the code does not exist (the message has been shown), and
// otherwise which of the four columns were filled, with the street's number range. The patient
// must be in editing, as its fields are written.
std::optional<TRuaPaciente> AplicaLogradouroPaciente(data::TClientDataSet& paciente) {
  TRuaPaciente r;
  const std::string codigo = Trim(paciente.FieldByName("CD_LOGRADOURO").AsString());
  if (codigo.empty()) {
    r.Vazio = true;
    return r;
  }
  Tdm& d = dm();
  const std::optional<int> numero = TryStrToInt(codigo);
  // A code that is no number is looked up as -1 and so ends as an invalid street.
  d.AbreLeitor(d.cdsGet_Values, TRuas::Classe().Get_SQL(kSGBD, 2),
               {{"CD_LOGRADOURO", data::Variant(static_cast<int64_t>(numero.value_or(-1)))}});
  if (d.cdsGet_Values.IsEmpty()) {
    Tdm::FechaLeitor(d.cdsGet_Values);
    MostraMensagem("Código de Logradouro Inválido", kAlertaPaciente);
    return std::nullopt;
  }
  // Works on a copy, so that the shared reader is closed before the patient's fields are set;
  // their code lookups may need a reader too.
  data::TClientDataSet rua;
  rua.SetData(d.cdsGet_Values.Data());
  Tdm::FechaLeitor(d.cdsGet_Values);
  // A street of the postal service gives its whole address; another street what it has.
  const char* const colunas[] = {"NOME", "CD_BAIRRO", "CEP", "CD_MUNICIPIO"};
  const char* const destinos[] = {"ENDERECO", "CD_BAIRRO", "CEP", "CD_MUNICIPIO"};
  const bool sigep = rua.FieldByName("FLG_SIGEP").AsString() == "C";
  for (int i = 0; i < 4; ++i) {
    const data::TField& origem = rua.FieldByName(colunas[i]);
    // With the mark "C" all four columns are copied, blanks included. Without it a blank is
    // skipped: a street with no CEP keeps the CEP already typed, and its box is not reported as
    // filled.
    r.Preenchidos[i] = sigep || !data::FieldBlank(origem);
    if (r.Preenchidos[i]) paciente.FieldByName(destinos[i]).SetValue(origem.Value());
  }
  // A missing start becomes 0, which NumeroNaFaixa takes as no range at all; a missing end becomes
  // 99999.
  r.NumInicial = rua.FieldByName("NR_INI").IsNull() ? 0 : rua.FieldByName("NR_INI").AsInteger();
  r.NumFinal = rua.FieldByName("NR_FIM").IsNull() ? 99999 : rua.FieldByName("NR_FIM").AsInteger();
  return r;
}

// Locks the address boxes that the street has filled and frees the others, together with the
// picker button of the district and the town, so the typed address cannot contradict the street.
void TfrmPaciente::RegraLogradouro() {
  if (!cdsPaciente.Active()) return;
  const char* const caixas[] = {"dbeENDERECO", "dbeCD_BAIRRO", "dbeCEP", "dbeCD_MUNICIPIO"};
  // Runs parallel to the boxes above; an empty text means that the box has no picker.
  const char* const pickers[] = {"", "btnBuscaBairro", "", "btnBuscaMunicipio"};
  auto marca = [&](int i, bool marcado) {
    MarcaLeitura(caixas[i], marcado);
    if (*pickers[i]) FindComponent(pickers[i])->SetEnabled(!marcado);
  };
  const std::optional<TRuaPaciente> rua = AplicaLogradouroPaciente(cdsPaciente);
  // An unknown code leads straight to the street search, with the focus back on the code.
  if (!rua) {
    btnBuscaLogradouro->OnClick();
    Caixa("dbeCD_LOGRADOURO")->SetFocus();
    return;
  }
  for (int i = 0; i < 4; ++i) marca(i, rua->Preenchidos[i]);
  if (rua->Vazio) return;
  vNumInicial = rua->NumInicial;
  vNumFinal = rua->NumFinal;
}

// Turns the occupation code left in edProfissao into the code and name columns of the patient. A
// code that is not found leaves both as they were.
void TfrmPaciente::CarregaProfissao() {
  const std::string codigo = Trim(edProfissao->Text());
  if (codigo.empty() || !cdsPaciente.Active()) return;
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Values, TTu_cbo::Classe().Get_SQL(kSGBD, 2), {{"CD_CBO", data::Variant(codigo)}});
  if (!d.cdsGet_Values.IsEmpty()) {
    // Both values are taken out before the reader is closed, and the record is changed after that.
    const std::string cbo = d.cdsGet_Values.FieldByName("CD_CBO").AsString();
    const std::string nome = d.cdsGet_Values.FieldByName("DE_CBO").AsString();
    Tdm::FechaLeitor(d.cdsGet_Values);
    EditaDataSet(cdsPaciente);
    cdsPaciente.FieldByName("CD_CBO_PROFISSAO").SetAsString(cbo);
    cdsPaciente.FieldByName("PROFISSAO").SetAsString(nome);
    return;
  }
  Tdm::FechaLeitor(d.cdsGet_Values);
}

// Checks the CPF when either of its boxes is left. An invalid one sends the focus back to the box
// it came from. A valid one is looked for among the other patients; from the first tab the patient
// found replaces the one being typed, while from the documents tab the result is not used here.
void TfrmPaciente::SaidaCPF(bool documentacao) {
  const std::string cpf = cdsPaciente.FieldByName("CPF").AsString();
  if (!CPFValido(cpf)) {
    MostraMensagem("CPF inválido! Verifique.", kErro);
    Caixa(documentacao ? "dbeCPF_" : "dbeCPF")->SetFocus();
    return;
  }
  if (documentacao) {
    ExecutaVerificacao(dm(), TVerificacao::CPFDocumentacao, cdsPaciente, Novo());
    return;
  }
  MostraEncontrado(ExecutaVerificacao(dm(), TVerificacao::CPF, cdsPaciente, Novo()));
}

void TfrmPaciente::SaidaCartao() {
  const std::string cartao = cdsPaciente.FieldByName("NCARTAO").AsString();
  // The card is optional, so a blank is accepted without a check.
  if (IsBlank(cartao)) return;
  if (!CNSValido(cartao)) {
    MostraMensagem("Número cartão SUS inválido.", kErro);
    Caixa("dbeNCARTAO")->SetFocus();
    return;
  }
  MostraEncontrado(ExecutaVerificacao(dm(), TVerificacao::Cartao, cdsPaciente, Novo()));
}

// The registered patient is shown instead of the one typed.
void TfrmPaciente::MostraEncontrado(int64_t matricula) {
  // Zero or less means that no patient is to be shown.
  if (matricula <= 0) return;
  btnCancelarClick();
  // Cancelling closes a form that was opened with Tag 2 or 3; there is then no list to search in.
  if (!Visible()) return;
  edPaciente->SetText(std::to_string(matricula));
  btnPesquisaClick();
  pgcPrincipal->SetActivePage(tsVisualizar);
}

}  // namespace orv
