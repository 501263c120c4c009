// The session's one page: menu and quick-access tree filtered by the user's rights, the working
// unit with its change, the form host's tabs and the dashboard's place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/form_manager.h"
#include "platform/web/menus.h"
#include "shell/u_painel.h"

namespace orv {

// An action of the main menu: its name (the permission option), menu caption, menu group and tab title.
// Only actions whose form is registered (TRegistroFormularios) get an entry; all take part in the
// permission pass.
struct DefinicaoAcao {
  const char* nome;
  const char* caption;
  const char* grupo;  // "01. Cadastros", "05. Relatórios|05.01. Ambulatorial-SUS", ...
  const char* titulo;
};
const std::vector<DefinicaoAcao>& AcoesDoModulo();
// The action's tag: 0 for the screens that keep records (registers, imports, the BPA and RAAS production
// forms), whose insert, alter and delete rights the rights grid offers; 1 for every other action.
int TagDaAcao(const DefinicaoAcao& acao);

// A menu entry without an action: outside the permissions, shown once a form is registered under its
// name (the form's class), which the entry creates, shows modally and frees.
struct EntradaSemAcao {
  const char* nome;
  const char* caption;
  const char* grupo;
};
const std::vector<EntradaSemAcao>& EntradasSemAcao();

// The actions outlive the menus and the tree that show them.
struct TMainFormAcoes {
  web::TActionList ActionList;
};

class TMainForm : private TMainFormAcoes, public web::Form {
 public:
  TMainForm();
  ~TMainForm() override;

  void UniFormCreate();
  void UniFormShow();
  void UniFormAfterShow();
  void actSelecionarEntidadeExecute();
  // False (after the message) when the page control already holds its ten pages.
  bool VerificaLimitePaginas();
  void MontaMenuLateral();

  web::TActionList& Acoes() { return ActionList; }
  web::MainMenu* Menu() const { return pmnTopo; }
  web::TreeView* Arvore() const { return menuLateral; }
  web::TFormManager* FormManager() const { return FM.get(); }
  int UnidadeAtual() const { return unidade_; }

 private:
  // The user's only active unit, or the chooser's choice; 0 ends the session.
  int EscolheUnidade(bool troca);
  void MostraUnidade();
  // The action's registered form in a tab titled `titulo`, or modally; nothing when none is registered.
  void AbreFormulario(const std::string& acao, const std::string& titulo);
  // The dashboard of the working unit, computed on the form's own thread and shown when it arrives.
  void IniciaDashBoard(bool animar);
  // Reads the figures again for the start page shown anew (after the first reading).
  void AtualizaDashBoard();
  void MostraDashBoard(uint64_t pedido, const std::optional<std::string>& texto);
  void htmlDashBoardAjaxEvent(const std::string& evento, const std::map<std::string, std::string>& params);

  web::Panel* pnMenu_Fundo;
  web::Image* imgBrasao;
  web::Label* lblUnidade_Atual;
  web::Label* lblCNES;
  web::Button* btnMudanca_Unidade;
  web::TreeView* menuLateral;
  web::Label* lblVersion;
  web::MainMenu* pmnTopo;
  web::Label* lblNomeUnidade;
  web::Label* lblUsuario;
  web::Label* lblCargo;
  web::Panel* pnQTRM;
  web::CheckBox* ckQTRM;
  web::PageControl* pgcFrame;
  web::HtmlFrame* htmlDashBoard;
  std::unique_ptr<web::TFormManager> FM;
  std::map<std::string, std::string> menuActions;
  bool JaPassouPeloAfterShow = false;
  int unidade_ = 0;
  pdmDashBoard paramsDashBoard_;
  bool animarDashBoard_ = true;
  std::string textoDashBoard_;
  uint64_t pedidoDashBoard_ = 0;
  // Work posted by the dashboard's thread runs only while the form lives.
  std::shared_ptr<int> vivo_ = std::make_shared<int>(0);
  std::unique_ptr<TCalculoDashBoard> calculoDashBoard_;  // last: stopped before anything else goes
};

}  // namespace orv
