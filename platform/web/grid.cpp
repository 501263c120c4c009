/*
 * Turns browser events into moves, edits and column changes on a bound dataset, and writes the
 * grid's state back as JSON. HandleEvent reads the event's texts and hands the work to the private
 * methods, which act on the dataset or on columns_ and selected_. Changes made to the dataset
 * elsewhere arrive through the link that Watch adds, so both paths end in Changed(). WriteProps
 * then derives the page from the current record and draws each row with the dataset's fields
 * showing that row. Marks and the anchor are record numbers, so marks are dropped when the rows
 * are replaced or reordered.
 */
#include "platform/web/grid.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/charset.h"
#include "platform/web/data_field.h"
#include "platform/web/form.h"
#include "platform/web/json_out.h"
#include "platform/web/menus.h"
#include "platform/web/protocol.h"
#include "platform/web/session.h"

namespace orv::web {

using orv::data::TClientDataSet;
using orv::data::TDataEvent;
using orv::data::TField;

namespace {

// The characters a text column holds; 0 for no limit.
int TextWidth(const TField& f) { return f.DataType == orv::data::FieldType::String && f.Size > 0 ? f.Size : 0; }

// A typed cell goes through its field as a data-aware control's text does, so the field's rules run. A
// text longer than its column is refused whole, as a text box refuses it, never stored cut.
bool SetCellText(TClientDataSet& ds, const std::string& field, const std::string& text) {
  TField& f = ds.FieldByName(field);
  // Compares characters, not bytes: "MARÇO" has 5 characters in 6 UTF-8 bytes and still fits a
  // column of size 5.
  if (TextWidth(f) > 0 && Utf8Length(text) > static_cast<size_t>(TextWidth(f))) {
    // Outside a session there is nobody to notify, but the text is refused all the same.
    if (Session* s = Session::CurrentOrNull()) s->ShowNotice(kTextoGrandeDemais);
    return false;
  }
  // A dataset already editing or inserting keeps its pending record, so several cells typed in
  // turn build up one row until it is posted.
  if (ds.State() == orv::data::dsBrowse) ds.Edit();
  f.SetText(text);
  return true;
}

// A missing key, text without leading digits and a number too large for int all give the fallback.
// Trailing text is ignored: "12px" reads as 12.
int ParamInt(const ClientEvent& ev, const char* key, int fallback = 0) {
  auto it = ev.params.find(key);
  if (it == ev.params.end()) return fallback;
  try {
    return std::stoi(it->second);
  } catch (const std::exception&) {
    return fallback;
  }
}

// Matches the exact texts "true" and "1"; a missing key or any other spelling counts as false.
bool ParamFlag(const ClientEvent& ev, const char* key) {
  auto it = ev.params.find(key);
  return it != ev.params.end() && (it->second == "true" || it->second == "1");
}

// The caller's fallback must be a value its next check rejects: 0 is no record number for GoTo, -1
// is no picture index for WriteRow.
int ToInt(const std::string& text, int fallback) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return fallback;
  }
}

const char* AlignName(orv::data::TAlignment a) {
  switch (a) {
    case orv::data::TAlignment::Right: return "right";
    case orv::data::TAlignment::Center: return "center";
    default: return "left";
  }
}

const char* EditorName(ColumnEditor e) {
  switch (e) {
    case ColumnEditor::kNumber: return "number";
    case ColumnEditor::kDate: return "date";
    case ColumnEditor::kCombo: return "combo";
    case ColumnEditor::kCheck: return "check";
    default: return "text";
  }
}

}  // namespace

DBGrid::DBGrid(Container* parent, std::string name) : Control(parent, std::move(name)) {}

// The link's callback holds this grid's address, so it has to be removed before the grid goes. The
// dataset must still exist at this point, because Unwatch calls into it.
DBGrid::~DBGrid() { Unwatch(); }

