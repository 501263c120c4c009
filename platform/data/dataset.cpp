// The client dataset: its data packet, its structure (fields, definitions, indexes) and opening and closing.
#include "platform/data/dataset.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/data/dataset_internal.h"
#include "platform/data/expression.h"

namespace orv::data {

namespace {

// Types that one column can show through a field of the other (integers of any width,
// floating point and decimals, texts, dates and stamps).
int TypeFamily(FieldType t) {
  if (IsIntegerType(t)) return 1;
  if (t == FieldType::Float || t == FieldType::Decimal) return 2;
  if (IsTextType(t)) return 3;
  if (t == FieldType::Date || t == FieldType::DateTime) return 4;
  // The offset keeps the remaining types clear of families 1 to 4, so each of them matches only
  // itself.
  return 10 + static_cast<int>(t);
}

}  // namespace

// ---- packet --------------------------------------------------------------------------------

const std::vector<ColumnDef>& TDataPacket::Columns() const {
  // The static list gives the returned reference something lasting to refer to when the packet has
  // no store.
  static const std::vector<ColumnDef> kNone;
  return store_ ? store_->defs() : kNone;
}

// Makes column names unique without regard to case, as lookups by name need. The first holder
// keeps its name and later ones get a numbered suffix: A, a, A_1 become A, a_1, A_1_1, the last
// because a_1 has already taken that name.
TDataPacket TDataPacket::FromColumns(std::vector<ColumnDef> columns) {
  // Names taken by the columns before, upper case (equal exactly when SameText finds them so).
  std::unordered_set<std::string> taken;
  taken.reserve(columns.size());
  for (ColumnDef& c : columns) {
    if (taken.insert(UpperCase(c.name)).second) continue;
    for (int n = 1;; ++n) {
      std::string candidate = c.name + "_" + std::to_string(n);
      if (taken.insert(UpperCase(candidate)).second) {
        c.name = std::move(candidate);
        break;
      }
    }
  }
  TDataPacket p;
  p.store_ = std::make_shared<detail::Store>(std::move(columns));
  return p;
}

// Copies the columns without the rows; a packet without a store gives another such packet.
TDataPacket TDataPacket::EmptyCopy() const {
  TDataPacket p;
  if (store_) p.store_ = std::make_shared<detail::Store>(store_->defs());
  return p;
}

// Needs a packet that has a store. Values are matched to columns by position and converted to the
// column's type; missing ones at the end become null and extra ones are ignored.
void TDataPacket::AppendRow(const std::vector<Variant>& values) {
  std::vector<Variant> row(store_->column_count());
  for (size_t i = 0; i < row.size(); ++i) {
    const ColumnDef& d = store_->defs()[i];
    row[i] = ConvertToFieldType(i < values.size() ? values[i] : Variant::Null(), d.type, d.size);
  }
  store_->AddRow(row);
}

size_t TDataPacket::RowCount() const { return store_ ? store_->natural().size() : 0; }

bool TDataPacket::operator==(const TDataPacket& o) const {
  // Two packets without a store are equal; one without a store differs from one that has columns
  // but no rows.
  if (!store_ || !o.store_) return !store_ && !o.store_;
  return store_ == o.store_ || *store_ == *o.store_;
}

// ---- dataset: structure ----------------------------------------------------------------------

TClientDataSet::TClientDataSet(std::string name) : Name(std::move(name)) {}
TClientDataSet::~TClientDataSet() = default;

// Throws in every case, which is why lookups that return a reference can end with this call.
void TClientDataSet::Error(const std::string& message) const {
  throw EDatabaseError(Name.empty() ? message : Name + ": " + message);
}

void TClientDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// The reference points into Params and does not survive a change that moves its elements.
TParam& TClientDataSet::ParamByName(std::string_view name) {
  for (auto& p : Params)
    if (SameText(p.Name, name)) return p;
  Error("Parameter '" + std::string(name) + "' not found");
}

void TClientDataSet::AddIndex(std::string name, std::string fields, TIndexOptions options, std::string desc) {
  IndexDefs.push_back(TIndexDef{std::move(name), std::move(fields), options, std::move(desc)});
}

// Data fields can be added only while closed, since they are bound to columns on opening;
// calculated ones may join an open dataset. The dataset owns the field and the reference lasts
// until it is removed.
TField& TClientDataSet::AddField(std::string name, FieldType type, int size, FieldKind kind) {
  if (FindField(name)) Error("Duplicate field name '" + name + "'");
  if (kind == FieldKind::Data && Active()) Error("Cannot perform this operation on an open dataset");
  if (type == FieldType::Decimal && size == 0) size = 4;
  auto field = std::unique_ptr<TField>(new TField(this, name, type, size, kind));
  field->Name = Name + name;
  TField& ref = *field;
  fields_.push_back(std::move(field));
  // The name index holds raw field pointers, so each change to fields_ must invalidate it;
  // FindField rebuilds it on demand.
  field_index_valid_ = false;
  if (kind == FieldKind::Calculated && Active()) {
    // BindFields has already handed out the slots of an open dataset, so the new field takes the
    // next one at the end and the others keep theirs.
    ref.calc_slot_ = static_cast<int>(calc_values_.size());
    calc_values_.push_back(Variant::Null());
  }
  return ref;
}

// Destroys the field: the reference passed in is dangling afterwards.
void TClientDataSet::RemoveField(TField& field) {
  if (field.Kind == FieldKind::Data && Active()) Error("Cannot perform this operation on an open dataset");
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.get() == &field; }),
                fields_.end());
  field_index_valid_ = false;
}

