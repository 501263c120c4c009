/*
 * Holds the SELECTs of the PK table and, apart from them, a set of numbered Firebird texts that
 * belong to no stored entity. TPk follows the usual pattern of handing key, fields and texts to
 * TEntidade. TRdbdatabase::Get_SQL is static and only returns text: typed layouts for result
 * grids, the server's date and time, and queries on the system tables. The helpers above it write
 * the layouts, so that each column list is given as data or generated by a loop.
 */
#include "model/u_classe_pk.h"

namespace orv {
namespace {

// One-row empty layouts: SELECT CAST(NULL AS type) AS column, ... FROM RDB$DATABASE.
std::string Layout(std::initializer_list<std::pair<const char*, const char*>> columns) {
  // Each pair is given as name then type, but the SQL needs the type first: {"TIPO", "VARCHAR(1)"}
  // becomes CAST(NULL AS VARCHAR(1)) AS TIPO. The list must hold at least one column, since an
  // empty one would leave SELECT with nothing before FROM.
  std::string sql = "SELECT ";
  bool first = true;
  for (const auto& [name, type] : columns) {
    // The comma goes before each column except the first, so none is left hanging before FROM.
    if (!first) sql += ", ";
    first = false;
    sql += std::string("CAST(NULL AS ") + type + ") AS " + name;
  }
  // RDB$DATABASE holds exactly one row, so the query returns one row with null in each column;
  // code that fills the result has to allow for that row.
  return sql + " FROM RDB$DATABASE";
}

// Lays out 3 fixed columns and 20 numbered groups of 6, which makes 123 columns.
std::string VacinaLayout() {
  std::string sql =
      "SELECT CAST(NULL AS INTEGER) AS LINHA, CAST(NULL AS VARCHAR(10)) AS DOSE, CAST(NULL AS VARCHAR(40)) AS TIPO";
  for (int n = 1; n <= 20; ++n) {
    std::string s = std::to_string(n);
    // The number ends each name, so the first group is COL1, DAT1, LOT1, SIT1, PROF1 and CRM1 and
    // the last ends in 20. Code that reads these columns by name depends on both the prefixes and
    // the limit of 20.
    sql += ", CAST(NULL AS VARCHAR(40)) AS COL" + s + ", CAST(NULL AS DATE) AS DAT" + s +
           ", CAST(NULL AS VARCHAR(40)) AS LOT" + s + ", CAST(NULL AS VARCHAR(10)) AS SIT" + s +
           ", CAST(NULL AS VARCHAR(40)) AS PROF" + s + ", CAST(NULL AS VARCHAR(40)) AS CRM" + s;
  }
  return sql + " FROM RDB$DATABASE";
}

// Gives 22 columns: POSICAO, then VAC1 to VAC20, then VACINA_DOSE.
std::string PosicaoLayout() {
  std::string sql = "SELECT CAST(NULL AS INTEGER) AS POSICAO";
  for (int n = 1; n <= 20; ++n) sql += ", CAST(NULL AS VARCHAR(40)) AS VAC" + std::to_string(n);
  return sql + ", CAST(NULL AS INTEGER) AS VACINA_DOSE FROM RDB$DATABASE";
}

// Finds the index behind the table's primary key and joins its segments, one row for each key
// column. The leading space matters because texts 11 and 12 paste this straight after a column
// alias. System tables store unquoted names in upper case, so :TABELA has to be given that way.
const std::string kPkJoin =
    " FROM RDB$INDEX_SEGMENTS I INNER JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND "
    "C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'";

const std::string kPk = "SELECT * FROM PK";

}  // namespace

// Text 3 reads only the ID of one table's row, where text 2 brings the whole row.
TPk::TPk()
    : TEntidade({
          .tabela = "PK",
          .chaves = {"TABELA"},
          .campos = {{"TABELA", "TABELA", 30, "", true}, {"ID", "ID"}},
          .sgbds = Sgbds::Qualquer,
          .sql = {{0, kPk},
                  {9, kPk},
                  {1, kPk + " WHERE TABELA IS NULL"},
                  {2, kPk + " WHERE TABELA = :TABELA"},
                  {3, "SELECT ID FROM PK WHERE TABELA = :TABELA"}},
      }) {}

// Picks the text by number for Firebird. An unknown number and another database both give an empty
// string, so a caller has to test for that before running the result.
std::string TRdbdatabase::Get_SQL(const std::string& SGBD, int TipoSQL) {
  // The comparison is exact, so "fb" in lower case also gets the empty string.
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    // Columns of the same name differ in width between layouts: REQUISICAO is 11 wide here, 10 in
    // text 2 and 12 in text 8. A longer value does not fit the narrower ones, so check the width
    // before moving data between them.
    case 1:
      return Layout({{"REQUISICAO", "VARCHAR(11)"},
                     {"TIPO", "VARCHAR(1)"},
                     {"PACIENTE", "VARCHAR(30)"},
                     {"PRONTUARIO", "VARCHAR(12)"},
                     {"IDADE", "VARCHAR(3)"},
                     {"SEXO", "VARCHAR(1)"},
                     {"DATA", "DATE"},
                     {"SITUACAO", "VARCHAR(2)"},
                     {"QTD_EXAMES", "SMALLINT"},
                     {"EXAME", "VARCHAR(10)"},
                     {"RESULTADO", "VARCHAR(10)"},
                     {"UNIDADE", "VARCHAR(10)"}});
    case 2:
      return Layout({{"REQUISICAO", "VARCHAR(10)"},
                     {"TIPO", "VARCHAR(1)"},
                     {"PACIENTE", "VARCHAR(30)"},
                     {"PRONTUARIO", "VARCHAR(12)"},
                     {"IDADE", "VARCHAR(3)"},
                     {"SEXO", "VARCHAR(1)"},
                     {"QTD_EXAMES", "SMALLINT"},
                     {"EXAMES", "VARCHAR(100)"},
                     {"OK", "VARCHAR(1)"}});
    case 3:
      return Layout({{"AMOSTRA", "VARCHAR(11)"},
                     {"REQUISICAO", "VARCHAR(11)"},
                     {"FLG_OK", "VARCHAR(1)"},
                     {"EXAME", "VARCHAR(10)"},
                     {"RESULTADO", "VARCHAR(30)"}});
    case 4:
      return Layout({{"REQUISICAO", "VARCHAR(11)"},
                     {"AMOSTRA", "VARCHAR(11)"},
                     {"PACIENTE", "VARCHAR(70)"},
                     {"EXAME", "VARCHAR(10)"},
                     {"ITEM", "VARCHAR(10)"},
                     {"RESULTADO", "VARCHAR(30)"},
                     {"DATA", "VARCHAR(10)"},
                     {"GUIA", "INTEGER"}});
    case 5:
      return Layout({{"REQUISICAO", "VARCHAR(11)"},
                     {"ORDEM", "VARCHAR(2)"},
                     {"EXAME", "VARCHAR(15)"},
                     {"PID", "VARCHAR(10)"},
                     {"PACIENTE", "VARCHAR(30)"},
                     {"APELIDO", "VARCHAR(12)"},
                     {"IDADE", "VARCHAR(3)"},
                     {"SEXO", "VARCHAR(1)"},
                     {"PROTOCOLO", "VARCHAR(2)"},
                     {"MEDICO", "VARCHAR(30)"},
                     {"LEITO", "VARCHAR(10)"},
                     {"RESULTADO", "VARCHAR(10)"},
                     {"CD_EXAME", "INTEGER"}});
    case 6:
      return Layout({{"REQUISICAO", "VARCHAR(11)"},
                     {"PACIENTE", "VARCHAR(30)"},
                     {"IDADE", "VARCHAR(3)"},
                     {"SEXO", "VARCHAR(1)"},
                     {"SOLICITANTE", "VARCHAR(30)"},
                     {"LEITO", "VARCHAR(10)"},
                     {"EXAMES", "VARCHAR(100)"},
                     {"QTD_EXAMES", "INTEGER"},
                     {"OK", "VARCHAR(1)"}});
    case 7: return Layout({{"REQUISICAO", "VARCHAR(11)"}, {"EXAME", "VARCHAR(10)"}, {"RESULTADO", "VARCHAR(30)"}});
    case 8:
      return Layout({{"REQUISICAO", "VARCHAR(12)"},
                     {"TIPO", "VARCHAR(1)"},
                     {"PRONTUARIO", "VARCHAR(10)"},
                     {"PACIENTE", "VARCHAR(30)"},
                     {"GRUPO", "VARCHAR(3)"},
                     {"COLETA", "DATE"},
                     {"NASCIMENTO", "DATE"},
                     {"SEXO", "VARCHAR(1)"},
                     {"EXAMES", "VARCHAR(100)"},
                     {"OK", "VARCHAR(1)"}});
    case 9: return "SELECT CURRENT_TIMESTAMP AS DATA FROM RDB$DATABASE ";
    // These columns have no alias, unlike DATA in text 9, so their names are those the server
    // gives them.
    case 10: return "SELECT CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP FROM RDB$DATABASE ";
    // Counts the columns of the primary key, not the rows of the table: a two-column key gives 2,
    // and a table without a primary key gives 0.
    case 11: return "SELECT COUNT(*) AS TOTAL" + kPkJoin;
    // There is no ORDER BY, so the order of the key columns is not guaranteed.
    case 12: return "SELECT I.RDB$FIELD_NAME AS CAMPO" + kPkJoin;
    // The type is read from RDB$FIELDS because a column's own row only names its field source.
    // RDB$FIELD_TYPE is a numeric code, not a type name.
    case 13:
      return "SELECT F.RDB$FIELD_NAME, FS.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS F LEFT JOIN RDB$FIELDS FS ON "
             "FS.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE WHERE F.RDB$RELATION_NAME = 'CADSOCIAL' ORDER BY F.RDB$FIELD_NAME";
    case 14: return VacinaLayout();
    case 15: return PosicaoLayout();
    default: return "";
  }
}

}  // namespace orv
