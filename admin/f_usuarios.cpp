/*
 * Keeps the user register of one module. Pesquisa turns the filter and search text into a query,
 * remembers it in vPesquisa for the print and opens cdsLista; the current row goes through
 * CarregaLinha to AbreRegistro, which fills dm().cdsUsuario. PreparaAlteracao opens the
 * certificate, and btnSalvarClick validates, saves user, rights and certificate in one call and
 * then passes the password to Trevinus. A user with a profile is ruled by the profile's rights, so
 * the rights tab is hidden for him. vModulo must be set before the form is shown.
 */
#include "admin/f_usuarios.h"

#include "admin/f_input_senha_certificado.h"
#include "admin/fimp_usuarios.h"
#include "admin/u_certificado_usuario.h"
#include "admin/u_direitos.h"
#include "admin/u_senha_trevinus.h"
#include "billing/u_dm_listas.h"
#include "insurer/f_pesq_ficha_atendimento.h"
#include "model/u_classe_usuario_certificado.h"
#include "model/u_classe_usuarios.h"
#include "platform/base/collate.h"
#include "platform/base/secret.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/menus.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_rodape_cadastro.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmUsuarios& frmUsuarios() { return web::Session::Current().Single<TfrmUsuarios>(); }

namespace {

constexpr int kCinza = 0x808080;
constexpr int kCorBotaoUsuarios = 0xF0F0F0;  // the button face
const char* const kSemPermissao = "Você não tem permissão para alterar este cadastro!";
// 64 * 1024 = 65536 bytes, the upload limit given to uplArquivo.
constexpr int64_t kTamanhoMaximoPFX = 64 * 1024;

struct Filtro {
  const char* texto;
  int consulta;
};
// The position here is the index in cbFiltro, whose items are built from this array, and consulta
// is the number handed to Get_SQL. The first entry is also the fallback of ConsultaDoFiltro, so
// reordering changes that too.
const Filtro kFiltros[] = {{"Todos", 7}, {"Usuários Ativos", 16}, {"Usuários", 11}, {"Perfis", 17}};

const std::pair<const char*, const char*> kDias[] = {
    {"FLG_SEG", "Segunda-Feira"}, {"FLG_TER", "Terça-Feira"}, {"FLG_QUA", "Quarta-Feira"}, {"FLG_QUI", "Quinta-Feira"},
    {"FLG_SEX", "Sexta-Feira"},   {"FLG_SAB", "Sábado"},      {"FLG_DOM", "Domingo"}};

// Only the ASCII letters A to Z change, whatever the locale; the bytes of accented letters pass
// through, so "JOSÉ" becomes "josÉ".
std::string Minusculas(std::string texto) {
  for (char& c : texto)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return texto;
}

// A null and an empty password count alike. The dataset must have a SENHA column, because the
// field is read without a test for its absence.
bool SemSenha(const data::TClientDataSet& d) {
  return d.FieldByName("SENHA").IsNull() || d.FieldByName("SENHA").AsString().empty();
}

// The colour a profile keeps as text; -1 for none.
int CorPerfil(const data::TClientDataSet& d) {
  const data::TField* cor = d.FindField("COR_PERFIL");
  return cor && !cor->IsNull() ? CorDoTexto(cor->AsString()) : -1;
}

}  // namespace

// An index outside the list, such as -1 with nothing selected, gives query 7; index 2 gives 11.
int ConsultaDoFiltro(int indice) {
  if (indice < 0 || indice >= static_cast<int>(std::size(kFiltros))) return kFiltros[0].consulta;
  return kFiltros[indice].consulta;
}