void DBGrid::Watch() {
  if (!dataset_) return;
  // While a row is being edited or inserted the marks survive a deDataSetChange, since only the
  // browse state clears them. Each event, whatever its kind, marks the grid as changed.
  link_ = dataset_->AddDataLink([this](TClientDataSet&, TDataEvent event, const TField*) {
    // A new set of rows (open, refresh, sort, filter) ends the user's marks.
    if (event == orv::data::deDataSetChange && dataset_->State() == orv::data::dsBrowse) selected_.clear();
    Changed();
  });
}

// A link_ of 0 stands for no link, so a second call in a row does nothing.
void DBGrid::Unwatch() {
  if (dataset_ && link_) dataset_->RemoveDataLink(link_);
  link_ = 0;
}

void DBGrid::SetDataSet(TClientDataSet* dataset) {
  // Has to come before the assignment, because Unwatch removes the link from whatever dataset_
  // points to. The marks go too: they number rows of the old dataset. A null dataset leaves the
  // grid unbound.
  Unwatch();
  dataset_ = dataset;
  selected_.clear();
  Watch();
  Changed();
}

GridColumn& DBGrid::AddColumn(const std::string& field_name, const std::string& title, int width) {
  GridColumn col;
  col.FieldName = field_name;
  col.Title = title;
  col.Width = width;
  columns_.push_back(std::move(col));
  Changed();
  // The reference points into the vector, so a later AddColumn or a column move may leave it
  // dangling; use it at once and do not keep it.
  return columns_.back();
}

// The match is exact, case included, and the first of two columns on the same field wins. The
// pointer lasts only until columns_ changes its layout.
GridColumn* DBGrid::FindColumn(const std::string& field_name) {
  for (auto& c : columns_) {
    if (c.FieldName == field_name) return &c;
  }
  return nullptr;
}

void DBGrid::SetReadOnly(bool ro) {
  if (read_only_ != ro) {
    read_only_ = ro;
    Changed();
  }
}

void DBGrid::SetMultiSelect(bool on) {
  if (multi_select_ != on) {
    multi_select_ = on;
    // Marks are dropped in both directions, so a grid switched to single selection keeps none that
    // the user can no longer see or undo.
    selected_.clear();
    Changed();
  }
}

void DBGrid::SetPaged(bool on) {
  if (paged_ != on) {
    paged_ = on;
    Changed();
  }
}

void DBGrid::SetPageSize(int rows) {
  // At least one row per page: Page() and the "page" event divide by this number.
  rows = std::max(1, rows);
  if (page_size_ != rows) {
    page_size_ = rows;
    Changed();
  }
}

int DBGrid::Page() const {
  if (!paged_ || !dataset_ || !dataset_->Active()) return 0;
  int rec = dataset_->RecNo();
  if (rec < 1) return last_page_;  // inserting: the page stays where it was
  // With 25 rows a page, record 25 gives 24 / 25 = page 0 and record 26 gives 25 / 25 = page 1.
  return (rec - 1) / page_size_;
}

std::vector<orv::data::TBookmark> DBGrid::SelectedRows() const {
  std::vector<orv::data::TBookmark> rows;
  if (!dataset_ || !dataset_->Active() || dataset_->IsEmpty()) return rows;
  if (selected_.empty()) {
    rows.push_back(dataset_->GetBookmark());
    return rows;
  }
  // Marks are record numbers of the current order; the cursor visits them and comes back.
  std::vector<int> keep = selected_;
  auto saved = dataset_->GetBookmark();
  dataset_->DisableControls();
  try {
    // Walks the copy, because a cursor move can raise the event on which Watch clears selected_.
    for (int rec : keep) {
      // Marks can outlive rows deleted since; numbers beyond the present count are skipped.
      if (rec < 1 || rec > dataset_->RecordCount()) continue;
      dataset_->SetRecNo(rec);
      rows.push_back(dataset_->GetBookmark());
    }
    dataset_->GotoBookmark(saved);
  } catch (...) {
    // Balances DisableControls before the exception goes on; otherwise the dataset's controls
    // would stay held back.
    dataset_->EnableControls();
    throw;
  }
  dataset_->EnableControls();
  // The cursor's round trip is no new set of rows: the marks stay.
  const_cast<DBGrid*>(this)->selected_ = std::move(keep);
  return rows;
}

