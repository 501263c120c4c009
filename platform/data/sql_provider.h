// A provider over an SQL connection: fills a client dataset from its query and applies the
// dataset's change log to one table with INSERT, UPDATE and DELETE statements built from the
// provider flags, every value bound as a parameter.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"

namespace orv::data {

// One field of a changed row as the provider sees it.
struct TDeltaField {
  std::string FieldName;
  FieldType DataType = FieldType::String;
  TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
  Variant OldValue;  // unassigned for an insert
  Variant NewValue;  // unassigned when the change did not assign the field
  bool Written = false;  // NewValue was set by the provider's own handlers
  // The value the row holds after the change.
  const Variant& Value() const { return NewValue.IsUnassigned() ? OldValue : NewValue; }
  void SetNewValue(const Variant& v) {
    NewValue = v.IsUnassigned() ? Variant::Null() : v;
    Written = true;
  }
};

// One changed row: its kind and fields, looked up by name as a dataset's are.
class TDeltaRecord {
 public:
  TDeltaRecord(std::string name, UpdateKind kind, std::vector<TDeltaField> fields)
      : Name(std::move(name)), Kind(kind), fields_(std::move(fields)) {}
  std::string Name;  // of the client dataset, for error texts
  UpdateKind Kind;
  size_t FieldCount() const { return fields_.size(); }
  TDeltaField& Fields(size_t i) { return fields_[i]; }
  const TDeltaField& Fields(size_t i) const { return fields_[i]; }
  // Throws EDatabaseError "<dataset>: Field '<name>' not found".
  TDeltaField& FieldByName(std::string_view name);
  TDeltaField* FindField(std::string_view name);

 private:
  std::vector<TDeltaField> fields_;
};

enum class TResolverResponse { rrSkip, rrAbort };

class TSQLProvider : public TDataSetProvider {
 public:
  TSQLProvider(std::string name, TSQLConnection* connection) : Name(std::move(name)), Connection(connection) {}

  std::string Name;  // "dspConta"
  TSQLConnection* Connection;
  // The query the provider reads with (its parameters come from the client dataset's Params);
  // when empty, the client dataset's own CommandText is used.
  std::string CommandText;
  int Tag = 0;

  std::function<void(TSQLProvider&, TDeltaRecord&, std::string& table)> OnGetTableName;
  // Before the first row: every pending row of `dataset`, as it will be applied (values in FieldDefs order).
  std::function<void(TSQLProvider&, TClientDataSet& dataset, const std::vector<TDeltaRow>& rows)> BeforeApplyRows;
  // May set provider flags and new values (generated keys); `applied` = true skips the statement.
  std::function<void(TSQLProvider&, TDeltaRecord&, UpdateKind, bool& applied)> BeforeUpdateRecord;
  std::function<void(TSQLProvider&, TDeltaRecord&, UpdateKind)> AfterUpdateRecord;
  std::function<void(TSQLProvider&, TDeltaRecord&, const std::exception&, UpdateKind, TResolverResponse&)>
      OnUpdateError;

  TDataPacket Fetch(TClientDataSet& dataset) override;
  // Applies every pending row in order; a failed row counts as an error, and once more than
  // `max_errors` rows failed (0: the first failure; -1: never) it stops. The failures are
  // reported through `LastErrors`.
  TApplyResult ApplyUpdates(TClientDataSet& dataset, int max_errors) override;

  struct RowError {
    TBookmark row;
    UpdateKind kind;
    std::string message;
  };
  std::vector<RowError> LastErrors;

  // The statement a changed row gives (exposed for tests): text and values in parameter order.
  struct Command {
    std::string sql;
    std::vector<db::Value> values;
  };
  Command BuildCommand(const TDeltaRecord& delta, const std::string& table);

 private:
  // The statement of one table and kind of change for rows that write and compare the same columns:
  // its text, and the values it binds as (field position, old value) in parameter order.
  struct Plan {
    std::string sql;  // empty: an update that writes nothing
    std::vector<std::pair<size_t, bool>> binds;
    std::shared_ptr<db::Statement> statement;
  };
  // Which fields of `delta` the table has (by position).
  std::vector<bool> ExistingFields(const TDeltaRecord& delta, const std::string& table);
  // Appends to `key` what decides the statement of `delta`: its kind and, per field, whether it is written,
  // compared with a value or compared with null.
  static void PlanKey(const TDeltaRecord& delta, const std::vector<bool>& exists, std::string& key);
  Plan BuildPlan(const TDeltaRecord& delta, const std::string& table, const std::vector<bool>& exists) const;
  std::string OriginTable(const TClientDataSet& dataset) const;
  std::string TableFor(TDeltaRecord& delta, const std::string& origin);
};

}  // namespace orv::data
