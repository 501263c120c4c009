// The dataset's view: which rows show (filter) and in which order (index).
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/dataset_internal.h"
#include "platform/data/expression.h"

namespace orv::data {

// ---- view ------------------------------------------------------------------------------------

bool TClientDataSet::RowVisible(uint32_t row) const {
  // The tests run in a fixed order: deleted, expression, handler. OnFilterRecord is thus asked
  // only about rows that the expression has let through.
  if (store_->IsDeleted(row)) return false;
  if (!filtered_) return true;
  if (filter_expr_) {
    Expression::Context ctx;
    ctx.store = store_.get();
    ctx.row = row;
    ctx.case_insensitive = filter_options_ & foCaseInsensitive;
    ctx.partial_compare = !(filter_options_ & foNoPartialCompare);
    if (!filter_expr_->Matches(ctx)) return false;
  }
  if (OnFilterRecord) {
    // The handler reads fields through the dataset, so reading_row_ points at the row under test
    // during the call. The former value goes back on both exits, because a peek or another read
    // may be in progress.
    auto* self = const_cast<TClientDataSet*>(this);
    bool accept = true;
    const int64_t saved = self->reading_row_;
    self->reading_row_ = row;
    try {
      OnFilterRecord(*self, accept);
    } catch (...) {
      self->reading_row_ = saved;
      throw;
    }
    self->reading_row_ = saved;
    if (!accept) return false;
  }
  return true;
}

// The index order as a strict "less": the first differing key decides, and rows equal on all keys
// are not less either way. SortView must give the same order, since SortedPosition searches its
// result with this method.
bool TClientDataSet::RowLess(uint32_t a, uint32_t b) const {
  for (const SortKey& k : sort_keys_) {
    int c = store_->column(k.column).Compare(a, b, k.case_insensitive);
    if (c != 0) return k.descending ? c > 0 : c < 0;
  }
  return false;
}

void TClientDataSet::SortView() {
  if (sort_keys_.empty()) return;
  // The order RowLess gives, with what each key needs read once per sort: whether the column has nulls
  // at all, and for a text key its leading letters per row as a number, so that most comparisons end on
  // numbers and never reach the texts.
  struct Key {
    const detail::Column* column;
    std::vector<uint64_t> prefix;  // by row, for text keys
    bool text, floating, nulls, descending, case_insensitive;
  };
  std::vector<Key> keys;
  for (const SortKey& k : sort_keys_) {
    const detail::Column& column = store_->column(k.column);
    Key key{&column, {}, IsTextType(column.type()), column.type() == FieldType::Float, column.HasNulls(),
            k.descending, k.case_insensitive};
    if (key.text) {
      // Indexed by store row, not by position in the view, because the comparator receives row
      // numbers. Null rows keep 0, which is never compared: the null branch below takes them
      // first.
      key.prefix.resize(store_->physical_rows());
      for (uint32_t row : view_)
        if (!column.IsNull(row)) key.prefix[row] = TextOrderPrefix(column.Text(row), k.case_insensitive);
    }
    keys.push_back(std::move(key));
  }
  // The stable sort keeps rows with equal keys in the store's natural order, in which RebuildView
  // lists them.
  std::stable_sort(view_.begin(), view_.end(), [&keys](uint32_t a, uint32_t b) {
    for (const Key& k : keys) {
      int c;
      if (k.nulls && (k.column->IsNull(a) || k.column->IsNull(b))) {
        c = k.column->Compare(a, b, k.case_insensitive);
      } else if (k.text) {
        // Different prefixes settle the order. Equal ones prove nothing about the rest of the
        // texts, so these are then compared in full.
        if (k.prefix[a] != k.prefix[b]) c = k.prefix[a] < k.prefix[b] ? -1 : 1;
        else c = k.case_insensitive ? CompareTextCaseInsensitive(k.column->Text(a), k.column->Text(b))
                                    : CompareText(k.column->Text(a), k.column->Text(b));
      } else if (k.floating) {
        const double x = k.column->Float(a), y = k.column->Float(b);
        c = x < y ? -1 : (y < x ? 1 : 0);
      } else {
        const int64_t x = k.column->Int(a), y = k.column->Int(b);
        // Compared rather than subtracted, since the difference of two 64-bit values can overflow.
        c = x < y ? -1 : (y < x ? 1 : 0);
      }
      if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    return false;
  });
}

// Gives the place after all rows with an equal key: among keys 1, 3, 3, 5, a row with 3 goes to
// position 3. Without sort keys no row is less than another, so the answer is the end. The view
// must already be in index order.
size_t TClientDataSet::SortedPosition(uint32_t row) const {
  return static_cast<size_t>(std::upper_bound(view_.begin(), view_.end(), row,
                                              [this](uint32_t a, uint32_t b) { return RowLess(a, b); }) -
                             view_.begin());
}

// Rebuilds rows and order, then places the cursor. If keep_row is still visible the cursor follows
// it to its new position; with -1, or when it has gone, the cursor keeps its position number as
// far as the view allows.
void TClientDataSet::RebuildView(int64_t keep_row) {
  view_.clear();
  const auto& natural = store_->natural();
  view_.reserve(natural.size());
  const bool plain = !filtered_;
  for (uint32_t r : natural)
    if (plain ? !store_->IsDeleted(r) : RowVisible(r)) view_.push_back(r);
  SortView();
  // Marks the view as matching this state of the store, so SyncView does nothing until the version
  // changes again.
  view_version_ = store_->version();
  if (keep_row >= 0) {
    auto it = std::find(view_.begin(), view_.end(), static_cast<uint32_t>(keep_row));
    if (it != view_.end()) {
      cur_ = it - view_.begin();
      eof_ = bof_ = false;
      return;
    }
  }
  // With cur_ at 4 and a view cut to 3 rows, the cursor becomes 2. For an empty view the first
  // line gives -1 and the next brings it back to 0.
  if (cur_ >= static_cast<long>(view_.size())) cur_ = static_cast<long>(view_.size()) - 1;
  if (cur_ < 0) cur_ = 0;
  eof_ = bof_ = view_.empty();
}

// The rebuild is put off until someone needs the view. CurrentRow is read from the old view before
// it is cleared, so the cursor stays on the same record rather than the same position.
void TClientDataSet::SyncView() {
  if (store_ && view_version_ != store_->version()) RebuildView(CurrentRow());
}

// A list of field names takes precedence over a named index. The keys are cleared first and added
// one at a time, so a failure can leave them incomplete; ChangeIndex resolves again for that
// reason.
void TClientDataSet::ResolveIndex() {
  sort_keys_.clear();
  if (!index_field_names_.empty()) {
    for (const std::string& name : SplitNames(index_field_names_)) {
      TField& f = FieldByName(name);
      if (f.Kind != FieldKind::Data) Error("Field '" + name + "' not found");
      sort_keys_.push_back(SortKey{f.column_, false, false});
    }
    return;
  }
  if (index_name_.empty()) return;
  const TIndexDef* def = nullptr;
  for (const auto& d : IndexDefs)
    if (SameText(d.Name, index_name_)) def = &d;
  if (!def) Error("Index '" + index_name_ + "' not found");
  const auto desc = SplitNames(def->DescFields);
  for (const std::string& name : SplitNames(def->Fields)) {
    TField& f = FieldByName(name);
    if (f.Kind != FieldKind::Data) Error("Field '" + name + "' not found");
    // A key is descending if the whole index is, or if its name is in DescFields. With Fields
    // "A;B" and DescFields "B", A ascends and B descends.
    bool descending = def->Options & ixDescending;
    for (const auto& d : desc) descending |= SameText(d, name);
    sort_keys_.push_back(SortKey{f.column_, descending, static_cast<bool>(def->Options & ixCaseInsensitive)});
  }
}

// The old expression goes first, so no expression remains when filtering is off, the text is blank
// or parsing fails. RowVisible then depends on the handler alone.
void TClientDataSet::CompileFilter() {
  filter_expr_.reset();
  if (!filtered_ || !Active()) return;
  std::string_view text = filter_;
  if (text.find_first_not_of(' ') == std::string_view::npos) return;
  // Only stored fields can be used in a filter; for others -1 makes the parser report the field as
  // not found.
  auto resolve = [this](std::string_view name) -> int {
    const TField* f = FindField(name);
    if (f && f->Kind == FieldKind::Data) return f->column_;
    return -1;
  };
  try {
    filter_expr_ = Expression::Parse(text, store_.get(), resolve);
  } catch (const EDatabaseError& e) {
    Error(e.what());
  }
}

// Translates the cursor into the store's row number. -1 stands for no stored record: closed,
// inserting, or an empty view.
int64_t TClientDataSet::CurrentRow() const {
  if (!store_ || state_ == dsInsert || view_.empty() || cur_ < 0 || cur_ >= static_cast<long>(view_.size()))
    return -1;
  return view_[cur_];
}

// Each of the two setters blanks the other's text, so an index is chosen either by fields or by
// name.
void TClientDataSet::SetIndexFieldNames(std::string_view fields) { ChangeIndex(std::string(fields), ""); }

void TClientDataSet::SetIndexName(std::string_view name) { ChangeIndex("", std::string(name)); }

// An index that cannot be resolved is refused and the previous one stays.
void TClientDataSet::ChangeIndex(std::string fields, std::string name) {
  const std::string old_fields = index_field_names_, old_name = index_name_;
  index_field_names_ = std::move(fields);
  index_name_ = std::move(name);
  // While closed, the choice is only stored, with no check that the fields or the index exist.
  if (!Active()) return;
  CheckBrowseMode();
  try {
    ResolveIndex();
  } catch (...) {
    index_field_names_ = old_fields;
    index_name_ = old_name;
    // The failed attempt has already cleared or partly filled sort_keys_, so restoring the names
    // alone would leave the old view without its keys.
    ResolveIndex();
    throw;
  }
  RebuildView(CurrentRow());
  Notify(deDataSetChange);
}

// While closed or not filtering, the text is only kept; SetFiltered compiles it when filtering is
// switched on. A text that does not parse is refused, and the old one is compiled again because
// CompileFilter has dropped its expression.
void TClientDataSet::SetFilter(std::string_view filter) {
  const std::string old = filter_;
  filter_ = std::string(filter);
  if (!Active() || !filtered_) return;
  CheckBrowseMode();
  try {
    CompileFilter();
  } catch (...) {
    filter_ = old;
    CompileFilter();
    throw;
  }
  // No record is kept, since First moves to the top anyway. Observers hear of the new set of rows
  // before the scroll events.
  RebuildView(-1);
  Notify(deDataSetChange);
  First();
}

void TClientDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  filtered_ = filtered;
  if (!Active()) return;
  CheckBrowseMode();
  try {
    // Also needed when switching off, as it then drops the expression.
    CompileFilter();
  } catch (...) {
    filtered_ = !filtered;
    CompileFilter();
    throw;
  }
  RebuildView(-1);
  Notify(deDataSetChange);
  First();
}

// The options are read for each row in RowVisible and are not part of the compiled expression, so
// a new view is enough.
void TClientDataSet::SetFilterOptions(TFilterOptions options) {
  filter_options_ = options;
  if (!Active() || !filtered_) return;
  CheckBrowseMode();
  RebuildView(-1);
  Notify(deDataSetChange);
  First();
}

}  // namespace orv::data
