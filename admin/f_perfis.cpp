/*
 * Lets a user view profiles and change a profile's description and its rights in one module, named
 * by vModulo. Pesquisa fills cdsLista; the current row goes through CarregaLinha to AbreRegistro,
 * which loads dm().cdsUsuario, the dataset the edits are bound to, and the profile's rights are
 * then marked. btnSalvarClick posts that row, writes the marked rights into cdsUsuPerm and saves
 * both datasets in one call. vModulo must be set before the form is shown, because the module
 * supplies vAction, on which the permission checks depend.
 */
#include "admin/f_perfis.h"

#include "admin/u_direitos.h"
#include "billing/u_dm_listas.h"
#include "insurer/f_pesq_ficha_atendimento.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_usuarios.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_permissoes.h"
#include "shell/u_rodape_cadastro.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmPerfis& frmPerfis() { return web::Session::Current().Single<TfrmPerfis>(); }

namespace {

constexpr int kCorBotaoPerfis = 0xF0F0F0;  // the button face

// An absent or null column gives -1, so callers test for >= 0 and 0, black, still counts as a real
// colour.
int CorDoCampo(const data::TClientDataSet& d, const char* campo) {
  const data::TField* cor = d.FindField(campo);
  return cor && !cor->IsNull() ? CorDoTexto(cor->AsString()) : -1;
}

// Whether the rights rows that rule `usuario` (his profile's when he has one) name actions of `modulo`:
// then the menu shows only those, and an action without its row is closed to him.
bool DireitosDoModuloDefinidos(int usuario, const std::string& modulo) {
  if (usuario <= 0) return false;
  Tdm& d = dm();
  data::TClientDataSet dono("cdsDonoDireitos");
  d.AbreConsulta(dono, TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", data::Variant(usuario)}});
  // A user whose row is not found goes on with an empty profile code.
  const int codigo = CodigoDasPermissoes(usuario, dono.IsEmpty() ? "" : dono.FieldByName("CD_PERFIL").AsString());
  data::TClientDataSet direitos("cdsDireitosModulo");
  d.AbreConsulta(direitos, TPermissao::Classe().Get_SQL(kSGBD, 3),
                 {{"CODIGO", data::Variant(codigo)}, {"MODULO", data::Variant(modulo)}});
  return !direitos.IsEmpty();
}

}  // namespace

TfrmPerfis::TfrmPerfis() : TCadastroUsuario("frmPerfis") {
  SetCaption(".: Cadastro Perfis de Usuários");
  data::TClientDataSet& perfil = dm().cdsUsuario;

  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnAlterar = pnTopo->Add<web::Button>("btnAlterar", "Alterar");

  MontaGrade(*MontaPaginas("Descrição"));
  dbgLista->AddColumn("CODIGO", "Código");
  dbgLista->AddColumn("NOME", "Descrição");
  dbgLista->SetPageSize(15);
  dbgLista->SetDataSet(&cdsLista);
  dbgLista->OnRowColor = [](data::TClientDataSet& l, int& fundo, int& fonte) {
    const int cor = CorDoCampo(l, "COR_PERFIL");
    fundo = cor >= 0 ? cor : kCorBotaoPerfis;
    fonte = 0;
  };

  auto* pnDetalhes = tsCadastro->Add<web::Panel>("pnDetalhes", web::Panel::Direction::kRow);
  pnDetalhes->SetTitle("Detalhes do Perfil");
  dbeNOME = pnDetalhes->Add<web::DBEdit>("dbeNOME");
  dbeNOME->SetFieldLabel("Descrição*");
  dbeNOME->SetMaxLength(30);
  dbeNOME->SetField(web::DataField(perfil, "NOME"));
  dbeCOR_GRID = pnDetalhes->Add<web::DBEdit>("dbeCOR_GRID");
  dbeCOR_GRID->SetFieldLabel("Cor no Grid");
  dbeCOR_GRID->SetTag(1);
  dbeCOR_GRID->SetField(web::DataField(perfil, "COR_GRID"));
  btnCor = pnDetalhes->Add<web::Button>("btnCor", "...");
  btnCor->SetTag(66);
  AbaDireitos.Monta(*tsCadastro, " Permissões ");

  MontaRodape();
}

TfrmPerfis::~TfrmPerfis() = default;

void TfrmPerfis::UniFormShow() {
  const ModuloCadastro* modulo = ProcuraModulo(vModulo);
  // An unknown module leaves vAction and the controls as they were.
  if (!modulo) return;
  vAction = modulo->perfis;
  ConfiguraFormulario(this, vAction);
  if (!DireitoAlterar()) btnAlterar->SetVisible(false);
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsVisualizar);
  if (vMenuPrincipal) AbreListaDireitos(*vMenuPrincipal, vModulo);
  DesabilitaCampos(this);
}