void DBGrid::ClearSelection() {
  if (!selected_.empty()) {
    selected_.clear();
    Changed();
  }
}

void DBGrid::SortBy(const std::string& field_name, bool ascending) {
  if (!dataset_ || !dataset_->Active()) return;
  dataset_->FieldByName(field_name);  // a column without a field is no sort
  // Each field has one index per direction: NOME sorts through "NOME_index_asc" or
  // "NOME_index_des". An index already in IndexDefs is used again rather than added twice.
  const std::string index = field_name + (ascending ? "_index_asc" : "_index_des");
  auto& defs = dataset_->IndexDefs;
  bool known = std::any_of(defs.begin(), defs.end(), [&](const auto& d) { return d.Name == index; });
  if (!known) dataset_->AddIndex(index, field_name, ascending ? 0 : orv::data::ixDescending);
  dataset_->SetIndexName(index);
  sort_field_ = field_name;
  sort_ascending_ = ascending;
  // The marked numbers would point at other rows in the new order. Moving to the first record also
  // brings a paged grid back to page 0.
  selected_.clear();
  if (!dataset_->IsEmpty()) dataset_->First();
  Changed();
}

void DBGrid::SetHintField(const std::string& field_name) {
  hint_field_ = field_name;
  Changed();
}

void DBGrid::SetContextMenu(PopupMenu* menu) {
  popup_ = menu;
  Changed();
}

void DBGrid::RefreshRow() { Changed(); }

// The remembered field counts only while it names a visible column, so after the user hides that
// column the answer falls back to the first visible one. It is empty when no column is visible.
std::string DBGrid::CurrentField() const {
  for (const auto& c : columns_)
    if (c.Visible && c.FieldName == current_field_) return current_field_;
  for (const auto& c : columns_)
    if (c.Visible) return c.FieldName;
  return {};
}

void DBGrid::GoTo(int rec_no) {
  if (!dataset_ || !dataset_->Active() || dataset_->IsEmpty()) return;
  if (rec_no < 1 || rec_no > dataset_->RecordCount()) {
    Changed();  // the browser's page is stale: send it again
    return;
  }
  // Staying on the same record must not call SetRecNo, since that would post the edit pending on
  // it.
  if (dataset_->RecNo() != rec_no) dataset_->SetRecNo(rec_no);  // posts a pending edit first
}

void DBGrid::MoveBy(int delta) {
  if (!dataset_ || !dataset_->Active()) return;
  if (dataset_->State() == orv::data::dsInsert || dataset_->State() == orv::data::dsEdit) {
    dataset_->Post();  // a refused post raises: no row opens after it
  }
  // The test on IsEmpty lets arrow-down open the first row of an empty dataset, where no record is
  // the last one.
  if (delta > 0 && !read_only_ && (dataset_->IsEmpty() || dataset_->RecNo() == dataset_->RecordCount())) {
    // Taken before Append: during an insertion RecNo() is below 1 and Page() answers from
    // last_page_.
    last_page_ = Page();
    dataset_->Append();  // arrow-down on the last row opens a new one
    return;
  }
  dataset_->MoveBy(delta);
}

void DBGrid::EditCell(int rec_no, const std::string& field, const std::string& text) {
  if (read_only_ || !dataset_ || !dataset_->Active()) return;
  // The event names its own field, so the column's rules are checked again here; an unknown,
  // hidden or read-only column ignores the text.
  GridColumn* col = FindColumn(field);
  if (!col || col->ReadOnly || !col->Visible) return;
  // rec_no 0 is the row being inserted.
  if (rec_no > 0 && dataset_->State() != orv::data::dsInsert) GoTo(rec_no);
  // A refused text: the cell shows its value again.
  if (!SetCellText(*dataset_, field, text)) Changed();
}

