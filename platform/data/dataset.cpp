#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/collate.h"
#include "platform/data/expression.h"

namespace orv::data {

namespace {

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return CompareTextCaseInsensitive(a, b) == 0; }

// Types that one column can show through a field of the other (integers of any width,
// floating point and decimals, texts, dates and stamps).
int TypeFamily(FieldType t) {
  if (IsIntegerType(t)) return 1;
  if (t == FieldType::Float || t == FieldType::Decimal) return 2;
  if (IsTextType(t)) return 3;
  if (t == FieldType::Date || t == FieldType::DateTime) return 4;
  return 10 + static_cast<int>(t);
}

// Runs a handler when attached.
void Fire(const TClientDataSet::Event& e, TClientDataSet& ds) {
  if (e) e(ds);
}

struct CalcGuard {
  bool& flag;
  explicit CalcGuard(bool& f) : flag(f) { flag = true; }
  ~CalcGuard() { flag = false; }
};

}  // namespace

// ---- packet --------------------------------------------------------------------------------

const std::vector<ColumnDef>& TDataPacket::Columns() const {
  static const std::vector<ColumnDef> kNone;
  return store_ ? store_->defs() : kNone;
}

TDataPacket TDataPacket::FromColumns(std::vector<ColumnDef> columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    auto taken = [&](const std::string& name) {
      for (size_t j = 0; j < i; ++j)
        if (SameName(columns[j].name, name)) return true;
      return false;
    };
    if (!taken(columns[i].name)) continue;
    for (int n = 1;; ++n) {
      std::string candidate = columns[i].name + "_" + std::to_string(n);
      if (!taken(candidate)) {
        columns[i].name = candidate;
        break;
      }
    }
  }
  TDataPacket p;
  p.store_ = std::make_shared<detail::Store>(std::move(columns));
  return p;
}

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
  if (!store_ || !o.store_) return !store_ && !o.store_;
  return *store_ == *o.store_;
}

// ---- dataset: structure ----------------------------------------------------------------------

TClientDataSet::TClientDataSet(std::string name) : Name(std::move(name)) {}
TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::Error(const std::string& message) const {
  throw EDatabaseError(Name.empty() ? message : Name + ": " + message);
}

void TClientDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

TParam& TClientDataSet::ParamByName(std::string_view name) {
  for (auto& p : Params)
    if (SameName(p.Name, name)) return p;
  Error("Parameter '" + std::string(name) + "' not found");
}

void TClientDataSet::AddIndex(std::string name, std::string fields, TIndexOptions options, std::string desc) {
  IndexDefs.push_back(TIndexDef{std::move(name), std::move(fields), options, std::move(desc)});
}

TField& TClientDataSet::AddField(std::string name, FieldType type, int size, FieldKind kind) {
  if (FindField(name)) Error("Duplicate field name '" + name + "'");
  if (kind == FieldKind::Data && Active()) Error("Cannot perform this operation on an open dataset");
  if (type == FieldType::Decimal && size == 0) size = 4;
  auto field = std::unique_ptr<TField>(new TField(this, name, type, size, kind));
  field->Name = Name + name;
  TField& ref = *field;
  fields_.push_back(std::move(field));
  if (kind == FieldKind::Calculated && Active()) {
    ref.calc_slot_ = static_cast<int>(calc_values_.size());
    calc_values_.push_back(Variant::Null());
  }
  return ref;
}

void TClientDataSet::RemoveField(TField& field) {
  if (field.Kind == FieldKind::Data && Active()) Error("Cannot perform this operation on an open dataset");
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.get() == &field; }),
                fields_.end());
}

TField* TClientDataSet::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (SameName(f->FieldName, name)) return f.get();
  return nullptr;
}

TField& TClientDataSet::FieldByName(std::string_view name) const {
  if (TField* f = FindField(name)) return *f;
  Error("Field '" + std::string(name) + "' not found");
}

