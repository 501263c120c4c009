/*
 * Reads a dataset's rows through the connection and writes its changes back as one INSERT, UPDATE
 * or DELETE per row. ApplyUpdates loads each changed row into a single reused TDeltaRecord, lets
 * the handlers adjust it, and finds its statement by the key PlanKey makes; BuildPlan runs only
 * for a key not seen in this call. The WHERE carries old values, so a statement that touches no
 * record is taken as a conflict. Failed rows are collected while the loop goes on, but one failure
 * is enough to undo the run when the scope owns the transaction.
 */
#include "platform/data/sql_provider.h"

#include "platform/base/text.h"

#include <cctype>
#include <unordered_map>

#include "platform/data/errors.h"
#include "platform/base/collate.h"
#include "platform/data/transaction_scope.h"

namespace orv::data {

namespace {

// A column name as SQL text: plain names stay bare, others are quoted.
std::string Column(const std::string& name) {
  // The cast matters: isalpha and isalnum are undefined for negative char values, which accented
  // letters can be.
  bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])));
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) plain = false;
  // Firebird folds bare names to upper case, so only a name already in that form can go unquoted:
  // VALOR stays as it is, Valor becomes "Valor". A quote inside a name is doubled.
  if (plain && UpperAscii(name) == name) return name;
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  return q + "\"";
}

// Memo and blob columns are kept out of the WHERE, even when flagged as key.
bool Comparable(FieldType t) { return t != FieldType::Memo && t != FieldType::Blob; }

}  // namespace

// The pointer leads into fields_, so changes made through it are what the plan and the binds later
// see.
TDeltaField* TDeltaRecord::FindField(std::string_view name) {
  for (auto& f : fields_)
    if (SameText(f.FieldName, name)) return &f;
  return nullptr;
}

// When an update handler calls this during ApplyUpdates, the exception makes that row a failed
// one.
TDeltaField& TDeltaRecord::FieldByName(std::string_view name) {
  if (TDeltaField* f = FindField(name)) return *f;
  throw EDatabaseError(Name + ": Field '" + std::string(name) + "' not found");
}

TDataPacket TSQLProvider::Fetch(TClientDataSet& dataset) {
  if (!Connection) throw EDatabaseError(Name + ": sem conexão");
  // The provider's own text wins over the dataset's, but the parameters come from the dataset
  // either way.
  const std::string& sql = CommandText.empty() ? dataset.CommandText : CommandText;
  if (sql.empty()) throw EDatabaseError(dataset.Name + ": CommandText does not return a result set");
  return Connection->Query(sql, dataset.Params);
}

std::string TSQLProvider::OriginTable(const TClientDataSet& dataset) const {
  // The origin of the first field that has one names the table the query reads.
  for (size_t i = 0; i < dataset.FieldCount(); ++i) {
    const std::string& origin = dataset.Fields(i).Origin;
    size_t dot = origin.find('.');
    // An origin of "CLIENTES.NOME" gives "CLIENTES". Fields without an origin, such as
    // expressions, are passed over.
    if (dot != std::string::npos) return origin.substr(0, dot);
  }
  return "";
}

std::string TSQLProvider::TableFor(TDeltaRecord& delta, const std::string& origin) {
  std::string table = origin;
  if (OnGetTableName) OnGetTableName(*this, delta, table);
  // Normalized after the handler, so that " clientes" and "CLIENTES" share the same cached columns
  // and plans.
  table = UpperAscii(Trim(table));
  if (table.empty()) throw EDatabaseError(Name + ": Unable to resolve records. Table name not found.");
  return table;
}

std::vector<bool> TSQLProvider::ExistingFields(const TDeltaRecord& delta, const std::string& table) {
  const std::set<std::string>& columns = Connection->TableColumns(table);
  // An empty set means the table is unknown. Otherwise the result has one flag per field, by
  // position, and fields the table lacks stay out of the SQL.
  if (columns.empty()) throw EDatabaseError("Tabela " + table + " não encontrada no banco de dados");
  std::vector<bool> exists(delta.FieldCount());
  for (size_t i = 0; i < delta.FieldCount(); ++i) exists[i] = columns.count(UpperAscii(delta.Fields(i).FieldName)) > 0;
  return exists;
}

