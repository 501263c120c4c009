#include "platform/data/sql_provider.h"

#include "platform/base/text.h"

#include <cctype>

#include "platform/data/errors.h"
#include "platform/base/collate.h"
#include "platform/data/transaction_scope.h"

namespace orv::data {

namespace {

// A column name as SQL text: plain names stay bare, others are quoted.
std::string Column(const std::string& name) {
  bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])));
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) plain = false;
  if (plain && UpperAscii(name) == name) return name;
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  return q + "\"";
}

bool Comparable(FieldType t) { return t != FieldType::Memo && t != FieldType::Blob; }

}  // namespace

TDeltaField* TDeltaRecord::FindField(std::string_view name) {
  for (auto& f : fields_)
    if (SameText(f.FieldName, name)) return &f;
  return nullptr;
}

TDeltaField& TDeltaRecord::FieldByName(std::string_view name) {
  if (TDeltaField* f = FindField(name)) return *f;
  throw EDatabaseError(Name + ": Field '" + std::string(name) + "' not found");
}

TDataPacket TSQLProvider::Fetch(TClientDataSet& dataset) {
  if (!Connection) throw EDatabaseError(Name + ": sem conexão");
  const std::string& sql = CommandText.empty() ? dataset.CommandText : CommandText;
  if (sql.empty()) throw EDatabaseError(dataset.Name + ": CommandText does not return a result set");
  return Connection->Query(sql, dataset.Params);
}

std::string TSQLProvider::TableFor(TDeltaRecord& delta, const TClientDataSet& dataset) {
  std::string table;
  // The origin of the first field that has one names the table the query reads.
  for (size_t i = 0; i < dataset.FieldCount() && table.empty(); ++i) {
    const std::string& origin = dataset.Fields(i).Origin;
    size_t dot = origin.find('.');
    if (dot != std::string::npos) table = origin.substr(0, dot);
  }
  if (OnGetTableName) OnGetTableName(*this, delta, table);
  table = UpperAscii(Trim(table));
  if (table.empty()) throw EDatabaseError(Name + ": Unable to resolve records. Table name not found.");
  return table;
}

TSQLProvider::Command TSQLProvider::BuildCommand(const TDeltaRecord& delta, const std::string& table) {
  const std::set<std::string>& columns = Connection->TableColumns(table);
  if (columns.empty()) throw EDatabaseError("Tabela " + table + " não encontrada no banco de dados");
  auto exists = [&](const TDeltaField& f) { return columns.count(UpperAscii(f.FieldName)) > 0; };
  Command cmd;
  if (delta.Kind == UpdateKind::Insert) {
    std::string names, marks;
    for (size_t i = 0; i < delta.FieldCount(); ++i) {
      const TDeltaField& f = delta.Fields(i);
      if (!(f.ProviderFlags & pfInUpdate) || f.NewValue.IsUnassigned() || !exists(f)) continue;
      names += (names.empty() ? "" : ", ") + Column(f.FieldName);
      marks += marks.empty() ? "?" : ", ?";
      cmd.values.push_back(ToDbValue(f.NewValue, f.DataType));
    }
    if (names.empty()) throw EDatabaseError(Name + ": nenhum campo a incluir na tabela " + table);
    cmd.sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    return cmd;
  }

  std::string where;
  std::vector<db::Value> where_values;
  bool has_key = false;
  for (size_t i = 0; i < delta.FieldCount(); ++i) {
    const TDeltaField& f = delta.Fields(i);
    if (!(f.ProviderFlags & (pfInWhere | pfInKey)) || !exists(f) || !Comparable(f.DataType)) continue;
    if (f.ProviderFlags & pfInKey) has_key = true;
    where += where.empty() ? "" : " AND ";
    if (f.OldValue.IsNull()) {
      where += Column(f.FieldName) + " IS NULL";
    } else {
      where += Column(f.FieldName) + " = ?";
      where_values.push_back(ToDbValue(f.OldValue, f.DataType));
    }
  }
  if (!has_key)
    throw EDatabaseError("A tabela " + table + " não tem campo chave definido para " +
                         (delta.Kind == UpdateKind::Delete ? "excluir" : "alterar") + " o registro");

  if (delta.Kind == UpdateKind::Delete) {
    cmd.sql = "DELETE FROM " + table + " WHERE " + where;
    cmd.values = std::move(where_values);
    return cmd;
  }
  std::string set;
  for (size_t i = 0; i < delta.FieldCount(); ++i) {
    const TDeltaField& f = delta.Fields(i);
    if (!(f.ProviderFlags & pfInUpdate) || f.NewValue.IsUnassigned() || !exists(f)) continue;
    set += (set.empty() ? "" : ", ") + Column(f.FieldName) + " = ?";
    cmd.values.push_back(ToDbValue(f.NewValue, f.DataType));
  }
  if (set.empty()) return cmd;  // nothing written: an empty command
  cmd.sql = "UPDATE " + table + " SET " + set + " WHERE " + where;
  cmd.values.insert(cmd.values.end(), where_values.begin(), where_values.end());
  return cmd;
}