void TClientDataSet::CreateFieldsFromDefs() {
  for (const TFieldDef& def : FieldDefs) {
    if (FindField(def.Name)) continue;
    const bool was_active = Active();
    TField* f;
    if (was_active) {
      // The columns are there already: a field over one of them joins the open dataset.
      auto field = std::unique_ptr<TField>(new TField(this, def.Name, def.DataType, def.Size, FieldKind::Data));
      field->Name = Name + def.Name;
      field->column_ = store_->ColumnIndex(def.Name);
      f = field.get();
      fields_.push_back(std::move(field));
    } else {
      f = &AddField(def.Name, def.DataType, def.Size);
    }
    f->Precision = def.Precision;
    f->Required = def.Required;
    f->Origin = def.Origin;
  }
}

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
  open_row_ = -1;
  Open();
}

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
    default_fields_ = true;
  }
  calc_values_.clear();
  for (auto& f : fields_) {
    if (f->Kind == FieldKind::Calculated) {
      f->calc_slot_ = static_cast<int>(calc_values_.size());
      calc_values_.push_back(Variant::Null());
    }
    if (f->Kind != FieldKind::Data) continue;
    const int col = store_->ColumnIndex(f->FieldName);
    if (col < 0) Error("Field '" + f->FieldName + "' not found");
    const FieldType stored = store_->defs()[col].type;
    if (TypeFamily(stored) != TypeFamily(f->DataType))
      Error(std::string("Type mismatch for field '") + f->FieldName + "', expecting: " + FieldTypeName(f->DataType) +
            " actual: " + FieldTypeName(stored));
    f->column_ = col;
    f->convert_ = stored != f->DataType;
    if (f->Origin.empty()) f->Origin = store_->defs()[col].origin;
  }
  buffer_.assign(store_->column_count(), Variant::Null());
  assigned_.assign(store_->column_count(), false);
}

void TClientDataSet::DropDefaultFields() {
  if (!default_fields_) return;
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const auto& f) { return f->default_; }),
                fields_.end());
  default_fields_ = false;
}

// ---- opening ---------------------------------------------------------------------------------

void TClientDataSet::Open() {
  if (Active()) return;
  if (store_) {
    FieldDefs.clear();
    for (const ColumnDef& d : store_->defs())
      FieldDefs.push_back(TFieldDef{d.name, d.type, d.size, d.precision, d.required, d.origin});
  }
  Fire(BeforeOpen, *this);
  if (!store_) {
    if (!Provider) Error("Missing data provider or data packet");
    TDataPacket packet = Provider->Fetch(*this);
    if (packet.Empty()) Error("Missing data provider or data packet");
    store_ = std::make_shared<detail::Store>(*packet.store_);
    open_row_ = -1;
    FieldDefs.clear();
    for (const ColumnDef& d : store_->defs())
      FieldDefs.push_back(TFieldDef{d.name, d.type, d.size, d.precision, d.required, d.origin});
  }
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
  RebuildView(open_row_);
  if (open_row_ < 0) cur_ = 0;
  open_row_ = -1;
  bof_ = true;
  eof_ = view_.empty();
  CalculateFields();
  Notify(deStateChange);
  Fire(AfterOpen, *this);
  Fire(AfterScroll, *this);
}

void TClientDataSet::Close() {
  if (!Active()) {
    store_.reset();
    return;
  }
  Fire(BeforeClose, *this);
  state_ = dsInactive;
  modified_ = false;
  store_.reset();
  view_.clear();
  filter_expr_.reset();
  cur_ = 0;
  eof_ = bof_ = true;
  DropDefaultFields();
  Notify(deStateChange);
  Fire(AfterClose, *this);
}

TDataPacket TClientDataSet::Data() const {
  TDataPacket p;
  if (!store_ || !Active()) return p;
  p.store_ = std::make_shared<detail::Store>(*store_);
  p.current_row_ = const_cast<TClientDataSet*>(this)->CurrentRow();
  return p;
}

void TClientDataSet::SetData(const TDataPacket& packet) {
  Close();
  if (packet.Empty()) return;
  store_ = std::make_shared<detail::Store>(*packet.store_);
  open_row_ = packet.current_row_;
  Open();
}

void TClientDataSet::CloneCursor(TClientDataSet& source) {
  source.CheckActive();
  Close();
  store_ = source.store_;
  open_row_ = source.CurrentRow();
  Open();
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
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
  const int64_t row = CurrentRow();
  if (Provider) {
    TDataPacket packet = Provider->Fetch(*this);
    if (!packet.Empty()) {
      store_ = std::make_shared<detail::Store>(*packet.store_);
      BindFields(false);
      CompileFilter();
    }
  }
  RebuildView(row);
  CalculateFields();
  Notify(deDataSetChange);
}

// ---- view ------------------------------------------------------------------------------------

