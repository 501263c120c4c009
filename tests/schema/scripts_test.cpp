// Every database's scripts apply to a fresh database, and what the rest of the code relies on in
// the DDL holds: constraint names, column types of blobs, dates kept as text, switches.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/decimal.h"
#include "platform/db/firebird.h"
#include "schema/schema.h"
#include "tests/support/test_database.h"

namespace orv::schema {
namespace {

using orv::test::TestDatabase;

// Names of the user tables, read from Firebird's catalogue in a transaction of its own. Views have
// a RDB$VIEW_BLR and are left out. The names are trimmed because the catalogue pads them with
// blanks, and a padded name would match none of the expected ones.
std::set<std::string> Tables(db::Attachment& att) {
  auto tx = att.Start();
  auto st = att.PrepareOnce(*tx,
                            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL");
  st->Open(*tx);
  std::set<std::string> out;
  while (st->Fetch()) out.insert(st->GetText(0));
  return out;
}

// Checks a sample of tables per kind of database, one way only: a listed table that is absent
// fails, while a table not listed here passes unnoticed. A new table therefore needs adding only
// if its presence should be guarded.
TEST(SchemaScripts, EveryDatabaseIsCreatedWithItsTables) {
  struct Case {
    DatabaseKind kind;
    bool demo;
    std::set<std::string> tables;  // a sample the database must hold
  };
  const Case cases[] = {
      {DatabaseKind::Main, true,
       {"PK", "DADOSMUNICIPIOS", "USUARIOS", "PERMISSAO", "USUARIO_UNIDADE", "USUARIO_PREFERENCIA", "USUARIO_GRID",
        "USUARIO_CERTIFICADO", "CADUNI", "CADUNI_HABILITACAO", "CADUNI_INE", "CADMEDICO", "UNIDADE_PROF",
        "UNIDADE_PROF_ESPEC", "MEDICO_PROCED", "MEDICO_PROCED_CONVENIO", "CADMUN", "CEP", "RELATORIO", "RECADO",
        "NOTIFICACAO", "TELEFONES_UTEIS", "CHAMADAS", "SENHAS_TOTEM", "ENCAMINHAMENTO_PDF", "ARQUIVOS_ANDROID"}},
      {DatabaseKind::Log, false, {"LOG"}},
      {DatabaseKind::Photo, false, {"FOTOS"}},
      {DatabaseKind::Report, false, {"REPORTS", "GR_RELATORIOS"}},
  };
  for (const auto& c : cases) {
    // Each case gets its own new database, so applying the scripts is itself part of what is
    // tested.
    TestDatabase database(c.kind, c.demo);
    auto att = database.Open();
    std::set<std::string> have = Tables(*att);
    for (const auto& t : c.tables) EXPECT_TRUE(have.count(t)) << "tabela ausente: " << t;
  }
}

// The log takes large pages and a small cache, so that a long save writes its entries as it goes; the
// other databases keep the engine's defaults.
TEST(SchemaScripts, LogDatabaseHasLargePagesAndASmallCache) {
  struct Case {
    DatabaseKind kind;
    int64_t page_size;
    int64_t page_buffers;  // 0: the engine's own, larger
  };
  // 256 pages of 16384 bytes make a cache of 4 MB for the log. The main database's cache is only
  // required to be larger than 256 pages, as its size is left to the engine.
  const Case cases[] = {{DatabaseKind::Log, 16384, 256}, {DatabaseKind::Main, 8192, 0}};
  for (const auto& c : cases) {
    TestDatabase database(c.kind);
    auto att = database.Open();
    auto tx = att->Start();
    // MON$DATABASE has a single row, about the database this attachment is connected to.
    auto st = att->PrepareOnce(*tx, "SELECT MON$PAGE_SIZE, MON$PAGE_BUFFERS FROM MON$DATABASE");
    st->Open(*tx);
    ASSERT_TRUE(st->Fetch());
    EXPECT_EQ(st->GetInt(0), c.page_size);
    // The braces matter: the EXPECT macros expand to an if/else of their own, which must not get
    // mixed up with the `else` that follows.
    if (c.page_buffers) { EXPECT_EQ(st->GetInt(1), c.page_buffers); }
    else EXPECT_GT(st->GetInt(1), 256);
  }
}

// The error translator tells key violations apart by the constraint names' prefixes.
TEST(SchemaScripts, KeyConstraintsCarryTheirPrefixes) {
  // All four kinds are checked, since each has scripts of its own and one badly named key in any
  // of them would be missed by the translator.
  for (DatabaseKind kind : {DatabaseKind::Main, DatabaseKind::Log, DatabaseKind::Photo, DatabaseKind::Report}) {
    TestDatabase database(kind);
    auto att = database.Open();
    auto tx = att->Start();
    // The three NOT STARTING WITH tests drop the engine's own tables, whose constraints do not
    // follow these prefixes.
    auto st = att->PrepareOnce(*tx,
                               "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONSTRAINT_TYPE) "
                               "FROM RDB$RELATION_CONSTRAINTS "
                               "WHERE RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY') "
                               "AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
                               "AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'");
    st->Open(*tx);
    std::set<std::string> with_key;
    while (st->Fetch()) {
      std::string table = st->GetText(0), name = st->GetText(1), type = st->GetText(2);
      if (type == "PRIMARY KEY") {
        // Names are cut at Firebird 3's 31 characters.
        EXPECT_EQ(name, ("PK_" + table).substr(0, 31));
        // Remembers which tables have a primary key, for the check after the loop.
        with_key.insert(table);
      } else {
        // `rfind` with position 0 looks only at the start of the name, so this is a "begins with
        // FK_" test. The query returns just two constraint types, so whatever is no primary key
        // here is a foreign key.
        EXPECT_EQ(name.rfind("FK_", 0), 0u) << table << ": " << name;
      }
    }
    // The RAAS result lines of one sheet share their number: that table has no key.
    const std::set<std::string> sem_chave = {"FATURA_RAAS_TU"};
    // The two sides must differ: a table either has a primary key or is in `sem_chave`. This fails
    // for a new table without a key and also for an excepted table that has gained one, so the
    // exception list cannot go stale. A kind of database without the excepted table is unaffected,
    // as only existing tables are walked.
    for (const auto& t : Tables(*att))
      EXPECT_NE(with_key.count(t) > 0, sem_chave.count(t) > 0) << "chave primária: " << t;
  }
}

// One insurer account and one CIH row per attendance: a second row with the same attendance is refused,
// rows whose attendance columns are null (accounts of the other kinds) coexist.
TEST(SchemaScripts, OneAccountAndOneCihRowPerAttendance) {
  // `first` and `second` describe the same attendance and differ only in their own number;
  // `null_rows` is a row that leaves the attendance columns of `index` null.
  struct Case {
    const char* index;
    std::string first, second, null_rows;
  };
  // Builds the insert of an account from a column list and a value list in SQL text. `cd` must be
  // new in each call, or the primary key would refuse the row before the attendance index is put
  // to the test.
  auto conta = [](int cd, const std::string& columns, const std::string& values) {
    return "INSERT INTO CONTAS (CD_CONTA, " + columns + ") VALUES (" + std::to_string(cd) + ", " + values + ")";
  };
  auto cih = [](int cd, const std::string& columns, const std::string& values) {
    return "INSERT INTO CIH (CD_CIH, " + columns + ") VALUES (" + std::to_string(cd) + ", " + values + ")";
  };
  // All cases fill one database and their rows stay, so the values must not meet across cases: the
  // null row of the first case uses NFICHA 20 because the second case uses 21. Accounts 3 and 4
  // share unit 1 without a NSADT, and 6 and 7 share it without a NFICHA, so two-column keys that
  // are only partly null are tried too.
  const Case cases[] = {
      {"IDX_CONTAS_INTERNACAO", conta(1, "ID_INTERNACAO", "10"), conta(2, "ID_INTERNACAO", "10"),
       conta(3, "CD_UNIDADE, NFICHA", "1, 20")},
      {"IDX_CONTAS_FICHA", conta(4, "CD_UNIDADE, NFICHA", "1, 21"), conta(5, "CD_UNIDADE, NFICHA", "1, 21"),
       conta(6, "CD_UNIDADE, NSADT", "1, 30")},
      {"IDX_CONTAS_SADT", conta(7, "CD_UNIDADE, NSADT", "1, 31"), conta(8, "CD_UNIDADE, NSADT", "1, 31"),
       conta(9, "ID_INTERNACAO", "11")},
      {"IDX_CIH_INTERNACAO", cih(1, "ID_INTERNACAO", "10"), cih(2, "ID_INTERNACAO", "10"),
       cih(3, "CD_UNIDADE_FICHA, NFICHA", "1, 20")},
      {"IDX_CIH_FICHA", cih(4, "CD_UNIDADE_FICHA, NFICHA", "1, 21"), cih(5, "CD_UNIDADE_FICHA, NFICHA", "1, 21"),
       cih(6, "CD_UNIDADE_SADT, NSADT", "1, 30")},
      {"IDX_CIH_SADT", cih(7, "CD_UNIDADE_SADT, NSADT", "1, 31"), cih(8, "CD_UNIDADE_SADT, NSADT", "1, 31"),
       cih(9, "ID_INTERNACAO", "11")},
  };
  TestDatabase database(DatabaseKind::Main);
  auto att = database.Open();
  for (const Case& c : cases) {
    auto tx = att->Start();
    att->Execute(*tx, c.first);
    att->Execute(*tx, c.null_rows);
    // Committed before the second insert, so that the duplicate meets a stored row rather than a
    // pending one, and so that rolling back the refused insert leaves these rows in place.
    tx->Commit();
    auto second = att->Start();
    try {
      att->Execute(*second, c.second);
      // Reached only when the insert did not throw. ADD_FAILURE records the failure and goes on,
      // so the rollback below still runs.
      ADD_FAILURE() << c.index << ": a second row of the attendance was stored";
    } catch (const std::exception& e) {
      // The message has to name the index: an insert refused for another reason, such as a
      // repeated primary key or a missing column, does not count as a pass.
      EXPECT_NE(std::string(e.what()).find(c.index), std::string::npos) << e.what();
    }
    second->Rollback();
  }
  auto tx = att->Start();
  auto st = att->PrepareOnce(*tx, "SELECT COUNT(*) FROM CONTAS");
  st->Open(*tx);
  ASSERT_TRUE(st->Fetch());
  // Three of the cases write to CONTAS and each keeps two rows, the first and the null one; none
  // of the refused rows may be among them.
  EXPECT_EQ(st->GetText(0), "6");
}

// The demo accounts: every launch is in one grid (its item's first digit), and each group total stored is the
// sum of that group's launches (no demo professional has the fee flag 'S' at the account's insurer).
TEST(SchemaScripts, DemoAccountsTotalWhatTheirGridsList) {
  TestDatabase database(DatabaseKind::Main, true);
  auto att = database.Open();
  // The billing rows are not part of the demo database itself. They are applied on top of it, in
  // the order the list gives, before the reading transaction starts.
  for (const auto& [name, text] : BillingDemoScripts()) ApplyScript(*att, text);
  auto tx = att->Start();
  // Columns 1 to 3 are the stored totals and 5 to 7 the sums they must equal, with the count of
  // launches outside both grids in column 4. An item whose first digit is 2 enters the second sum
  // only with CD_TIPO_DESPESA 5, but the general sum whatever its type, so the general total may
  // exceed the other two together. COALESCE gives 0 for an account without launches.
  auto st = att->PrepareOnce(
      *tx,
      "SELECT C.CD_CONTA, C.TOTAL_PROCEDIMENTO, C.TOTAL_DIARIA, C.TOTAL_GERAL, "
      "(SELECT COUNT(*) FROM CONTAS_LANCTOS L WHERE L.CD_CONTA = C.CD_CONTA AND "
      "SUBSTRING(CAST(L.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) NOT IN ('1', '2')), "
      "(SELECT COALESCE(SUM(L.VALOR_TOTAL), 0) FROM CONTAS_LANCTOS L WHERE L.CD_CONTA = C.CD_CONTA AND "
      "SUBSTRING(CAST(L.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '1'), "
      "(SELECT COALESCE(SUM(L.VALOR_TOTAL), 0) FROM CONTAS_LANCTOS L WHERE L.CD_CONTA = C.CD_CONTA AND "
      "SUBSTRING(CAST(L.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '2' AND L.CD_TIPO_DESPESA = 5), "
      "(SELECT COALESCE(SUM(L.VALOR_TOTAL), 0) FROM CONTAS_LANCTOS L WHERE L.CD_CONTA = C.CD_CONTA) "
      "FROM CONTAS C");
  st->Open(*tx);
  int contas = 0;
  while (st->Fetch()) {
    ++contas;
    const std::string conta = st->GetText(0);
    EXPECT_EQ(st->GetText(4), "0") << conta << ": launches outside both grids";
    // Both sides are parsed and compared as Decimal values rather than as the text the database
    // returns.
    EXPECT_EQ(*Decimal::Parse(st->GetText(1)), *Decimal::Parse(st->GetText(5))) << conta;
    EXPECT_EQ(*Decimal::Parse(st->GetText(2)), *Decimal::Parse(st->GetText(6))) << conta;
    EXPECT_EQ(*Decimal::Parse(st->GetText(3)), *Decimal::Parse(st->GetText(7))) << conta;
  }
  // Without any account the loop would check nothing and the test would still pass.
  EXPECT_GT(contas, 0);
}

// One column and the type its readers count on. `kind` picks the database in which the table is
// looked up.
struct ColumnCase {
  DatabaseKind kind;
  const char* table;
  const char* column;
  db::ColumnType type;
  unsigned length;  // characters of text columns; 0 when not checked
};

// Learns a column's type from the prepared statement alone: nothing is opened or fetched, so the
// table may be empty. The names are put into the SQL as they are, and a table or column that does
// not exist makes the prepare fail.
db::ColumnInfo Describe(db::Attachment& att, const char* table, const char* column) {
  auto tx = att.Start();
  auto st = att.PrepareOnce(*tx, std::string("SELECT ") + column + " FROM " + table);
  return st->Column(0);
}

TEST(SchemaScripts, ColumnsHoldWhatTheirReadersExpect) {
  using T = db::ColumnType;
  // Blobs are told apart as bytes or text, so a change of subtype fails here even though the
  // column remains a blob. ID_FATURA_RAAS is the one row outside the text columns that also gives
  // a length.
  const ColumnCase cases[] = {
      // Pictures and files are bytes; layouts, memos and grid layouts are text.
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "BRASAO", T::BinaryBlob, 0},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "CR_ARQUIVO", T::BinaryBlob, 0},
      {DatabaseKind::Main, "USUARIOS", "FOTO", T::BinaryBlob, 0},
      {DatabaseKind::Main, "USUARIO_CERTIFICADO", "CR_ARQUIVO", T::BinaryBlob, 0},
      {DatabaseKind::Main, "USUARIO_GRID", "STREAM", T::TextBlob, 0},
      {DatabaseKind::Main, "RELATORIO", "LAYOUT", T::TextBlob, 0},
      {DatabaseKind::Main, "RELATORIO", "LAYOUT_ANTERIOR", T::TextBlob, 0},
      {DatabaseKind::Main, "ENCAMINHAMENTO_PDF", "PDF_ARQUIVO", T::BinaryBlob, 0},
      {DatabaseKind::Photo, "FOTOS", "FOTO1", T::BinaryBlob, 0},
      {DatabaseKind::Photo, "FOTOS", "FOTO2", T::BinaryBlob, 0},
      {DatabaseKind::Report, "REPORTS", "RELATORIO_RPT", T::BinaryBlob, 0},
      {DatabaseKind::Report, "REPORTS", "ERRO_RPT", T::TextBlob, 0},
      // The certificate's expiry is text "dd/mm/yyyy"; sizes follow the field presentation.
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "CR_VENCIMENTO", T::Text, 10},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "CLIENTE", T::Text, 70},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "FLG_BLOQUEIO_COMPETENCIA", T::Text, 1},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "CD_MEDICO_AUTO", T::Text, 1},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "BACKUP", T::Date, 0},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "BACKUP_HORA", T::Time, 0},
      {DatabaseKind::Main, "DADOSMUNICIPIOS", "CD_UNIDADE_ESTOQUE", T::Integer, 0},
      {DatabaseKind::Main, "USUARIOS", "NOME", T::Text, 30},
      {DatabaseKind::Main, "USUARIOS", "CD_MEDICO", T::Text, 7},
      {DatabaseKind::Main, "CADMEDICO", "CD_MEDICO", T::Text, 7},
      {DatabaseKind::Main, "CADUNI", "CNES", T::Integer, 0},
      {DatabaseKind::Main, "CADUNI", "CD_MUNICIPIO", T::Text, 7},
      {DatabaseKind::Main, "CADUNI", "NOMEFANTASIA", T::Text, 80},
      {DatabaseKind::Main, "USUARIO_PREFERENCIA", "VALOR", T::Text, 200},
      {DatabaseKind::Main, "TELEFONES_UTEIS", "VLR_COTA_MENSAL", T::Decimal, 0},
      // The result rows: the RAAS number holds the origin digit and seven digits of the sheet.
      {DatabaseKind::Main, "FATURA_RAAS_TU", "ID_FATURA_RAAS", T::Integer, 8},
      {DatabaseKind::Main, "FATURA_RAAS_TU", "ANO", T::Text, 4},
      {DatabaseKind::Main, "FATURA_RAAS_TU", "MES", T::Text, 2},
      {DatabaseKind::Main, "FATURA_RAAS_TU", "FLG_DROGA", T::Text, 4},
      {DatabaseKind::Main, "FATURA_BPA_TU", "IDADE", T::Text, 3},
      {DatabaseKind::Main, "FATURA_BPA_TU", "ANO", T::Text, 4},
  };
  // One database per kind serves all the cases, which is possible because describing a column
  // changes nothing.
  TestDatabase main_db(DatabaseKind::Main), photo_db(DatabaseKind::Photo), report_db(DatabaseKind::Report);
  auto main_att = main_db.Open();
  auto photo_att = photo_db.Open();
  auto report_att = report_db.Open();
  for (const auto& c : cases) {
    // The last branch takes whatever is neither Main nor Photo, so a case for the Log database
    // would need its own attachment and a branch here.
    db::Attachment& att = c.kind == DatabaseKind::Main    ? *main_att
                          : c.kind == DatabaseKind::Photo ? *photo_att
                                                          : *report_att;
    db::ColumnInfo info = Describe(att, c.table, c.column);
    EXPECT_EQ(info.kind, c.type) << c.table << "." << c.column;
    // Types are compared for every case, lengths only where the case gives one.
    if (c.length) {
      EXPECT_EQ(info.length, c.length) << c.table << "." << c.column;
    }
  }
  // Checked apart because ColumnCase has no field for the scale: the monthly quota keeps two
  // decimal places.
  EXPECT_EQ(Describe(*main_att, "TELEFONES_UTEIS", "VLR_COTA_MENSAL").scale, 2);
}

}  // namespace
}  // namespace orv::schema