TApplyResult TSQLProvider::ApplyUpdates(TClientDataSet& dataset, int max_errors) {
  if (!Connection) throw EDatabaseError(Name + ": sem conexão");
  LastErrors.clear();
  // Outside a save the provider runs in a transaction of its own, kept only when every row applied;
  // inside one the save decides.
  TTransactionScope scope(*Connection);
  TApplyResult result;
  std::vector<TDeltaRow> rows = dataset.Delta();
  for (const TDeltaRow& row : rows) {
    // Delta values follow the dataset's columns; flags come from the field over each column.
    std::vector<TDeltaField> fields;
    fields.reserve(dataset.FieldDefs.size());
    for (size_t col = 0; col < dataset.FieldDefs.size(); ++col) {
      const TFieldDef& def = dataset.FieldDefs[col];
      TDeltaField d;
      d.FieldName = def.Name;
      d.DataType = def.DataType;
      if (const TField* f = dataset.FindField(def.Name)) d.ProviderFlags = f->ProviderFlags;
      if (col < row.OldValues.size()) d.OldValue = row.OldValues[col];
      if (col < row.NewValues.size()) d.NewValue = row.NewValues[col];
      fields.push_back(std::move(d));
    }
    TDeltaRecord delta(dataset.Name, row.Kind, std::move(fields));
    try {
      std::string table = TableFor(delta, dataset);
      bool applied = false;
      if (BeforeUpdateRecord) BeforeUpdateRecord(*this, delta, row.Kind, applied);
      if (!applied) {
        Command cmd = BuildCommand(delta, table);
        if (!cmd.sql.empty()) {
          db::Attachment& att = Connection->Attachment();
          db::Transaction& tx = scope.Transaction();
          auto stmt = att.Prepare(tx, cmd.sql);
          for (size_t i = 0; i < cmd.values.size(); ++i) stmt->Bind(i, cmd.values[i]);
          if (stmt->Execute(tx) == 0)
            throw EDatabaseError("Record not found or changed by another user");
        }
      }
      // Values the handlers wrote (generated keys) go back into the client row.
      for (size_t i = 0; i < delta.FieldCount(); ++i) {
        const TDeltaField& f = delta.Fields(i);
        if (f.Written && row.Kind != UpdateKind::Delete) dataset.SetRowValue(row.Row, f.FieldName, f.NewValue);
      }
      if (AfterUpdateRecord) AfterUpdateRecord(*this, delta, row.Kind);
      result.Applied.push_back(row.Row);
    } catch (const std::exception& e) {
      // A handler's silent abort counts as a failed row like any other failure.
      TResolverResponse response = TResolverResponse::rrSkip;
      if (OnUpdateError) OnUpdateError(*this, delta, e, row.Kind, response);
      LastErrors.push_back({row.Row, row.Kind, e.what()});
      ++result.ErrorCount;
      if (response == TResolverResponse::rrAbort || (max_errors >= 0 && result.ErrorCount > max_errors)) break;
    }
  }
  if (result.ErrorCount == 0) {
    scope.Commit();
  } else if (scope.Owns()) {
    scope.Rollback();
    result.Applied.clear();
  }
  return result;
}

}  // namespace orv::data