void DBGrid::ToggleSelection(int rec_no, bool shift) {
  if (shift && anchor_ > 0) {
    // The range runs from the anchor in either direction: anchor 6 and a shift click on 3 mark 3,
    // 4, 5 and 6. Rows already marked are not added again, and the anchor stays, so the next shift
    // click starts from 6 too.
    int a = std::min(anchor_, rec_no), b = std::max(anchor_, rec_no);
    for (int r = a; r <= b; ++r) {
      if (std::find(selected_.begin(), selected_.end(), r) == selected_.end()) selected_.push_back(r);
    }
  } else {
    // Without shift, or before any anchor exists, the click flips its own row and makes it the
    // anchor, even when it has just been unmarked.
    auto it = std::find(selected_.begin(), selected_.end(), rec_no);
    if (it == selected_.end()) {
      selected_.push_back(rec_no);
    } else {
      selected_.erase(it);
    }
    anchor_ = rec_no;
  }
  Changed();
  if (OnSelectionChange) OnSelectionChange();
}

void DBGrid::MoveColumn(const std::string& field, const std::string& before) {
  auto it = std::find_if(columns_.begin(), columns_.end(), [&](const GridColumn& c) { return c.FieldName == field; });
  if (it == columns_.end() || field == before) return;
  GridColumn moved = std::move(*it);
  columns_.erase(it);
  // Looked up only after the erase, which shifts the positions behind it. From A, B, C, moving A
  // before C gives B, A, C; an empty or unknown `before` finds the end and puts the column last.
  auto at = std::find_if(columns_.begin(), columns_.end(), [&](const GridColumn& c) { return c.FieldName == before; });
  columns_.insert(at, std::move(moved));
  Changed();
  if (OnColumnsChange) OnColumnsChange();
}

void DBGrid::ResizeColumn(const std::string& field, int width) {
  GridColumn* col = FindColumn(field);
  // A missing or unreadable "w" arrives as 0 and stops here, leaving the width as it was.
  if (!col || width < 1) return;
  col->Width = std::min(width, 4000);
  Changed();
  if (OnColumnsChange) OnColumnsChange();
}

void DBGrid::ShowColumn(const std::string& field, bool visible) {
  GridColumn* col = FindColumn(field);
  if (!col || col->Visible == visible) return;
  // The last visible column stays: a grid without columns could not be given one back.
  if (!visible && std::count_if(columns_.begin(), columns_.end(), [](const GridColumn& c) { return c.Visible; }) <= 1)
    return;
  col->Visible = visible;
  Changed();
  if (OnColumnsChange) OnColumnsChange();
}

