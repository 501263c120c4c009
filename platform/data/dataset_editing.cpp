// Editing records (states, posting, constraints) and reading and writing field values.
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/dataset_internal.h"
#include "platform/data/expression.h"

namespace orv::data {

// ---- editing ---------------------------------------------------------------------------------

void TClientDataSet::CheckBrowseMode() {
  // Settles an open edit by modified_: changed records are posted, untouched ones dropped. Writing
  // only calculated fields does not set modified_, so such an edit is cancelled. A failing Post
  // throws from here, which also stops the Insert, Delete or ApplyUpdates that called it.
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (modified_) Post();
  else Cancel();
}

void TClientDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  SyncView();
  // With no record to edit, Edit starts an insert instead, so callers may find themselves in
  // dsInsert.
  if (view_.empty()) {
    Insert();
    return;
  }
  Fire(BeforeEdit, *this);
  edit_row_ = view_[cur_];
  // Editing works on a copy. The stored row stays as it was until InternalPost, which is why
  // Cancel has nothing to undo in the store.
  buffer_ = store_->RowValues(edit_row_);
  assigned_.assign(store_->column_count(), false);
  state_ = dsEdit;
  modified_ = false;
  Notify(deStateChange);
  Fire(AfterEdit, *this);
}

void TClientDataSet::Insert() { BeginInsert(false); }
void TClientDataSet::Append() { BeginInsert(true); }

void TClientDataSet::BeginInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeInsert, *this);
  Fire(BeforeScroll, *this);
  SyncView();
  // The view position is kept for cancelling, and for placing the new row when there is no sort
  // order.
  saved_cur_ = cur_;
  append_ = append || view_.empty();
  insert_position_ = -1;
  if (!append_) {
    // The view index does not serve as a place in the store when a filter or index is on, so the
    // current row is looked up in natural order. With natural order {4, 7, 9, 2}, a view of {7, 2}
    // and the cursor at 1, the row is 2 and insert_position_ becomes 3.
    const auto& natural = store_->natural();
    auto it = std::find(natural.begin(), natural.end(), view_[cur_]);
    insert_position_ = it - natural.begin();
  }
  // The buffer keeps its slots: only those the last record filled are emptied.
  for (Variant& v : buffer_)
    if (v.kind() != Variant::Kind::Null) v.SetNull();
  assigned_.assign(store_->column_count(), false);
  for (auto& f : fields_) {
    if (f->Kind != FieldKind::Data || f->DefaultExpression.empty()) continue;
    // The parsed default is kept on the field and parsed again only when its text has changed. The
    // resolver answers -1 for each name, so a default cannot refer to other fields.
    if (!f->default_value_ || f->parsed_default_value_ != f->DefaultExpression) {
      f->default_value_ = Expression::Parse(f->DefaultExpression, store_.get(), [](std::string_view) { return -1; });
      f->parsed_default_value_ = f->DefaultExpression;
    }
    const ColumnDef& d = store_->defs()[f->column_];
    buffer_[f->column_] = ConvertToFieldType(f->default_value_->Evaluate(Expression::Context{}), d.type, d.size);
    // Defaults count as assigned and so reach the delta, though they do not set modified_.
    assigned_[f->column_] = true;
  }
  // The state changes before OnNewRecord fires, because SetFieldValue accepts data values only in
  // edit or insert state.
  state_ = dsInsert;
  eof_ = bof_ = false;
  ClearCalcValues();
  try {
    Fire(OnNewRecord, *this);
  } catch (...) {
    // A failing handler leaves no half-started insert: the dataset is browsing again at the old
    // position before the exception goes on.
    state_ = dsBrowse;
    modified_ = false;
    MoveTo(saved_cur_);
    throw;
  }
  // Values set by OnNewRecord do not count as user changes. A new record nobody touches afterwards
  // is dropped by CheckBrowseMode, although an explicit Post still stores it.
  modified_ = false;
  CalculateFields();
  Notify(deStateChange);
  Fire(AfterInsert, *this);
  Fire(AfterScroll, *this);
}

void TClientDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  Fire(BeforePost, *this);
  if (state_ != dsEdit && state_ != dsInsert) return;  // the handler posted or cancelled itself
  // Goes round again only for daRetry, so the handler should correct the cause before asking for
  // it. The default is daFail, which rethrows; exceptions other than EDatabaseError pass straight
  // through.
  for (;;) {
    try {
      InternalPost();
      break;
    } catch (const EDatabaseError& e) {
      TDataAction action = daFail;
      if (OnPostError) OnPostError(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
  Notify(deDataSetChange);
  Fire(AfterPost, *this);
}

void TClientDataSet::CheckConstraints() {
  // One walk: a missing required value is reported before any failed constraint, as it weighs more.
  const TField* failed = nullptr;
  for (auto& f : fields_) {
    if (f->Kind != FieldKind::Data) continue;
    const Variant& value = buffer_[f->column_];
    // Read-only fields are exempt, since SetFieldValue would refuse the value that is asked for.
    if (f->Required && !f->ReadOnly && value.IsNull())
      throw EDatabaseError("Field '" + f->DisplayName() + "' must have a value");
    // Only the first failed constraint is remembered, and the walk goes on. If the first field
    // breaks its constraint and the third is required but null, the error names the third.
    if (f->CustomConstraint.empty() || failed) continue;
    if (!f->constraint_ || f->parsed_constraint_ != f->CustomConstraint) {
      auto resolve = [this](std::string_view name) -> int {
        // VALUE stands for the field being checked; other names resolve to data fields of the same
        // record, read from the buffer.
        if (SameText(name, "VALUE")) return Expression::kValueSlot;
        const TField* other = FindField(name);
        return other && other->Kind == FieldKind::Data ? other->column_ : -1;
      };
      f->constraint_ = Expression::Parse(f->CustomConstraint, store_.get(), resolve);
      f->parsed_constraint_ = f->CustomConstraint;
    }
    Expression::Context ctx;
    ctx.store = store_.get();
    ctx.buffer = &buffer_;
    ctx.value = &value;
    if (!f->constraint_->Matches(ctx)) failed = f.get();
  }
  if (failed)
    throw EDatabaseError(failed->ConstraintErrorMessage.empty() ? "Record or field constraint failed."
                                                                : failed->ConstraintErrorMessage);
}

void TClientDataSet::InternalPost() {
  // Runs before anything is written, so a rejected record stays in edit or insert with its buffer
  // intact.
  CheckConstraints();
  // Another cursor may have changed the shared rows; the view is rebuilt before positions in it
  // are used.
  if (view_version_ != store_->version()) RebuildView(state_ == dsEdit ? static_cast<int64_t>(edit_row_) : -1);
  if (state_ == dsInsert) {
    const uint32_t row = store_->AddRow(buffer_, append_ ? -1 : insert_position_);
    store_->LogInsert(row, assigned_);
    if (RowVisible(row)) {
      // With sort keys the row goes where its values belong. Without them, an append goes last and
      // an insert takes the old cursor position: with the cursor at 2 of five rows, the new row
      // becomes 2 and the former one moves to 3. The min covers a view that has shrunk since.
      size_t pos;
      if (!sort_keys_.empty()) pos = SortedPosition(row);
      else pos = append_ ? view_.size() : std::min<size_t>(static_cast<size_t>(saved_cur_), view_.size());
      view_.insert(view_.begin() + static_cast<long>(pos), row);
      cur_ = static_cast<long>(pos);
    } else {
      MoveTo(saved_cur_);
    }
  } else {
    const uint32_t row = edit_row_;
    // Another cursor over the same rows may have moved things since Edit.
    if (cur_ >= static_cast<long>(view_.size()) || view_[cur_] != row) {
      auto it = std::find(view_.begin(), view_.end(), row);
      if (it == view_.end()) Error("Record not found");
      cur_ = it - view_.begin();
    }
    // An edit that assigned no column writes nothing and leaves no entry in the change log.
    if (std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end()) {
      // Copied before WriteRow overwrites the row, as the log needs the former values.
      std::vector<Variant> before = store_->RowValues(row);
      store_->WriteRow(row, buffer_);
      store_->LogModify(row, std::move(before), assigned_);
      bool key_changed = false;
      for (const auto& k : sort_keys_) key_changed |= assigned_[k.column];
      const bool visible = RowVisible(row);
      // The row is taken out and, if still visible, put back at its sorted place. Moving row 7 to
      // the end of {7, 3, 9} gives {3, 9} and then {3, 9, 7}, with cur_ following to 2. If the
      // filter now rejects it, cur_ is left at the row that came after it.
      if (key_changed || !visible) {
        view_.erase(view_.begin() + cur_);
        if (visible) {
          const size_t pos = SortedPosition(row);
          view_.insert(view_.begin() + static_cast<long>(pos), row);
          cur_ = static_cast<long>(pos);
        }
      }
      MoveTo(cur_);
    }
  }
  // The view was adjusted by hand to match the store, so it is marked current and needs no
  // rebuild.
  view_version_ = store_->version();
  state_ = dsBrowse;
  modified_ = false;
  // Runs after the state is back to dsBrowse, so that OnCalcFields reads the stored row and not
  // the edit buffer.
  CalculateFields();
}

void TClientDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  Fire(BeforeCancel, *this);
  // Noted before the state is reset. Only an insert has to bring the cursor back; an edit never
  // left its record.
  const bool inserting = state_ == dsInsert;
  state_ = dsBrowse;
  modified_ = false;
  if (inserting) MoveTo(saved_cur_);
  CalculateFields();
  Notify(deDataSetChange);
  Fire(AfterCancel, *this);
}

void TClientDataSet::Delete() {
  CheckActive();
  // The new record is not in the store yet, so cancelling it is all the deletion it needs.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  SyncView();
  if (view_.empty()) Error("Cannot perform this operation on an empty dataset");
  CheckBrowseMode();
  Fire(BeforeDelete, *this);
  Fire(BeforeScroll, *this);
  const uint32_t row = view_[cur_];
  store_->LogDelete(row);
  view_.erase(view_.begin() + cur_);
  view_version_ = store_->version();
  // Taken before MoveTo, while cur_ still shows whether the last row was removed. Deleting index 4
  // of five rows leaves a size of 4, so was_last is true and eof_ is set after the move.
  const bool was_last = cur_ >= static_cast<long>(view_.size());
  MoveTo(cur_);
  if (was_last) eof_ = true;
  CalculateFields();
  Notify(deDataSetChange);
  Fire(AfterDelete, *this);
  Fire(AfterScroll, *this);
}

void TClientDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  size_t i = 0;
  // Values are matched to data fields in field order, and other kinds use none up. For ID, a
  // calculated TOTAL and NAME, the values {1, "A"} set ID and NAME. Surplus values are ignored,
  // and fields left over keep their defaults.
  for (auto& f : fields_) {
    if (i >= values.size()) break;
    if (f->Kind == FieldKind::Data) f->SetValue(values[i++]);
  }
  Post();
}

