// The change log: the delta, applying it through the provider, merging and reverting.
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/dataset_internal.h"

namespace orv::data {

// ---- change log ------------------------------------------------------------------------------

int TClientDataSet::ChangeCount() const { return store_ ? store_->ChangeCount() : 0; }

TUpdateStatus TClientDataSet::UpdateStatus() const {
  // A record being inserted is not in the change log until InternalPost logs it, so the state
  // alone answers for it.
  if (state_ == dsInsert) return usInserted;
  const int64_t row = CurrentRow();
  if (row < 0) return usUnmodified;
  const detail::Change* c = store_->ChangeOf(static_cast<uint32_t>(row));
  if (!c) return usUnmodified;
  return c->kind == UpdateKind::Insert ? usInserted : (c->kind == UpdateKind::Modify ? usModified : usDeleted);
}

std::vector<TDeltaRow> TClientDataSet::Delta() const {
  std::vector<TDeltaRow> out;
  if (!store_) return out;
  const size_t n = store_->column_count();
  for (const detail::Change& c : store_->changes()) {
    // A row contributes at most one delta entry: the live change that the store currently holds
    // for it. Entries that are no longer live or have been superseded are passed over.
    if (!c.live || store_->ChangeOf(c.row) != &c) continue;
    TDeltaRow d{c.kind, TBookmark{c.row}, {}, {}};
    if (c.kind == UpdateKind::Insert) d.OldValues.assign(n, Variant());
    else d.OldValues = store_->Original(c);
    // Unassigned and null mean different things here. If only the third of three columns was set,
    // and set to null, NewValues is {unassigned, unassigned, null}, so the provider can leave the
    // first two alone.
    d.NewValues.assign(n, Variant());
    if (c.kind != UpdateKind::Delete)
      for (size_t col = 0; col < n; ++col)
        if (store_->Assigned(c, col)) d.NewValues[col] = store_->Value(c.row, col);
    out.push_back(std::move(d));
  }
  return out;
}

int TClientDataSet::ApplyUpdates(int max_errors) {
  CheckActive();
  // Posts or cancels an open edit first, so that what the user has typed is in the log the
  // provider reads.
  CheckBrowseMode();
  Fire(BeforeApplyUpdates, *this);
  if (!Provider) Error("Missing data provider or data packet");
  TApplyResult result = Provider->ApplyUpdates(*this, max_errors);
  // Only the rows reported as written leave the change log; the failed ones keep their pending
  // change for another attempt.
  MergeRows(result.Applied);
  Fire(AfterApplyUpdates, *this);
  return result.ErrorCount;
}

void TClientDataSet::SetRowValue(const TBookmark& row, std::string_view field_name, const Variant& value) {
  CheckActive();
  // By column, so that a column the persistent fields leave out can take its key too.
  const int col = store_->ColumnIndex(field_name);
  if (col < 0) Error("Field '" + std::string(field_name) + "' not found");
  if (!row.Valid() || static_cast<size_t>(row.row) >= store_->physical_rows()) Error("Record not found");
  // Catches up with changes made through other cursors before view_version_ is moved forward
  // below. Otherwise the new version number would hide that this view had missed them.
  SyncView();
  const ColumnDef& d = store_->defs()[col];
  const auto r = static_cast<uint32_t>(row.row);
  store_->WriteValue(r, col, ConvertToFieldType(value, d.type, d.size));
  // Marking the column as assigned is what makes Delta report the value.
  store_->SetAssigned(r, col);
  bool is_key = false;
  for (const auto& k : sort_keys_) is_key |= k.column == col;
  // A sort key may move the row, so the view is rebuilt around the current record. For other
  // columns the order still holds and only the version is brought up to date.
  if (is_key) RebuildView(CurrentRow());
  else view_version_ = store_->version();
  Notify(deDataSetChange);
}

void TClientDataSet::MergeChangeLog() {
  CheckActive();
  // The view must be current before the merge, because the version is simply copied afterwards
  // without a rebuild.
  SyncView();
  store_->Merge();
  view_version_ = store_->version();
}

void TClientDataSet::MergeRows(const std::vector<TBookmark>& rows) {
  CheckActive();
  std::vector<uint32_t> ids;
  for (const auto& b : rows)
    if (b.Valid()) ids.push_back(static_cast<uint32_t>(b.row));
  SyncView();
  store_->MergeRows(ids);
  view_version_ = store_->version();
}

void TClientDataSet::CancelUpdates() {
  CheckActive();
  Cancel();
  store_->RevertAll();
  RebuildView(CurrentRow());
  CalculateFields();
  Notify(deDataSetChange);
}

void TClientDataSet::RevertRecord() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsEdit) {
    Cancel();
    if (state_ == dsInsert) return;
  }
  const int64_t row = CurrentRow();
  if (row >= 0) RevertRow(TBookmark{row});
}

void TClientDataSet::RevertRow(const TBookmark& row) {
  CheckActive();
  if (!row.Valid() || static_cast<size_t>(row.row) >= store_->physical_rows()) return;
  // Remembered as a row, not a position: the revert can change which rows are visible and where
  // they stand.
  const int64_t current = CurrentRow();
  store_->Revert(static_cast<uint32_t>(row.row));
  RebuildView(current);
  CalculateFields();
  Notify(deDataSetChange);
}

void TClientDataSet::LoadFromColumns(std::vector<ColumnDef> columns, const std::vector<std::vector<Variant>>& rows) {
  TDataPacket packet = TDataPacket::FromColumns(std::move(columns));
  for (const auto& row : rows) packet.AppendRow(row);
  SetData(packet);
}

size_t TClientDataSet::MemoryBytes() const {
  return (store_ ? store_->MemoryBytes() : 0) + view_.capacity() * sizeof(uint32_t);
}

}  // namespace orv::data