void DBGrid::HandleEvent(const ClientEvent& ev) {
  // The arrangement of the columns needs no data.
  if (ev.name == "colmove") {
    MoveColumn(ev.value, ev.params.count("before") ? ev.params.at("before") : std::string());
    return;
  } else if (ev.name == "colwidth") {
    ResizeColumn(ev.value, ParamInt(ev, "w"));
    return;
  } else if (ev.name == "colvisible") {
    ShowColumn(ev.value, ParamFlag(ev, "on"));
    return;
  } else if (ev.name == "resize") {
    const int height = ToInt(ev.value, 0);
    // Repeating the known height does nothing, so OnResize runs only for a real change.
    if (height <= 0 || height == client_height_) return;
    client_height_ = height;
    if (OnResize) OnResize();
    return;
  }
  if (!dataset_) return;
  // The meaning of the value depends on the event: a record number for clicks, a 0-based page for
  // "page", the key code for "key". Unreadable text becomes 0.
  const int rec = ToInt(ev.value, 0);
  if (auto f = ev.params.find("f"); f != ev.params.end() && (ev.name == "rowclick" || ev.name == "contextmenu"))
    current_field_ = f->second;
  if (ev.name == "page") {
    if (!dataset_->Active() || dataset_->IsEmpty()) return;
    // Rounds up: 51 records at 25 a page make (51 + 24) / 25 = 3 pages. A request for page 9 is
    // then clamped to page 2, whose first record is 2 * 25 + 1 = 51.
    int pages = (dataset_->RecordCount() + page_size_ - 1) / page_size_;
    int page = std::clamp(rec, 0, std::max(0, pages - 1));
    GoTo(page * page_size_ + 1);
    // GoTo does nothing when that record is already current, so the answer to the browser is asked
    // for here.
    Changed();
  } else if (ev.name == "rowclick") {
    GoTo(rec);
    // A plain click on a cell: a click that marks rows of a multi-selection is no cell click.
    if (auto f = ev.params.find("f"); OnCellClick && f != ev.params.end() && !ParamFlag(ev, "ctrl") &&
                                      !ParamFlag(ev, "shift") && !ParamFlag(ev, "check")) {
      if (GridColumn* col = FindColumn(f->second); col && col->Visible) {
        // The handler receives a copy, because it may rearrange the columns and leave the pointer
        // dangling.
        const GridColumn clicada = *col;
        OnCellClick(clicada);
      }
    }
    if (multi_select_ && (ParamFlag(ev, "ctrl") || ParamFlag(ev, "shift") || ParamFlag(ev, "check"))) {
      ToggleSelection(rec, ParamFlag(ev, "shift"));
    } else if (multi_select_) {
      // A plain click marks its row alone, so that a Ctrl+click after it marks a second one.
      selected_.assign(1, rec);
      anchor_ = rec;
      Changed();
      if (OnSelectionChange) OnSelectionChange();
    }
  } else if (ev.name == "selectall") {
    if (!multi_select_ || !dataset_->Active()) return;
    selected_.clear();
    for (int r = 1; r <= dataset_->RecordCount(); ++r) selected_.push_back(r);
    Changed();
    if (OnSelectionChange) OnSelectionChange();
  } else if (ev.name == "dblclick") {
    GoTo(rec);
    if (OnDblClick) OnDblClick();
  } else if (ev.name == "sort") {
    GridColumn* col = FindColumn(ev.value);
    if (!col || !col->Sortable) return;
    // A first click on a title sorts ascending, the second descending, the third ascending again;
    // a click on another title starts from ascending.
    bool ascending = !(sort_field_ == ev.value && sort_ascending_);
    SortBy(ev.value, ascending);
  } else if (ev.name == "edit") {
    // Without "r" the row number is 0 and the text goes to the record the dataset stands on, which
    // is the new row during an insertion.
    EditCell(ParamInt(ev, "r"), ev.params.count("f") ? ev.params.at("f") : std::string(), ev.value);
  } else if (ev.name == "key") {
    int row = ParamInt(ev, "r");
    int key = rec;
    bool shift = ParamFlag(ev, "shift"), ctrl = ParamFlag(ev, "ctrl");
    // During an insertion the key belongs to the new row, and going to another record would post
    // it.
    if (row > 0 && dataset_->State() != orv::data::dsInsert) GoTo(row);
    if (auto f = ev.params.find("f"); f != ev.params.end() && FindColumn(f->second)) current_field_ = f->second;
    switch (key) {
      case kKeyUp:
      case kKeyDown: {
        bool move = true;
        // The handler runs before the move and can stop it by clearing the flag, which starts as
        // true.
        if (OnArrowKey) OnArrowKey(key, move);
        if (move) MoveBy(key == kKeyDown ? 1 : -1);
        break;
      }
      case kKeyEnter:
        if (OnEnterKey) OnEnterKey();
        break;
      case kKeyEsc:
        // Esc first drops the pending edit or insertion; OnEscapeKey hears only an Esc pressed
        // with nothing pending.
        if (dataset_->State() == orv::data::dsEdit || dataset_->State() == orv::data::dsInsert) {
          dataset_->Cancel();
        } else if (OnEscapeKey) {
          OnEscapeKey();
        }
        break;
      case kKeyF2: case kKeyF3: case kKeyF4: case kKeyF7: case kKeyF8: case kKeyInsert: case kKeyDelete:
      case kKeyBackspace:
        if (OnKeyDown) OnKeyDown(key, shift, ctrl);
        break;
      default: break;
    }
    Changed();
  } else if (ev.name == "_refresh") {
    if (OnRefresh) OnRefresh();
    Changed();
  } else if (ev.name == "contextmenu") {
    // The record moves first, so that whatever the menu starts works on the row under the pointer.
    GoTo(rec);
    if (!popup_) return;
    if (OnContextPopup) {
      OnContextPopup(ParamInt(ev, "x"), ParamInt(ev, "y"));
    } else {
      popup_->Popup(ParamInt(ev, "x"), ParamInt(ev, "y"));
    }
  }
}