bool TClientDataSet::RowVisible(uint32_t row) const {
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

bool TClientDataSet::RowLess(uint32_t a, uint32_t b) const {
  for (const SortKey& k : sort_keys_) {
    int c = store_->column(k.column).Compare(a, b, k.case_insensitive);
    if (c != 0) return k.descending ? c > 0 : c < 0;
  }
  return false;
}

void TClientDataSet::SortView() {
  if (sort_keys_.empty()) return;
  std::stable_sort(view_.begin(), view_.end(), [this](uint32_t a, uint32_t b) { return RowLess(a, b); });
}

size_t TClientDataSet::SortedPosition(uint32_t row) const {
  return static_cast<size_t>(std::upper_bound(view_.begin(), view_.end(), row,
                                              [this](uint32_t a, uint32_t b) { return RowLess(a, b); }) -
                             view_.begin());
}

void TClientDataSet::RebuildView(int64_t keep_row) {
  view_.clear();
  const auto& natural = store_->natural();
  view_.reserve(natural.size());
  const bool plain = !filtered_;
  for (uint32_t r : natural)
    if (plain ? !store_->IsDeleted(r) : RowVisible(r)) view_.push_back(r);
  SortView();
  view_version_ = store_->version();
  if (keep_row >= 0) {
    auto it = std::find(view_.begin(), view_.end(), static_cast<uint32_t>(keep_row));
    if (it != view_.end()) {
      cur_ = it - view_.begin();
      eof_ = bof_ = false;
      return;
    }
  }
  if (cur_ >= static_cast<long>(view_.size())) cur_ = static_cast<long>(view_.size()) - 1;
  if (cur_ < 0) cur_ = 0;
  eof_ = bof_ = view_.empty();
}

void TClientDataSet::SyncView() {
  if (store_ && view_version_ != store_->version()) RebuildView(CurrentRow());
}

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
    if (SameName(d.Name, index_name_)) def = &d;
  if (!def) Error("Index '" + index_name_ + "' not found");
  const auto desc = SplitNames(def->DescFields);
  for (const std::string& name : SplitNames(def->Fields)) {
    TField& f = FieldByName(name);
    if (f.Kind != FieldKind::Data) Error("Field '" + name + "' not found");
    bool descending = def->Options & ixDescending;
    for (const auto& d : desc) descending |= SameName(d, name);
    sort_keys_.push_back(SortKey{f.column_, descending, static_cast<bool>(def->Options & ixCaseInsensitive)});
  }
}

void TClientDataSet::CompileFilter() {
  filter_expr_.reset();
  if (!filtered_ || !Active()) return;
  std::string_view text = filter_;
  if (text.find_first_not_of(' ') == std::string_view::npos) return;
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

int64_t TClientDataSet::CurrentRow() const {
  if (!store_ || state_ == dsInsert || view_.empty() || cur_ < 0 || cur_ >= static_cast<long>(view_.size()))
    return -1;
  return view_[cur_];
}

void TClientDataSet::SetIndexFieldNames(std::string_view fields) { ChangeIndex(std::string(fields), ""); }

void TClientDataSet::SetIndexName(std::string_view name) { ChangeIndex("", std::string(name)); }

// An index that cannot be resolved is refused and the previous one stays.
void TClientDataSet::ChangeIndex(std::string fields, std::string name) {
  const std::string old_fields = index_field_names_, old_name = index_name_;
  index_field_names_ = std::move(fields);
  index_name_ = std::move(name);
  if (!Active()) return;
  CheckBrowseMode();
  try {
    ResolveIndex();
  } catch (...) {
    index_field_names_ = old_fields;
    index_name_ = old_name;
    ResolveIndex();
    throw;
  }
  RebuildView(CurrentRow());
  Notify(deDataSetChange);
}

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

void TClientDataSet::SetFilterOptions(TFilterOptions options) {
  filter_options_ = options;
  if (!Active() || !filtered_) return;
  CheckBrowseMode();
  RebuildView(-1);
  Notify(deDataSetChange);
  First();
}

// ---- navigation ------------------------------------------------------------------------------

bool TClientDataSet::IsEmpty() const { return !Active() || view_.empty(); }

int TClientDataSet::RecordCount() const {
  const_cast<TClientDataSet*>(this)->SyncView();
  return Active() ? static_cast<int>(view_.size()) : 0;
}

int TClientDataSet::RecNo() const {
  if (!Active() || state_ == dsInsert) return -1;
  const_cast<TClientDataSet*>(this)->SyncView();
  return view_.empty() ? 0 : static_cast<int>(cur_) + 1;
}

void TClientDataSet::ScrollTo(long position) {
  Fire(BeforeScroll, *this);
  SyncView();
  MoveTo(position);
  CalculateFields();
  Notify(deScroll);
  Fire(AfterScroll, *this);
}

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
    if (moved < distance) eof_ = true;
    cur_ = target;
  } else if (distance < 0) {
    eof_ = false;
    const long target = std::max<long>(cur_ + distance, 0);
    moved = static_cast<int>(target - cur_);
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

void TClientDataSet::SetRecNo(int rec_no) {
  CheckActive();
  CheckBrowseMode();
  SyncView();
  if (rec_no < 1 || rec_no > static_cast<int>(view_.size())) Error("Record not found");
  ScrollTo(rec_no - 1);
}

TBookmark TClientDataSet::GetBookmark() const { return TBookmark{CurrentRow()}; }

bool TClientDataSet::BookmarkValid(const TBookmark& b) const {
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

std::vector<int> TClientDataSet::KeyColumns(std::string_view key_fields) const {
  std::vector<int> cols;
  for (const std::string& name : SplitNames(key_fields)) {
    const TField& f = FieldByName(name);
    if (f.Kind != FieldKind::Data) Error("Field '" + name + "' not found");
    cols.push_back(f.column_);
  }
  return cols;
}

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
      if (sort_keys_[k].descending) c = -c;
      if (c != 0) return c;
    }
    return 0;
  };
  auto it = std::partition_point(view_.begin(), view_.end(), [&](uint32_t row) { return compare(row) < 0; });
  if (it == view_.end() || compare(*it) != 0) return false;
  ScrollTo(static_cast<long>(it - view_.begin()));
  return true;
}