void TfrmPerfis::Pesquisa() {
  const ModuloCadastro* modulo = ProcuraModulo(vModulo);
  if (!modulo) return;
  AbreLista(TUsuario::Classe().Get_SQL(kSGBD, 17), {{"NOME", data::Variant("%" + Trim(edLogin->Text()) + "%")},
                                                    {"OPCAO", data::Variant(std::string(modulo->acesso))}});
}

void TfrmPerfis::AbreRegistro(const data::Variant& codigo) {
  data::TClientDataSet& p = dm().cdsUsuario;
  dm().AbreConsulta(p, TUsuario::Classe().Get_SQL(kSGBD, 2), {{"CODIGO", codigo}});
  TUsuario::Classe().SetFieldsProperties(p);
  // Required is cleared after SetFieldsProperties on every field, so a blank description gets as
  // far as btnSalvarClick and is answered by its message.
  for (size_t i = 0; i < p.FieldCount(); ++i) p.Fields(i).Required = false;
  const int cor = CorDoCampo(p, "COR_GRID");
  dbeCOR_GRID->SetColor(cor >= 0 ? cor : 0xFFFFFF);
}

void TfrmPerfis::CarregaLinha() {
  MostraPosicao();
  AbreRegistro(cdsLista.FieldByName("CODIGO").Value());
  // A profile owns its rights itself, so the marks are read with its CODIGO; the user register
  // takes CD_PERFIL when there is one.
  MarcaDireitosDono(cdsLista.FieldByName("CODIGO").AsInteger(), vModulo);
}

// When DireitosTela returns true, alt alone decides. Otherwise the module's rights rows do: a
// single row naming one of its actions is enough to refuse, and no row at all allows the change.
bool TfrmPerfis::DireitoAlterar() {
  const int usuario = UniMainModule().CodigoUsuario;
  bool inc = true, alt = true, exc = true;
  if (dm().DireitosTela(usuario, vAction, inc, alt, exc)) return alt;
  return !DireitosDoModuloDefinidos(usuario, vModulo);
}

// btnSalvarClick asks this again, so the save does not depend on btnAlterar having been hidden
// when the form was shown.
bool TfrmPerfis::PodeAlterar() {
  if (DireitoAlterar()) return true;
  MostraMensagem("Você não tem permissão para alterar este cadastro!", 0);
  return false;
}

void TfrmPerfis::PreparaAlteracao() {
  pgcPrincipal->SetActivePage(tsCadastro);
  dbeCOR_GRID->SetEnabled(false);
  btnCor->SetEnabled(false);
  AbaDireitos.dbgPermissoes->SetFocus();
}

void TfrmPerfis::btnSalvarClick() {
  if (!PodeAlterar()) return;
  Tdm& d = dm();
  data::TClientDataSet& p = d.cdsUsuario;
  if (Trim(p.FieldByName("NOME").AsString()).empty()) {
    MostraMensagem("A descrição do perfil é obrigatória!", 0);
    dbeNOME->SetFocus();
    return;
  }
  PostaDataSet(p);
  const int dono = p.FieldByName("CODIGO").AsInteger();
  const std::string nome = p.FieldByName("NOME").AsString();
  // The profile's rows are loaded into cdsUsuPerm before EscreveDireitos works on them with the
  // marks of cdsLisAcao, both for the same owner and module.
  CarregaDireitosDono(dono, vModulo);
  EscreveDireitos(dmLista().Lista("cdsLisAcao"), d.cdsUsuPerm, dono, vModulo);
  ShowMask("Aguarde ...");
  const int falhas = d.GravaDados({&p, &d.cdsUsuPerm});
  HideMask();
  // After a failed save the fields stay enabled and the edit goes on, since the steps that end it
  // come below.
  if (falhas > 0) return;
  DesabilitaCampos(this);
  ListaDuranteEdicao(false);
  // With no list to return to, the search box takes the saved name, so that Pesquisa looks for
  // this profile and Locate can select it.
  if (!cdsLista.Active() || cdsLista.IsEmpty()) edLogin->SetText(nome);
  MostraMensagem("Registro salvo com sucesso!", 2);
  Pesquisa();
  if (cdsLista.Active()) cdsLista.Locate("NOME", data::Variant(nome));
}

}  // namespace orv
