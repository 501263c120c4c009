/*
 * Builds new databases from embedded SQL scripts. CreateDatabase creates the database, picks the
 * scripts by kind and hands each text to ApplyScript, which cuts it up with SplitScript and runs
 * the statements one by one in script order. A statement can therefore rely only on what earlier
 * ones have made. A failing statement ends the run with an exception, while those before it stay
 * committed.
 */
#include "schema/schema.h"

#include "platform/base/text.h"

#include <cctype>
#include <stdexcept>

namespace orv::embedded {

const std::vector<std::pair<std::string_view, std::string_view>>& schema_main_files();
const std::vector<std::pair<std::string_view, std::string_view>>& schema_log_files();
const std::vector<std::pair<std::string_view, std::string_view>>& schema_photo_files();
const std::vector<std::pair<std::string_view, std::string_view>>& schema_report_files();
const std::vector<std::pair<std::string_view, std::string_view>>& schema_demo_files();
const std::vector<std::pair<std::string_view, std::string_view>>& schema_demo_faturamento_files();
}  // namespace orv::embedded

namespace orv::schema {

namespace {

// Only `s` is uppercased, so `prefix` has to be given in capitals: "set term ^" matches the prefix
// "SET TERM".
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string current;
  size_t i = 0;
  // Ends the statement gathered so far. A SET TERM is consumed here and not returned: it changes
  // `term`, and with nothing after it the terminator goes back to ";".
  auto flush = [&]() {
    std::string stmt = Trim(current);
    current.clear();
    if (stmt.empty()) return;
    if (StartsWithNoCase(stmt, "SET TERM")) {
      std::string rest = Trim(std::string_view(stmt).substr(8));
      term = rest.empty() ? ";" : rest;
      return;
    }
    out.push_back(stmt);
  };
  while (i < script.size()) {
    char c = script[i];
    // Quoted text is copied whole before the other tests, so a terminator or "--" inside it stays
    // in the statement. A doubled quote, as in 'a''b', is read as two quoted runs side by side.
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < script.size() && script[j] != c) ++j;
      current.append(script.substr(i, j - i + 1));
      i = j + 1;
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      size_t j = script.find("*/", i + 2);
      i = j == std::string_view::npos ? script.size() : j + 2;
    } else if (script.substr(i, term.size()) == term) {
      flush();
      i += term.size();
    } else if (StartsWithNoCase(script.substr(i), "SET TERM") && Trim(current).empty()) {
      // "SET TERM ^ ;" ends with the old terminator; read up to it.
      size_t j = script.find(term, i + 8);
      if (j == std::string_view::npos) j = script.size();
      // For "SET TERM ^ ;" with ";" in force, `current` becomes "SET TERM ^ " and flush makes "^"
      // the terminator; a later "SET TERM ; ^" restores ";".
      current.assign(script.substr(i, j - i));
      i = j + term.size();
      flush();
    } else {
      current.push_back(c);
      ++i;
    }
  }
  // The last statement may come without a terminator.
  flush();
  return out;
}

void ApplyScript(db::Attachment& att, std::string_view script) {
  for (const std::string& stmt : SplitScript(script)) {
    // Firebird completes DDL at commit, so a CREATE TABLE has to be committed before an INSERT can
    // fill the table.
    auto tx = att.Start();
    try {
      if (StartsWithNoCase(stmt, "INSERT") || StartsWithNoCase(stmt, "UPDATE") || StartsWithNoCase(stmt, "DELETE"))
        att.Execute(*tx, stmt);
      else
        att.ExecuteImmediate(*tx, stmt);
      tx->Commit();
    } catch (const db::Error& e) {
      // The message gains the text of the failing statement, while both error codes are carried
      // over unchanged.
      throw db::Error(std::string(e.what()) + "\nno comando:\n" + stmt, e.sqlcode(), e.gds());
    }
  }
}

std::vector<std::pair<std::string_view, std::string_view>> Scripts(DatabaseKind kind) {
  switch (kind) {
    case DatabaseKind::Main: return embedded::schema_main_files();
    case DatabaseKind::Log: return embedded::schema_log_files();
    case DatabaseKind::Photo: return embedded::schema_photo_files();
    case DatabaseKind::Report: return embedded::schema_report_files();
  }
  return {};
}

std::vector<std::pair<std::string_view, std::string_view>> DemoScripts() { return embedded::schema_demo_files(); }

std::vector<std::pair<std::string_view, std::string_view>> BillingDemoScripts() {
  return embedded::schema_demo_faturamento_files();
}

void CreateDatabase(const db::ConnectOptions& options, DatabaseKind kind, bool with_demo_data,
                    bool with_billing_demo, bool forced_writes) {
  // The log only grows, one entry with its text blob per change: large pages filled up take the fewest
  // page writes per entry, and a small cache writes a long save's entries while the save goes on rather
  // than all of them at its commit.
  db::DatabaseLayout layout;
  if (kind == DatabaseKind::Log) layout = {16384, false, 256};
  // Has to follow the log's layout, which replaces the whole struct and would overwrite the
  // caller's choice.
  layout.forced_writes = forced_writes;
  auto att = db::Attachment::Create(options, layout);
  for (const auto& [name, text] : Scripts(kind)) ApplyScript(*att, text);
  // The billing demo goes on top of the base demo, so `with_billing_demo` has no effect without
  // `with_demo_data`.
  if (kind != DatabaseKind::Main || !with_demo_data) return;
  for (const auto& [name, text] : DemoScripts()) ApplyScript(*att, text);
  if (with_billing_demo)
    for (const auto& [name, text] : BillingDemoScripts()) ApplyScript(*att, text);
}

}  // namespace orv::schema