TfrmUsuarios::TfrmUsuarios() : TCadastroUsuario("frmUsuarios") {
  SetCaption(".: Cadastro de Usuários");
  Tdm& d = dm();
  // The edits below stay bound to these two datasets of the data module, so opening a record in
  // AbreRegistro or PreparaAlteracao is enough to fill them.
  data::TClientDataSet& usuario = d.cdsUsuario;
  data::TClientDataSet& certificado = d.cdsUser_Cert;

  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnAlterar = pnTopo->Add<web::Button>("btnAlterar", "Alterar");
  btnBloquear = pnTopo->Add<web::Button>("btnBloquear", "Bloquear Senha");
  btnBloquear->SetHint("Força o usuário a trocar sua senha no próximo login");
  btnBloquear->SetTag(88);
  btnImprimir = pnTopo->Add<web::Button>("btnImprimir", "Imprimir");

  web::Panel* pnBusca = MontaPaginas("Login");
  cbFiltro = pnBusca->Add<web::ComboBox>("cbFiltro");
  cbFiltro->SetFieldLabel("Mostrar");
  cbFiltro->SetTag(3);
  std::vector<std::string> filtros;
  for (const Filtro& f : kFiltros) filtros.push_back(f.texto);
  cbFiltro->SetItems(filtros);
  cbFiltro->SetItemIndex(0);
  MontaGrade(*pnBusca);
  dbgLista->AddColumn("CORAUX", " ", 16);
  dbgLista->AddColumn("CODIGO", "Código");
  dbgLista->AddColumn("NOME", "Login");
  dbgLista->AddColumn("NOMECOMPLETO", "Nome");
  dbgLista->AddColumn("PERFIL", "Perfil");
  dbgLista->AddColumn("DE_CARGO", "Cargo");
  // The tooltip's data: whether the row has a password, its colour and its profile; never the password.
  for (const char* oculta : {"TEM_SENHA", "COR_PERFIL", "DICA"}) dbgLista->AddColumn(oculta, oculta).Visible = false;
  dbgLista->SetPageSize(16);
  dbgLista->SetHintField("DICA");
  // TEM_SENHA and DICA are calculated, so they come from OnCalcFields and not from the list's
  // query.
  data::TField& tem = cdsLista.AddField("TEM_SENHA", data::FieldType::String, 1, data::FieldKind::Calculated);
  tem.DisplayLabel = "TEM_SENHA";
  cdsLista.AddField("DICA", data::FieldType::String, 60, data::FieldKind::Calculated);
  cdsLista.OnCalcFields = [](data::TClientDataSet& l) {
    const bool sem = SemSenha(l);
    l.FieldByName("TEM_SENHA").SetAsString(sem ? "N" : "S");
    // A missing password wins over the colour. With a password, a row that has a profile colour
    // shows the profile's name, and one without a colour keeps this text even if PERFIL is filled.
    std::string dica = "Sem perfil definido";
    if (sem) {
      dica = "Senha não foi definida";
    } else if (CorPerfil(l) >= 0) {
      dica = l.FieldByName("PERFIL").AsString();
    }
    l.FieldByName("DICA").SetAsString(dica);
  };
  dbgLista->SetDataSet(&cdsLista);
  dbgLista->OnCellColor = [](data::TClientDataSet& l, const web::GridColumn& col, int& fundo, int& fonte) {
    if (col.FieldName != "CORAUX") return;
    int cor = kCorBotaoUsuarios;
    if (SemSenha(l)) {
      cor = kCinza;
    } else if (CorPerfil(l) >= 0) {
      cor = CorPerfil(l);
    }
    // Text and background take the same colour, so the cell reads as a plain colour mark: grey
    // without a password, else the profile's colour, else the button face.
    fundo = cor;
    fonte = cor;
  };

  auto* pnDados = tsCadastro->Add<web::Panel>("pnDados");
  pnDados->SetTitle("Dados do Usuário");
  auto campo = [&](web::Container* pai, const char* nome, const char* coluna, const char* rotulo, int tamanho,
                   int tag) {
    auto* ed = pai->Add<web::DBEdit>(nome);
    ed->SetFieldLabel(rotulo);
    // A length of 0 leaves the edit without a limit set here, as for CODIGO.
    if (tamanho > 0) ed->SetMaxLength(tamanho);
    ed->SetTag(tag);
    ed->SetField(web::DataField(usuario, coluna));
    return ed;
  };
  auto* linha1 = pnDados->Add<web::Panel>("pnLinha1", web::Panel::Direction::kRow);
  dbeCODIGO = campo(linha1, "dbeCODIGO", "CODIGO", "Código", 0, 1);
  dbeNOME = campo(linha1, "dbeNOME", "NOME", "Login*", 30, 1);
  dbeNOMECOMPLETO = campo(linha1, "dbeNOMECOMPLETO", "NOMECOMPLETO", "Nome Completo*", 60, 0);
  auto* linha2 = pnDados->Add<web::Panel>("pnLinha2", web::Panel::Direction::kRow);
  dbeDE_CARGO = campo(linha2, "dbeDE_CARGO", "DE_CARGO", "Cargo", 50, 0);
  dbeCPF = campo(linha2, "dbeCPF", "CPF", "CPF*", 14, 0);
  dbeCPF->SetMask("999.999.999-99");
  dbeEMAIL = campo(linha2, "dbeEMAIL", "EMAIL", "Email*", 100, 0);
  dbeID_TREVINUS = campo(linha2, "dbeID_TREVINUS", "ID_TREVINUS", "Id. Trevinus", 0, 1);
  auto* linha3 = pnDados->Add<web::Panel>("pnLinha3", web::Panel::Direction::kRow);
  dblCD_PERFIL = linha3->Add<web::TUniVantarelDBComboBox>("dblCD_PERFIL");
  dblCD_PERFIL->SetFieldLabel("Perfil (Opcional)");
  dblCD_PERFIL->SetField(web::DataField(usuario, "CD_PERFIL"));
  btnRemoverPerfil = linha3->Add<web::Button>("btnRemoverPerfil", "Remover Perfil");
  btnRemoverPerfil->SetTag(55);
  dbxPERMITE_PUBLICAR_REL = linha3->Add<web::DBCheckBox>("dbxPERMITE_PUBLICAR_REL");
  dbxPERMITE_PUBLICAR_REL->SetCaption("Habilitar publicação de relatórios para o Controle Interno");
  dbxPERMITE_PUBLICAR_REL->SetValues("S", "N");
  dbxPERMITE_PUBLICAR_REL->SetField(web::DataField(usuario, "PERMITE_PUBLICAR_REL"));

  pgcDetalhes = tsCadastro->Add<web::PageControl>("pgcDetalhes");
  pgcDetalhes->SetAlign(web::Align::Client);
  tsPermissoes = pgcDetalhes->AddPage("tsPermissoes", " Permissões ");
  AbaDireitos.Monta(*tsPermissoes);

  tsVinculos = pgcDetalhes->AddPage("tsVinculos", "Vínculos");
  auto* pnRx = tsVinculos->Add<web::Panel>("pnRx", web::Panel::Direction::kRow);
  dbeCD_PROF_RX = campo(pnRx, "dbeCD_PROF_RX", "CD_RX_PROF", "Profissional Radiologia", 0, 0);
  btnBusca_Profissional_Rx = pnRx->Add<web::Button>("btnBusca_Profissional_Rx", "...");
  dbePROFISSIONAL_RX = campo(pnRx, "dbePROFISSIONAL_RX", "PROFISSIONAL_RX", "", 0, 1);
  dbxFLG_LIBERAR_RELATORIOS = tsVinculos->Add<web::DBCheckBox>("dbxFLG_LIBERAR_RELATORIOS");
  dbxFLG_LIBERAR_RELATORIOS->SetCaption(" Liberar filtros por profissional");
  dbxFLG_LIBERAR_RELATORIOS->SetValues("S", "N");
  dbxFLG_LIBERAR_RELATORIOS->SetField(web::DataField(usuario, "FLG_LIBERAR_RELATORIOS"));

  tsCertificado = pgcDetalhes->AddPage("tsCertificado", "Certificação Digital (A1)");
  auto cert = [&](const char* nome, const char* coluna, const char* rotulo) {
    auto* ed = tsCertificado->Add<web::DBEdit>(nome);
    ed->SetFieldLabel(rotulo);
    ed->SetTag(1);
    ed->SetField(web::DataField(certificado, coluna));
    return ed;
  };
  dbeCR_NOME_RAZAO = cert("dbeCR_NOME_RAZAO", "CR_NOME_RAZAO", "Titular");
  dbeCR_SERIAL = cert("dbeCR_SERIAL", "CR_SERIAL", "Serial");
  dbeCR_CPF_CNPJ = cert("dbeCR_CPF_CNPJ", "CR_CPF_CNPJ", "CPF/CNPJ");
  dbeCR_VENCIMENTO = cert("dbeCR_VENCIMENTO", "CR_VENCIMENTO", "Validade");
  dbeCR_CERTIFICADORA = cert("dbeCR_CERTIFICADORA", "CR_CERTIFICADORA", "Certificadora");
  auto* pnCert = tsCertificado->Add<web::Panel>("pnCertBotoes", web::Panel::Direction::kRow);
  btnLocalizarCertificado = pnCert->Add<web::Button>("btnLocalizarCertificado", "Localizar Certificado");
  btnLimpaCertificado = pnCert->Add<web::Button>("btnLimpaCertificado", "Limpar");
  for (web::Button* b : {btnLocalizarCertificado, btnLimpaCertificado}) b->SetTag(55);
  uplArquivo = tsCertificado->Add<web::FileUpload>("uplArquivo");
  uplArquivo->SetTitle("Certificado Digital (A1)");
  uplArquivo->SetFilter("*.pfx;*.p12");
  uplArquivo->SetMaxAllowedSize(kTamanhoMaximoPFX);
  uplArquivo->SetInMemory(true);

  tsHorario = pgcDetalhes->AddPage("tsHorario", "Horário de Trabalho");
  auto* pnHoras = tsHorario->Add<web::Panel>("pnHoras", web::Panel::Direction::kRow);
  dbeHORA_DE = campo(pnHoras, "dbeHORA_DE", "HORA_DE", "De: ", 5, 0);
  dbeHORA_ATE = campo(pnHoras, "dbeHORA_ATE", "HORA_ATE", "Até: ", 5, 0);
  for (web::DBEdit* h : {dbeHORA_DE, dbeHORA_ATE}) h->SetMask("99:99");
  auto* pnDias = tsHorario->Add<web::Panel>("pnDias", web::Panel::Direction::kRow);
  for (const auto& [coluna, rotulo] : kDias) {
    // Each check box is named after its column: FLG_SEG gives dbxFLG_SEG.
    auto* x = pnDias->Add<web::DBCheckBox>(std::string("dbx") + coluna);
    x->SetCaption(rotulo);
    x->SetValues("S", "N");
    x->SetField(web::DataField(usuario, coluna));
    dbxDias.push_back(x);
  }

  MontaRodape();
  btnBloquear->OnClick = [this] { btnBloquearClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnSair->OnClick = [this] { btnSairClick(); };
  cbFiltro->OnChange = [this] { cbFiltroChange(); };
  btnRemoverPerfil->OnClick = [this] { btnRemoverPerfilClick(); };
  dblCD_PERFIL->OnExit = [this] { dblCD_PERFILExit(); };
  btnBusca_Profissional_Rx->OnClick = [this] { btnBusca_Profissional_RxClick(); };
  // An emptied code is stored as null and not as empty text. The test for editing keeps a mere
  // visit to the field from touching a row that is only being viewed.
  dbeCD_PROF_RX->OnExit = [this] {
    data::TClientDataSet& u = dm().cdsUsuario;
    if (Editando(u) && Trim(dbeCD_PROF_RX->Text()).empty()) u.FieldByName("CD_RX_PROF").Clear();
  };
  btnLimpaCertificado->OnClick = [this] { btnLimpaCertificadoClick(); };
  btnLocalizarCertificado->OnClick = [this] { btnLocalizarCertificadoClick(); };
  // The chosen file comes in through this event, after btnLocalizarCertificadoClick has opened the
  // upload.
  uplArquivo->OnReceived = [this](const std::string& nome, std::string& bytes) { uplArquivoCompleted(nome, bytes); };
}

TfrmUsuarios::~TfrmUsuarios() = default;

void TfrmUsuarios::UniFormShow() {
  const ModuloCadastro* modulo = ProcuraModulo(vModulo);
  if (!modulo) return;
  // The search of an earlier showing is dropped, so its query and values cannot mix with those of
  // the module set now.
  vPesquisa = {};
  vAction = modulo->usuarios;
  ConfiguraFormulario(this, vAction);
  // Forcing a password change writes the user row: it follows the right to alter.
  btnBloquear->SetVisible(btnAlterar->Visible());
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsVisualizar);
  if (vMenuPrincipal) AbreListaDireitos(*vMenuPrincipal, vModulo);
  data::TClientDataSet& perfis = dmLista().Lista("cdsLisPerf");
  // While cdsLisPerf stays open its rows are reused, so a later showing does not query the
  // profiles again.
  if (!perfis.Active()) dm().AbreConsulta(perfis, TUsuario::Classe().Get_SQL(kSGBD, 6));
  dblCD_PERFIL->SetItems({});
  std::vector<std::string> codigos;
  std::vector<std::string> nomes;
  // The two lists run in parallel: the name at a position is what the user sees and the code at
  // the same position is its value, so both must be filled in the same pass.
  for (perfis.First(); !perfis.Eof(); perfis.Next()) {
    nomes.push_back(perfis.FieldByName("NOME").AsString());
    codigos.push_back(perfis.FieldByName("CODIGO").AsString());
  }
  dblCD_PERFIL->SetItems(nomes);
  dblCD_PERFIL->SetValues(codigos);
  cbFiltro->SetItemIndex(0);
  Pesquisa();
  DesabilitaCampos(this);
}

