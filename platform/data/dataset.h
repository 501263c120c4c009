// The client dataset: an in-memory table with a cursor, edit states, events, indexes, filters,
// calculated and aggregate fields, and a change log that a provider applies to the database.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/errors.h"
#include "platform/data/field.h"
#include "platform/data/store.h"
#include "platform/data/variant.h"

namespace orv::data {

class TClientDataSet;
class Expression;

enum class TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
using enum TDataSetState;

enum class TDataAction : uint8_t { daFail, daAbort, daRetry };
using enum TDataAction;

// What a data link (a grid, a bound control) is told.
enum class TDataEvent : uint8_t { deDataSetChange, deRecordChange, deFieldChange, deScroll, deStateChange };
using enum TDataEvent;

enum TLocateOption : uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = uint8_t;

enum TFilterOption : uint8_t { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = uint8_t;

enum TIndexOption : uint8_t { ixDescending = 1, ixCaseInsensitive = 2 };
using TIndexOptions = uint8_t;

enum class TUpdateStatus : uint8_t { usUnmodified, usModified, usInserted, usDeleted };
using enum TUpdateStatus;

struct TFieldDef {
  std::string Name;
  FieldType DataType = FieldType::String;
  int Size = 0;
  int Precision = 0;
  bool Required = false;
  std::string Origin{};
};

struct TIndexDef {
  std::string Name;
  std::string Fields;      // "A;B;C"
  TIndexOptions Options = 0;
  std::string DescFields;  // fields sorted descending when the whole index is not
};

// A stable reference to a row; survives sorting and filtering.
struct TBookmark {
  int64_t row = -1;
  bool Valid() const { return row >= 0; }
};

// One changed row, as a provider applies it. Values follow the dataset's columns (FieldDefs
// order). OldValues: the stored values before the change (unassigned for an insert). NewValues:
// the value assigned during the change, null included; unassigned when the field was not assigned
// (and for a delete).
struct TDeltaRow {
  UpdateKind Kind;
  TBookmark Row;
  std::vector<Variant> OldValues;
  std::vector<Variant> NewValues;
};

// The whole content of a dataset as a value: field definitions, rows and change log. Copies are
// cheap and independent of the dataset they came from.
class TDataPacket {
 public:
  TDataPacket() = default;
  bool Empty() const { return !store_; }
  const std::vector<ColumnDef>& Columns() const;
  // Builds a packet from a reader: duplicate names get "_1", "_2"... as query columns do.
  static TDataPacket FromColumns(std::vector<ColumnDef> columns);
  // An empty packet of the same columns, for another result of the same reader.
  TDataPacket EmptyCopy() const;
  // Appends a row of the packet being built (values converted to the column types).
  void AppendRow(const std::vector<Variant>& values);
  size_t RowCount() const;
  bool operator==(const TDataPacket& o) const;

 private:
  friend class TClientDataSet;
  friend std::string PacketToXml(const TDataPacket& packet);
  friend TDataPacket PacketFromXml(std::string_view xml);
  std::shared_ptr<detail::Store> store_;
  int64_t current_row_ = -1;
};

// What a provider reports after applying: failed rows and the rows it wrote.
struct TApplyResult {
  int ErrorCount = 0;
  std::vector<TBookmark> Applied;
};

// Reads and writes a client dataset's rows in the database.
class TDataSetProvider {
 public:
  virtual ~TDataSetProvider() = default;
  // The rows of the dataset's command text and parameters (called by Open and Refresh).
  virtual TDataPacket Fetch(TClientDataSet& dataset) = 0;
  // Applies the dataset's change log; stops after `max_errors` failures (-1: no limit).
  virtual TApplyResult ApplyUpdates(TClientDataSet& dataset, int max_errors) = 0;
};

struct TParam {
  std::string Name;
  Variant Value;
};

class TClientDataSet {
 public:
  using Event = std::function<void(TClientDataSet&)>;

  explicit TClientDataSet(std::string name = "");
  ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  std::string Name;
  int Tag = 0;
  std::string ProviderName;
  TDataSetProvider* Provider = nullptr;
  std::string CommandText;
  std::vector<TParam> Params;
  TParam& ParamByName(std::string_view name);
  bool AutoCalcFields = true;
  // Edit, Insert, Append and Delete raise; rows still arrive by Open and SetData.
  bool ReadOnly = false;