TField* TClientDataSet::FindField(std::string_view name) const {
  // A few fields are searched; more are found by their upper-case names (equal exactly when SameText
  // finds them so), the first of a name as the search would.
  constexpr size_t kSearchedFields = 8;
  if (fields_.size() <= kSearchedFields) {
    for (const auto& f : fields_)
      if (SameText(f->FieldName, name)) return f.get();
    return nullptr;
  }
  if (!field_index_valid_) {
    field_index_.clear();
    // emplace ignores a name already present, which keeps the first field, as in the linear
    // search.
    for (const auto& f : fields_) field_index_.emplace(UpperCase(f->FieldName), f.get());
    field_index_valid_ = true;
  }
  const auto it = field_index_.find(UpperCase(name));
  return it == field_index_.end() ? nullptr : it->second;
}

TField& TClientDataSet::FieldByName(std::string_view name) const {
  if (TField* f = FindField(name)) return *f;
  Error("Field '" + std::string(name) + "' not found");
}

// Adds a field for each definition that has none yet; existing fields are left unchanged, so a
// second call adds nothing.
void TClientDataSet::CreateFieldsFromDefs() {
  for (const TFieldDef& def : FieldDefs) {
    if (FindField(def.Name)) continue;
    const bool was_active = Active();
    TField* f;
    if (was_active) {
      // The columns are there already: a field over one of them joins the open dataset.
      auto field = std::unique_ptr<TField>(new TField(this, def.Name, def.DataType, def.Size, FieldKind::Data));
      field->Name = Name + def.Name;
      // AddField refuses data fields on an open dataset and BindFields has already run, so the
      // column is looked up here.
      field->column_ = store_->ColumnIndex(def.Name);
      f = field.get();
      fields_.push_back(std::move(field));
      field_index_valid_ = false;
    } else {
      f = &AddField(def.Name, def.DataType, def.Size);
    }
    f->Precision = def.Precision;
    f->Required = def.Required;
    f->Origin = def.Origin;
  }
}

// Builds an empty store and opens on it. FieldDefs take precedence; the data fields serve as
// definitions only when that list is empty. Calculated fields get no column.
void TClientDataSet::CreateDataSet() {
  if (Active()) Close();
  std::vector<ColumnDef> defs;
  if (!FieldDefs.empty()) {
    for (const auto& d : FieldDefs) defs.push_back(ColumnDef{d.Name, d.DataType, d.Size, d.Precision, d.Origin, d.Required});
  } else {
    for (const auto& f : fields_)
      if (f->Kind == FieldKind::Data)
        defs.push_back(ColumnDef{f->FieldName, f->DataType, f->Size, f->Precision, f->Origin, f->Required});
  }
  if (defs.empty()) Error("Field definitions are missing");
  store_ = TDataPacket::FromColumns(std::move(defs)).store_;
  // Forgets any row left to be restored, so the new dataset opens at its start.
  open_row_ = -1;
  Open();
}