void TfrmUsuarios::Pesquisa() {
  const ModuloCadastro* modulo = ProcuraModulo(vModulo);
  if (!modulo) return;
  vPesquisa.sql = TUsuario::Classe().Get_SQL(kSGBD, ConsultaDoFiltro(cbFiltro->ItemIndex()));
  // Typing "Ana " gives "%ana%", and an empty box gives "%%".
  vPesquisa.nome = "%" + Minusculas(Trim(edLogin->Text())) + "%";
  vPesquisa.opcao = modulo->acesso;
  AbreLista(vPesquisa.sql, {{"NOME", data::Variant(vPesquisa.nome)}, {"OPCAO", data::Variant(vPesquisa.opcao)}},
            [this] {
              // With rows found, the rights tab follows the first one; an empty list leaves the
              // tab as it was.
              if (cdsLista.IsEmpty()) return;
              cdsLista.First();
              MostraAbaPermissoes(cdsLista.FieldByName("CD_PERFIL").IsNull());
            });
}

void TfrmUsuarios::cbFiltroChange() {
  if (cdsLista.Active()) Pesquisa();
}

// The whole page control disappears when none of its four tabs is left to show. If the rights tab
// is being hidden while it is the active page, tsVinculos takes its place, so the user is not left
// on a page without a tab.
void TfrmUsuarios::MostraAbaPermissoes(bool visivel) {
  tsPermissoes->SetTabVisible(visivel);
  const bool algum = visivel || tsVinculos->TabVisible() || tsCertificado->TabVisible() || tsHorario->TabVisible();
  pgcDetalhes->SetVisible(algum);
  if (!visivel && pgcDetalhes->ActivePage() == tsPermissoes) pgcDetalhes->SetActivePage(tsVinculos);
}

