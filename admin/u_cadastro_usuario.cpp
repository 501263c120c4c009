/*
 * Builds a list page and an edit page and works on one user row at a time through the session's
 * shared cdsUsuario. MontaPaginas, MontaGrade and MontaRodape must run in that order, since each
 * uses controls created by the one before. A search goes to the form's Pesquisa, AbreLista opens
 * the query it is given, and a move of the list loads the row reached. Altering locks the list
 * page until ListaDuranteEdicao(false) gives it back.
 */
#include "admin/u_cadastro_usuario.h"

#include "admin/u_direitos.h"
#include "platform/web/controls.h"
#include "platform/web/grid.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_rodape_cadastro.h"
#include "shell/u_sessao.h"

namespace orv {

TCadastroUsuario::TCadastroUsuario(const std::string& nome) : web::Form(nome) {}

bool TCadastroUsuario::Prepara(const web::MenuItem* menu, const std::string& modulo) {
  return PreparaCadastro(menu, modulo, vMenuPrincipal, vModulo);
}

web::Panel* TCadastroUsuario::MontaPaginas(const char* rotulo) {
  auto* pnPrincipal = Add<web::Panel>("pnPrincipal");
  pnPrincipal->SetAlign(web::Align::Client);
  pgcPrincipal = pnPrincipal->Add<web::PageControl>("pgcPrincipal");
  pgcPrincipal->SetAlign(web::Align::Client);
  tsVisualizar = pgcPrincipal->AddPage("tsVisualizar", "   Visualizar   ");
  tsCadastro = pgcPrincipal->AddPage("tsCadastro", "   Cadastro   ");

  auto* pnBusca = tsVisualizar->Add<web::Panel>("pnBusca", web::Panel::Direction::kRow);
  edLogin = pnBusca->Add<web::Edit>("edLogin");
  edLogin->SetFieldLabel(rotulo);
  edLogin->SetTag(3);
  return pnBusca;
}

void TCadastroUsuario::MontaGrade(web::Panel& busca) {
  btnPesquisa = busca.Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");
  btnPesquisa->SetTag(88);
  dbgLista = tsVisualizar->Add<web::DBGrid>("dbgLista");
  dbgLista->SetTag(99);
  dbgLista->SetReadOnly(true);
}

void TCadastroUsuario::MontaRodape() {
  MontaRodapeCadastro(*this,
                      {pnNavegar, btnPrimeiro, btnAnterior, lblRegistro, btnProximo, btnUltimo, btnSalvar, btnCancelar,
                       btnSair},
                      [this](int passo) { MoveLista(cdsLista, passo); });

  // btnAlterar is not among the controls handed to the footer, so it must exist before this runs.
  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnSair->OnClick = [this] { Close(); };
  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  edLogin->OnEnterKey = [this] { btnPesquisaClick(); };
  dbgLista->OnDblClick = [this] { pgcPrincipal->SetActivePage(tsCadastro); };
  cdsLista.AfterScroll = [this](data::TClientDataSet&) {
    // An empty list has no row to load, so its scroll events are ignored.
    if (!cdsLista.IsEmpty()) CarregaLinha();
  };
  OnShow = [this] { UniFormShow(); };
}

void TCadastroUsuario::btnPesquisaClick() { Pesquisa(); }

void TCadastroUsuario::AbreLista(const std::string& sql, std::vector<data::TParam> params,
                                 const std::function<void()>& depois_de_abrir) {
  const int registro = RegistroAtual(cdsLista);
  cdsLista.DisableControls();
  try {
    dm().AbreConsulta(cdsLista, sql, std::move(params));
  } catch (...) {
    // The disable is undone before the error goes on, or the grid would stop following the list.
    cdsLista.EnableControls();
    throw;
  }
  if (!lista_aberta_) {
    // Indexes are created after the first successful open; a failed open leaves the flag false, so
    // the next one creates them.
    CriaIndices(cdsLista);
    lista_aberta_ = true;
  }
  if (depois_de_abrir) depois_de_abrir();
  PosicionaRegistro(cdsLista, registro);
  cdsLista.EnableControls();
  if (!cdsLista.IsEmpty()) {
    CarregaLinha();
  } else {
    // With the user row closed, btnAlterarClick reports that nothing is selected instead of
    // editing a row left from the earlier list.
    dm().cdsUsuario.Close();
    MostraPosicao();
  }
  pnNavegar->SetVisible(!cdsLista.IsEmpty());
}

void TCadastroUsuario::MostraPosicao() { lblRegistro->SetCaption(TextoPosicao(cdsLista)); }

void TCadastroUsuario::ListaDuranteEdicao(bool editando) {
  tsVisualizar->SetEnabled(!editando);
  if (editando) pgcPrincipal->SetActivePage(tsCadastro);
}

void TCadastroUsuario::btnAlterarClick() {
  data::TClientDataSet& u = dm().cdsUsuario;
  if (!u.Active() || u.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    // Edit comes first: if it throws, the fields stay disabled and the list page stays available.
    u.Edit();
    HabilitaCampos(this);
    pnNavegar->SetVisible(false);
    ListaDuranteEdicao(true);
    PreparaAlteracao();
  } catch (const std::exception&) {
    MostraMensagem("Impossível alterar registro!", 0);
  }
}

void TCadastroUsuario::btnCancelarClick() {
  // Closing drops the pending edit. The row is read afresh below by the list's current CODIGO, or
  // stays closed when the list is empty or not open.
  dm().cdsUsuario.Close();
  pgcPrincipal->SetActivePage(tsCadastro);
  DesabilitaCampos(this);
  ListaDuranteEdicao(false);
  if (cdsLista.Active()) {
    pnNavegar->SetVisible(!cdsLista.IsEmpty());
    if (!cdsLista.IsEmpty()) AbreRegistro(cdsLista.FieldByName("CODIGO").Value());
  } else {
    pnNavegar->SetVisible(false);
  }
}

}  // namespace orv