// ---- values ----------------------------------------------------------------------------------

Variant TClientDataSet::FieldValue(const TField& field) const {
  if (field.Kind == FieldKind::Aggregate) return AggregateValue(field);
  if (field.Kind == FieldKind::Calculated) {
    if (field.calc_slot_ < 0 || static_cast<size_t>(field.calc_slot_) >= calc_values_.size()) return Variant::Null();
    return calc_values_[field.calc_slot_];
  }
  if (!store_ || !Active() || field.column_ < 0) return Variant::Null();
  Variant v;
  // The row under filter test comes before the edit buffer. InternalPost calls RowVisible while
  // the state is still dsEdit or dsInsert, and OnFilterRecord must then see the row being tested.
  if (reading_row_ >= 0) {
    v = store_->Value(static_cast<uint32_t>(reading_row_), field.column_);
  } else if (state_ == dsEdit || state_ == dsInsert) {
    v = buffer_[field.column_];
  } else {
    const_cast<TClientDataSet*>(this)->SyncView();
    if (view_.empty()) return Variant::Null();
    v = store_->Value(view_[cur_], field.column_);
  }
  return field.convert_ ? ConvertToFieldType(v, field.DataType, field.Size) : v;
}

void TClientDataSet::SetFieldValue(TField& field, Variant&& value) {
  CheckActive();
  if (field.Kind == FieldKind::Aggregate) throw EDatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
  if (field.Kind == FieldKind::Calculated) {
    // Calculated values live beside the record: they may be set inside OnCalcFields in any active
    // state, and they mark neither the column nor the record as changed.
    if (!in_calc_ && state_ != dsEdit && state_ != dsInsert) Error("Dataset not in edit or insert mode");
    ConvertInPlace(value, field.DataType, field.Size);
    calc_values_[field.calc_slot_] = std::move(value);
    if (!in_calc_ && field.OnChange) field.OnChange(field);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) Error("Dataset not in edit or insert mode");
  if (field.ReadOnly) throw EDatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
  // The value is converted where it is and moved into the record.
  ConvertInPlace(value, field.DataType, field.Size);
  // The value takes the field's type first and the column's second, so the buffer holds what the
  // store expects. FieldValue converts back on reading.
  if (field.convert_) {
    const ColumnDef& d = store_->defs()[field.column_];
    ConvertInPlace(value, d.type, d.size);
  }
  Variant& slot = buffer_[field.column_];
  // OnValidate reads the field like any other code, so the new value must already be in the
  // buffer. If it throws, the previous value returns, and neither assigned_ nor modified_ is
  // touched.
  if (field.OnValidate) {
    Variant previous = std::move(slot);
    slot = std::move(value);
    try {
      field.OnValidate(field);
    } catch (...) {
      buffer_[field.column_] = std::move(previous);
      throw;
    }
  } else {
    slot = std::move(value);
  }
  assigned_[field.column_] = true;
  modified_ = true;
  FieldChanged(field);
}

