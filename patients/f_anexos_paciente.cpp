/*
 * Lists the documents attached to a patient and lets the user add, change, view and delete them. A
 * document is a descriptive row in cdsAnexo and a content row in cdsImagem, both held by dm() and
 * matched by ID_ANEXO. Moving in cdsLista loads the pair through CarregaLinha, unless cdsAnexo is
 * being edited. Inserir and Alterar open cdsAnexo for editing, uploads and clearing change
 * cdsImagem in memory, and btnSalvarClick sends both through GravaDados and reloads the list.
 * Cancelling closes both datasets and reads the current row again.
 */
#include "patients/f_anexos_paciente.h"

#include <fstream>

#include "billing/u_dm_listas.h"
#include "model/u_classe_anexos.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_documento_anexo.h"
#include "model/u_classe_tipo_anexo.h"
#include "platform/base/display_format.h"
#include "platform/base/text.h"
#include "platform/report/image_decode.h"
#include "platform/web/data_field.h"
#include "platform/web/files.h"
#include "platform/web/session.h"
#include "shell/u_arquivos.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_tipo_anexo.h"
#include "tables/u_importacao.h"

namespace orv {
namespace {

constexpr const char* kOpcaoAnexos = "Cad_Anexos_Paciente";
// 5000 × 1024, given to the upload control as its size limit.
constexpr int64_t kTamanhoMaximo = 5120000;
const char* const kFormatoInvalido =
    "O formato do arquivo escolhido não é suportado! \rEscolha arquivos JPG, JPEG, PNG ou PDF.";

// A row being inserted counts as present even while the dataset still reports itself empty. Active
// is tested first, so a closed dataset gives false.
bool TemLinha(const data::TClientDataSet& d) { return d.Active() && (!d.IsEmpty() || d.State() == data::dsInsert); }

}  // namespace

// Returns the value stored in FLAG_DIGITAL: "I" for an image, "P" for a PDF, "" for a refused
// file. Extension and content must agree: "foto.PNG" holding PNG data gives "I", while the same
// data named "foto.jpg" gives "". The extension is compared in upper case, so its case doesn't
// matter.
std::string TipoArquivoAnexo(const std::string& nome, std::string_view conteudo) {
  const std::string extensao = UpperAscii(std::filesystem::path(nome).extension().string());
  if (extensao == ".JPG" || extensao == ".JPEG" || extensao == ".PNG") {
    const report::ImageType tipo = report::DetectImage(conteudo);
    const bool confere = extensao == ".PNG" ? tipo == report::ImageType::Png : tipo == report::ImageType::Jpeg;
    return confere ? "I" : "";
  }
  // The PDF mark may stand anywhere in the first 1024 bytes, not just at the start; a shorter file
  // is searched whole.
  if (extensao == ".PDF") return conteudo.substr(0, 1024).find("%PDF-") != std::string_view::npos ? "P" : "";
  return "";
}

TfrmAnexos_Paciente& frmAnexos_Paciente() { return web::Session::Current().Single<TfrmAnexos_Paciente>(); }

TfrmAnexos_Paciente::TfrmAnexos_Paciente() : web::Form("frmAnexos_Paciente") {
  SetCaption(".: Documentos Anexos do Paciente");
  Tdm& d = dm();

  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  edPaciente = pnTopo->Add<web::Edit>("edPaciente");
  edPaciente->SetFieldLabel("Matrícula");
  edNome = pnTopo->Add<web::Edit>("edNome");
  edNome->SetFieldLabel("Paciente");
  for (web::Edit* e : {edPaciente, edNome}) {
    e->SetReadOnly(true);
    e->SetTag(1);
  }
  btnIncluir = pnTopo->Add<web::Button>("btnIncluir", "Inserir");
  btnAlterar = pnTopo->Add<web::Button>("btnAlterar", "Alterar");
  btnExcluir = pnTopo->Add<web::Button>("btnExcluir", "Excluir");
  btnImprimir = pnTopo->Add<web::Button>("btnImprimir", "Imprimir");
  btnImprimir->SetVisible(false);

  auto* pnPrincipal = Add<web::Panel>("pnPrincipal");
  pgcPrincipal = pnPrincipal->Add<web::PageControl>("pgcPrincipal");
  tsCadastro = pgcPrincipal->AddPage("tsCadastro", "   Cadastro   ");
  tsVisualizar = pgcPrincipal->AddPage("tsVisualizar", "   Visualizar   ");
  dbgLista = tsCadastro->Add<web::DBGrid>("dbgLista");
  dbgLista->SetReadOnly(true);
  dbgLista->AddColumn("ID_ANEXO", "Código");
  dbgLista->AddColumn("DE_TIPO_ANEXO", "Tipo de Documento");
  dbgLista->AddColumn("OBSERVACAO", "Observação");
  dbgLista->SetDataSet(&cdsLista);

  auto* pnTipo = tsVisualizar->Add<web::Panel>("pnTipo", web::Panel::Direction::kRow);
  dblID_TIPO_ANEXO = pnTipo->Add<web::TUniVantarelDBComboBox>("dblID_TIPO_ANEXO");
  dblID_TIPO_ANEXO->SetFieldLabel("Tipo de Documento");
  dblID_TIPO_ANEXO->SetField(web::DataField(d.cdsAnexo, "ID_TIPO_ANEXO"));
  btnBusca_Novo_TipoDocumento = pnTipo->Add<web::Button>("btnBusca_Novo_TipoDocumento", "");
  btnBusca_Novo_TipoDocumento->SetImageIndex(0);
  btnBusca_Novo_TipoDocumento->SetHint("Adicionar um tipo de documento à lista");
  dbeOBSERVACAO = tsVisualizar->Add<web::DBEdit>("dbeOBSERVACAO");
  dbeOBSERVACAO->SetFieldLabel("Observação");
  dbeOBSERVACAO->SetMaxLength(200);
  dbeOBSERVACAO->SetField(web::DataField(d.cdsAnexo, "OBSERVACAO"));

  auto* pnArquivo = tsVisualizar->Add<web::Panel>("pnArquivo", web::Panel::Direction::kRow);
  btnCarregar = pnArquivo->Add<web::Button>("btnCarregar", "Carregar");
  btnLimpar = pnArquivo->Add<web::Button>("btnLimpar", "Excluir");
  dbxAJUSTAR = pnArquivo->Add<web::DBCheckBox>("dbxAJUSTAR");
  dbxAJUSTAR->SetCaption("Ajustar");
  dbxAJUSTAR->SetField(web::DataField(d.cdsImagem, "AJUSTAR"));
  dbxCENTRALIZAR = pnArquivo->Add<web::DBCheckBox>("dbxCENTRALIZAR");
  dbxCENTRALIZAR->SetCaption("Centralizar");
  dbxCENTRALIZAR->SetField(web::DataField(d.cdsImagem, "CENTRALIZAR"));
  pgcArquivo = tsVisualizar->Add<web::PageControl>("pgcArquivo");
  tsImagem = pgcArquivo->AddPage("tsImagem", "Imagem");
  tsPDF = pgcArquivo->AddPage("tsPDF", "PDF");
  imgAnexo = tsImagem->Add<web::Image>("imgAnexo");
  fmeAnexo = tsPDF->Add<web::UrlFrame>("fmeAnexo");
  uplAnexo = pnArquivo->Add<web::FileUpload>("uplAnexo");
  uplAnexo->SetTitle("Upload de Arquivos do ZAV");
  uplAnexo->SetMaxAllowedSize(kTamanhoMaximo);

  auto* pnRodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  pnNavegar = pnRodape->Add<web::Panel>("pnNavegar", web::Panel::Direction::kRow);
  auto* btnPrimeiro = pnNavegar->Add<web::Button>("btnPrimeiro", "|<");
  auto* btnAnterior = pnNavegar->Add<web::Button>("btnAnterior", "<");
  auto* btnProximo = pnNavegar->Add<web::Button>("btnProximo", ">");
  auto* btnUltimo = pnNavegar->Add<web::Button>("btnUltimo", ">|");
  for (web::Button* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) b->SetTag(1);
  lblRegistro = pnNavegar->Add<web::Label>("lblRegistro", "0/0");
  btnSalvar = pnRodape->Add<web::Button>("btnSalvar", "Salvar");
  btnCancelar = pnRodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnSair = pnRodape->Add<web::Button>("btnSair", "Sair");

  btnIncluir->OnClick = [this] { btnIncluirClick(); };
  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnSair->OnClick = [this] { Close(); };
  btnCarregar->OnClick = [this] { btnCarregarClick(); };
  btnLimpar->OnClick = [this] { btnLimparClick(); };
  btnBusca_Novo_TipoDocumento->OnClick = [this] { btnBusca_Novo_TipoDocumentoClick(); };
  uplAnexo->OnCompleted = [this](const std::string& nome, const std::filesystem::path& salvo) {
    uplAnexoCompleted(nome, salvo);
  };
  btnPrimeiro->OnClick = [this] { Navega(-2); };
  btnAnterior->OnClick = [this] { Navega(-1); };
  btnProximo->OnClick = [this] { Navega(1); };
  btnUltimo->OnClick = [this] { Navega(2); };
  // Changing the page is enough here, because the scroll event has already loaded the selected
  // row's document.
  dbgLista->OnDblClick = [this] { pgcPrincipal->SetActivePage(tsVisualizar); };
  // MostraImagem takes both display settings from cdsImagem, the dataset these boxes are bound to,
  // so each click redraws the picture.
  dbxAJUSTAR->OnClick = [this] { MostraImagem(); };
  dbxCENTRALIZAR->OnClick = [this] { MostraImagem(); };
  cdsLista.AfterScroll = [this](data::TClientDataSet&) {
    // While cdsAnexo is being edited the row is not loaded, since CarregaLinha reopens cdsAnexo
    // and cdsImagem and would take the edits away.
    if (!cdsLista.IsEmpty() && !Editando(dm().cdsAnexo)) CarregaLinha();
  };
  OnShow = [this] { UniFormShow(); };
  OnClose = [](web::CloseAction&) {
    // Both datasets belong to dm(), not to the form, so they would stay open after it closes.
    dm().cdsAnexo.Close();
    dm().cdsImagem.Close();
  };
}

void TfrmAnexos_Paciente::UniFormShow() {
  ConfiguraFormulario(this, kOpcaoAnexos);
  uplAnexo->SetMaxSizeMessage("Arquivo ultrapassa o tamanho máximo permitido! ");
  // Hidden until CarregaLista finds rows; if the patient number is refused, that method returns
  // early and the buttons stay hidden.
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsCadastro);
  // The list of types lives in dmLista, outside this form, so it is queried only when nothing has
  // opened it yet.
  PreencheTipos(!dmLista().Lista("cdsLisTipAnex").Active());
  Estado(false);
  pgcArquivo->SetTabBarVisible(false);
  CarregaLista();
}

