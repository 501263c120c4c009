// The grid-settings module of one grid of one form: the user's column layout kept in USUARIO_GRID,
// and the context-menu entries that search, sum, save and restore the layout, and print the grid.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/data/dataset.h"
#include "shell/u_config_grid.h"

namespace orv::web {
class DBGrid;
class Form;
class MenuItem;
class PopupMenu;
}  // namespace orv::web

namespace orv {

class Tdm;

// The entries the module adds to a grid's context menu, in order ("-" a separator).
inline constexpr const char* kItensPopupGrid[] = {"Localizar", "Localizar Próximo", "Somar", "-",
                                                   "Salvar Grid", "Restaurar Grid", "-", "Imprimir"};

// The record number (1-based, in view order) of the first record after `depois_de` whose field
// `campo` matches the LIKE pattern, or 0 when none does. The cursor does not move.
int LocalizaPadrao(data::TClientDataSet& ds, const std::string& campo, const std::string& padrao, int depois_de,
                   bool case_insensitive);
// "A soma da coluna é: " and the field's sum over the records in view: whole numbers added as 64-bit
// integers and written plainly, exact decimals exactly and floats in binary, both written "#,0.00".
// Nullopt for a field of another type. The cursor does not move.
std::optional<std::string> SomaColuna(data::TClientDataSet& ds, const std::string& campo);

class TdmFuncoesGrid {
 public:
  explicit TdmFuncoesGrid(Tdm& dm);
  ~TdmFuncoesGrid();
  TdmFuncoesGrid(const TdmFuncoesGrid&) = delete;
  TdmFuncoesGrid& operator=(const TdmFuncoesGrid&) = delete;

  data::TClientDataSet cdsCliente{"cdsCliente"};  // the institution row, copied from the main data module
  std::string _UltimoFiltro;   // the pattern of the last "%" search, on the field `_CampoUltimoFiltro`
  std::string _CampoUltimoFiltro;
  std::unique_ptr<std::stringstream> stmColunasGridAnterior;  // the layout as designed
  std::unique_ptr<TConfigGrid> ZAVGrid;
  web::DBGrid* DBGrid = nullptr;
  web::Form* FRMGrid = nullptr;
  std::string Tela_Grid;

  // Keeps the designed layout, applies the user's stored one and hooks the grid's context menu.
  void CarregaDBGrid();
  void SalvarColunasDBGRID();
  // Back to the designed layout, every column sortable, the stored row deleted; nothing without one.
  void RestaurarColunasDBGRID();
  // Adds the module's entries (once) and shows the menu at the point.
  void AbrePopupDBGrid(web::PopupMenu& menu, int X, int Y);
  void AddToPopupMenu(web::PopupMenu& menu, const std::string& caption);
  // Acts on an entry's caption ("&" removed) for the grid's current column.
  void ExecutaItemPopup(const std::string& caption);
  // MUNICIPIO of the institution row; empty when there is none.
  std::string NomeMunicipio();

 private:
  void Localizar();
  void LocalizarProximo();
  void Somar();
  void Imprimir();
  // The field of the column the user acted on, or nullptr.
  data::TField* CampoAtual() const;

  Tdm& dm_;
  std::shared_ptr<int> vivo_ = std::make_shared<int>(0);
};

}  // namespace orv