void TfrmUsuarios::AbreRegistro(const data::Variant& codigo) {
  data::TClientDataSet& u = dm().cdsUsuario;
  // The controls see the row once its fields are set up.
  u.DisableControls();
  try {
    dm().AbreConsulta(u, TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", codigo}});
  } catch (...) {
    // The controls are enabled again before the error goes on; otherwise a failed query would
    // leave them cut off from the dataset.
    u.EnableControls();
    throw;
  }
  TUsuario::Classe().SetFieldsProperties(u);
  for (const char* hora : {"HORA_DE", "HORA_ATE"})
    if (data::TField* f = u.FindField(hora)) {
      // Hours are typed and shown "hh:mm".
      f->OnGetText = [](data::TField& campo, std::string& texto, bool) {
        // "08:30:00" is cut to "08:30", which fits the edits' 99:99 mask; a null or shorter text
        // is left alone.
        if (!campo.IsNull() && texto.size() > 5) texto.resize(5);
      };
      f->Required = false;
    }
  // Blank values in the first four are answered by ValidaGravacao, with its own text and focus.
  // SENHA is not checked there, so a user without a password can still be saved.
  for (const char* opcional : {"CPF", "EMAIL", "NOMECOMPLETO", "NOME", "SENHA"})
    if (data::TField* f = u.FindField(opcional)) f->Required = false;
  u.EnableControls();
}

void TfrmUsuarios::CarregaLinha() {
  MostraPosicao();
  AbreRegistro(cdsLista.FieldByName("CODIGO").Value());
  const bool com_perfil = !cdsLista.FieldByName("CD_PERFIL").IsNull();
  // The owner of the rights is the profile if there is one: a row with CODIGO 12 and CD_PERFIL 7
  // marks the rights of 7, and with CD_PERFIL null those of 12.
  const int dono =
      com_perfil ? cdsLista.FieldByName("CD_PERFIL").AsInteger() : cdsLista.FieldByName("CODIGO").AsInteger();
  MarcaDireitosDono(dono, vModulo);
  MostraAbaPermissoes(!com_perfil);
}

// When DireitosTela returns false its flags are not consulted and the change is allowed; when it
// returns true, alt decides.
bool TfrmUsuarios::PodeAlterar() {
  bool inc = true, alt = true, exc = true;
  if (!dm().DireitosTela(UniMainModule().CodigoUsuario, vAction, inc, alt, exc) || alt) return true;
  MostraMensagem(kSemPermissao, 0);
  return false;
}

void TfrmUsuarios::PreparaAlteracao() {
  // Once open, cdsUser_Cert also joins the save in btnSalvarClick, and the certificate buttons
  // have a dataset to work on.
  dm().AbreConsulta(dm().cdsUser_Cert, TUsuario_certificado::Classe().Get_SQL(kSGBD, 2),
                    {{"CD_USUARIO", cdsLista.FieldByName("CODIGO").Value()}});
  pgcPrincipal->SetActivePage(tsCadastro);
  // The login cannot be typed over during an edit; btnSalvarClick uses it afterwards to find the
  // row in the list again.
  dbeNOME->SetEnabled(false);
  dbeNOMECOMPLETO->SetFocus();
}

// Stops at the first failure, in the order login, name, CPF, email, and puts the focus on the edit
// concerned. For CPF and email both the shown text and the field are tested, so a value that has
// not reached the field is refused as missing.
bool TfrmUsuarios::ValidaGravacao() {
  data::TClientDataSet& u = dm().cdsUsuario;
  auto falha = [](const char* texto, web::Control* foco) {
    MostraMensagem(texto, 0);
    foco->SetFocus();
    return false;
  };
  if (Trim(u.FieldByName("NOME").AsString()).empty()) return falha("O Login do usuário é obrigatório!", dbeNOME);
  if (Trim(u.FieldByName("NOMECOMPLETO").AsString()).empty())
    return falha("O Nome do usuário é obrigatório!", dbeNOMECOMPLETO);
  if (Trim(dbeCPF->Text()).empty() || u.FieldByName("CPF").IsNull()) return falha("CPF é obrigatório", dbeCPF);
  // The mask's 14 characters are reduced to digits, 11 for a complete CPF, before the check.
  if (!ValidaCPF(SomenteNumeros(dbeCPF->Text()))) return falha("CPF inválido", dbeCPF);
  if (Trim(dbeEMAIL->Text()).empty() || u.FieldByName("EMAIL").IsNull()) return falha("Email é obrigatório", dbeEMAIL);
  if (!ValidaEmail(Trim(dbeEMAIL->Text()))) return falha("Email inválido", dbeEMAIL);
  return true;
}

void TfrmUsuarios::btnSalvarClick() {
  if (!PodeAlterar()) return;
  if (!ValidaGravacao()) return;
  Tdm& d = dm();
  data::TClientDataSet& u = d.cdsUsuario;
  EditaDataSet(u);
  // This overwrites a 'T' that btnBloquearClick may have stored.
  u.FieldByName("FLG_VERIFICAR_SENHA").SetAsString("N");
  if (Trim(u.FieldByName("CD_MEDICO").AsString()).empty()) u.FieldByName("CD_MEDICO").Clear();
  PostaDataSet(u);

  // These values are copied after the post and before the save and the search, because cdsUsuario
  // is shared and Pesquisa may bring another row into it.
  const data::Variant codigo = u.FieldByName("CODIGO").Value();
  const std::string login = u.FieldByName("NOME").AsString();
  const bool com_perfil = !u.FieldByName("CD_PERFIL").IsNull();
  // The user's own rows are loaded even when he has a profile, because the branches below either
  // rewrite them or delete them.
  CarregaDireitosDono(u.FieldByName("CODIGO").AsInteger(), vModulo);
  if (!com_perfil) {
    EscreveDireitos(dmLista().Lista("cdsLisAcao"), d.cdsUsuPerm, u.FieldByName("CODIGO").AsInteger(), vModulo);
  } else if (u.ChangeCount() == 0) {
    // The user row's own save clears a user with a profile of his rows; without it they go here.
    ApagaDireitos(d.cdsUsuPerm);
  }
  std::vector<data::TClientDataSet*> gravar = {&u, &d.cdsUsuPerm};
  if (d.cdsUser_Cert.Active()) {
    PostaDataSet(d.cdsUser_Cert);
    gravar.push_back(&d.cdsUser_Cert);
  }
  ShowMask("Aguarde ...");
  const int falhas = d.GravaDados(gravar);
  HideMask();
  // On failure the method ends before the fields are disabled and the list is freed, so the edit
  // stays open, and no password is sent.
  if (falhas > 0) return;

  // This must follow the save, because the password is read back from the stored row. A failure
  // here changes the message but does not undo the save.
  const std::string causa = EnviaSenhaTrevinus(codigo);
  DesabilitaCampos(this);
  ListaDuranteEdicao(false);
  // Without a list to go back to, the saved login becomes the search text, so that Pesquisa looks
  // for this user and Locate can select him.
  if (!cdsLista.Active() || cdsLista.IsEmpty()) edLogin->SetText(login);
  if (causa.empty()) {
    MostraMensagem("Registro salvo com sucesso!", 2);
  } else {
    MostraMensagem("Registro salvo com sucesso!\rNão foi possível atualizar a senha no Trevinus: " + causa + ".", 0);
  }
  Pesquisa();
  if (cdsLista.Active()) cdsLista.Locate("NOME", data::Variant(login));
}

// Returns the cause of a failure. Empty text means that the password was accepted or that there
// was nothing to send: no callback set, no row, no Trevinus id or no password.
std::string TfrmUsuarios::EnviaSenhaTrevinus(const data::Variant& codigo) {
  const AlteracaoSenhaTrevinus alteracao = AlteracaoSenha();
  if (!alteracao) return "";
  data::TClientDataSet gravado("cdsSenhaGravada");
  dm().AbreConsulta(gravado, "SELECT ID_TREVINUS, SENHA FROM USUARIOS WHERE CODIGO = :CODIGO", {{"CODIGO", codigo}});
  if (gravado.IsEmpty() || gravado.FieldByName("ID_TREVINUS").IsNull()) return "";
  const int64_t id = gravado.FieldByName("ID_TREVINUS").AsLargeInt();
  std::string senha = gravado.FieldByName("SENHA").AsString();
  // The dataset is closed before the call, so it does not stay open on the password while the
  // service answers.
  gravado.Close();
  if (senha.empty()) return "";
  std::string causa;
  try {
    if (!alteracao(id, senha)) causa = "o serviço recusou a nova senha";
  } catch (const std::exception& e) {
    causa = e.what();
  }
  // Reached after a refusal and after a caught std::exception too, so the local copy is wiped in
  // those cases as well as on success.
  WipeSecret(senha);
  return causa;
}

void TfrmUsuarios::btnSairClick() {
  cdsLista.SetFiltered(false);
  cdsLista.Close();
  // The flag is reset together with the close, so it does not go on announcing a list that is no
  // longer open.
  lista_aberta_ = false;
  Close();
}

void TfrmUsuarios::btnBloquearClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  if (!PodeAlterar()) return;
  // A profile passes without a password; another row with SENHA null or empty stops here.
  if (cdsLista.FieldByName("FLG_PERFIL").AsString() != "S" && SemSenha(cdsLista)) {
    MostraMensagem("Este usuário encontra-se inativo. Não será possível alterar suas permissões!", 0);
    return;
  }
  if (MostraPergunta("Deseja realmente forçar a troca de senha desse usuário?", 3, 3, false) != web::mrYes) return;
  data::TClientDataSet& u = dm().cdsUsuario;
  // The selected row is loaded first, so the flag goes to this user whatever record cdsUsuario
  // held before. Only that dataset is saved, without rights or certificate.
  AbreRegistro(cdsLista.FieldByName("CODIGO").Value());
  u.Edit();
  u.FieldByName("FLG_VERIFICAR_SENHA").SetAsString("T");
  u.Post();
  dm().GravaDados({&u});
}