// With `ler` true the types are queried again, otherwise the rows already open are reused. Either
// way the loop moves the cursor of that dataset and leaves it at the end.
void TfrmAnexos_Paciente::PreencheTipos(bool ler) {
  Tdm& d = dm();
  data::TClientDataSet& tipos = dmLista().Lista("cdsLisTipAnex");
  if (ler) d.AbreConsulta(tipos, TTipo_anexo::Classe().Get_SQL(kSGBD, 0));
  // The two vectors run in parallel: the text at position i is what the user sees, the value at
  // position i is what goes into ID_TIPO_ANEXO. Both must be filled in the same pass.
  std::vector<std::string> textos, valores;
  for (tipos.First(); !tipos.Eof(); tipos.Next()) {
    textos.push_back(tipos.FieldByName("DE_TIPO_ANEXO").AsString());
    valores.push_back(tipos.FieldByName("ID_TIPO_ANEXO").AsString());
  }
  dblID_TIPO_ANEXO->SetItems(textos);
  dblID_TIPO_ANEXO->SetValues(valores);
}

void TfrmAnexos_Paciente::Estado(bool edicao) {
  if (edicao) {
    HabilitaCampos(this);
  } else {
    DesabilitaCampos(this);
  }
}

bool TfrmAnexos_Paciente::Carregado() const { return TemLinha(dm().cdsAnexo); }