namespace {

// Per field of a changed row: written (SET or VALUES), compared with a value, compared with null.
enum : char { kWritten = 1, kCompared = 2, kComparedNull = 4 };

// An unassigned new value means the field was not touched; a null one is written as NULL.
bool IsWritten(const TDeltaField& f, bool exists) {
  return (f.ProviderFlags & pfInUpdate) && !f.NewValue.IsUnassigned() && exists;
}

bool IsCompared(const TDeltaField& f, bool exists) {
  return (f.ProviderFlags & (pfInWhere | pfInKey)) && exists && Comparable(f.DataType);
}

}  // namespace

// Writes one digit for the kind and one letter per field. In an update, a key with an old value
// that is not rewritten gives 2 + 8 = 10, 'k'; a changed field used only for writing gives 'b'; an
// untouched one 'a'. The tests must stay in step with BuildPlan: a difference in the text that the
// key does not show would make a row run another row's statement.
void TSQLProvider::PlanKey(const TDeltaRecord& delta, const std::vector<bool>& exists, std::string& key) {
  key.push_back(static_cast<char>('0' + static_cast<int>(delta.Kind)));
  for (size_t i = 0; i < delta.FieldCount(); ++i) {
    const TDeltaField& f = delta.Fields(i);
    char code = 0;
    if (delta.Kind != UpdateKind::Delete && IsWritten(f, exists[i])) code |= kWritten;
    if (delta.Kind != UpdateKind::Insert && IsCompared(f, exists[i]))
      code |= f.OldValue.IsNull() ? kComparedNull : kCompared;
    // The key mark is separate because BuildPlan refuses a row without a key field, and a handler
    // can change the flags of a single row.
    if (delta.Kind != UpdateKind::Insert && (f.ProviderFlags & pfInKey) && IsCompared(f, exists[i])) code |= 8;
    key.push_back(static_cast<char>('a' + code));
  }
}

// Each bind pairs a field's position with whether its old value is meant, in the order of the
// question marks. The plan holds no values, so rows of the same shape can share it.
TSQLProvider::Plan TSQLProvider::BuildPlan(const TDeltaRecord& delta, const std::string& table,
                                           const std::vector<bool>& exists) const {
  Plan plan;
  if (delta.Kind == UpdateKind::Insert) {
    std::string names, marks;
    for (size_t i = 0; i < delta.FieldCount(); ++i) {
      const TDeltaField& f = delta.Fields(i);
      if (!IsWritten(f, exists[i])) continue;
      names += (names.empty() ? "" : ", ") + Column(f.FieldName);
      marks += marks.empty() ? "?" : ", ?";
      plan.binds.emplace_back(i, false);
    }
    if (names.empty()) throw EDatabaseError(Name + ": nenhum campo a incluir na tabela " + table);
    plan.sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    return plan;
  }

  std::string where;
  std::vector<std::pair<size_t, bool>> where_binds;
  bool has_key = false;
  for (size_t i = 0; i < delta.FieldCount(); ++i) {
    const TDeltaField& f = delta.Fields(i);
    if (!IsCompared(f, exists[i])) continue;
    if (f.ProviderFlags & pfInKey) has_key = true;
    where += where.empty() ? "" : " AND ";
    // In SQL "= NULL" is never true, so a null old value needs IS NULL, which has no mark and adds
    // no bind.
    if (f.OldValue.IsNull()) {
      where += Column(f.FieldName) + " IS NULL";
    } else {
      where += Column(f.FieldName) + " = ?";
      where_binds.emplace_back(i, true);
    }
  }
  // Without a key field the WHERE could match many records, or be empty, so the row is refused.
  // This also holds for an update that has nothing to write.
  if (!has_key)
    throw EDatabaseError("A tabela " + table + " não tem campo chave definido para " +
                         (delta.Kind == UpdateKind::Delete ? "excluir" : "alterar") + " o registro");

  if (delta.Kind == UpdateKind::Delete) {
    plan.sql = "DELETE FROM " + table + " WHERE " + where;
    plan.binds = std::move(where_binds);
    return plan;
  }
  std::string set;
  for (size_t i = 0; i < delta.FieldCount(); ++i) {
    const TDeltaField& f = delta.Fields(i);
    if (!IsWritten(f, exists[i])) continue;
    set += (set.empty() ? "" : ", ") + Column(f.FieldName) + " = ?";
    plan.binds.emplace_back(i, false);
  }
  if (set.empty()) {
    plan.binds.clear();
    return plan;  // nothing written: no statement
  }
  plan.sql = "UPDATE " + table + " SET " + set + " WHERE " + where;
  // SET comes before WHERE in the text, so its binds come first. With ID at 0 and NOME at 1, "SET
  // NOME = ? WHERE ID = ?" binds (1, new) and then (0, old).
  plan.binds.insert(plan.binds.end(), where_binds.begin(), where_binds.end());
  return plan;
}

