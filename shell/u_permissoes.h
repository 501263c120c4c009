// Menu permissions: which actions a user sees, from the permission rows of the user's profile (or of
// the user), and which menus stay visible once their entries have been decided.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace orv {

// An action of the main form as the permissions see it.
struct AcaoPermissao {
  std::string nome;  // named like the option of PERMISSAO ("F_Procedimentos")
  int tag = 0;       // 2 or above: never shown through a permission row
  bool visivel = true;
};

// `opcoes`: the OPCAO_UPPER of the rows read for the user's code and module. With rows, an action is
// visible exactly when a row names it (upper case) and its tag is below 2; without rows, all are.
// "acSobre" and "acLogout" are always visible.
void AplicaPermissoes(std::vector<AcaoPermissao>& acoes, const std::set<std::string>& opcoes, bool ha_linhas);

// A menu entry: a plain entry follows its action's visibility; an entry with entries is a submenu.
struct EntradaMenu {
  std::string caption;
  bool visivel = true;
  std::vector<EntradaMenu> entradas;
  std::string acao;  // the action the entry runs, empty for a menu of entries
};

// Entries naming an action of `acoes` take its visibility, at every level. Then top-level menus and
// submenus of the second level become visible only through a visible entry that is not a separator
// ("-"); third-level entries keep the visibility their actions gave them, and a top-level entry with
// an action ("Sobre", "Sair") keeps its action's.
void AjustaMenus(std::vector<EntradaMenu>& menus, const std::vector<AcaoPermissao>& acoes);

// A right of the module that no menu entry gives, followed by buttons of the register's forms (the patient
// search's): the rights grid offers it after the menu's actions, and the button rights read its rows as
// those of `modulo`, which its name does not contain.
struct OpcaoSemMenu {
  const char* nome;    // the option of PERMISSAO ("Cad_Pacientes")
  const char* modulo;  // "OVLU"
  const char* menu;    // the rights grid's group and text
  const char* acao;
  bool manutencao;  // its insert, alter and delete marks are offered
};
const std::vector<OpcaoSemMenu>& OpcoesSemMenu();
// The row of `opcao`, in any case, or nullptr.
const OpcaoSemMenu* ProcuraOpcaoSemMenu(const std::string& opcao);

// The code whose rows decide: the user's profile when it has one, else the user's own code.
int CodigoDasPermissoes(int usuario, const std::string& cd_perfil);

}  // namespace orv