// `indice` picks the statement of the document class: here 1 without parameters before an insert,
// and 2 with ID_ANEXO for an existing document. AbreConteudo is called with the same index and
// parameters so that both datasets speak of the same document.
void TfrmAnexos_Paciente::AbreDocumento(int indice, const std::vector<data::TParam>& params) {
  Tdm& d = dm();
  d.AbreConsulta(d.cdsAnexo, TDocumento_anexo::Classe().Get_SQL(kSGBD, indice), params);
}

void TfrmAnexos_Paciente::AbreConteudo(int indice, const std::vector<data::TParam>& params) {
  Tdm& d = dm();
  // The content is read through cdsGet_Foto and handed over to cdsImagem, the dataset the form
  // shows and edits.
  d.cdsGet_Foto.CommandText = TAnexos::Classe().Get_SQL(kSGBD, indice);
  d.cdsGet_Foto.Params = params;
  d.OpenSetDataTo(d.cdsGet_Foto, d.cdsImagem);
  // cdsGet_Foto belongs to dm(), so the key is removed and not left for its next use.
  d.cdsGet_Foto.Params.clear();
}

// The patient typed in edPaciente, or nullopt (with the message) when it names none.
static std::optional<int> PacienteValido(web::Edit& edPaciente) {
  // A text that is not a whole number is refused without a query.
  const std::optional<int> numero = TryStrToInt(Trim(edPaciente.Text()));
  bool existe = false;
  if (numero) {
    Tdm& d = dm();
    d.AbreLeitor(d.cdsAux, TCadsocial::Classe().Get_SQL(kSGBD, 2), {{"NMATRICULA", data::Variant(*numero)}});
    existe = !d.cdsAux.IsEmpty();
    // The result is taken before the reader is closed, and the reader is closed before any message
    // is shown.
    Tdm::FechaLeitor(d.cdsAux);
  }
  if (existe) return numero;
  MostraMensagem("Número de matrícula inválido!", 1);
  edPaciente.SetFocus();
  return std::nullopt;
}