// Gives the text with its values already in mark order, without running it. The text is empty when
// an update has nothing to write.
TSQLProvider::Command TSQLProvider::BuildCommand(const TDeltaRecord& delta, const std::string& table) {
  Plan plan = BuildPlan(delta, table, ExistingFields(delta, table));
  Command cmd{std::move(plan.sql), {}};
  for (auto [i, old] : plan.binds) {
    const TDeltaField& f = delta.Fields(i);
    cmd.values.push_back(ToDbValue(old ? f.OldValue : f.NewValue, f.DataType));
  }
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
  if (BeforeApplyRows) BeforeApplyRows(*this, dataset, rows);

  // The delta's fields once per apply: names and types of the columns, flags of the field over each column.
  std::vector<TDeltaField> fields(dataset.FieldDefs.size());
  // A copy of the flags is kept apart because `fields` is moved into the record, where a handler
  // may change them; each row starts again from this copy.
  std::vector<TProviderFlags> flags(fields.size());
  for (size_t col = 0; col < fields.size(); ++col) {
    const TFieldDef& def = dataset.FieldDefs[col];
    fields[col].FieldName = def.Name;
    fields[col].DataType = def.DataType;
    if (const TField* f = dataset.FindField(def.Name)) fields[col].ProviderFlags = f->ProviderFlags;
    flags[col] = fields[col].ProviderFlags;
  }
  TDeltaRecord delta(dataset.Name, UpdateKind::Insert, std::move(fields));
  const std::string origin = OriginTable(dataset);
  // Statements by table and by what a row writes and compares; columns of each table.
  std::unordered_map<std::string, Plan> plans;
  std::unordered_map<std::string, std::vector<bool>> tables;
  std::string key;

  for (TDeltaRow& row : rows) {
    delta.Kind = row.Kind;
    for (size_t col = 0; col < delta.FieldCount(); ++col) {
      TDeltaField& f = delta.Fields(col);
      f.ProviderFlags = flags[col];
      f.Written = false;
      // The values are moved out of the row, so from here on only the record holds them. A missing
      // position becomes an unassigned value.
      f.OldValue = col < row.OldValues.size() ? std::move(row.OldValues[col]) : Variant();
      f.NewValue = col < row.NewValues.size() ? std::move(row.NewValues[col]) : Variant();
    }
    try {
      std::string table = TableFor(delta, origin);
      bool applied = false;
      // Runs before the key is made, so values and flags it changes shape the statement. When it
      // sets `applied`, no SQL runs, but written values are still copied back and
      // AfterUpdateRecord is still called.
      if (BeforeUpdateRecord) BeforeUpdateRecord(*this, delta, row.Kind, applied);
      if (!applied) {
        auto t = tables.find(table);
        if (t == tables.end()) t = tables.emplace(table, ExistingFields(delta, table)).first;
        // The same shape on another table needs another statement, so the table's name leads the
        // key.
        key.assign(table);
        key.push_back('\n');
        PlanKey(delta, t->second, key);
        auto p = plans.find(key);
        if (p == plans.end()) p = plans.emplace(key, BuildPlan(delta, table, t->second)).first;
        Plan& plan = p->second;
        // An update that writes nothing has no text; it skips the database and still counts as
        // applied.
        if (!plan.sql.empty()) {
          db::Transaction& tx = scope.Transaction();
          // Prepared for the first row of its shape and reused by the later ones, which only bind
          // new values.
          if (!plan.statement) plan.statement = Connection->Attachment().Prepare(tx, plan.sql);
          db::Statement& stmt = *plan.statement;
          for (size_t i = 0; i < plan.binds.size(); ++i) {
            const TDeltaField& f = delta.Fields(plan.binds[i].first);
            stmt.Bind(i, ToDbValue(plan.binds[i].second ? f.OldValue : f.NewValue, f.DataType));
          }
          // No record matched the key and the old values compared. Throwing turns this into a
          // failed row, handled below like any database error.
          if (stmt.Execute(tx) == 0) throw EDatabaseError("Registro não encontrado ou alterado por outro usuário");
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
      // With max_errors 0 the first failure stops the loop; with 2 the third does; a negative
      // value sets no limit.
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
