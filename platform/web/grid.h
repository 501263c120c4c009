// The data grid bound to a client dataset.
// The grid shows the dataset's rows in its order; with paging only the page holding the current record
// travels to the browser, so a dataset of any size costs one page per change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/control.h"
#include "platform/web/db_controls.h"

namespace orv::web {

class PopupMenu;

enum class ColumnEditor { kText, kNumber, kDate, kCombo, kCheck };

struct GridColumn {
  std::string FieldName;
  std::string Title;
  int Width = 0;  // pixels; 0 for the field's display width
  bool Visible = true;
  orv::data::TAlignment Alignment = orv::data::TAlignment::Left;
  bool Sortable = false;
  bool ReadOnly = false;
  ColumnEditor Editor = ColumnEditor::kText;
  std::vector<std::string> Items;  // kCombo
  // The field holds an image address (or, with ImageList, the index of one of its pictures).
  bool Image = false;
  std::vector<std::string> ImageUrls;
};

// Keys the grid hands to OnKeyDown.
enum GridKey : int {
  kKeyBackspace = 8, kKeyEnter = 13, kKeyEsc = 27, kKeyUp = 38, kKeyDown = 40, kKeyInsert = 45, kKeyDelete = 46,
  kKeyF2 = 113, kKeyF3 = 114, kKeyF4 = 115, kKeyF7 = 118, kKeyF8 = 119,
};

class DBGrid : public Control {
 public:
  DBGrid(Container* parent, std::string name);
  ~DBGrid() override;
  const char* Kind() const override { return "grid"; }

  void SetDataSet(orv::data::TClientDataSet* dataset);
  orv::data::TClientDataSet* DataSet() const { return dataset_; }

  GridColumn& AddColumn(const std::string& field_name, const std::string& title, int width = 0);
  std::vector<GridColumn>& Columns() { return columns_; }
  GridColumn* FindColumn(const std::string& field_name);
  // Call after changing Columns() directly.
  void ColumnsChanged() { Changed(); }

  // Read-only grids select rows; editable ones edit cells and append a row on arrow-down at the end.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool ro);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on);
  // The rows marked by the user (multi-select), in the order marked; the current row when none is. The
  // cursor visits the marked rows and comes back (controls held back, scroll events run).
  std::vector<orv::data::TBookmark> SelectedRows() const;
  void ClearSelection();

  // Paged grids send only the page of the current record; unpaged ones every row.
  bool Paged() const { return paged_; }
  void SetPaged(bool on);
  int PageSize() const { return page_size_; }
  void SetPageSize(int rows);
  // The buffered store's page size, from which AjustaPaginacaoGrid computes the web page size.
  int StorePageSize() const { return store_page_size_; }
  void SetStorePageSize(int rows) { store_page_size_ = rows; }
  int Page() const;  // 0-based page of the current record

  // Sorts by a column through the dataset's indexes F + "_index_asc" / F + "_index_des" (made when
  // missing); a second click on the same title reverses the order.
  void SortBy(const std::string& field_name, bool ascending);
  const std::string& SortField() const { return sort_field_; }
  bool SortAscending() const { return sort_ascending_; }

  // The field of the column the user last clicked or right-clicked (the first visible column before any).
  std::string CurrentField() const;
  void SetCurrentField(const std::string& field_name) { current_field_ = field_name; }

  // A field whose value is the tooltip of each row (usually a hidden column).
  void SetHintField(const std::string& field_name);
  void SetContextMenu(PopupMenu* menu);
  PopupMenu* ContextMenu() const { return popup_; }
  // Sends the current row again (after code changed it without the dataset telling).
  void RefreshRow();

  // Colours read with the dataset on the row being drawn (fields show that row): -1 keeps the default.
  std::function<void(orv::data::TClientDataSet&, int& background, int& font)> OnRowColor;
  std::function<void(orv::data::TClientDataSet&, const GridColumn&, int& background, int& font)> OnCellColor;
  std::function<void()> OnDblClick;
  // A click on a cell, after the record moved to its row; CurrentField() is the cell's column.
  std::function<void()> OnCellClick;
  std::function<void()> OnEnterKey;
  std::function<void()> OnEscapeKey;
  // F2, F3, F4, F7, F8, Insert, Delete, Backspace (GridKey) with the current record on the row the key was
  // typed on and CurrentField() the column it was typed in.
  std::function<void(int key, bool shift, bool ctrl)> OnKeyDown;
  // kKeyUp or kKeyDown before the grid moves by itself; clearing `move` leaves the record where it is.
  std::function<void(int key, bool& move)> OnArrowKey;
  std::function<void()> OnSelectionChange;
  // The paging bar's refresh button ("_refresh").
  std::function<void()> OnRefresh;
  // Set, the browser reports the grid's height whenever it changes (for a grid its container sizes,
  // Align::Client: a grid sized by its own rows would follow its page size).
  std::function<void()> OnResize;
  // The height the browser last reported, in pixels (0 before any).
  int ClientHeight() const { return client_height_; }
  // A right click with a context menu, at the browser's point: set, it runs instead of showing the menu.
  std::function<void(int x, int y)> OnContextPopup;
  // Runs after the user moved, widened or hid a column in the browser (Columns() already follows).
  std::function<void()> OnColumnsChange;

  void HandleEvent(const ClientEvent& ev) override;

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  void Watch();
  void Unwatch();
  void GoTo(int rec_no);
  void MoveBy(int delta);
  void EditCell(int rec_no, const std::string& field, const std::string& text);
  void ToggleSelection(int rec_no, bool shift);
  // The user's own arrangement: `field` moved before `before` ("" for last), widened, hidden or shown.
  void MoveColumn(const std::string& field, const std::string& before);
  void ResizeColumn(const std::string& field, int width);
  void ShowColumn(const std::string& field, bool visible);
  void WriteRow(JsonOut& out, int rec_no, bool current) const;
  std::string CellText(const GridColumn& col) const;

  orv::data::TClientDataSet* dataset_ = nullptr;
  int link_ = 0;
  std::vector<GridColumn> columns_;
  bool read_only_ = true;
  bool multi_select_ = false;
  bool paged_ = true;
  int page_size_ = 25;
  int store_page_size_ = 100;
  int client_height_ = 0;
  mutable int last_page_ = 0;
  std::string sort_field_;
  bool sort_ascending_ = true;
  std::string hint_field_;
  std::string current_field_;
  PopupMenu* popup_ = nullptr;
  std::vector<int> selected_;  // record numbers of the current order
  int anchor_ = 0;  // record of the last plain or ctrl click, for shift ranges
};

}  // namespace orv::web
