// Moving through the view: the cursor, bookmarks, searches and peeks at other records.
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/dataset_internal.h"

namespace orv::data {

// ---- navigation ------------------------------------------------------------------------------

bool TClientDataSet::IsEmpty() const { return !Active() || view_.empty(); }

// Counts the rows in the view, so deleted and filtered-out ones are left out. The view is brought
// up to date first, which is why a const method casts its constness away.
int TClientDataSet::RecordCount() const {
  const_cast<TClientDataSet*>(this)->SyncView();
  return Active() ? static_cast<int>(view_.size()) : 0;
}

// Counts from 1. An empty view gives 0, while a closed dataset or a record being inserted gives
// -1.
int TClientDataSet::RecNo() const {
  if (!Active() || state_ == dsInsert) return -1;
  const_cast<TClientDataSet*>(this)->SyncView();
  return view_.empty() ? 0 : static_cast<int>(cur_) + 1;
}

// BeforeScroll runs ahead of SyncView, so changes its handler makes to the store are in the view
// before the cursor is placed. Calculated fields are refreshed before observers and AfterScroll,
// which would otherwise read the previous record's values.
void TClientDataSet::ScrollTo(long position) {
  Fire(BeforeScroll, *this);
  SyncView();
  MoveTo(position);
  CalculateFields();
  Notify(deScroll);
  Fire(AfterScroll, *this);
}

// Clears both end flags on a non-empty view, so First and Last must set theirs after this call.
// Positions out of range are clamped, and an empty view is at both ends at once.
void TClientDataSet::MoveTo(long position) {
  if (view_.empty()) {
    cur_ = 0;
    eof_ = bof_ = true;
    return;
  }
  cur_ = std::clamp<long>(position, 0, static_cast<long>(view_.size()) - 1);
  eof_ = bof_ = false;
}

void TClientDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  SyncView();
  MoveTo(0);
  bof_ = true;
  CalculateFields();
  Notify(deScroll);
  Fire(AfterScroll, *this);
}

void TClientDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  SyncView();
  MoveTo(static_cast<long>(view_.size()) - 1);
  eof_ = true;
  CalculateFields();
  Notify(deScroll);
  Fire(AfterScroll, *this);
}

// Returns the signed distance really covered. With 5 rows and cur_ at 3, MoveBy(3) stops at 4,
// returns 1 and sets eof_.
int TClientDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll, *this);
  SyncView();
  int moved = 0;
  if (view_.empty()) {
    eof_ = bof_ = true;
  } else if (distance > 0) {
    bof_ = false;
    const long target = std::min<long>(cur_ + distance, static_cast<long>(view_.size()) - 1);
    moved = static_cast<int>(target - cur_);
    // Landing exactly on the last row does not raise eof_; only a step cut short does. A loop that
    // calls Next until the end therefore still handles the last record.
    if (moved < distance) eof_ = true;
    cur_ = target;
  } else if (distance < 0) {
    eof_ = false;
    const long target = std::max<long>(cur_ + distance, 0);
    moved = static_cast<int>(target - cur_);
    // Mirrors the forward case with negative numbers: from position 1, MoveBy(-3) moves -1, and -1
    // > -3 sets bof_.
    if (moved > distance) bof_ = true;
    cur_ = target;
  }
  CalculateFields();
  Notify(deScroll);
  Fire(AfterScroll, *this);
  return moved;
}

void TClientDataSet::Next() { MoveBy(1); }
void TClientDataSet::Prior() { MoveBy(-1); }

// The range is checked before ScrollTo, so a refused number fires no scroll event and leaves the
// cursor where it was.
void TClientDataSet::SetRecNo(int rec_no) {
  CheckActive();
  CheckBrowseMode();
  SyncView();
  if (rec_no < 1 || rec_no > static_cast<int>(view_.size())) Error("Record not found");
  ScrollTo(rec_no - 1);
}

// Keeps the store's row number rather than the position in the view, so a bookmark still finds its
// record after the order changes.
TBookmark TClientDataSet::GetBookmark() const { return TBookmark{CurrentRow()}; }

bool TClientDataSet::BookmarkValid(const TBookmark& b) const {
  // The range is tested on the wide number first, before the cast to 32 bits. A row that exists
  // but is filtered out is not valid either.
  if (!Active() || !b.Valid() || static_cast<size_t>(b.row) >= store_->physical_rows()) return false;
  return std::find(view_.begin(), view_.end(), static_cast<uint32_t>(b.row)) != view_.end();
}

void TClientDataSet::GotoBookmark(const TBookmark& b) {
  CheckActive();
  CheckBrowseMode();
  SyncView();
  auto it = b.Valid() ? std::find(view_.begin(), view_.end(), static_cast<uint32_t>(b.row)) : view_.end();
  if (it == view_.end()) Error("Record not found");
  ScrollTo(it - view_.begin());
}

// Only Data fields are accepted, because column_ is used by the callers as an index into the
// store's columns. Order follows the list, and values are later paired with it by position.
std::vector<int> TClientDataSet::KeyColumns(std::string_view key_fields) const {
  std::vector<int> cols;
  for (const std::string& name : SplitNames(key_fields)) {
    const TField& f = FieldByName(name);
    if (f.Kind != FieldKind::Data) Error("Field '" + name + "' not found");
    cols.push_back(f.column_);
  }
  return cols;
}