// Checks and pictures need the field's plain text, since WriteRow may read it as an index; other
// cells show the formatted one. A column whose field does not exist is empty. The dataset must be
// set.
std::string DBGrid::CellText(const GridColumn& col) const {
  TField* f = dataset_->FindField(col.FieldName);
  if (!f) return {};
  if (col.Editor == ColumnEditor::kCheck) return f->Text();
  return col.Image ? f->Text() : f->DisplayText();
}

// Reads whatever record the fields show at that moment, so the caller must have put the dataset on
// rec_no. Number 0 is the row being inserted.
void DBGrid::WriteRow(JsonOut& out, int rec_no, bool current) const {
  out.Obj().Field("r", rec_no);
  if (current) out.Field("cur", true);
  if (std::find(selected_.begin(), selected_.end(), rec_no) != selected_.end()) out.Field("sel", true);
  int bg = -1, fg = -1;
  if (OnRowColor) OnRowColor(*dataset_, bg, fg);
  if (bg >= 0) out.Field("bg", CssColor(bg));
  if (fg >= 0) out.Field("fg", CssColor(fg));
  if (!hint_field_.empty()) {
    if (TField* h = dataset_->FindField(hint_field_)) out.Field("hint", h->DisplayText());
  }
  out.Key("c").Arr();
  for (const auto& col : columns_) {
    // Hidden columns are skipped here as in "cols", which keeps the cells lined up with their
    // headings by position.
    if (!col.Visible) continue;
    std::string text = CellText(col);
    if (OnCellText) OnCellText(*dataset_, col, text);
    if (col.Image && !col.ImageUrls.empty()) {
      // With three addresses, "2" picks the last one; "3", "-1" and text that is no number give an
      // empty address.
      int i = ToInt(text, -1);
      text = i >= 0 && i < static_cast<int>(col.ImageUrls.size()) ? col.ImageUrls[i] : std::string();
    }
    int cbg = -1, cfg = -1;
    if (OnCellColor) OnCellColor(*dataset_, col, cbg, cfg);
    // A cell without colours travels as a bare string, a coloured one as an object with its text
    // under "v".
    if (cbg < 0 && cfg < 0) {
      out.Str(text);
    } else {
      out.Obj().Field("v", text);
      if (cbg >= 0) out.Field("bg", CssColor(cbg));
      if (cfg >= 0) out.Field("fg", CssColor(cfg));
      out.EndObj();
    }
  }
  out.EndArr().EndObj();
}