void TClientDataSet::PeekRecord(int rec_no, const std::function<void()>& read) {
  CheckActive();
  SyncView();
  if (rec_no < 1 || rec_no > static_cast<int>(view_.size())) Error("Record not found");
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
  if (!calc_values_.empty()) {
    ClearCalcValues();
    if (OnCalcFields && !in_calc_) {
      CalcGuard guard(in_calc_);
      OnCalcFields(*this);
    }
  }
  read();
}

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
    if (match) return result.Kind == FieldKind::Data ? store_->Value(row, result.column_) : Variant::Null();
  }
  return Variant::Null();
}

// ---- editing ---------------------------------------------------------------------------------

void TClientDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (modified_) Post();
  else Cancel();
}

void TClientDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  SyncView();
  if (view_.empty()) {
    Insert();
    return;
  }
  Fire(BeforeEdit, *this);
  edit_row_ = view_[cur_];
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
  saved_cur_ = cur_;
  append_ = append || view_.empty();
  insert_position_ = -1;
  if (!append_) {
    const auto& natural = store_->natural();
    auto it = std::find(natural.begin(), natural.end(), view_[cur_]);
    insert_position_ = it - natural.begin();
  }
  buffer_.assign(store_->column_count(), Variant::Null());
  assigned_.assign(store_->column_count(), false);
  for (auto& f : fields_) {
    if (f->Kind != FieldKind::Data || f->DefaultExpression.empty()) continue;
    auto expr = Expression::Parse(f->DefaultExpression, store_.get(), [](std::string_view) { return -1; });
    const ColumnDef& d = store_->defs()[f->column_];
    buffer_[f->column_] = ConvertToFieldType(expr->Evaluate(Expression::Context{}), d.type, d.size);
    assigned_[f->column_] = true;
  }
  state_ = dsInsert;
  eof_ = bof_ = false;
  ClearCalcValues();
  try {
    Fire(OnNewRecord, *this);
  } catch (...) {
    state_ = dsBrowse;
    modified_ = false;
    MoveTo(saved_cur_);
    throw;
  }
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
  for (auto& f : fields_) {
    if (f->Kind != FieldKind::Data) continue;
    if (f->Required && !f->ReadOnly && buffer_[f->column_].IsNull())
      throw EDatabaseError("Field '" + f->DisplayName() + "' must have a value");
  }
  for (auto& f : fields_) {
    if (f->Kind != FieldKind::Data || f->CustomConstraint.empty()) continue;
    if (!f->constraint_ || f->parsed_constraint_ != f->CustomConstraint) {
      auto resolve = [this](std::string_view name) -> int {
        if (SameName(name, "VALUE")) return Expression::kValueSlot;
        const TField* other = FindField(name);
        return other && other->Kind == FieldKind::Data ? other->column_ : -1;
      };
      f->constraint_ = Expression::Parse(f->CustomConstraint, store_.get(), resolve);
      f->parsed_constraint_ = f->CustomConstraint;
    }
    Expression::Context ctx;
    ctx.store = store_.get();
    ctx.buffer = &buffer_;
    ctx.value = &buffer_[f->column_];
    if (!f->constraint_->Matches(ctx))
      throw EDatabaseError(f->ConstraintErrorMessage.empty() ? "Record or field constraint failed."
                                                             : f->ConstraintErrorMessage);
  }
}