  // Events.
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, OnNewRecord;
  Event BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel;
  Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll, OnCalcFields;
  Event BeforeApplyUpdates, AfterApplyUpdates;
  std::function<void(TClientDataSet&, const EDatabaseError&, TDataAction&)> OnPostError;
  std::function<void(TClientDataSet&, bool& accept)> OnFilterRecord;

  // Structure. FieldDefs describe the columns; fields are the typed views over them.
  std::vector<TFieldDef> FieldDefs;
  std::vector<TIndexDef> IndexDefs;
  void AddIndex(std::string name, std::string fields, TIndexOptions options = 0, std::string desc_fields = "");
  TField& AddField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  void RemoveField(TField& field);
  size_t FieldCount() const { return fields_.size(); }
  TField& Fields(size_t index) const { return *fields_[index]; }
  // Throws EDatabaseError "<dataset>: Field '<name>' not found".
  TField& FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name) const;
  // Creates a persistent data field for every definition that has no field yet; the fields
  // made for an open dataset without persistent fields stay what they are (gone at Close).
  void CreateFieldsFromDefs();
  // Empty dataset of the fields (or definitions) given.
  void CreateDataSet();

  // Opening and closing.
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return in_calc_ ? dsCalcFields : state_; }
  bool Modified() const { return modified_; }

  // Data as a value: rows plus change log. Setting it opens the dataset with these rows,
  // keeping this dataset's own fields (matched by name), events and index settings.
  TDataPacket Data() const;
  void SetData(const TDataPacket& packet);
  // A packet no one else holds (a reader's result) is taken as it is, not copied.
  void SetData(TDataPacket&& packet);
  // Copies a reader's rows into this dataset, fields mapped by name.
  void CopyFrom(const TClientDataSet& reader) { SetData(reader.Data()); }
  // Opens with a reader's rows: its column definitions (name, type, size or scale, precision,
  // origin) and values; duplicate names get "_1", "_2"...
  void LoadFromColumns(std::vector<ColumnDef> columns, const std::vector<std::vector<Variant>>& rows);
  // Shares the rows of `source` with a cursor of its own (order, filter, position).
  void CloneCursor(TClientDataSet& source);
  void EmptyDataSet();

  // Editing.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();
  void AppendRecord(const std::vector<Variant>& values);

  // Navigation.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  int RecordCount() const;
  int RecNo() const;
  void SetRecNo(int rec_no);
  TBookmark GetBookmark() const;
  bool BookmarkValid(const TBookmark& bookmark) const;
  void GotoBookmark(const TBookmark& bookmark);
  bool Locate(std::string_view key_fields, const std::vector<Variant>& values, TLocateOptions options = 0);
  bool Locate(std::string_view key_field, const Variant& value, TLocateOptions options = 0) {
    return Locate(key_field, std::vector<Variant>{value}, options);
  }
  // Exact match on the fields of the current index.
  bool FindKey(const std::vector<Variant>& values);
  // Runs `read` with the fields showing record `rec_no` (1-based, in view order, calculated
  // fields included) without moving the cursor or firing scroll events: for grids and lists.
  void PeekRecord(int rec_no, const std::function<void()>& read);
  Variant Lookup(std::string_view key_fields, const std::vector<Variant>& values, std::string_view result_field);
  // The sum of a numeric field over the records in view, nulls skipped, straight from the stored column:
  // whole numbers as a 64-bit integer, decimals exactly at the field's scale, floats in binary. Null for
  // no values; EDatabaseError for another type or a sum that does not fit. The cursor does not move.
  Variant SumOf(std::string_view field_name);
  // Data links hear of every change while controls are enabled; DisableControls holds them back
  // and EnableControls sends one deDataSetChange for all that happened meanwhile.
  using DataLink = std::function<void(TClientDataSet&, TDataEvent, const TField*)>;
  int AddDataLink(DataLink link);
  void RemoveDataLink(int id);
  void DisableControls() { ++controls_disabled_; }
  void EnableControls();
  bool ControlsDisabled() const { return controls_disabled_ > 0; }
  void Refresh();