// Ties fields to the columns of store_, so it must run again whenever the store is replaced.
// Default fields are created only if asked for and no data field exists; a single one made
// beforehand means that only the chosen columns get fields.
void TClientDataSet::BindFields(bool create_defaults) {
  bool has_data_fields = false;
  for (const auto& f : fields_) has_data_fields |= f->Kind == FieldKind::Data;
  if (!has_data_fields && create_defaults) {
    std::vector<std::unique_ptr<TField>> created;
    for (const ColumnDef& d : store_->defs()) {
      auto field = std::unique_ptr<TField>(new TField(this, d.name, d.type, d.size, FieldKind::Data));
      field->Name = Name + d.name;
      field->Precision = d.precision;
      field->Required = d.required;
      field->Origin = d.origin;
      field->default_ = true;
      created.push_back(std::move(field));
    }
    // Default fields come before the calculated fields made ahead of the open.
    fields_.insert(fields_.begin(), std::make_move_iterator(created.begin()), std::make_move_iterator(created.end()));
    field_index_valid_ = false;
    default_fields_ = true;
  }
  // Slots are numbered again from zero in field order, so calculated values from before are
  // discarded.
  calc_values_.clear();
  // A wide packet's columns by upper-case name (equal exactly when SameText finds them so), the first
  // of a name as ColumnIndex gives it; a narrow one is searched.
  constexpr size_t kSearchedColumns = 16;
  std::unordered_map<std::string, int> by_name;
  if (store_->column_count() > kSearchedColumns)
    for (size_t i = 0; i < store_->column_count(); ++i)
      by_name.emplace(UpperCase(store_->defs()[i].name), static_cast<int>(i));
  auto column = [&](const std::string& name) {
    if (by_name.empty()) return store_->ColumnIndex(name);
    const auto it = by_name.find(UpperCase(name));
    return it == by_name.end() ? -1 : it->second;
  };
  for (auto& f : fields_) {
    if (f->Kind == FieldKind::Calculated) {
      f->calc_slot_ = static_cast<int>(calc_values_.size());
      calc_values_.push_back(Variant::Null());
    }
    if (f->Kind != FieldKind::Data) continue;
    const int col = column(f->FieldName);
    if (col < 0) Error("Field '" + f->FieldName + "' not found");
    const FieldType stored = store_->defs()[col].type;
    // A different type within a family is accepted and marked for conversion: a Float column can
    // be shown through a Decimal field, but not through a text one.
    if (TypeFamily(stored) != TypeFamily(f->DataType))
      Error(std::string("Type mismatch for field '") + f->FieldName + "', expecting: " + FieldTypeName(f->DataType) +
            " actual: " + FieldTypeName(stored));
    f->column_ = col;
    f->convert_ = stored != f->DataType;
    // An origin set on the field beforehand wins over the column's.
    if (f->Origin.empty()) f->Origin = store_->defs()[col].origin;
  }
  // Both row buffers have one place per column of the store, not per field, and are indexed by
  // column_.
  buffer_.assign(store_->column_count(), Variant::Null());
  assigned_.assign(store_->column_count(), false);
}

// Destroys only the fields that BindFields made, so the next opening can create them from other
// columns. Fields added by the program stay, and pointers to default fields must not be kept past
// a close.
void TClientDataSet::DropDefaultFields() {
  if (!default_fields_) return;
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const auto& f) { return f->default_; }),
                fields_.end());
  field_index_valid_ = false;
  default_fields_ = false;
}

// ---- opening ---------------------------------------------------------------------------------

void TClientDataSet::Open() {
  if (Active()) return;
  // With a store already present the definitions are refreshed before BeforeOpen, so its handler
  // sees the actual columns.
  if (store_) {
    FieldDefs.clear();
    for (const ColumnDef& d : store_->defs())
      FieldDefs.push_back(TFieldDef{d.name, d.type, d.size, d.precision, d.required, d.origin});
  }
  Fire(BeforeOpen, *this);
  // Checked after the handler has run; the provider is asked only when no store was supplied.
  if (!store_) {
    if (!Provider) Error("Missing data provider or data packet");
    TDataPacket packet = Provider->Fetch(*this);
    if (packet.Empty()) Error("Missing data provider or data packet");
    // The fetched rows are taken as they are unless the provider keeps them too.
    store_ = packet.store_.use_count() == 1 ? std::move(packet.store_) : std::make_shared<detail::Store>(*packet.store_);
    // A row remembered for another packet has no meaning in freshly fetched rows.
    open_row_ = -1;
    FieldDefs.clear();
    for (const ColumnDef& d : store_->defs())
      FieldDefs.push_back(TFieldDef{d.name, d.type, d.size, d.precision, d.required, d.origin});
  }
  // An unknown field, a type mismatch or an index or filter that throws takes the dataset back to
  // closed, without store or default fields, before the exception goes on.
  try {
    BindFields(true);
    state_ = dsBrowse;
    ResolveIndex();
    CompileFilter();
  } catch (...) {
    state_ = dsInactive;
    store_.reset();
    DropDefaultFields();
    throw;
  }
  // The view is built once index and filter are ready. A row of -1 asks for no particular one, so
  // the cursor then goes to the first.
  RebuildView(open_row_);
  if (open_row_ < 0) cur_ = 0;
  // The remembered row serves one opening only.
  open_row_ = -1;
  bof_ = true;
  eof_ = view_.empty();
  CalculateFields();
  Notify(deStateChange);
  Fire(AfterOpen, *this);
  // The handler may have given the fields what they show with (display formats, get-text rules).
  if (AfterOpen && Active()) Notify(deDataSetChange);
  Fire(AfterScroll, *this);
}