void TClientDataSet::FieldChanged(TField& field) {
  // Calculated fields are refreshed first, so that links and OnChange see values that fit the new
  // one.
  if (AutoCalcFields) CalculateFields();
  Notify(deFieldChange, &field);
  if (field.OnChange) field.OnChange(field);
}

int TClientDataSet::AddDataLink(DataLink link) {
  links_.emplace_back(next_link_, std::move(link));
  // Returns the id just used, then advances; removed ids are not handed out again.
  return next_link_++;
}

void TClientDataSet::RemoveDataLink(int id) {
  links_.erase(std::remove_if(links_.begin(), links_.end(), [id](const auto& l) { return l.first == id; }),
               links_.end());
}

void TClientDataSet::EnableControls() {
  if (controls_disabled_ == 0) return;
  // Calls nest: after two DisableControls, only the second EnableControls can notify, and only if
  // an event was held back. Surplus calls do nothing.
  if (--controls_disabled_ == 0 && change_held_) {
    change_held_ = false;
    Notify(deDataSetChange);
  }
}

void TClientDataSet::Notify(TDataEvent event, const TField* field) {
  if (links_.empty()) return;
  if (controls_disabled_ > 0) {
    change_held_ = true;
    return;
  }
  // A link may remove itself while being told.
  const auto links = links_;
  for (const auto& [id, link] : links) link(*this, event, field);
}

void TClientDataSet::ClearCalcValues() {
  for (auto& v : calc_values_) v = Variant::Null();
}

void TClientDataSet::CalculateFields() {
  // A data field set inside OnCalcFields comes back here through FieldChanged; the in_calc_ test
  // stops that recursion.
  if (calc_values_.empty() || in_calc_) return;
  ClearCalcValues();
  if (!OnCalcFields) return;
  if (state_ == dsBrowse && view_.empty()) return;
  CalcGuard guard(in_calc_);
  OnCalcFields(*this);
}

Variant TClientDataSet::AggregateValue(const TField& field) const {
  if (!Active() || !aggregates_active_ || !field.Active || field.Expression.empty()) return Variant::Null();
  auto& f = const_cast<TField&>(field);
  // The parsed expression is cached on the field and replaced when its text differs from the one
  // parsed.
  if (!f.aggregate_ || f.parsed_aggregate_ != f.Expression) {
    auto resolve = [this](std::string_view name) -> int {
      const TField* other = FindField(name);
      return other && other->Kind == FieldKind::Data ? other->column_ : -1;
    };
    f.aggregate_ = Expression::Parse(f.Expression, store_.get(), resolve);
    f.parsed_aggregate_ = f.Expression;
  }
  const_cast<TClientDataSet*>(this)->SyncView();
  Expression::Context ctx;
  ctx.store = store_.get();
  // Works over the rows in view, so a filter narrows the result. Rows are read from the store, so
  // a value typed but not yet posted is not counted.
  ctx.rows = &view_;
  Variant v = f.aggregate_->Evaluate(ctx);
  if (v.IsNull() || field.DataType == FieldType::String) return v;
  return ConvertToFieldType(v, field.DataType, field.Size);
}

Variant TClientDataSet::OldValueOf(const TField& field) const {
  if (field.Kind != FieldKind::Data) return FieldValue(field);
  const int64_t row = CurrentRow();
  if (row < 0) return Variant::Null();
  const detail::Change* c = store_->ChangeOf(static_cast<uint32_t>(row));
  // Without a pending change the stored value is itself the old value. An inserted row has none,
  // hence null; otherwise the logged original is used.
  if (!c) return store_->Value(static_cast<uint32_t>(row), field.column_);
  if (c->kind == UpdateKind::Insert) return Variant::Null();
  return store_->Original(*c)[field.column_];
}

}  // namespace orv::data