// A filled patient box lists that patient's documents with statement 3; an empty one uses
// statement 0, which takes no patient. A number that names nobody ends the method and leaves the
// list as it was.
void TfrmAnexos_Paciente::CarregaLista() {
  Tdm& d = dm();
  std::string sql;
  std::vector<data::TParam> params;
  if (!Trim(edPaciente->Text()).empty()) {
    const std::optional<int> paciente = PacienteValido(*edPaciente);
    if (!paciente) return;
    sql = TDocumento_anexo::Classe().Get_SQL(kSGBD, 3);
    params = {{"NMATRICULA", data::Variant(*paciente)}};
  } else {
    sql = TDocumento_anexo::Classe().Get_SQL(kSGBD, 0);
  }
  cdsLista.DisableControls();
  try {
    d.AbreConsulta(cdsLista, sql, std::move(params));
  } catch (...) {
    // Each DisableControls needs its EnableControls, or the grid would stay frozen after a failed
    // query; the exception still goes on to the caller.
    cdsLista.EnableControls();
    throw;
  }
  // Each load orders by the type, replacing an order chosen by a column title.
  cdsLista.SetIndexName("");
  cdsLista.SetIndexFieldNames("DE_TIPO_ANEXO");
  cdsLista.First();
  cdsLista.EnableControls();
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
  if (!cdsLista.IsEmpty()) {
    CarregaLinha();
  } else {
    // With no rows, everything the last document left has to be cleared by hand: both datasets,
    // the counter, the picture and the PDF frame.
    d.cdsAnexo.Close();
    d.cdsImagem.Close();
    lblRegistro->SetCaption("0/0");
    imgAnexo->SetPicture("", "");
    fmeAnexo->SetVisible(false);
  }
}