// On a closed dataset it still drops the store, which may remain when an opening stopped early,
// for instance by an exception in BeforeOpen.
void TClientDataSet::Close() {
  if (!Active()) {
    store_.reset();
    return;
  }
  // Fired while the dataset is still active, so the handler can read the rows; AfterClose comes
  // when they are gone.
  Fire(BeforeClose, *this);
  state_ = dsInactive;
  modified_ = false;
  // Releases this dataset's share only; a clone on the same store keeps its rows.
  store_.reset();
  view_.clear();
  filter_expr_.reset();
  cur_ = 0;
  eof_ = bof_ = true;
  DropDefaultFields();
  Notify(deStateChange);
  Fire(AfterClose, *this);
}

// Gives a separate copy of the rows, so later edits on either side do not show on the other. The
// current row travels along, which lets SetData open at the same place. A closed dataset gives an
// empty packet.
TDataPacket TClientDataSet::Data() const {
  TDataPacket p;
  if (!store_ || !Active()) return p;
  p.store_ = std::make_shared<detail::Store>(*store_);
  p.current_row_ = const_cast<TClientDataSet*>(this)->CurrentRow();
  return p;
}

// Copies the packet's store and leaves the packet usable. An empty packet just closes the dataset.
void TClientDataSet::SetData(const TDataPacket& packet) {
  Close();
  if (packet.Empty()) return;
  store_ = std::make_shared<detail::Store>(*packet.store_);
  open_row_ = packet.current_row_;
  Open();
}

void TClientDataSet::SetData(TDataPacket&& packet) {
  // The store can be taken over only if this packet is its sole owner; otherwise another packet
  // would see the edits. The cast selects the copying overload and avoids calling this one again.
  if (packet.Empty() || packet.store_.use_count() > 1) return SetData(static_cast<const TDataPacket&>(packet));
  Close();
  store_ = std::move(packet.store_);
  open_row_ = packet.current_row_;
  Open();
}

// Shares the store instead of copying it, so both datasets work on the same rows, while fields,
// filter, view and cursor belong to each. It opens at the source's current row.
void TClientDataSet::CloneCursor(TClientDataSet& source) {
  source.CheckActive();
  Close();
  store_ = source.store_;
  open_row_ = source.CurrentRow();
  Open();
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  // A pending edit is cancelled while the store it belongs to is still there.
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  // Puts a new store with the same columns in place instead of deleting rows, so the field
  // bindings stay valid.
  store_ = std::make_shared<detail::Store>(store_->defs());
  RebuildView(-1);
  cur_ = 0;
  eof_ = bof_ = true;
  ClearCalcValues();
  Notify(deDataSetChange);
}

void TClientDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  // Taken before the store changes, as the view is later rebuilt around it. Without a provider
  // only the view and the calculated values are renewed.
  const int64_t row = CurrentRow();
  if (Provider) {
    TDataPacket packet = Provider->Fetch(*this);
    // An empty answer keeps the rows already held.
    if (!packet.Empty()) {
      store_ = std::make_shared<detail::Store>(*packet.store_);
      // Column positions may differ in the new packet, so fields are bound again, without creating
      // default ones. The filter is compiled afterwards against the new store.
      BindFields(false);
      CompileFilter();
    }
  }
  RebuildView(row);
  CalculateFields();
  Notify(deDataSetChange);
}

}  // namespace orv::data
