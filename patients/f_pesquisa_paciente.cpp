/*
 * Searches patients by a chosen criterion and leaves the picked one as the current row of
 * cdsLista. Showing restores the user's last criterion and match mode, btnPesquisaClick builds the
 * query and fills the list, and Ok, Enter on the grid or a double click closes with mrOk. The
 * register buttons open other forms modally and then search again if there is text to search for.
 * While such a form is open cdsLista.Tag is 1, which makes the icon and colour handlers skip the
 * row's fields.
 */
#include "patients/f_pesquisa_paciente.h"

#include "model/u_classe_cadsocial.h"
#include "patients/f_paciente.h"
#include "patients/f_paciente_flutuante.h"
#include "patients/f_unifica_pacientes.h"
#include "patients/u_pesquisa_paciente.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

constexpr const char* kTelaPesquisaPaciente = "PACIENTE_PESQUISA";
constexpr const char* kIconeObito = "imgs/pacientes/obito.svg";
constexpr const char* kIconeGestantePesquisaPaciente = "imgs/pacientes/gestante.svg";

// A second search for a caller opened from the session's one while it shows.
struct TPesquisaAninhada {
  // Wrapped in a type of its own because the session keeps one object per type, and
  // TfrmPesq_Paciente already has its place there.
  std::unique_ptr<TfrmPesq_Paciente> forma;
};

}  // namespace

TfrmPesq_Paciente& frmPesq_Paciente() {
  web::Session& s = web::Session::Current();
  TfrmPesq_Paciente& compartilhado = s.Single<TfrmPesq_Paciente>();
  // The shared form is returned whenever it is free. A caller should keep the reference it gets: a
  // later call may return the other form, depending on what is showing at that moment.
  if (!compartilhado.Showing()) return compartilhado;
  auto& aninhada = s.Single<TPesquisaAninhada>();
  if (!aninhada.forma) aninhada.forma = std::make_unique<TfrmPesq_Paciente>();
  return *aninhada.forma;
}