// Loads the list's current row: the counter, such as "3/12", then the document and its content by
// the same ID_ANEXO, and last the matching view. It needs a row in cdsLista, which its callers
// check beforehand.
void TfrmAnexos_Paciente::CarregaLinha() {
  lblRegistro->SetCaption(std::to_string(cdsLista.RecNo()) + "/" + std::to_string(cdsLista.RecordCount()));
  const std::vector<data::TParam> chave = {{"ID_ANEXO", cdsLista.FieldByName("ID_ANEXO").Value()}};
  AbreDocumento(2, chave);
  AbreConteudo(2, chave);
  Tdm& d = dm();
  const std::string bytes = d.cdsImagem.IsEmpty() ? std::string() : d.cdsImagem.FieldByName("ANEXO").AsString();
  // Anything but "P", a blank flag included, takes the image path, where MostraImagem decides by
  // the bytes whether there is a picture to show.
  if (d.cdsAnexo.FieldByName("FLAG_DIGITAL").AsString() != "P") {
    pgcArquivo->SetActivePage(tsImagem);
    MostraImagem();
    return;
  }
  imgAnexo->SetPicture("", "");
  MostraPDF(bytes);
}

void TfrmAnexos_Paciente::MostraImagem() {
  Tdm& d = dm();
  const bool conteudo = TemLinha(d.cdsImagem);
  const std::string bytes = conteudo ? d.cdsImagem.FieldByName("ANEXO").AsString() : std::string();
  // The format is taken from the bytes, not from FLAG_DIGITAL or a file name; content that is not
  // recognised clears the picture.
  const report::ImageType tipo = report::DetectImage(bytes);
  if (tipo == report::ImageType::Unknown) {
    imgAnexo->SetPicture("", "");
  } else {
    imgAnexo->SetPicture(bytes, tipo == report::ImageType::Png ? "png" : "jpg");
  }
  // Only "S" turns a setting on, and without a content row both are off.
  imgAnexo->SetStretch(conteudo && d.cdsImagem.FieldByName("AJUSTAR").AsString() == "S");
  imgAnexo->SetCenter(conteudo && d.cdsImagem.FieldByName("CENTRALIZAR").AsString() == "S");
}

// The frame shows a URL, not bytes, so the content is first written to a file in the session's
// cache folder. Document 57 gets a name made of the current date and time followed by "_57.PDF".
// Empty content just hides the frame.
void TfrmAnexos_Paciente::MostraPDF(const std::string& bytes) {
  pgcArquivo->SetActivePage(tsPDF);
  if (bytes.empty()) {
    fmeAnexo->SetVisible(false);
    return;
  }
  try {
    // The key keeps two documents shown within one second apart.
    const std::string nome = FormatDateTime("ddmmyyyyhhnnss", dm().Relogio()) + "_" +
                             dm().cdsAnexo.FieldByName("ID_ANEXO").AsString() + ".PDF";
    const std::filesystem::path caminho = GetSession().CacheDir() / nome;
    {
      // The inner block ends the stream, so the file is closed before its URL reaches the frame.
      std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("PDF");
    }
    fmeAnexo->SetUrl(GetSession().CacheFileUrl(nome));
    fmeAnexo->Reload();
    fmeAnexo->SetVisible(true);
  } catch (const std::exception&) {
    // A failed write only hides the frame, without a message, and the rest of the form goes on
    // working.
    fmeAnexo->SetVisible(false);
  }
}

// The buttons pass -2 for the first row, -1 and 1 for one step back or forward, and 2 for the
// last. Moving cdsLista fires its scroll event, which loads the document.
void TfrmAnexos_Paciente::Navega(int passo) { MoveLista(cdsLista, passo); }