void TClientDataSet::InternalPost() {
  CheckConstraints();
  if (view_version_ != store_->version()) RebuildView(state_ == dsEdit ? static_cast<int64_t>(edit_row_) : -1);
  if (state_ == dsInsert) {
    const uint32_t row = store_->AddRow(buffer_, append_ ? -1 : insert_position_);
    store_->LogInsert(row, assigned_);
    if (RowVisible(row)) {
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
    if (std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end()) {
      std::vector<Variant> before = store_->RowValues(row);
      store_->WriteRow(row, buffer_);
      store_->LogModify(row, std::move(before), assigned_);
      bool key_changed = false;
      for (const auto& k : sort_keys_) key_changed |= assigned_[k.column];
      const bool visible = RowVisible(row);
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
  view_version_ = store_->version();
  state_ = dsBrowse;
  modified_ = false;
  CalculateFields();
}

void TClientDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  Fire(BeforeCancel, *this);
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

void TClientDataSet::SetFieldValue(TField& field, const Variant& value) {
  CheckActive();
  if (field.Kind == FieldKind::Aggregate) throw EDatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
  if (field.Kind == FieldKind::Calculated) {
    if (!in_calc_ && state_ != dsEdit && state_ != dsInsert) Error("Dataset not in edit or insert mode");
    calc_values_[field.calc_slot_] = ConvertToFieldType(value, field.DataType, field.Size);
    if (!in_calc_ && field.OnChange) field.OnChange(field);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) Error("Dataset not in edit or insert mode");
  if (field.ReadOnly) throw EDatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
  const ColumnDef& d = store_->defs()[field.column_];
  Variant converted = ConvertToFieldType(value, field.DataType, field.Size);
  if (field.convert_) converted = ConvertToFieldType(converted, d.type, d.size);
  Variant previous = std::move(buffer_[field.column_]);
  buffer_[field.column_] = std::move(converted);
  if (field.OnValidate) {
    try {
      field.OnValidate(field);
    } catch (...) {
      buffer_[field.column_] = std::move(previous);
      throw;
    }
  }
  assigned_[field.column_] = true;
  modified_ = true;
  FieldChanged(field);
}

void TClientDataSet::FieldChanged(TField& field) {
  if (AutoCalcFields) CalculateFields();
  Notify(deFieldChange, &field);
  if (field.OnChange) field.OnChange(field);
}

int TClientDataSet::AddDataLink(DataLink link) {
  links_.emplace_back(next_link_, std::move(link));
  return next_link_++;
}

void TClientDataSet::RemoveDataLink(int id) {
  links_.erase(std::remove_if(links_.begin(), links_.end(), [id](const auto& l) { return l.first == id; }),
               links_.end());
}

void TClientDataSet::EnableControls() {
  if (controls_disabled_ == 0) return;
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
  if (!c) return store_->Value(static_cast<uint32_t>(row), field.column_);
  if (c->kind == UpdateKind::Insert) return Variant::Null();
  return store_->Original(*c)[field.column_];
}

// ---- change log ------------------------------------------------------------------------------

int TClientDataSet::ChangeCount() const { return store_ ? store_->ChangeCount() : 0; }

TUpdateStatus TClientDataSet::UpdateStatus() const {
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
    if (!c.live || store_->ChangeOf(c.row) != &c) continue;
    TDeltaRow d{c.kind, TBookmark{c.row}, {}, {}};
    if (c.kind == UpdateKind::Insert) d.OldValues.assign(n, Variant());
    else d.OldValues = store_->Original(c);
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
  CheckBrowseMode();
  Fire(BeforeApplyUpdates, *this);
  if (!Provider) Error("Missing data provider or data packet");
  TApplyResult result = Provider->ApplyUpdates(*this, max_errors);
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
  SyncView();
  const ColumnDef& d = store_->defs()[col];
  const auto r = static_cast<uint32_t>(row.row);
  store_->WriteValue(r, col, ConvertToFieldType(value, d.type, d.size));
  store_->SetAssigned(r, col);
  bool is_key = false;
  for (const auto& k : sort_keys_) is_key |= k.column == col;
  if (is_key) RebuildView(CurrentRow());
  else view_version_ = store_->version();
  Notify(deDataSetChange);
}

void TClientDataSet::MergeChangeLog() {
  CheckActive();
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