// Choosing a profile hides the rights tab as soon as the combo is left, and emptying it brings the
// tab back, before anything is saved.
void TfrmUsuarios::dblCD_PERFILExit() { MostraAbaPermissoes(dm().cdsUsuario.FieldByName("CD_PERFIL").IsNull()); }

void TfrmUsuarios::btnRemoverPerfilClick() {
  data::TClientDataSet& u = dm().cdsUsuario;
  // The row must be in edit state before its field is cleared. The change stays in the dataset
  // until btnSalvarClick saves it.
  EditaDataSet(u);
  u.FieldByName("CD_PERFIL").Clear();
  // The tab is made visible before it is activated, since it is hidden while the user has a
  // profile.
  MostraAbaPermissoes(true);
  pgcDetalhes->SetActivePage(tsPermissoes);
}

void TfrmUsuarios::btnBusca_Profissional_RxClick() {
  data::TClientDataSet& u = dm().cdsUsuario;
  PesquisaCampoSimples("Profissionais de radiologia", "RX_PROFISSIONAL", "CD_RX_PROF", "DE_RX_PROF",
                       u.FieldByName("CD_RX_PROF"));
}

void TfrmUsuarios::btnLimpaCertificadoClick() {
  if (!PodeAlterar()) return;
  data::TClientDataSet& c = dm().cdsUser_Cert;
  // The row leaves the dataset only; the database follows when btnSalvarClick saves cdsUser_Cert.
  if (c.Active() && !c.IsEmpty()) c.Delete();
}