void DBGrid::WriteProps(JsonOut& out) const {
  out.Key("cols").Arr();
  for (const auto& col : columns_) {
    if (!col.Visible) continue;
    out.Obj().Field("f", col.FieldName).Field("t", col.Title).Field("a", AlignName(col.Alignment));
    int width = col.Width;
    // Without a width of its own a column takes 8 pixels per display character: 20 give 160, while
    // 60 would give 480 and are held to 400. When the result is 0 no "w" is sent.
    if (width <= 0 && dataset_) {
      if (TField* f = dataset_->FindField(col.FieldName)) width = std::clamp(f->DisplayWidth * 8, 0, 400);
    }
    if (width > 0) out.Field("w", width);
    if (col.Sortable) out.Field("s", true);
    if (!read_only_ && !col.ReadOnly && !col.Image) {
      out.Field("e", EditorName(col.Editor));
      // A text cell takes no more than its column holds.
      if (TField* f = dataset_ ? dataset_->FindField(col.FieldName) : nullptr; f && TextWidth(*f) > 0)
        out.Field("max", TextWidth(*f));
      // A number cell takes what a number holds, as a number box does.
      if (TField* f = dataset_ ? dataset_->FindField(col.FieldName) : nullptr;
          f && (col.Editor == ColumnEditor::kText || col.Editor == ColumnEditor::kNumber))
        if (const char* chars = CharactersName(CharactersOf(*f))) out.Field("chars", chars);
    }
    if (!col.Items.empty()) out.Field("items", col.Items);
    if (col.Image) out.Field("img", true);
    out.EndObj();
  }
  out.EndArr();
  // Hidden columns, for the browser's column chooser.
  bool any_hidden = std::any_of(columns_.begin(), columns_.end(), [](const GridColumn& c) { return !c.Visible; });
  if (any_hidden) {
    out.Key("hid").Arr();
    for (const auto& col : columns_)
      if (!col.Visible) out.Obj().Field("f", col.FieldName).Field("t", col.Title).EndObj();
    out.EndArr();
  }
  if (!read_only_) out.Field("editable", true);
  if (multi_select_) out.Field("multi", true);
  if (paged_) out.Field("paged", true);
  if (popup_) out.Field("popup", popup_->Id());
  if (OnResize) out.Field("resize", true);
  if (!sort_field_.empty()) out.Field("sort", sort_field_).Field("asc", sort_ascending_);
  // The columns are already written, so a closed or absent dataset still shows its headings above
  // an empty list.
  if (!dataset_ || !dataset_->Active()) {
    out.Field("total", 0).Field("page", 0).Field("size", page_size_);
    out.Key("rows").Arr().EndArr();
    return;
  }
  const int total = dataset_->RecordCount();
  const bool inserting = dataset_->State() == orv::data::dsInsert;
  // While inserting, 0 matches no row of the loop below, so no stored record is drawn as the
  // current one.
  const int current = inserting ? 0 : dataset_->RecNo();
  int first = 1, last = total;
  if (paged_) {
    int page = Page();
    // Remembered for Page(), which has no record number to work from during an insertion.
    last_page_ = page;
    // Page 1 at 25 rows covers records 26 to 50, or fewer when the total ends sooner. With no
    // records last is 0 and the loop does not run.
    first = page * page_size_ + 1;
    last = std::min(total, first + page_size_ - 1);
    out.Field("page", page);
  }
  out.Field("total", total).Field("size", page_size_);
  if (current > 0) out.Field("cur", current);
  if (inserting) out.Field("ins", true);
  if (!selected_.empty()) out.Field("nsel", static_cast<int>(selected_.size()));
  out.Key("rows").Arr();
  for (int r = first; r <= last && r >= 1; ++r) {
    if (r == current) {
      WriteRow(out, r, true);  // the current record shows its pending edit
    } else {
      dataset_->PeekRecord(r, [&] { WriteRow(out, r, false); });
    }
  }
  // The new row follows the page's own rows and may make it one row longer than page_size_.
  if (inserting) WriteRow(out, 0, true);
  out.EndArr();
}

}  // namespace orv::web