TfrmPesq_Paciente::TfrmPesq_Paciente() : web::Form("frmPesq_Paciente") {
  SetCaption("Localizando Pacientes");
  SetWidth(980);
  SetHeight(560);

  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  cmbCampo = topo->Add<web::ComboBox>("cmbCampo");
  std::vector<std::string> rotulos;
  // The combo's index is used directly as an index into kCriteriosPaciente, here and in the saved
  // preference, so the labels must keep the array's order.
  for (const TCriterioPaciente& c : kCriteriosPaciente) rotulos.push_back(c.Rotulo);
  cmbCampo->SetItems(rotulos);
  cmbCampo->SetItemIndex(0);
  cmbOpcao = topo->Add<web::ComboBox>("cmbOpcao");
  cmbOpcao->SetItems({"Começando", "Contendo"});
  cmbOpcao->SetItemIndex(0);
  edConteudo = topo->Add<web::Edit>("edConteudo");
  edConteudo->AddCls("orv-upper");
  btnPesquisa = topo->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");
  // The fingerprint reader's component runs only on Windows servers.
  sbDigital = topo->Add<web::Button>("sbDigital", "");
  sbDigital->SetHint("Usar Leitor Biométrico para Localizar Paciente");
  sbDigital->SetVisible(false);

  // The icon of a death or a pregnancy.
  data::TField& icone = cdsLista.AddField("ICONE", data::FieldType::Integer, 0, data::FieldKind::Calculated);
  cdsLista.OnCalcFields = [](data::TClientDataSet& d) {
    // The number is a position in the column's ImageUrls below: 0 no image, 1 death, 2 pregnancy.
    // Death is tested first, so a row with both marks gets 1.
    int i = 0;
    if (d.Tag != 1) {
      if (ObitoMarcado(d.FieldByName("OBITO").AsString())) i = 1;
      else if (d.FieldByName("GESTANTE").AsString() == "T") i = 2;
    }
    d.FieldByName("ICONE").SetAsInteger(i);
  };
  icone.DisplayLabel = " ";

  dbgFixo = Add<web::DBGrid>("dbgFixo");
  dbgFixo->SetAlign(web::Align::Client);
  dbgFixo->SetReadOnly(true);
  dbgFixo->SetMultiSelect(true);
  dbgFixo->SetPaged(false);
  web::GridColumn& imagem = dbgFixo->AddColumn("ICONE", " ", 40);
  imagem.Image = true;
  imagem.ImageUrls = {"", kIconeObito, kIconeGestantePesquisaPaciente};
  const std::pair<const char*, const char*> colunas[] = {
      {"NMATRICULA", "Matrícula"},   {"NOME", "Nome"},        {"PRONTUARIO_FISICO", "Prontuário"},
      {"DATANASCIMENTO", "Nascimento"}, {"IDADE", "Idade"},    {"NCARTAO", "Cartão SUS"},
      {"AREA", "Área"},              {"MICROAREA", "Microárea"}, {"FAMILIA", "Família"},
      {"MAE", "Mãe"},                {"PAI", "Pai"},          {"CPF", "CPF"},
      {"RG", "RG"},                  {"USOMUN", "Uso Municipal"}, {"CELULAR", "Celular"},
      {"FONE", "Fone"},              {"ENDERECO", "Endereço"}, {"NUMERO", "Nº End."},
      {"BAIRRO", "Bairro"},          {"MUNICIPIO", "Município"}, {"UF", "UF"},
      {"NOMEFANTASIA", "Unidade de Origem"}};
  for (const auto& [campo, titulo] : colunas) dbgFixo->AddColumn(campo, titulo).Sortable = true;
  dbgFixo->SetDataSet(&cdsLista);
  // Colours as the grid takes them: blue, green, red from the high byte down.
  dbgFixo->OnRowColor = [](data::TClientDataSet& d, int& fundo, int& fonte) {
    if (d.Tag == 1) return;
    auto marcado = [&](const char* campo, const char* valor) { return d.FieldByName(campo).AsString() == valor; };
    // The first match wins, so a pregnant floating patient takes the pregnancy colours. Example of
    // the byte order: 0x4080FF is blue 40, green 80, red FF, an orange.
    if (ObitoMarcado(d.FieldByName("OBITO").AsString())) fundo = 0x0000FF, fonte = 0xFFFFFF;
    else if (marcado("GESTANTE", "T")) fundo = 0x4080FF, fonte = 0xFFFFFF;
    else if (marcado("ESUS_SITUACAO", "M")) fundo = 0xF0CAA6, fonte = 0xFFFFFF;
    else if (marcado("FLG_FLUTUANTE", "T")) fundo = 0xB0FFFF, fonte = 0x000000;
  };

  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  pnRecNo = rodape->Add<web::Label>("pnRecNo", "0/0");
  btnNovo = rodape->Add<web::Button>("btnNovo", "&Novo Paciente");
  btnNovoFlutuante = rodape->Add<web::Button>("btnNovoFlutuante", "Novo Paciente &Flutuante");
  btnFichaCadastral = rodape->Add<web::Button>("btnFichaCadastral", "&Editar Cadastro");
  btnTrocarProntuario = rodape->Add<web::Button>("btnTrocarProntuario", "&Unificar Cadastros");
  btnTrocarProntuario->SetHint("Passos para realizar a unificação");
  btnOk = rodape->Add<web::Button>("btnOk", "Ok");
  btnOk->SetModalResult(web::mrOk);
  // Stays off until a search lists someone; Confirma relies on this to know whether there is a row
  // to return.
  btnOk->SetEnabled(false);
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");  // Esc presses it
  // Callers that only pick a patient keep these hidden; the register shows them by the user's rights.
  for (web::Button* b : {btnNovo, btnNovoFlutuante, btnFichaCadastral, btnTrocarProntuario}) b->SetVisible(false);

  cmbCampo->OnChange = [this] { cmbCampoCloseUp(); };
  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  btnTrocarProntuario->OnClick = [this] { btnTrocarProntuarioClick(); };
  btnNovo->OnClick = [this] { btnNovoClick(); };
  btnNovoFlutuante->OnClick = [this] { btnNovoFlutuanteClick(); };
  btnFichaCadastral->OnClick = [this] { btnFichaCadastralClick(); };
  edConteudo->OnEnterKey = [this] { btnPesquisaClick(); };
  dbgFixo->OnEnterKey = [this] { Confirma(); };
  dbgFixo->OnDblClick = [this] { Confirma(); };
  cdsLista.AfterScroll = [this](data::TClientDataSet& ds) { MostraPosicao(ds, *pnRecNo); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

void TfrmPesq_Paciente::Confirma() {
  // Enter and double click on the grid do not pass through the button, so its state is checked
  // here; otherwise an empty list could be confirmed.
  if (btnOk->Enabled()) SetModalResult(web::mrOk);
}

void TfrmPesq_Paciente::UniFormShow() {
  Tdm& d = dm();
  data::TField* cadastro = d.cdsUA.Active() ? d.cdsUA.FindField("CD_UNIDADE_CADASTRO") : nullptr;
  // The registration unit has priority over the unit itself: with CD_UNIDADE_CADASTRO 7 and
  // CD_UNIDADE 3 the search gets 7, and with the former null or absent it gets 3. If cdsUA is
  // closed, vUnidade keeps its previous value.
  if (cadastro && !cadastro->IsNull()) vUnidade = cadastro->AsInteger();
  else if (d.cdsUA.Active()) vUnidade = d.cdsUA.FieldByName("CD_UNIDADE").AsInteger();

  d.CarregaPreferencias(StrToIntSeguro(UniMainModule().US_CODIGO), kTelaPesquisaPaciente);
  const int opcao = StrToIntSeguro(d.GetPreferencia("OPCAO", "0"));
  const int filtro = StrToIntSeguro(d.GetPreferencia("FILTRO", "0"));
  d.FechaPreferencias();
  // Any stored value other than opContendo falls back to opComecando.
  cmbOpcao->SetItemIndex(opcao == opContendo ? opContendo : opComecando);
  // The stored number will index kCriteriosPaciente, so one below 0 or past the last criterion
  // becomes 0.
  cmbCampo->SetItemIndex(filtro >= 0 && filtro < static_cast<int>(kCriteriosPaciente.size()) ? filtro : 0);
  // The list of an earlier opening is no pick of this one.
  if (cdsLista.Active()) cdsLista.EmptyDataSet();
  btnOk->SetEnabled(false);
  // Must follow the restored index: it applies that criterion's order and mask and clears the text
  // of an earlier opening.
  cmbCampoCloseUp();
}

void TfrmPesq_Paciente::cmbCampoCloseUp() {
  // The old text was typed under another criterion's mask. Code that wants to preset the text must
  // do so after this call, as btnTrocarProntuarioClick does.
  edConteudo->SetText("");
  // A combo with nothing selected gives -1, which is taken as the first criterion.
  const int i = std::max(0, cmbCampo->ItemIndex());
  cdsLista.SetIndexFieldNames(kCriteriosPaciente[i].Ordem);
  AplicaMascaraCliente(edConteudo, kCriteriosPaciente[i].Mascara);
  edConteudo->SetFocus();
}

void TfrmPesq_Paciente::btnPesquisaClick() {
  const std::string conteudo = UpperCase(edConteudo->Text());
  // Trimming serves only this test; the text goes to the query builder with its spaces.
  if (Trim(conteudo).empty()) {
    MostraMensagem("Informe o parâmetro de pesquisa!", 2);
    edConteudo->SetFocus();
    return;
  }
  const int criterio = std::max(0, cmbCampo->ItemIndex());
  const TConsultaPaciente consulta = MontaConsultaPaciente(criterio, std::max(0, cmbOpcao->ItemIndex()), conteudo);
  if (!consulta.Erro.empty()) {
    MostraMensagem(consulta.Erro, 2);
    edConteudo->SetFocus();
    return;
  }
  // Writes the builder's form of the telephone back to the box, so the user sees it there.
  if (criterio == kCriterioTelefone) edConteudo->SetText(consulta.Conteudo);

  // The first rows reach the browser while the rest are read.
  web::Session* sessao = web::Session::CurrentOrNull();
  data::TDataPacket lista =
      LeListaPacientes(dm().Conexao, consulta, criterio, vUnidade, [&](const data::TDataPacket& pagina) {
        // An empty page must not enable Ok; the case of no patients is handled after the read.
        if (pagina.RowCount() == 0) return;
        cdsLista.SetData(pagina);
        // Indexes are created once, when the first rows arrive, and again tested for after the
        // full load in case no page came through here.
        if (cdsLista.IndexDefs.empty()) CriaIndices(cdsLista);
        cdsLista.First();
        btnOk->SetEnabled(true);
        MostraPosicao(cdsLista, *pnRecNo);
        if (sessao) sessao->Synchronize();
      });
  // The full list replaces the page shown so far, which is why the position and the cursor are set
  // again below.
  cdsLista.SetData(lista);
  if (cdsLista.IndexDefs.empty()) CriaIndices(cdsLista);
  MostraPosicao(cdsLista, *pnRecNo);
  if (!cdsLista.IsEmpty()) {
    cdsLista.First();
    btnOk->SetEnabled(true);
  } else {
    MostraMensagem("Nenhum paciente encontrado !!!", 2);
    // An earlier search may have left Ok enabled.
    btnOk->SetEnabled(false);
    edConteudo->SetFocus();
  }
}

void TfrmPesq_Paciente::MostraBotoesCadastro() {
  for (const TBotaoCadastro& b : BotoesCadastro()) {
    b.botao->SetVisible(Permitido(b));
    // HabilitaBotoesCadastro may have disabled the button on this same form, which the session
    // reuses, so it is enabled again.
    b.botao->SetEnabled(true);
  }
}

void TfrmPesq_Paciente::HabilitaBotoesCadastro() {
  for (const TBotaoCadastro& b : BotoesCadastro()) {
    b.botao->SetVisible(true);
    b.botao->SetEnabled(Permitido(b));
  }
}

std::vector<TfrmPesq_Paciente::TBotaoCadastro> TfrmPesq_Paciente::BotoesCadastro() const {
  // Each row ties a button to the permission option and the kind of right it needs. Showing,
  // enabling and the check at the click all read this table, so a new register button needs a row
  // here. Editing is governed by the "ALT" right of Cad_Pacientes, for floating patients as well.
  return {{btnNovo, "Cad_Pacientes", "INC"},
          {btnNovoFlutuante, "Cad_Pacientes_Flutuante", "INC"},
          {btnFichaCadastral, "Cad_Pacientes", "ALT"},
          {btnTrocarProntuario, "Cad_Troca_Prontuario", "VIS"}};
}

bool TfrmPesq_Paciente::Permitido(const TBotaoCadastro& b) const {
  return dm().VerificaPermissaoBotao(b.opcao, StrToIntSeguro(UniMainModule().US_CODIGO), b.tipo);
}

// The button's right read again at its click: a button shown before a right was taken away opens nothing.
bool TfrmPesq_Paciente::PodeUsar(const web::Button* botao) const {
  for (const TBotaoCadastro& b : BotoesCadastro())
    if (b.botao == botao) return PermissaoAtual(b.opcao, b.tipo);
  // A button without a row in the table is not restricted.
  return true;
}

// Opens the patient record in `modo`; a record already open is refused.
void TfrmPesq_Paciente::AbreCadastro(int modo, const std::string& matricula) {
  // Set before the other form opens and put back to 0 on both branches, so the rows get their
  // icons and colours again.
  cdsLista.Tag = 1;
  TfrmPaciente& cadastro = frmPaciente();
  if (cadastro.Showing()) {
    MostraMensagem("O Cadastro de Pacientes já está aberto. Feche-o e tente novamente!", 2);
  } else {
    // Mode 1 is a new patient and has no number to hand over. Number and tag are set before
    // ShowModal, which returns once the record is closed.
    if (modo != 1) cadastro.edPaciente->SetText(matricula);
    cadastro.SetTag(modo);
    cadastro.ShowModal();
  }
  cdsLista.Tag = 0;
  // Reads the list again so that changes made in the record appear. Without text it is skipped, as
  // btnPesquisaClick would only ask for some.
  if (!Trim(edConteudo->Text()).empty()) btnPesquisaClick();
}

void TfrmPesq_Paciente::btnNovoClick() {
  if (PodeUsar(btnNovo)) AbreCadastro(1, "");
}

// Opens the short register of floating patients in `modo`; a register already open is refused.
void TfrmPesq_Paciente::AbreFlutuante(int modo, const std::string& matricula) {
  cdsLista.Tag = 1;
  TfrmPaciente_Flutuante& cadastro = frmPaciente_Flutuante();
  if (cadastro.Showing()) {
    MostraMensagem("O Cadastro de Paciente Flutuante já está aberto. Feche-o e tente novamente!", 2);
  } else {
    if (modo != 1) cadastro.edPaciente->SetText(matricula);
    cadastro.SetTag(modo);
    cadastro.ShowModal();
  }
  // No search here, unlike AbreCadastro: the callers do it, because btnNovoFlutuanteClick first
  // has to change the text.
  cdsLista.Tag = 0;
}

void TfrmPesq_Paciente::btnNovoFlutuanteClick() {
  if (!PodeUsar(btnNovoFlutuante)) return;
  AbreFlutuante(1, "");
  // The patient just registered is looked for by his name.
  if (dm().cdsFlutuante.Active()) edConteudo->SetText(dm().cdsFlutuante.FieldByName("NOME").AsString());
  if (!Trim(edConteudo->Text()).empty()) btnPesquisaClick();
}

void TfrmPesq_Paciente::btnFichaCadastralClick() {
  if (!PodeUsar(btnFichaCadastral)) return;
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  // A copy of its own, since the list may be reloaded while the number is still in use.
  const std::string matricula = cdsLista.FieldByName("NMATRICULA").AsString();
  // Floating patients have a register of their own.
  if (cdsLista.FieldByName("FLG_FLUTUANTE").AsString() != "T") {
    AbreCadastro(2, matricula);
    return;
  }
  AbreFlutuante(2, matricula);
  if (!Trim(edConteudo->Text()).empty()) btnPesquisaClick();
}

void TfrmPesq_Paciente::btnTrocarProntuarioClick() {
  if (!PodeUsar(btnTrocarProntuario)) return;
  const std::vector<data::TBookmark> marcados = dbgFixo->SelectedRows();
  if (marcados.size() != 2) {
    MostraMensagem("Para realizar a unificação, você precisa escolher dois pacientes!\r\r\r"
                   "Siga os seguintes passos para realizar a troca de Prontuário: \r\r"
                   "1) Clique sobre o paciente que será excluído do sistema. \r\r"
                   "2) Segure a Tecla CTRL apertada e clique sobre o paciente que será mantido.\r\r"
                   "3) Clique no botão Unificar Cadastros.",
                   2);
    return;
  }
  // The kept patient is the row clicked last.
  const std::string mantido = cdsLista.FieldByName("NMATRICULA").AsString();
  // The loop below moves the cursor through the selected rows; the bookmark brings it back to the
  // kept patient.
  const data::TBookmark atual = cdsLista.GetBookmark();
  std::string origem;
  // The selection's order does not matter. With 101 and 205 selected and 205 current, mantido is
  // 205 and the loop stops at 101, the record to be merged into it.
  for (const data::TBookmark& b : marcados) {
    cdsLista.GotoBookmark(b);
    origem = cdsLista.FieldByName("NMATRICULA").AsString();
    if (origem != mantido) break;
  }
  cdsLista.GotoBookmark(atual);

  cdsLista.Tag = 1;
  {
    // The form is built for this one use, and the block destroys it before the list is searched
    // again.
    TfrmUnifica_Pacientes unifica;
    unifica.edPara->SetText(mantido);
    unifica.edDe->SetText(origem);
    unifica.SetTag(9);
    unifica.ShowModal();
  }
  cdsLista.Tag = 0;

  // Whatever the user had searched by, the list now shows the kept patient by number. The order
  // counts: choosing the criterion clears the text, so the number is set afterwards.
  cmbCampo->SetItemIndex(kCriterioMatricula);
  cmbCampoCloseUp();
  edConteudo->SetText(mantido);
  btnPesquisaClick();
  // Puts the cursor on the kept patient wherever the list's order placed that row.
  if (cdsLista.Active()) cdsLista.Locate("NMATRICULA", data::Variant(static_cast<int64_t>(StrToIntSeguro(mantido))));
}

void TfrmPesq_Paciente::UniFormClose() {
  Tdm& d = dm();
  const int usuario = StrToIntSeguro(UniMainModule().US_CODIGO);
  // Loaded first so the two values are set on this user's preferences for this screen, then
  // written together. They are saved however the form was closed, and UniFormShow reads them back
  // at the next opening.
  d.CarregaPreferencias(usuario, kTelaPesquisaPaciente);
  d.SetPreferencia("FILTRO", std::to_string(std::max(0, cmbCampo->ItemIndex())), usuario, kTelaPesquisaPaciente);
  d.SetPreferencia("OPCAO", std::to_string(std::max(0, cmbOpcao->ItemIndex())), usuario, kTelaPesquisaPaciente);
  d.GravaPreferencias();
}

}  // namespace orv