  // Order and selection.
  const std::string& IndexFieldNames() const { return index_field_names_; }
  void SetIndexFieldNames(std::string_view fields);
  const std::string& IndexName() const { return index_name_; }
  void SetIndexName(std::string_view name);
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string_view filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filter_options_; }
  void SetFilterOptions(TFilterOptions options);
  bool AggregatesActive() const { return aggregates_active_; }
  void SetAggregatesActive(bool active) { aggregates_active_ = active; }

  // Change log.
  int ChangeCount() const;
  std::vector<TDeltaRow> Delta() const;
  // The current record's pending change: usUnmodified, usModified, usInserted.
  TUpdateStatus UpdateStatus() const;
  // Applies through Provider (BeforeApplyUpdates may bind it); returns the failed rows.
  int ApplyUpdates(int max_errors);
  // Writes a value the database gave (a generated key) into a row, as part of its change;
  // `field` names a column (FieldDefs), with or without a field over it.
  void SetRowValue(const TBookmark& row, std::string_view field, const Variant& value);
  void MergeChangeLog();
  void MergeRows(const std::vector<TBookmark>& rows);
  void CancelUpdates();
  void RevertRecord();                       // the current row's pending change
  void RevertRow(const TBookmark& row);

  // Files and packets.
  std::string SaveToXml() const;
  void LoadFromXml(std::string_view xml);
  void SaveToFile(const std::string& path) const;
  void LoadFromFile(const std::string& path);

  // For benchmarks: bytes held by the rows, indexes and change log.
  size_t MemoryBytes() const;

 private:
  friend class TField;
  struct SortKey {
    int column;
    bool descending;
    bool case_insensitive;
  };

  [[noreturn]] void Error(const std::string& message) const;
  void CheckActive() const;
  void CheckWritable() const;
  void RequireStore();
  void BindFields(bool create_defaults);
  void DropDefaultFields();
  void OpenWith(std::shared_ptr<detail::Store> store, int64_t current_row);
  void RebuildView(int64_t keep_row);
  void SyncView();
  bool RowVisible(uint32_t row) const;
  bool RowLess(uint32_t a, uint32_t b) const;
  void SortView();
  size_t SortedPosition(uint32_t row) const;
  void ResolveIndex();
  void ChangeIndex(std::string fields, std::string name);
  void CompileFilter();
  int64_t CurrentRow() const;
  void MoveTo(long position);
  void ScrollTo(long position);
  void BeginInsert(bool append);
  void InternalPost();
  void CheckConstraints();
  void CalculateFields();
  void ClearCalcValues();
  void FieldChanged(TField& field);
  Variant FieldValue(const TField& field) const;
  void SetFieldValue(TField& field, Variant&& value);
  Variant AggregateValue(const TField& field) const;
  Variant OldValueOf(const TField& field) const;
  void Notify(TDataEvent event, const TField* field = nullptr);
  std::vector<int> KeyColumns(std::string_view key_fields) const;
  std::vector<Variant> ConvertKeys(const std::vector<int>& columns, const std::vector<Variant>& values,
                                   bool text_only) const;

  TDataSetState state_ = dsInactive;
  std::shared_ptr<detail::Store> store_;
  std::vector<std::unique_ptr<TField>> fields_;
  // The fields by upper-case name, built when first needed after fields_ changed.
  mutable std::unordered_map<std::string, TField*> field_index_;
  mutable bool field_index_valid_ = false;
  bool default_fields_ = false;
  std::vector<Variant> buffer_;        // the record in edit or insert
  std::vector<bool> assigned_;         // columns written during this edit or insert
  uint32_t edit_row_ = 0;              // the row being edited
  std::vector<Variant> calc_values_;
 int64_t open_row_ = -1;            // row to show first after SetData
  long insert_position_ = -1;          // natural place of the record being inserted
  bool append_ = false;
  bool modified_ = false;
  std::vector<uint32_t> view_;         // visible rows, in index order
  uint64_t view_version_ = 0;
  long cur_ = 0;
  long saved_cur_ = 0;                 // position to return to when an insert is cancelled
  bool eof_ = true, bof_ = true;
  int controls_disabled_ = 0;
  bool change_held_ = false;
  std::vector<std::pair<int, DataLink>> links_;
  int next_link_ = 1;
  int64_t reading_row_ = -1;           // row read by OnFilterRecord
  bool in_calc_ = false;
  std::string index_field_names_, index_name_;
  std::vector<SortKey> sort_keys_;
  std::string filter_;
  bool filtered_ = false;
  TFilterOptions filter_options_ = 0;
  std::unique_ptr<Expression> filter_expr_;
  bool aggregates_active_ = false;
};

}  // namespace orv::data
