// The rights grid shared by the user and the profile registers: the list of the main menu's actions, its
// marks for one user or profile, the toggles, and the rights rows written from it.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv::web {
class Button;
class Container;
class DBGrid;
class MenuItem;
class Panel;
struct GridColumn;
}  // namespace orv::web

namespace orv {

// The actions a module's registers rest on.
struct ModuloCadastro {
  const char* modulo;    // "OVLU"
  const char* acesso;    // the row that gives access to the module as a whole (the registers' lists)
  const char* usuarios;  // the user register's action, whose rights its buttons follow
  const char* perfis;    // the profile register's action
};
const std::vector<ModuloCadastro>& ModulosCadastro();
// The module's row, or nullptr.
const ModuloCadastro* ProcuraModulo(const std::string& modulo);
// A register opened from `menu` for `modulo`: both kept in `vMenuPrincipal` and `vModulo`; false, after
// "Módulo <modulo> sem cadastro de usuários.", when the module has no registers.
bool PreparaCadastro(const web::MenuItem* menu, const std::string& modulo, const web::MenuItem*& vMenuPrincipal,
                     std::string& vModulo);

// The columns of the list a click toggles.
enum class MarcaDireito { Acesso, Incluir, Alterar, Excluir };

// Empties `lista` and fills it with one row per action of the menu: a second-level entry with entries
// gives a row for each of its entries with an action, one without entries a row for its own action.
// Captions lose "&" and blanks around them and are cut to 80 characters. The rights of `modulo` that no
// menu entry gives (OpcoesSemMenu) follow the menu's rows.
void MontaListaDireitos(data::TClientDataSet& lista, const web::MenuItem& menu, const std::string& modulo = "");
// Clears every mark, then marks the rows whose action names a rights row of `direitos` (OPCAO, INC,
// ALT, EXC), without regard to case. The list ends on its first row in CODIGO order.
void MarcaDireitos(data::TClientDataSet& lista, data::TClientDataSet& direitos);
// A click on a mark of the current row: access sets or clears all four; the others flip only on a row
// with access.
void AlternaDireito(data::TClientDataSet& lista, MarcaDireito marca);
// All four marks of every row set or cleared.
void MarcaTodos(data::TClientDataSet& lista, bool marca);
// The owner's rights rows in `direitos` (its module's and those without module, as read) made to
// follow the list: a granted action's row edited or appended with the module, a row of an action not
// granted deleted; rows of other modules and of actions the list does not hold stay.
void EscreveDireitos(data::TClientDataSet& lista, data::TClientDataSet& direitos, int dono, const std::string& modulo);
// Deletes every row of `direitos`.
void ApagaDireitos(data::TClientDataSet& direitos);

// The rights grid's columns, pictures and row colours over `lista`.
void ConfiguraGradeDireitos(web::DBGrid& grade, data::TClientDataSet& lista);

// The rights tab of the user and the profile registers over the session's rights list: the "Todas" and
// "Nenhuma" buttons (Tag 55) and the grid (Tag 9), with the handlers both registers share.
struct TAbaDireitos {
  web::Panel* pnAcoes = nullptr;
  web::Button* btnTodasAcoes = nullptr;
  web::Button* btnNenhumaAcao = nullptr;
  web::DBGrid* dbgPermissoes = nullptr;

  // Adds the buttons' panel (with `titulo`, when not empty) and the grid to `pai`, wired to the handlers.
  void Monta(web::Container& pai, const std::string& titulo = "");
  // Toggles the clicked mark of the current row.
  void dbgPermissoesCellClick(const web::GridColumn& coluna);
  // Every mark set, or cleared.
  void btnTodasAcoesClick();
  void btnNenhumaAcaoClick();
};

// --- the session's datasets ---
// The session's rights list (dmLista's cdsLisAcao) built from the menu, for `modulo`.
void AbreListaDireitos(const web::MenuItem& menu, const std::string& modulo);
// Marks the session's rights list for the owner's rows of the module.
void MarcaDireitosDono(int dono, const std::string& modulo);
// Reads the owner's rows of the module and those without module into the session's cdsUsuPerm.
void CarregaDireitosDono(int dono, const std::string& modulo);

}  // namespace orv