void TfrmUsuarios::btnLocalizarCertificadoClick() {
  // The right is tested before the file is chosen and again in uplArquivoCompleted, as the file
  // arrives in a later event.
  if (!PodeAlterar()) return;
  uplArquivo->Execute();
}

void TfrmUsuarios::uplArquivoCompleted(const std::string& nome, const std::string& bytes) {
  _ArqPFX = nome;
  if (Trim(_ArqPFX).empty()) return;
  if (!PodeAlterar()) return;
  data::TClientDataSet& c = dm().cdsUser_Cert;
  data::TClientDataSet& u = dm().cdsUsuario;
  // Without the certificate dataset and a user row there is neither a target nor an owner code for
  // the file, so the upload is dropped without a message.
  if (!c.Active() || !u.Active() || u.IsEmpty()) return;
  GetSession().Synchronize();
  TfrmInputSenhaCertificado& prompt = frmInputSenhaCertificado();
  prompt.ShowModal();
  std::string senha = prompt.TomaSenha();
  // Cancel and an OK with a blank edit both arrive as empty text, so both end here before the file
  // is read.
  if (senha.empty()) {
    MostraMensagem("Senha inválida, operação cancelada!", 1);
    return;
  }
  std::string vencimento;
  const LeituraCertificado r = LeCertificadoUsuario(c, bytes, senha, u.FieldByName("CODIGO").Value(), vencimento);
  // Wiped before the result is examined, so it happens for each of the outcomes below.
  WipeSecret(senha);
  if (r == LeituraCertificado::Invalido) {
    MostraMensagem("Arquivo do certificado está inválido ou a senha não está correta, tente novamente.", 1);
  } else if (r == LeituraCertificado::Vencido) {
    MostraMensagem("O certificado venceu em " + vencimento + "; operação cancelada.", 1);
  }
}

void TfrmUsuarios::btnImprimirClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) {
    MostraMensagem("Nada a imprimir", 2);
    return;
  }
  TfimpUsuarios impressao;
  // The values come from the last Pesquisa and not from the controls, so the print repeats the
  // search behind the list on screen even if the text in edLogin has changed since.
  impressao._SQL = vPesquisa.sql;
  impressao._NOME = vPesquisa.nome;
  impressao._OPCAO = vPesquisa.opcao;
  impressao._MODULO = vModulo;
  impressao.ShowModal();
}

}  // namespace orv