void TfrmAnexos_Paciente::btnIncluirClick() {
  if (!PermissaoAtual(kOpcaoAnexos, "INC")) return;
  // A document always belongs to a patient of the register.
  const std::optional<int> paciente = PacienteValido(*edPaciente);
  if (!paciente) return;
  try {
    Tdm& d = dm();
    // Both datasets are opened anew, so the previous document's row and content don't linger
    // behind the new one.
    AbreDocumento(1, {});
    AbreConteudo(1, {});
    d.cdsAnexo.Append();
    // The number comes from the check above, not from the box, so the row gets a patient that was
    // just found in the register.
    d.cdsAnexo.FieldByName("NMATRICULA").SetAsInteger(*paciente);
    Estado(true);
    // The navigation buttons are hidden while a document is being edited and come back after a
    // save or a cancel.
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    pgcArquivo->SetActivePage(tsImagem);
    imgAnexo->SetPicture("", "");
    dblID_TIPO_ANEXO->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossível incluir registro!", 0);
  }
}

void TfrmAnexos_Paciente::btnAlterarClick() {
  if (!Carregado()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  if (!PermissaoAtual(kOpcaoAnexos, "ALT")) return;
  try {
    // Only the document row enters edit state; the content row does so when a file is uploaded or
    // cleared.
    dm().cdsAnexo.Edit();
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    dblID_TIPO_ANEXO->SetFocus();
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", 0);
  }
}

void TfrmAnexos_Paciente::btnCarregarClick() {
  pgcArquivo->SetActivePage(tsImagem);
  // Forgets the earlier file, so an upload that is given up doesn't leave its path behind.
  _ArquivoUpload.clear();
  AbreUpload(*uplAnexo, "");
}

// Takes a finished upload into the document being edited: copies the file to the session's cache,
// checks its format, puts the bytes in cdsImagem and shows them. Nothing reaches the database
// until btnSalvarClick.
void TfrmAnexos_Paciente::uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo) {
  Tdm& d = dm();
  // The name part only, whatever folders the browser sent.
  const std::optional<std::string> simples = web::BareName(nome);
  // An upload that ends when no document is being edited, for instance after Cancelar, is ignored.
  if (!simples || !Editando(d.cdsAnexo)) return;
  const std::filesystem::path destino = GetSession().CacheDir() / *simples;
  std::error_code ec;
  // A file already in its place must not be copied onto itself. With `ec`, a destination that
  // doesn't exist yet gives false instead of an exception, so the copy goes ahead.
  if (!std::filesystem::equivalent(salvo, destino, ec))
    std::filesystem::copy_file(salvo, destino, std::filesystem::copy_options::overwrite_existing);
  _ArquivoUpload = destino;

  const std::string bytes = LeArquivo(destino);
  const std::string tipo = TipoArquivoAnexo(*simples, bytes);
  if (tipo.empty()) {
    // The content row stays as it was.
    MostraMensagem(kFormatoInvalido, 1);
    return;
  }
  // A document has one content row: the first file appends it with the document's ID_ANEXO, a
  // later one overwrites it. A row already in edit or insert state is used as it is.
  if (!Editando(d.cdsImagem)) {
    if (d.cdsImagem.IsEmpty()) {
      d.cdsImagem.Append();
      d.cdsImagem.FieldByName("ID_ANEXO").SetValue(d.cdsAnexo.FieldByName("ID_ANEXO").Value());
    } else {
      d.cdsImagem.Edit();
    }
  }
  // This flag decides which view CarregaLinha opens later, so it is set together with the content.
  d.cdsAnexo.FieldByName("FLAG_DIGITAL").SetAsString(tipo);
  d.cdsImagem.FieldByName("ANEXO").SetAsString(bytes);
  d.cdsImagem.Post();
  if (tipo == "I") {
    pgcArquivo->SetActivePage(tsImagem);
    MostraImagem();
    return;
  }
  imgAnexo->SetPicture("", "");
  pgcArquivo->SetActivePage(tsPDF);
  // The uploaded copy is already in the cache folder, so the frame shows it directly and MostraPDF
  // need not write the bytes out again.
  fmeAnexo->SetUrl(GetSession().CacheFileUrl(*simples));
  fmeAnexo->Reload();
  fmeAnexo->SetVisible(true);
}

