/*
 * Keeps a dataset's rows column by column and logs pending changes against them so that they can
 * be accepted or undone. Values pass through the type conversion first; a column then packs each
 * one as a 64-bit integer, a double or a slice of a shared text buffer, with nulls in a bitmap. A
 * row id indexes the columns, the deleted flags and the row-to-change table alike, so these grow
 * together and ids never move. Callers write a row and log the change as separate steps. Merging
 * and reverting both unlink changes from their rows and finish in the same compaction, which drops
 * settled deleted rows from the natural order.
 */
#include "platform/data/store.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/base/charset.h"

namespace orv::data {

namespace {
constexpr int64_t kTicksPerDay = int64_t{86400} * orv::Time::kTicksPerSecond;

// A stamp becomes one integer, days times ticks per day plus the ticks of the day, so comparing
// two integers orders stamps by date and then by time.
int64_t PackStamp(const orv::DateTime& t) { return int64_t{t.date.Days()} * kTicksPerDay + t.time.Ticks(); }
orv::DateTime UnpackStamp(int64_t v) {
  int64_t days = v / kTicksPerDay, ticks = v % kTicksPerDay;
  // Division truncates toward zero, so a stamp before day 0 leaves a negative remainder. For
  // example -1 gives day 0 and tick -1, which becomes the last tick of day -1.
  if (ticks < 0) {
    ticks += kTicksPerDay;
    --days;
  }
  return orv::DateTime{orv::Date::FromDays(static_cast<int32_t>(days)),
                       orv::Time::FromTicks(static_cast<int32_t>(ticks))};
}
template <typename T>
int Sign(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }
}  // namespace

void ConvertInPlace(Variant& v, FieldType type, int size) {
  using K = Variant::Kind;
  const K kind = v.kind();
  if (kind == K::Null) return;
  // A column knows only values and null; whether a field was assigned is kept apart, in the change
  // log's bits.
  if (kind == K::Unassigned) {
    v.SetNull();
    return;
  }
  // Blank text is no number, date or time: it stands for null.
  auto blank = [&] { return kind == K::String && IsBlank(v.StringRef()); };
  switch (type) {
    case FieldType::String: {
      if (kind != K::String) v = Variant(v.AsString());
      std::string& s = v.StringRef();
      // The size counts characters, not bytes. UTF-8 text never has more characters than bytes, so
      // the cheap byte test spares most short strings the count. With size 3, "ação" has 6 bytes
      // and 4 characters and is cut to "açã".
      if (size > 0 && s.size() > static_cast<size_t>(size) && orv::Utf8Length(s) > static_cast<size_t>(size))
        s = orv::Utf8Left(s, static_cast<size_t>(size));
      return;
    }
    case FieldType::Memo:
    case FieldType::Blob:
      if (kind != K::String) v = Variant(v.AsString());
      return;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
      if (kind == K::Int) return;
      v = blank() ? Variant::Null() : Variant(v.AsInt64());
      return;
    case FieldType::Boolean:
      if (kind != K::Bool) v = Variant(v.AsBool());
      return;
    case FieldType::Float:
      if (kind == K::Float) return;
      v = blank() ? Variant::Null() : Variant(v.AsDouble());
      return;
    case FieldType::Decimal: {
      if (blank()) {
        v.SetNull();
        return;
      }
      orv::Decimal d = v.AsDecimal();
      // A decimal is rebuilt only when its scale differs from the field's, so one already in form
      // is left untouched.
      if (kind != K::Decimal || d.Scale() != size) v = Variant(d.Rescale(size));
      return;
    }
    case FieldType::Date:
      if (kind == K::Date) return;
      v = blank() ? Variant::Null() : Variant(v.AsDate());
      return;
    case FieldType::Time:
      if (kind == K::Time) return;
      v = blank() ? Variant::Null() : Variant(v.AsTime());
      return;
    case FieldType::DateTime:
      if (kind == K::DateTime) return;
      v = blank() ? Variant::Null() : Variant(v.AsDateTime());
      return;
  }
}

Variant ConvertToFieldType(Variant v, FieldType type, int size) {
  ConvertInPlace(v, type, size);
  return v;
}

namespace detail {

// Only decimals use the size, as their scale; the length limit of a string is applied during
// conversion, not here.
Column::Column(FieldType type, int size) : type_(type), scale_(type == FieldType::Decimal ? size : 0) {}

// Each word holds the flags of 64 rows: row 70 is bit 6 of word 1. The word must already exist,
// which Append sees to.
void Column::SetNull(uint32_t row, bool null) {
  const uint64_t bit = uint64_t{1} << (row & 63);
  if (null) nulls_[row >> 6] |= bit;
  else nulls_[row >> 6] &= ~bit;
}

// Compaction waits until garbage passes 1 MiB and half of the buffer, so its cost is spread over
// many writes. Slots hold 32-bit offsets, which is why the buffer may not outgrow UINT32_MAX; near
// that limit one more compaction is tried before giving up. Any call may move the bytes, so a view
// obtained from Text must not be kept across a write.
Column::Slot Column::StoreText(const std::string& s) {
  if (garbage_ > (1u << 20) && garbage_ > arena_.size() / 2) CompactText();
  if (arena_.size() + s.size() > UINT32_MAX) {
    CompactText();
    if (arena_.size() + s.size() > UINT32_MAX) throw EDatabaseError("Text storage of the dataset is full");
  }
  const Slot slot{static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(s.size())};
  arena_.append(s);
  return slot;
}

// Reached only for types that are neither text nor float. A decimal is stored as units of the
// column's scale: at scale 2, 12.5 becomes 1250, so all cells of the column compare as plain
// integers.
int64_t Column::Encode(const Variant& v) const {
  switch (type_) {
    case FieldType::Decimal: {
      const orv::Decimal d = v.AsDecimal();
      return d.Scale() == scale_ ? d.Unscaled() : d.Rescale(scale_).Unscaled();
    }
    case FieldType::Date: return v.AsDate().Days();
    case FieldType::Time: return v.AsTime().Ticks();
    case FieldType::DateTime: return PackStamp(v.AsDateTime());
    case FieldType::Boolean: return v.AsBool() ? 1 : 0;
    default: return v.AsInt64();
  }
}

void Column::Append(const Variant& v) {
  const bool null = v.IsNull();
  // The value is taken before the row exists, so that a refused text leaves the column as it was.
  if (IsTextType(type_)) text_.push_back(null ? Slot{0, 0} : StoreText(v.StringRef()));
  else if (type_ == FieldType::Float) f64_.push_back(null ? 0 : v.AsDouble());
  else i64_.push_back(null ? 0 : Encode(v));
  const uint32_t row = static_cast<uint32_t>(rows_++);
  // Every 64th row opens a new, zeroed word, so the last word is the one that holds this row's
  // bit.
  if ((row & 63) == 0) nulls_.push_back(0);
  if (null) nulls_.back() |= uint64_t{1} << (row & 63);
}

void Column::Set(uint32_t row, const Variant& v) {
  const bool null = v.IsNull();
  if (IsTextType(type_)) {
    // The new text is stored before the old slot is counted as garbage. A compaction inside
    // StoreText still copies the old bytes and resets the count, so counting them earlier would
    // lose them; and if storing throws, the cell keeps its old text.
    const Slot slot = null ? Slot{0, 0} : StoreText(v.StringRef());
    garbage_ += text_[row].length;
    text_[row] = slot;
  } else if (type_ == FieldType::Float) {
    f64_[row] = null ? 0 : v.AsDouble();
  } else {
    i64_[row] = null ? 0 : Encode(v);
  }
  SetNull(row, null);
}

// Copies the bytes each slot still refers to, in row order, and repoints the slots. Null cells
// have length 0 and copy nothing. Cells of deleted rows are kept too, since a revert may need
// them.
void Column::CompactText() {
  std::string packed;
  packed.reserve(arena_.size() - garbage_);
  for (Slot& slot : text_) {
    const uint32_t offset = static_cast<uint32_t>(packed.size());
    packed.append(arena_, slot.offset, slot.length);
    slot.offset = offset;
  }
  arena_.swap(packed);
  garbage_ = 0;
}

Variant Column::Get(uint32_t row) const {
  if (IsNull(row)) return Variant::Null();
  switch (type_) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: return Variant(Text(row));
    case FieldType::Float: return Variant(f64_[row]);
    case FieldType::Decimal: return Variant(orv::Decimal::FromUnscaled(i64_[row], scale_));
    case FieldType::Date: return Variant(orv::Date::FromDays(static_cast<int32_t>(i64_[row])));
    case FieldType::Time: return Variant(orv::Time::FromTicks(static_cast<int32_t>(i64_[row])));
    case FieldType::DateTime: return Variant(UnpackStamp(i64_[row]));
    case FieldType::Boolean: return Variant(i64_[row] != 0);
    default: return Variant(i64_[row]);
  }
}

// Deleted rows count as well, because a column does not know which rows are deleted.
bool Column::HasNulls() const {
  for (uint64_t word : nulls_)
    if (word) return true;
  return false;
}

int Column::CompareValue(uint32_t row, const Variant& v, bool ci, bool partial) const {
  const bool na = IsNull(row), nb = v.IsNull();
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  if (IsTextType(type_)) {
    std::string_view cell = Text(row);
    const std::string& s = v.StringRef();
    // For a prefix match the cell is cut to the byte length of the searched text, so "Marina"
    // against "Mar" compares as equal, while a shorter cell is compared whole.
    if (partial && cell.size() > s.size()) cell = cell.substr(0, s.size());
    return ci ? CompareTextCaseInsensitive(cell, s) : CompareText(cell, s);
  }
  if (type_ == FieldType::Float) return Sign(f64_[row], v.AsDouble());
  int64_t x;
  switch (type_) {
    // The raw units mean nothing without their scale, so the cell is turned back into a decimal
    // before it meets a value that carries its own scale.
    case FieldType::Decimal: return orv::Decimal::FromUnscaled(i64_[row], scale_).Compare(v.AsDecimal());
    case FieldType::Date: x = v.AsDate().Days(); break;
    case FieldType::Time: x = v.AsTime().Ticks(); break;
    case FieldType::DateTime: x = PackStamp(v.AsDateTime()); break;
    default: x = v.AsInt64(); break;
  }
  return Sign(i64_[row], x);
}

size_t Column::MemoryBytes() const {
  return i64_.capacity() * 8 + f64_.capacity() * 8 + text_.capacity() * sizeof(Slot) + arena_.capacity() +
         nulls_.capacity() * 8;
}

bool Column::operator==(const Column& o) const {
  if (type_ != o.type_ || scale_ != o.scale_ || rows_ != o.rows_ || nulls_ != o.nulls_ || i64_ != o.i64_)
    return false;
  if (f64_.size() != o.f64_.size()) return false;
  for (size_t i = 0; i < f64_.size(); ++i)
    if (f64_[i] != o.f64_[i] && !(IsNull(i) && o.IsNull(i))) return false;
  // Texts are compared by content, since equal cells may lie at different offsets after different
  // rewrites. The type and row count checked above ensure that both columns have a slot for each
  // index.
  for (uint32_t i = 0; i < text_.size(); ++i)
    if (Text(i) != o.Text(i)) return false;
  return text_.size() == o.text_.size();
}

Store::Store(std::vector<ColumnDef> defs) : defs_(std::move(defs)) {
  columns_.reserve(defs_.size());
  for (const auto& d : defs_) columns_.emplace_back(d.type, d.size);
  // Number of 64-bit words that hold one assigned bit per column: 64 columns take 1 word, 65 take
  // 2. Even a store without columns gets one word.
  words_ = std::max<size_t>(1, (defs_.size() + 63) / 64);
}

int Store::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (SameText(defs_[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::vector<Variant> Store::RowValues(uint32_t row) const {
  std::vector<Variant> out;
  out.reserve(columns_.size());
  for (const auto& c : columns_) out.push_back(c.Get(row));
  return out;
}

// The new id is the count of physical rows, deleted ones included. Missing values become null, and
// a position that is negative or past the end appends to the natural order. Nothing is logged
// here; a pending insert also needs LogInsert with the returned id.
uint32_t Store::AddRow(const std::vector<Variant>& values, long at) {
  const uint32_t row = static_cast<uint32_t>(deleted_.size());
  static const Variant kNull = Variant::Null();
  for (size_t i = 0; i < columns_.size(); ++i) columns_[i].Append(i < values.size() ? values[i] : kNull);
  deleted_.push_back(0);
  change_of_row_.push_back(-1);
  if (at < 0 || static_cast<size_t>(at) >= natural_.size()) natural_.push_back(row);
  else natural_.insert(natural_.begin() + at, row);
  ++version_;
  return row;
}

// Columns beyond the given values keep what they hold. The old values are overwritten, so a caller
// that logs the change must take them with RowValues beforehand.
void Store::WriteRow(uint32_t row, const std::vector<Variant>& values) {
  for (size_t i = 0; i < columns_.size() && i < values.size(); ++i) columns_[i].Set(row, values[i]);
  ++version_;
}

void Store::WriteValue(uint32_t row, size_t col, const Variant& value) {
  columns_[col].Set(row, value);
  ++version_;
}

void Store::MarkDeleted(uint32_t row, bool deleted) {
  deleted_[row] = deleted ? 1 : 0;
  ++version_;
}

// The pointer leads into the log vector, so it holds only until the next change is logged or the
// store is compacted.
const Change* Store::ChangeOf(uint32_t row) const {
  const int32_t c = change_of_row_[row];
  return c < 0 ? nullptr : &changes_[c];
}

bool Store::Assigned(const Change& c, size_t col) const {
  const size_t index = static_cast<size_t>(&c - changes_.data());
  // The change's index is worked out from its address, so `c` must be a reference into changes(),
  // not a copy.
  return (assigned_[index * words_ + col / 64] >> (col % 64)) & 1;
}

// Without a pending change this does nothing, so the change has to be logged first.
void Store::SetAssigned(uint32_t row, size_t col) {
  const int32_t c = change_of_row_[row];
  if (c >= 0) assigned_[static_cast<size_t>(c) * words_ + col / 64] |= uint64_t{1} << (col % 64);
}

// The row must already be added and have no pending change. It has no original values, hence the
// index -1, which must not be passed to Original.
void Store::LogInsert(uint32_t row, const std::vector<bool>& assigned) {
  change_of_row_[row] = static_cast<int32_t>(changes_.size());
  changes_.push_back(Change{row, UpdateKind::Insert, true, -1});
  const size_t first = assigned_.size();
  assigned_.resize(first + words_, 0);
  uint64_t* bits = assigned_.data() + first;
  for (size_t i = 0; i < assigned.size(); ++i)
    if (assigned[i]) bits[i / 64] |= uint64_t{1} << (i % 64);
  ++live_changes_;
}

// Only the first change of a row keeps `before`; later ones just add assigned bits. Changing a
// field from A to B and then to C therefore still reverts to A, and an inserted row that is edited
// stays an insert.
void Store::LogModify(uint32_t row, std::vector<Variant> before, const std::vector<bool>& assigned) {
  if (change_of_row_[row] < 0) {
    change_of_row_[row] = static_cast<int32_t>(changes_.size());
    changes_.push_back(Change{row, UpdateKind::Modify, true, static_cast<int32_t>(originals_.size())});
    originals_.push_back(std::move(before));
    assigned_.resize(assigned_.size() + words_, 0);
    ++live_changes_;
  }
  for (size_t i = 0; i < assigned.size(); ++i)
    if (assigned[i]) SetAssigned(row, i);
}

void Store::LogDelete(uint32_t row) {
  const int32_t c = change_of_row_[row];
  if (c < 0) {
    change_of_row_[row] = static_cast<int32_t>(changes_.size());
    changes_.push_back(Change{row, UpdateKind::Delete, true, static_cast<int32_t>(originals_.size())});
    originals_.push_back(RowValues(row));
    assigned_.resize(assigned_.size() + words_, 0);
    ++live_changes_;
  } else if (changes_[c].kind == UpdateKind::Insert) {
    // A row inserted and deleted before any apply leaves no trace.
    changes_[c].live = false;
    change_of_row_[row] = -1;
    --live_changes_;
  } else {
    // A row modified and then deleted keeps its one entry and its original values from before the
    // modification.
    changes_[c].kind = UpdateKind::Delete;
  }
  MarkDeleted(row, true);
}

// The log is freed only when no live change remains, since rows refer to it by index; swapping
// with empty vectors also returns the memory. Deleted rows leave the natural order once they have
// no pending change, while a pending delete keeps its place so that a revert restores it there.
// The cells stay in the columns, which keeps row ids valid.
void Store::Compact() {
  if (live_changes_ == 0) {
    std::vector<Change>().swap(changes_);
    std::vector<uint64_t>().swap(assigned_);
    std::vector<std::vector<Variant>>().swap(originals_);
  }
  natural_.erase(std::remove_if(natural_.begin(), natural_.end(),
                                [&](uint32_t r) { return deleted_[r] && change_of_row_[r] < 0; }),
                 natural_.end());
  ++version_;
}

void Store::Merge() {
  for (const Change& c : changes_) change_of_row_[c.row] = -1;
  live_changes_ = 0;
  Compact();
}

void Store::MergeRows(const std::vector<uint32_t>& rows) {
  for (uint32_t r : rows) {
    const int32_t c = change_of_row_[r];
    // Covers rows without a change and ids listed twice, so the live count drops once per change.
    if (c < 0) continue;
    changes_[c].live = false;
    change_of_row_[r] = -1;
    --live_changes_;
  }
  Compact();
}

void Store::Revert(uint32_t row) {
  const int32_t c = change_of_row_[row];
  if (c < 0) return;
  Change& ch = changes_[c];
  if (ch.kind == UpdateKind::Insert) {
    MarkDeleted(row, true);
  } else {
    // The original predates every logged edit, so this undoes a modification and a later delete
    // together.
    WriteRow(row, originals_[ch.original]);
    MarkDeleted(row, false);
  }
  ch.live = false;
  change_of_row_[row] = -1;
  --live_changes_;
  // Comes last because it may free the log that `ch` refers to.
  Compact();
}

void Store::RevertAll() {
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    // Dead entries are passed over: their row was settled earlier and may since have a newer
    // change of its own.
    if (!it->live || change_of_row_[it->row] < 0) continue;
    if (it->kind == UpdateKind::Insert) {
      MarkDeleted(it->row, true);
    } else {
      WriteRow(it->row, originals_[it->original]);
      MarkDeleted(it->row, false);
    }
    change_of_row_[it->row] = -1;
  }
  // With the count at zero, Compact discards the whole log, so the live flags need no update.
  live_changes_ = 0;
  Compact();
}

// Counts vector capacities, so reserved room is included and deleting rows does not lower the
// figure.
size_t Store::MemoryBytes() const {
  size_t n = deleted_.capacity() + natural_.capacity() * 4 + change_of_row_.capacity() * 4 +
             changes_.capacity() * sizeof(Change) + assigned_.capacity() * 8;
  for (const auto& c : columns_) n += c.MemoryBytes();
  for (const auto& o : originals_) n += o.capacity() * sizeof(Variant);
  return n;
}

// Compares physical state, including deleted rows, natural order and dead log entries. The version
// is left out, so stores that reached the same state through a different number of edits can be
// equal.
bool Store::operator==(const Store& o) const {
  if (defs_ != o.defs_ || !(columns_ == o.columns_) || deleted_ != o.deleted_ || natural_ != o.natural_ ||
      change_of_row_ != o.change_of_row_ || live_changes_ != o.live_changes_ || assigned_ != o.assigned_ ||
      originals_ != o.originals_ || changes_.size() != o.changes_.size())
    return false;
  for (size_t i = 0; i < changes_.size(); ++i) {
    const Change &a = changes_[i], &b = o.changes_[i];
    if (a.row != b.row || a.kind != b.kind || a.live != b.live || a.original != b.original) return false;
  }
  return true;
}

}  // namespace detail
}  // namespace orv::data