// Pairs values with columns by position and stops at the shorter list. Text columns get the value
// as text with null kept; other types go through ConvertToFieldType, whose EConvertError the
// searches turn into "not found". With text_only, values for other types pass through unconverted.
std::vector<Variant> TClientDataSet::ConvertKeys(const std::vector<int>& cols, const std::vector<Variant>& values,
                                                 bool text_only) const {
  std::vector<Variant> out;
  for (size_t i = 0; i < cols.size() && i < values.size(); ++i) {
    const ColumnDef& d = store_->defs()[cols[i]];
    if (IsTextType(d.type)) out.push_back(values[i].IsNull() ? Variant::Null() : Variant(values[i].AsString()));
    else out.push_back(text_only ? values[i] : ConvertToFieldType(values[i], d.type, d.size));
  }
  return out;
}

// Scans the view from the top, so the match found is the first in the order shown and no index is
// needed. When nothing matches, the cursor stays and no scroll event fires.
bool TClientDataSet::Locate(std::string_view key_fields, const std::vector<Variant>& values, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  SyncView();
  const std::vector<int> cols = KeyColumns(key_fields);
  if (values.size() < cols.size()) Error("Locate needs one value per key field");
  std::vector<Variant> keys;
  try {
    keys = ConvertKeys(cols, values, false);
  } catch (const EConvertError&) {
    return false;  // a text that is no value of the key's type matches no row
  }
  const bool ci = options & loCaseInsensitive, partial = options & loPartialKey;
  for (size_t pos = 0; pos < view_.size(); ++pos) {
    const uint32_t row = view_[pos];
    bool match = true;
    for (size_t k = 0; k < cols.size() && match; ++k)
      match = store_->column(cols[k]).CompareValue(row, keys[k], ci, partial) == 0;
    if (match) {
      ScrollTo(static_cast<long>(pos));
      return true;
    }
  }
  return false;
}

// Binary search over the active index. Fewer values than index fields search by the leading ones:
// with an index on two fields and one value, it lands on the first row having that value in the
// first field.
bool TClientDataSet::FindKey(const std::vector<Variant>& values) {
  CheckActive();
  CheckBrowseMode();
  SyncView();
  if (sort_keys_.empty()) Error("No index currently active");
  std::vector<int> cols;
  for (const auto& k : sort_keys_) cols.push_back(k.column);
  cols.resize(std::min(cols.size(), values.size()));
  std::vector<Variant> keys;
  try {
    keys = ConvertKeys(cols, values, false);
  } catch (const EConvertError&) {
    return false;
  }
  auto compare = [&](uint32_t row) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int c = store_->column(cols[k]).CompareValue(row, keys[k], sort_keys_[k].case_insensitive, false);
      // The sign is turned for descending keys so that, seen through compare, the view is
      // ascending. It has to agree with RowLess, or partition_point would search a sequence that
      // is not partitioned.
      if (sort_keys_[k].descending) c = -c;
      if (c != 0) return c;
    }
    return 0;
  };
  auto it = std::partition_point(view_.begin(), view_.end(), [&](uint32_t row) { return compare(row) < 0; });
  // partition_point gives the first row not below the key, which may be a larger one, so equality
  // is checked before moving.
  if (it == view_.end() || compare(*it) != 0) return false;
  ScrollTo(static_cast<long>(it - view_.begin()));
  return true;
}

// Lets read see another record through the dataset's fields without moving the cursor or firing
// scroll events. Browse mode is not required, so it also works while a record is being edited.
void TClientDataSet::PeekRecord(int rec_no, const std::function<void()>& read) {
  CheckActive();
  SyncView();
  if (rec_no < 1 || rec_no > static_cast<int>(view_.size())) Error("Record not found");
  // Puts back the row being read and the calculated values when the scope ends, also when read or
  // OnCalcFields throws. It starts with a copy of the calculated values because they are
  // overwritten below.
  struct Restore {
    TClientDataSet& ds;
    int64_t row;
    std::vector<Variant> calc;
    ~Restore() {
      ds.reading_row_ = row;
      ds.calc_values_ = std::move(calc);
    }
  } restore{*this, reading_row_, calc_values_};
  reading_row_ = view_[rec_no - 1];
  // Calculated values belong to one record, so those of the current one are cleared and worked out
  // again for the peeked row. The in_calc_ test keeps a peek made inside OnCalcFields from calling
  // the handler again.
  if (!calc_values_.empty()) {
    ClearCalcValues();
    if (OnCalcFields && !in_calc_) {
      CalcGuard guard(in_calc_);
      OnCalcFields(*this);
    }
  }
  read();
}

// Searches like Locate but leaves cursor, state and events alone, and compares exactly. Null is
// returned both when no row matches and when the matching row holds null, so callers cannot tell
// these apart.
Variant TClientDataSet::Lookup(std::string_view key_fields, const std::vector<Variant>& values,
                               std::string_view result_field) {
  CheckActive();
  SyncView();
  const std::vector<int> cols = KeyColumns(key_fields);
  const TField& result = FieldByName(result_field);
  std::vector<Variant> keys;
  try {
    keys = ConvertKeys(cols, values, false);
  } catch (const EConvertError&) {
    return Variant::Null();
  }
  for (uint32_t row : view_) {
    bool match = true;
    for (size_t k = 0; k < cols.size() && k < keys.size() && match; ++k)
      match = store_->column(cols[k]).CompareValue(row, keys[k], false, false) == 0;
    // Only Data fields are stored per row; a result field of another kind gives null even when a
    // row matches.
    if (match) return result.Kind == FieldKind::Data ? store_->Value(row, result.column_) : Variant::Null();
  }
  return Variant::Null();
}

}  // namespace orv::data