// Empties the content but keeps its row; btnSalvarClick deletes the row if it is still empty then.
// A new upload before saving simply fills it again, and Cancelar discards the change.
void TfrmAnexos_Paciente::btnLimparClick() {
  Tdm& d = dm();
  if (TemLinha(d.cdsImagem)) {
    if (!Editando(d.cdsImagem)) d.cdsImagem.Edit();
    d.cdsImagem.FieldByName("ANEXO").Clear();
    d.cdsImagem.Post();
  }
  imgAnexo->SetPicture("", "");
  fmeAnexo->SetVisible(false);
}

void TfrmAnexos_Paciente::btnSalvarClick() {
  Tdm& d = dm();
  // A right taken away since Inserir or Alterar: nothing is written, the edits stay on screen.
  if (d.cdsAnexo.Active() && !PermissaoAtual(kOpcaoAnexos, d.cdsAnexo.State() == data::dsInsert ? "INC" : "ALT"))
    return;
  // The type is checked before Post, so a refused save leaves the row in edit state for the user
  // to complete.
  if (Editando(d.cdsAnexo) && Trim(d.cdsAnexo.FieldByName("ID_TIPO_ANEXO").AsString()).empty()) {
    MostraMensagem("Informe o tipo do documento anexo!", 2);
    dblID_TIPO_ANEXO->SetFocus();
    return;
  }
  // Pending edits are posted to the datasets first, as GravaDados is what sends them on.
  if (Editando(d.cdsAnexo)) d.cdsAnexo.Post();
  if (Editando(d.cdsImagem)) d.cdsImagem.Post();
  // A content emptied by "Excluir" goes with the save.
  if (TemLinha(d.cdsImagem) && d.cdsImagem.FieldByName("ANEXO").AsString().empty()) d.cdsImagem.Delete();
  // Zero means success. Any other result returns here, without the success message, with the
  // fields still enabled and the list not reloaded.
  if (d.GravaDados({&d.cdsAnexo, &d.cdsImagem}) != 0) return;
  Estado(false);
  MostraMensagem("Registro salvo com sucesso!", 2);
  CarregaLista();
}

void TfrmAnexos_Paciente::btnCancelarClick() {
  Tdm& d = dm();
  // Closing drops the edits, and CarregaLinha below reads the current list row again. If the list
  // has no row, only the views are cleared.
  if (d.cdsAnexo.Active()) d.cdsAnexo.Close();
  if (d.cdsImagem.Active()) d.cdsImagem.Close();
  Estado(false);
  pgcPrincipal->SetActivePage(tsVisualizar);
  const bool linhas = cdsLista.Active() && !cdsLista.IsEmpty();
  pnNavegar->SetVisible(linhas);
  if (linhas) {
    CarregaLinha();
  } else {
    imgAnexo->SetPicture("", "");
    fmeAnexo->SetVisible(false);
  }
}

void TfrmAnexos_Paciente::btnExcluirClick() {
  Tdm& d = dm();
  if (!Carregado()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  if (!PermissaoAtual(kOpcaoAnexos, "EXC")) return;
  try {
    // Any answer but yes leaves both rows untouched.
    if (MostraPergunta("Deseja excluir o documento anexado " + d.cdsAnexo.FieldByName("ID_ANEXO").AsString() + " ?",
                       3, 3, false) != web::mrYes)
      return;
    // Document and content are deleted in memory and sent in one GravaDados call, so the content
    // isn't left without its document. The list is read again only if that call succeeds.
    d.cdsAnexo.Delete();
    if (TemLinha(d.cdsImagem)) d.cdsImagem.Delete();
    if (d.GravaDados({&d.cdsAnexo, &d.cdsImagem}) == 0) CarregaLista();
  } catch (const std::exception&) {
    MostraMensagem("Impossível excluir este registro!", 0);
  }
}

void TfrmAnexos_Paciente::btnBusca_Novo_TipoDocumentoClick() {
  frmTipo_Anexo().ShowModal();
  // Types may have been added in the form just closed, so they are queried again instead of
  // reusing the open rows.
  PreencheTipos(true);
}

}  // namespace orv
