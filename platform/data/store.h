// Row storage shared by a client dataset and its clone cursors: one column per field, rows
// addressed by a stable id, deleted rows kept until the change log is merged, and the change log.
// Internal to platform/data; business code goes through TClientDataSet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/collate.h"
#include "platform/data/variant.h"

namespace orv::data {

enum class UpdateKind : uint8_t { Modify, Insert, Delete };

// What a column holds, as a reader's query describes it.
struct ColumnDef {
  ColumnDef() = default;
  ColumnDef(std::string name_, FieldType type_, int size_ = 0, int precision_ = 0, std::string origin_ = "",
            bool required_ = false)
      : name(std::move(name_)), type(type_), size(size_), precision(precision_), origin(std::move(origin_)),
        required(required_) {}
  std::string name;
  FieldType type = FieldType::String;
  int size = 0;       // characters of a string, decimals of a decimal
  int precision = 0;  // digits of a decimal
  std::string origin; // "TABLE.COLUMN" when the reader knows it
  bool required = false;
  bool operator==(const ColumnDef&) const = default;
};

// The value `v` as the field type stores it: strings cut to their size, decimals at their scale.
// Null and unassigned give null. Throws EConvertError for text that is no value of the type.
Variant ConvertToFieldType(Variant v, FieldType type, int size);
// The same conversion in place: a value that already has the type's form is left as it is.
void ConvertInPlace(Variant& v, FieldType type, int size);

namespace detail {

class Column {
 public:
  Column(FieldType type, int size);
  FieldType type() const { return type_; }
  size_t rows() const { return rows_; }
  bool IsNull(uint32_t row) const { return (nulls_[row >> 6] >> (row & 63)) & 1; }
  bool HasNulls() const;
  // `v` must already be converted to the column's type (or be null).
  void Append(const Variant& v);
  void Set(uint32_t row, const Variant& v);
  Variant Get(uint32_t row) const;
  std::string_view Text(uint32_t row) const {
    const Slot& s = text_[row];
    return std::string_view(arena_.data() + s.offset, s.length);
  }
  int64_t Int(uint32_t row) const { return i64_[row]; }
  double Float(uint32_t row) const { return f64_[row]; }
  // Null sorts first. Text uses dictionary order, or case-insensitive order when asked.
  int Compare(uint32_t a, uint32_t b, bool case_insensitive) const {
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (IsTextType(type_))
      return case_insensitive ? CompareTextCaseInsensitive(Text(a), Text(b)) : CompareText(Text(a), Text(b));
    if (type_ == FieldType::Float) return f64_[a] < f64_[b] ? -1 : (f64_[b] < f64_[a] ? 1 : 0);
    return i64_[a] < i64_[b] ? -1 : (i64_[b] < i64_[a] ? 1 : 0);
  }
  // Against a value converted to the column's type; `partial` compares text prefixes.
  int CompareValue(uint32_t row, const Variant& v, bool case_insensitive, bool partial) const;
  size_t MemoryBytes() const;
  bool operator==(const Column& o) const;

 private:
  struct Slot {
    uint32_t offset;
    uint32_t length;
  };
  void SetNull(uint32_t row, bool null);
  // The slot of `s` appended to the text store.
  Slot StoreText(const std::string& s);
  // A non-text value as the column keeps it.
  int64_t Encode(const Variant& v) const;
  void CompactText();
  FieldType type_;
  int scale_ = 0;
  size_t rows_ = 0;
  std::vector<int64_t> i64_;  // integers, booleans, decimal units, dates, times, stamps
  std::vector<double> f64_;
  std::vector<Slot> text_;
  std::string arena_;  // text bytes; a rewritten cell appends, and the old bytes count as garbage
  size_t garbage_ = 0;
  std::vector<uint64_t> nulls_;
};

struct Change {
  uint32_t row;
  UpdateKind kind;
  bool live;          // false once an insert was deleted again or the row was reverted
  int32_t original;   // index into Store::originals, -1 for inserts
};

class Store {
 public:
  explicit Store(std::vector<ColumnDef> defs);

  const std::vector<ColumnDef>& defs() const { return defs_; }
  int ColumnIndex(std::string_view name) const;  // case-insensitive, -1 when absent
  size_t column_count() const { return columns_.size(); }
  const Column& column(size_t i) const { return columns_[i]; }
  size_t physical_rows() const { return deleted_.size(); }
  bool IsDeleted(uint32_t row) const { return deleted_[row] != 0; }
  const std::vector<uint32_t>& natural() const { return natural_; }
  uint64_t version() const { return version_; }

  std::vector<Variant> RowValues(uint32_t row) const;
  Variant Value(uint32_t row, size_t col) const { return columns_[col].Get(row); }

  // Appends a row with converted values; `at` is its place in the natural order (end when -1).
  uint32_t AddRow(const std::vector<Variant>& values, long at = -1);
  void WriteRow(uint32_t row, const std::vector<Variant>& values);
  void WriteValue(uint32_t row, size_t col, const Variant& value);
  void MarkDeleted(uint32_t row, bool deleted);

  // Change log.
  void LogInsert(uint32_t row, const std::vector<bool>& assigned);
  void LogModify(uint32_t row, std::vector<Variant> before, const std::vector<bool>& assigned);
  void LogDelete(uint32_t row);
  void SetAssigned(uint32_t row, size_t col);
  int ChangeCount() const { return live_changes_; }
  const std::vector<Change>& changes() const { return changes_; }
  const Change* ChangeOf(uint32_t row) const;
  bool Assigned(const Change& c, size_t col) const;
  const std::vector<Variant>& Original(const Change& c) const { return originals_[c.original]; }
  // Accepts every change (or those of `rows`); deleted rows leave the store for good.
  void Merge();
  void MergeRows(const std::vector<uint32_t>& rows);
  // Undoes one row's pending change, or all of them.
  void Revert(uint32_t row);
  void RevertAll();

  void Touch() { ++version_; }
  size_t MemoryBytes() const;
  bool operator==(const Store& o) const;

 private:
  void Compact();
  std::vector<ColumnDef> defs_;
  std::vector<Column> columns_;
  std::vector<uint8_t> deleted_;
  std::vector<uint32_t> natural_;  // every row, deleted ones too, in natural order
  std::vector<Change> changes_;
  std::vector<uint64_t> assigned_;  // words_ bits per change
  std::vector<std::vector<Variant>> originals_;
  std::vector<int32_t> change_of_row_;
  size_t words_ = 1;
  int live_changes_ = 0;
  uint64_t version_ = 0;
};

}  // namespace detail
}  // namespace orv::data
