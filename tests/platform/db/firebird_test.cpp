/*
 * Exercises the database layer against real Firebird databases: values bound and read back,
 * parameter names, errors, row counts, statement reuse, batches and commits that span two
 * databases. Most tests work on one table with a column of each supported type, emptied before
 * each test, and go through the same path of attachment, transaction, prepared statement, bind and
 * fetch. The batch checks are plain functions that take an attachment, so the same code runs on an
 * embedded database and on a server. The two-phase tests use a pair of databases, and for the
 * crash they run this very program again as a child that dies halfway. Tests that need a server
 * are skipped when none is configured.
 */
#include "platform/db/firebird.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <filesystem>

#include "platform/db/location.h"
#include "platform/db/two_phase.h"
#include "tests/support/child.h"
#include "tests/support/test_database.h"

namespace orv::db {
namespace {

using orv::test::TestDatabase;

// Both the embedded and the server fixtures create this table. The expected results depend on its
// sizes and scales, such as NOME's 60 characters, SIGLA's fixed 4 and VALOR's 2 decimals.
const char* kTypesTable =
    "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, PEQ SMALLINT, GRANDE BIGINT, VALOR NUMERIC(15,2), "
    "QTD NUMERIC(18,4), PRECO DECIMAL(9,3), REAL_ DOUBLE PRECISION, DT DATE, HR TIME, MOMENTO TIMESTAMP, "
    "NOME VARCHAR(60), SIGLA CHAR(4), OBS BLOB SUB_TYPE TEXT, FOTO BLOB SUB_TYPE BINARY, ATIVO BOOLEAN)";

// The integer a one-row query gives, read on a handle of its own.
int64_t InteiroDe(const TestDatabase& db, const char* sql) {
  auto att = db.Open();
  auto tx = att->Start();
  auto sel = att->PrepareOnce(*tx, sql);
  sel->Open(*tx);
  // An ASSERT_ macro returns from a void function only, so a helper that returns a value has to
  // use EXPECT_ here.
  EXPECT_TRUE(sel->Fetch());
  return sel->GetInt(0);
}

// The table is created once and emptied by SetUp, so tests can reuse small IDs such as 1 without
// meeting a key left by another. Each test also gets a fresh handle in `att_`.
class FirebirdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new TestDatabase();
    auto att = db_->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, kTypesTable);
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  void SetUp() override {
    att_ = db_->Open();
    auto tx = att_->Start();
    att_->Execute(*tx, "DELETE FROM TIPOS");
    tx->Commit();
  }
  static TestDatabase* db_;
  TestDatabase::Conexao att_;
};
TestDatabase* FirebirdTest::db_ = nullptr;

TEST_F(FirebirdTest, EveryTypeRoundTripsExactly) {
  struct Row {
    const char* column;
    Value value;
  };
  // The values sit at the edges of their types: -32768 is the least SMALLINT, 9223372036854775807
  // the greatest BIGINT, 0.01 the smallest step of VALOR, and 2024-02-29 a leap day. The FOTO
  // bytes contain a zero, so their length of 7 is given explicitly; without it the string would
  // stop after "PNG".
  const Row rows[] = {
      {"PEQ", Value(int64_t{-32768})},
      {"GRANDE", Value(int64_t{9223372036854775807LL})},
      {"VALOR", Value(*Decimal::Parse("1234567890123.45"))},
      {"VALOR", Value(*Decimal::Parse("-0.01"))},
      {"QTD", Value(*Decimal::Parse("5.3602"))},
      {"PRECO", Value(*Decimal::Parse("999999.999"))},
      {"REAL_", Value(0.1)},
      {"DT", Value(Date::FromYMD(2026, 12, 15))},
      {"DT", Value(Date::FromYMD(1858, 11, 17))},
      {"HR", Value(Time::FromHMS(23, 59, 58, 1234))},
      {"MOMENTO", Value(DateTime{Date::FromYMD(2024, 2, 29), Time::FromHMS(8, 30, 0)})},
      {"NOME", Value("Ação")},
      {"NOME", Value("São João")},
      {"NOME", Value("Conceição € “x”")},
      {"SIGLA", Value("AB")},
      {"OBS", Value(std::string(100000, 'x') + "ção")},
      {"FOTO", Value(Bytes{std::string("\x89PNG\0\x01\xFF", 7)})},
      {"ATIVO", Value(true)},
  };
  int id = 0;
  for (const auto& r : rows) {
    ++id;
    auto tx = att_->Start();
    // A column name cannot be a parameter, so it is joined into the text; the value itself is
    // always bound.
    auto ins = att_->Prepare(*tx, std::string("INSERT INTO TIPOS (ID, ") + r.column + ") VALUES (:ID, :V)");
    ins->Bind("ID", Value(id));
    ins->Bind("V", r.value);
    EXPECT_EQ(ins->Execute(*tx), 1);
    tx->Commit();

    // The insert is committed and the read runs in another transaction, so the value comes from
    // what the database stored.
    auto rtx = att_->Start({.read_only = true});
    auto sel = att_->Prepare(*rtx, std::string("SELECT ") + r.column + " FROM TIPOS WHERE ID = ?");
    sel->Bind(0, Value(id));
    sel->Open(*rtx);
    ASSERT_TRUE(sel->Fetch());
    Value got = sel->Get(0);
    // SIGLA is CHAR(4), so "AB" is read back with two trailing blanks and would not equal the
    // value that was bound.
    if (std::string(r.column) == "SIGLA")
      EXPECT_EQ(got.AsText(), "AB  ") << "CHAR keeps its padding";
    else
      EXPECT_EQ(got, r.value) << r.column << " = " << r.value.ToText() << ", read " << got.ToText();
    EXPECT_FALSE(sel->Fetch());
  }
}

TEST_F(FirebirdTest, NullsStayNulls) {
  auto tx = att_->Start();
  auto ins = att_->Prepare(*tx,
                           "INSERT INTO TIPOS (ID, PEQ, VALOR, DT, NOME, OBS, FOTO, ATIVO) "
                           "VALUES (1, :A, :A, :A, :A, :A, :A, :A)");
  // A default Value is null. The name A stands for seven placeholders of different types, and this
  // one bind fills them all.
  ins->Bind("A", Value());
  ins->Execute(*tx);
  auto sel = att_->Prepare(*tx, "SELECT PEQ, VALOR, DT, NOME, OBS, FOTO, ATIVO FROM TIPOS WHERE ID = 1");
  sel->Open(*tx);
  ASSERT_TRUE(sel->Fetch());
  for (size_t i = 0; i < sel->ColumnCount(); ++i) {
    EXPECT_TRUE(sel->IsNull(i)) << sel->Column(i).alias;
    EXPECT_TRUE(sel->Get(i).IsNull());
  }
}

TEST_F(FirebirdTest, NamedParametersRepeatAndQuotesAreLeftAlone) {
  std::vector<std::string> names;
  // Each placeholder adds one entry to `names`, in order: `:A` and `:a` both give "A", and the
  // plain `?` gives an empty name. Colons inside quotes or after `--` are text and add nothing.
  EXPECT_EQ(TranslateNamedParams("SELECT ':X', \":Y\" FROM T WHERE A = :A OR B = :a -- :C\n AND D = ?", names),
            "SELECT ':X', \":Y\" FROM T WHERE A = ? OR B = ? -- :C\n AND D = ?");
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A", ""}));

  auto tx = att_->Start();
  att_->Execute(*tx, "INSERT INTO TIPOS (ID, NOME) VALUES (1, 'a:b')");
  att_->Execute(*tx, "INSERT INTO TIPOS (ID, NOME) VALUES (2, NULL)");
  auto sel = att_->Prepare(*tx, "SELECT ID FROM TIPOS WHERE (:N IS NULL OR NOME = :N) ORDER BY ID");
  EXPECT_TRUE(sel->HasParam("n"));
  // The one bind serves both places where N occurs. The value itself contains a colon and matches
  // row 1 only.
  sel->Bind("N", Value("a:b"));
  sel->Open(*tx);
  ASSERT_TRUE(sel->Fetch());
  EXPECT_EQ(sel->GetInt(0), 1);
  EXPECT_FALSE(sel->Fetch());
  // The same statement is bound again and reopened without a new prepare. A null N makes the first
  // condition true for both rows, so 2 are fetched.
  sel->Bind("N", Value());
  sel->Open(*tx);
  int n = 0;
  while (sel->Fetch()) ++n;
  EXPECT_EQ(n, 2);
  EXPECT_THROW(sel->Bind("NOPE", Value(1)), Error);
}

// The value is converted to what the column takes, not the other way round: text becomes an
// integer, a decimal or a date, and the decimal 10.50 becomes text with its trailing zero kept.
TEST_F(FirebirdTest, ValuesAreConvertedToTheParameterType) {
  auto tx = att_->Start();
  auto ins = att_->Prepare(*tx, "INSERT INTO TIPOS (ID, VALOR, DT, NOME) VALUES (?, ?, ?, ?)");
  ins->Bind(0, Value("7"));
  ins->Bind(1, Value("1.234,565"));  // typed form, rounded half away to the column's 2 decimals
  ins->Bind(2, Value("31/12/2025"));
  ins->Bind(3, Value(*Decimal::Parse("10.50")));
  ins->Execute(*tx);
  auto sel = att_->Prepare(*tx, "SELECT VALOR, DT, NOME FROM TIPOS WHERE ID = 7");
  sel->Open(*tx);
  ASSERT_TRUE(sel->Fetch());
  EXPECT_EQ(sel->GetDecimal(0).ToString(), "1234.57");
  EXPECT_EQ(sel->Get(1).AsDate().FormatBR(), "31/12/2025");
  EXPECT_EQ(sel->GetText(2), "10.50");

  // Text that is no number is refused by Bind itself, before anything is sent with Execute.
  EXPECT_THROW(ins->Bind(1, Value("abc")), Error);
}

// A decimal goes to a DOUBLE PRECISION parameter as its own double, whatever its size.
TEST_F(FirebirdTest, DecimalsOfAnySizeBindToDoubleParameters) {
  auto tx = att_->Start();
  auto ins = att_->Prepare(*tx, "INSERT INTO TIPOS (ID, REAL_) VALUES (?, ?)");
  ins->Bind(0, Value(8));
  // The fraction is a half, so this number has an exact double and any difference on the way back
  // comes from the conversion.
  ins->Bind(1, Value(*Decimal::Parse("123456789012.5")));
  ins->Execute(*tx);
  auto sel = att_->Prepare(*tx, "SELECT REAL_ FROM TIPOS WHERE ID = 8");
  sel->Open(*tx);
  ASSERT_TRUE(sel->Fetch());
  EXPECT_DOUBLE_EQ(sel->Get(0).AsDouble(), 123456789012.5);
}

TEST_F(FirebirdTest, RefusesTextThatDoesNotFit) {
  auto tx = att_->Start();
  auto ins = att_->Prepare(*tx, "INSERT INTO TIPOS (ID, NOME) VALUES (1, ?)");
  try {
    ins->Bind(0, Value("Ωmega"));
    FAIL() << "a Greek letter cannot be stored in WIN1252";
  } catch (const std::exception& e) {
    // The message has to name the character set, so the user can tell why the text was refused.
    EXPECT_NE(std::string(e.what()).find("WIN1252"), std::string::npos);
  }
  // A refused bind leaves the statement usable: after two failures the same handle takes 60
  // characters and inserts one row.
  EXPECT_THROW(ins->Bind(0, Value(std::string(61, 'a'))), Error);
  ins->Bind(0, Value(std::string(60, 'a')));
  EXPECT_EQ(ins->Execute(*tx), 1);

  // The width is counted in WIN1252 bytes: 60 "ç" (120 bytes of UTF-8) fit, 61 do not.
  std::string cedilhas;
  for (int i = 0; i < 60; ++i) cedilhas += "ç";
  auto outra = att_->Prepare(*tx, "INSERT INTO TIPOS (ID, NOME) VALUES (2, ?)");
  EXPECT_THROW(outra->Bind(0, Value(cedilhas + "ç")), Error);
  outra->Bind(0, Value(cedilhas));
  EXPECT_EQ(outra->Execute(*tx), 1);
  auto sel = att_->Prepare(*tx, "SELECT NOME FROM TIPOS WHERE ID = 2");
  sel->Open(*tx);
  ASSERT_TRUE(sel->Fetch());
  // Reading gives the text back in UTF-8, equal to the 120 bytes bound, although the column stores
  // 60.
  EXPECT_EQ(sel->GetText(0), cedilhas);
}

// The alias is what the query calls the column, while name and relation say where it comes from. A
// computed column such as T.ID + 1 comes from no table, so its relation is empty.
TEST_F(FirebirdTest, ColumnMetadataNamesOriginAndAlias) {
  auto tx = att_->Start();
  auto sel = att_->Prepare(*tx, "SELECT T.NOME AS APELIDO, T.VALOR, T.ID + 1 AS CALC, T.OBS FROM TIPOS T");
  ASSERT_EQ(sel->ColumnCount(), 4u);
  const ColumnInfo& a = sel->Column(0);
  EXPECT_EQ(a.alias, "APELIDO");
  EXPECT_EQ(a.name, "NOME");
  EXPECT_EQ(a.relation, "TIPOS");
  EXPECT_EQ(a.kind, ColumnType::Text);
  EXPECT_EQ(a.length, 60u);
  EXPECT_EQ(sel->Column(1).kind, ColumnType::Decimal);
  EXPECT_EQ(sel->Column(1).scale, 2);
  EXPECT_TRUE(sel->Column(1).nullable);
  EXPECT_EQ(sel->Column(2).relation, "");
  EXPECT_EQ(sel->Column(3).kind, ColumnType::TextBlob);
  // The lookup ignores case, and an unknown alias gives -1 instead of throwing.
  EXPECT_EQ(sel->ColumnIndex("apelido"), 0);
  EXPECT_EQ(sel->ColumnIndex("ausente"), -1);
}

// All three failures happen in one transaction, because Firebird undoes only the failing statement
// and leaves the transaction open for the next.
TEST_F(FirebirdTest, ErrorsKeepTheServerTextAndCodes) {
  auto tx = att_->Start();
  att_->Execute(*tx, "INSERT INTO TIPOS (ID) VALUES (1)");
  try {
    att_->Execute(*tx, "INSERT INTO TIPOS (ID) VALUES (1)");
    FAIL();
  } catch (const Error& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos) << text;
    // The server's message comes in several parts; they are joined by line breaks, with the
    // leading "-" of each further part removed.
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("\n-"), std::string::npos) << "continuation marks are dropped";
    EXPECT_EQ(e.sqlcode(), -803);
    EXPECT_TRUE(e.Has(gds::kUniqueKey));
  }
  try {
    // An unknown table is already refused when the statement is prepared; nothing has to be
    // executed for the error to appear.
    att_->Prepare(*tx, "SELECT NADA FROM NENHUMA");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Table unknown\nNENHUMA"), std::string::npos) << e.what();
    EXPECT_EQ(e.sqlcode(), -204);
  }
  try {
    att_->Execute(*tx, "INSERT INTO TIPOS (ID) VALUES (NULL)");
    FAIL();
  } catch (const Error& e) {
    EXPECT_TRUE(e.Has(gds::kNotNull)) << e.what();
  }
}

TEST_F(FirebirdTest, CountsTheRowsAStatementChanged) {
  auto tx = att_->Start();
  // The word SELECT inside the literal must not make the insert pass for a query, which would
  // spoil its count.
  EXPECT_EQ(att_->Execute(*tx, "INSERT INTO TIPOS (ID, NOME) VALUES (1, 'SELECT')"), 1);
  EXPECT_EQ(att_->Execute(*tx, "INSERT INTO TIPOS (ID, NOME) VALUES (2, 'b')"), 1);
  // The rows go from 2 to 4, as IDs 1 and 2 are copied to 11 and 12. That is why the update of IDs
  // above 10 changes 2 and the final delete removes 4.
  EXPECT_EQ(att_->Execute(*tx, "INSERT INTO TIPOS (ID, NOME) SELECT ID + 10, NOME FROM TIPOS"), 2);
  EXPECT_EQ(att_->Execute(*tx, "INSERT INTO TIPOS (ID) SELECT ID + 100 FROM TIPOS WHERE ID < 0"), 0);
  EXPECT_EQ(att_->Execute(*tx, "UPDATE TIPOS SET PEQ = 1 WHERE ID > 10"), 2);
  EXPECT_EQ(att_->Execute(*tx, "UPDATE TIPOS SET PEQ = 1 WHERE ID = 999"), 0);
  EXPECT_EQ(att_->Execute(*tx, "DELETE FROM TIPOS"), 4);
}

TEST_F(FirebirdTest, RolledBackWorkIsGone) {
  {
    auto tx = att_->Start();
    att_->Execute(*tx, "INSERT INTO TIPOS (ID) VALUES (5)");
    // Dropped without commit: rolled back.
  }
  auto tx = att_->Start();
  auto sel = att_->Prepare(*tx, "SELECT COUNT(*) FROM TIPOS");
  sel->Open(*tx);
  ASSERT_TRUE(sel->Fetch());
  EXPECT_EQ(sel->GetInt(0), 0);
}

// A test's helpers borrow its database's kept attachment: one handle at a time, and back without the
// statements it prepared, whose hold on a table would refuse that table's DDL.
TEST(KeptAttachment, IsLentToOneHandleAtATimeAndComesBackWithoutStatements) {
  // The test has a database of its own because it counts attachments, which the suite's shared one
  // would disturb.
  TestDatabase db;
  const auto usuarios = [&] {
    // MON$SYSTEM_FLAG = 0 leaves out the attachments Firebird makes for itself. The query's own
    // attachment is counted too, so 1 means that it ran on the kept one and that no other was
    // open.
    return InteiroDe(db, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0");
  };
  EXPECT_EQ(usuarios(), 1) << "only the kept attachment while nothing is borrowed";
  auto att = db.Open();
  auto tx1 = att->Start();
  att->ExecuteImmediate(*tx1, "CREATE TABLE EMPRESTADA (ID INTEGER)");
  tx1->Commit();
  auto tx2 = att->Start();
  att->Execute(*tx2, "INSERT INTO EMPRESTADA (ID) VALUES (1)");
  tx2->Commit();
  // Only the insert left a statement behind; the DDL ran through ExecuteImmediate, which caches
  // nothing.
  EXPECT_EQ(att->CachedStatements(), 1u);
  auto outra = db.Open();
  EXPECT_NE(test::ConnectionId(*outra), test::ConnectionId(*att));
  // The order matters: `att` goes back first and becomes the kept attachment again, so `outra`
  // finds the place taken and is closed.
  att.reset();
  outra.reset();
  EXPECT_EQ(usuarios(), 1) << "the attachment given back second closed with its handle";
  att = db.Open();
  EXPECT_EQ(att->CachedStatements(), 0u);
  auto tx = att->Start();
  att->ExecuteImmediate(*tx, "DROP TABLE EMPRESTADA");
  EXPECT_NO_THROW(tx->Commit());
  // The keeper is released while its attachment is still on loan, so when `att` is dropped it must
  // not be kept. The two handles opened next are therefore different attachments.
  db.ReleaseKeeper();
  att.reset();
  auto admin = db.Open();
  att = db.Open();
  EXPECT_NE(test::ConnectionId(*admin), test::ConnectionId(*att)) << "after ReleaseKeeper every handle is new";
}

TEST(ForcedWrites, AreKeptInTheDatabaseHeader) {
  TestDatabase db;
  const auto forced = [&] { return InteiroDe(db, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"); };
  EXPECT_EQ(forced(), 0) << "a test database is created without forced writes";
  // Turning it on and then off again checks both directions; the first step is a real change
  // because the database starts without forced writes.
  for (bool on : {true, false}) {
    Attachment::SetForcedWrites(db.options(), on);
    EXPECT_EQ(forced(), on ? 1 : 0);
  }
}

TEST_F(FirebirdTest, PreparedStatementsAreReused) {
  auto tx = att_->Start();
  auto a = att_->Prepare(*tx, "SELECT 1 FROM RDB$DATABASE");
  // The raw address is kept only for comparison. The statement itself stays alive in the
  // attachment's cache after `a` is reset.
  Statement* first = a.get();
  a.reset();
  auto b = att_->Prepare(*tx, "SELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(b.get(), first);
  auto c = att_->Prepare(*tx, "SELECT 1 FROM RDB$DATABASE");
  EXPECT_NE(c.get(), b.get()) << "a statement in use is not handed out twice";
  b.reset();
  c.reset();

  // Bounded: the least recently used statement goes first.
  att_->SetStatementCacheLimit(2);
  // `b` and `c` had the same text but were two statements, and both stay in the cache once
  // released, which just fills the limit of 2.
  EXPECT_EQ(att_->CachedStatements(), 2u);
  // The shared pointer dies when the lambda returns, so the weak one tells whether the cache still
  // holds the statement.
  auto prepared = [&](const char* sql) { return std::weak_ptr<Statement>(att_->Prepare(*tx, sql)); };
  auto one = prepared("SELECT 1 FROM RDB$DATABASE");
  auto two = prepared("SELECT 2 FROM RDB$DATABASE");
  prepared("SELECT 1 FROM RDB$DATABASE");  // used again: now the most recent
  prepared("SELECT 3 FROM RDB$DATABASE");
  EXPECT_EQ(att_->CachedStatements(), 2u);
  EXPECT_FALSE(one.expired());
  EXPECT_TRUE(two.expired()) << "the least recently used one was dropped";
}

// Rows of every type in batches: more rows than one batch holds, the last batch partial, nulls kept.
void BatchOfEveryType(Attachment& att) {
  // The caller's table must be empty, since the totals below are taken over all of it.
  auto tx = att.Start();
  BatchInsert batch(att, *tx, "TIPOS",
                    {"ID", "PEQ", "GRANDE", "VALOR", "QTD", "PRECO", "REAL_", "DT", "HR", "MOMENTO", "NOME", "SIGLA",
                     "OBS", "FOTO", "ATIVO"});
  ASSERT_GT(batch.RowsPerBatch(), 1u);
  // With 10 rows per batch this gives 23: two full batches and a rest of 3.
  const int rows = static_cast<int>(batch.RowsPerBatch()) * 2 + 3;
  const Date base = Date::FromYMD(2024, 2, 28);
  for (int i = 1; i <= rows; ++i) {
    batch.Bind(0, Value(i));
    // The remainder keeps the value within SMALLINT however many rows a batch holds.
    batch.Bind(1, Value(i % 100));
    batch.Bind(2, Value(int64_t{1} << 40));
    batch.Bind(3, Value(*Decimal::Parse("-1234.56")));
    // Row i carries i ten-thousandths, so the total shows whether a row was lost or doubled: for
    // 23 rows it is 23 * 24 / 2 = 276, or 0.0276.
    batch.Bind(4, Value(Decimal::FromUnscaled(i, 4)));
    batch.Bind(5, Value(*Decimal::Parse("1.005")));
    batch.Bind(6, Value(0.25));
    // The dates run from 2024-02-29 on, across a leap day, and the last row has the greatest one.
    batch.Bind(7, Value(base.AddDays(i)));
    batch.Bind(8, Value(*Time::Parse("23:59:58")));
    batch.Bind(9, Value(DateTime{base, *Time::Parse("08:30:00")}));
    if (i % 2) batch.Bind(10, Value("Conceição " + std::to_string(i)));  // even rows: null
    batch.Bind(11, Value("AB"));
    batch.Bind(12, Value(std::string(40000, 'x')));
    batch.Bind(13, Value(Bytes{std::string("\0\1\2", 3)}));
    batch.Bind(14, Value(i % 3 == 0));
    batch.AddRow();
  }
  // The last rows do not fill a batch, so they have to be flushed before the commit or they would
  // be missing from the count.
  batch.Flush();
  tx->Commit();

  auto rtx = att.Start();
  auto sel = att.Prepare(*rtx,
                         "SELECT COUNT(*), SUM(QTD), COUNT(NOME), SUM(CHAR_LENGTH(OBS)), MAX(DT), SUM(IIF(ATIVO, 1, 0)) "
                         "FROM TIPOS");
  sel->Open(*rtx);
  ASSERT_TRUE(sel->Fetch());
  EXPECT_EQ(sel->GetInt(0), rows);
  EXPECT_EQ(sel->GetDecimal(1), Decimal::FromUnscaled(int64_t{rows} * (rows + 1) / 2, 4));
  // Only odd rows have a name: of 23 rows, 12. An even row must also not inherit the name bound
  // for the row before it.
  EXPECT_EQ(sel->GetInt(2), (rows + 1) / 2) << "unbound values stay null";
  EXPECT_EQ(sel->GetInt(3), int64_t{rows} * 40000);
  EXPECT_EQ(sel->Get(4).AsDate(), base.AddDays(rows));
  EXPECT_EQ(sel->GetInt(5), rows / 3);
  // Row 3 is odd, so it has a name, and its PEQ is 3. Its fields are read one by one because the
  // totals would not show values swapped between columns.
  auto one = att.Prepare(*rtx, "SELECT PEQ, GRANDE, VALOR, PRECO, REAL_, HR, MOMENTO, NOME, SIGLA, FOTO FROM TIPOS WHERE ID = 3");
  one->Open(*rtx);
  ASSERT_TRUE(one->Fetch());
  EXPECT_EQ(one->GetInt(0), 3);
  EXPECT_EQ(one->GetInt(1), int64_t{1} << 40);
  EXPECT_EQ(one->GetDecimal(2).ToString(), "-1234.56");
  EXPECT_EQ(one->GetDecimal(3).ToString(), "1.005");
  EXPECT_EQ(one->Get(4).AsDouble(), 0.25);
  EXPECT_EQ(one->Get(5).AsTime().Format(), "23:59:58");
  EXPECT_EQ(one->Get(6).AsTimestamp().time.Format(), "08:30:00");
  EXPECT_EQ(one->GetText(7), "Conceição 3");
  EXPECT_EQ(one->GetText(8), "AB  ");
  EXPECT_EQ(one->Get(9).AsBytes().data, std::string("\0\1\2", 3));

  // A batch the database refuses fails as a whole.
  auto ftx = att.Start();
  BatchInsert again(att, *ftx, "TIPOS", {"ID"});
  // This row alone would be accepted; ID 1 beside it already exists and makes the flush throw. The
  // transaction is never committed, so it rolls back when the function ends.
  again.Bind(0, Value(rows + 1));
  again.AddRow();
  again.Bind(0, Value(1));
  again.AddRow();
  EXPECT_THROW(again.Flush(), Error);
}

TEST_F(FirebirdTest, BatchInsertCarriesSeveralRowsPerStatement) { BatchOfEveryType(*att_); }
// Text blobs that travel as VARCHAR: accents, empty texts, nulls and texts of the whole size arrive as
// written, a binary blob beside them still goes as a blob, and a text beyond the size fails the batch.
void BatchOfTextBlobsAsVarchar(Attachment& att) {
  auto tx = att.Start();
  BatchInsert batch(att, *tx, "TIPOS", {"ID", "OBS", "FOTO"}, 300);
  // Rows 7 and 14 carry the full 300 characters and row 5 the empty text, so a batch of more than
  // 10 rows makes sure that these cases occur.
  ASSERT_GT(batch.RowsPerBatch(), 10u) << "a VARCHAR of 300 leaves room for many rows";
  // One full batch and a rest of 5, so both the full and the shorter statement are used.
  const int rows = static_cast<int>(batch.RowsPerBatch()) + 5;
  auto texto = [](int i) -> std::string {
    // The multiple of 5 is tested first, so row 35 is empty and not 300 long.
    if (i % 5 == 0) return "";
    if (i % 7 == 0) return std::string(300, 'z');
    return "Observação nº " + std::to_string(i) + "\r\nsegunda linha";
  };
  for (int i = 1; i <= rows; ++i) {
    batch.Bind(0, Value(i));
    // Multiples of 3 are left unbound whatever `texto` would give, so row 15 is null and not
    // empty.
    if (i % 3) batch.Bind(1, Value(texto(i)));  // every third: null
    if (i == 2) batch.Bind(2, Value(Bytes{std::string("\0\xff", 2)}));
    batch.AddRow();
  }
  batch.Flush();
  tx->Commit();

  auto rtx = att.Start();
  auto sel = att.Prepare(*rtx, "SELECT ID, OBS, FOTO FROM TIPOS ORDER BY ID");
  sel->Open(*rtx);
  int seen = 0;
  while (sel->Fetch()) {
    const int i = static_cast<int>(sel->GetInt(0));
    ++seen;
    SCOPED_TRACE(i);
    if (i % 3 == 0) {
      EXPECT_TRUE(sel->IsNull(1));
    } else {
      // Row 5 holds an empty text, which must arrive as empty and not as null.
      ASSERT_FALSE(sel->IsNull(1));
      EXPECT_EQ(sel->GetText(1), texto(i));
    }
    // Only row 2 was given a FOTO. Bytes that stayed bound for the following rows would show up
    // here.
    EXPECT_EQ(sel->IsNull(2), i != 2);
    if (i == 2) { EXPECT_EQ(sel->Get(2).AsBytes().data, std::string("\0\xff", 2)); }
  }
  EXPECT_EQ(seen, rows);
  rtx->Commit();

  auto ftx = att.Start();
  BatchInsert longer(att, *ftx, "TIPOS", {"ID", "OBS"}, 300);
  longer.Bind(0, Value(rows + 1));
  // One character more than the 300 declared. Bind and AddRow accept it, and the error is expected
  // from Flush.
  longer.Bind(1, Value(std::string(301, 'x')));
  longer.AddRow();
  EXPECT_THROW(longer.Flush(), Error);
}

TEST_F(FirebirdTest, BatchInsertSendsTextBlobsAsVarchar) { BatchOfTextBlobsAsVarchar(*att_); }


TEST_F(FirebirdTest, Versions) {
  EXPECT_NE(att_->ServerVersion().find("Firebird 3"), std::string::npos) << att_->ServerVersion();
  // 12.0 is the on-disk structure of databases created by Firebird 3, so it goes with the server
  // version checked above.
  EXPECT_EQ(att_->OdsVersion(), "12.0");
}

// Two databases whose commit a trigger refuses when the transaction's "RECUSA" context variable is set.
class TwoPhaseCommitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The loop variable is a reference to the pointer, so the new database is stored in `dbs_`
    // itself.
    for (auto*& db : dbs_) {
      db = new TestDatabase(schema::DatabaseKind::Log);
      db->ReleaseKeeper();  // the crash test's child opens these files
      auto att = db->Open();
      auto tx = att->Start();
      att->ExecuteImmediate(*tx, "CREATE TABLE DOIS (ID INTEGER NOT NULL PRIMARY KEY)");
      att->ExecuteImmediate(*tx, "CREATE EXCEPTION E_RECUSA 'commit recusado'");
      // Firebird fires a commit trigger during the prepare phase of a two-phase commit, so the
      // refusal comes while the other database can still be rolled back.
      att->ExecuteImmediate(*tx,
                            "CREATE TRIGGER RECUSA_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                            "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'RECUSA') = '1') THEN EXCEPTION E_RECUSA; END");
      tx->Commit();
    }
  }
  static void TearDownTestSuite() {
    for (auto*& db : dbs_) {
      delete db;
      db = nullptr;
    }
  }
  static int64_t Rows(int db) {
    auto att = dbs_[db]->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT COUNT(*) FROM DOIS");
    st->Open(*tx);
    st->Fetch();
    return st->GetInt(0);
  }
  static TestDatabase* dbs_[2];
};
TestDatabase* TwoPhaseCommitTest::dbs_[2] = {nullptr, nullptr};

TEST_F(TwoPhaseCommitTest, BothDatabasesKeepTheWorkOrNeither) {
  struct Case {
    int refused;  // database whose commit is refused, -1 for none
    int64_t rows;
  };
  int id = 0;
  // In turn nobody refuses, the first database refuses and the second refuses. Trying both
  // positions matters, since the members are handled in order and a refusal by the second comes
  // after the first was already prepared.
  for (Case c : {Case{-1, 1}, Case{0, 0}, Case{1, 0}}) {
    SCOPED_TRACE(c.refused);
    // The rows of earlier cases remain, so each case compares with its own starting counts, and
    // the growing `id` avoids repeated keys.
    const int64_t before[2] = {Rows(0), Rows(1)};
    TestDatabase::Conexao att[2] = {dbs_[0]->Open(), dbs_[1]->Open()};
    std::unique_ptr<Transaction> tx[2] = {att[0]->Start(), att[1]->Start()};
    ++id;
    for (int i = 0; i < 2; ++i) {
      att[i]->Execute(*tx[i], "INSERT INTO DOIS (ID) VALUES (?)", {Value(int64_t{id})});
      if (i == c.refused)
        att[i]->ExecuteImmediate(*tx[i], "EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN "
                                           "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'RECUSA', '1'); END");
    }
    if (c.refused < 0) {
      Transaction::CommitTogether({tx[0].get(), tx[1].get()});
    } else {
      try {
        Transaction::CommitTogether({tx[0].get(), tx[1].get()});
        // ADD_FAILURE does not return, so the checks below still tell what state the two databases
        // are in.
        ADD_FAILURE() << "the refused commit went through";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("commit recusado"), std::string::npos) << e.what();
      }
    }
    EXPECT_FALSE(tx[0]->active());
    EXPECT_FALSE(tx[1]->active());
    EXPECT_EQ(Rows(0), before[0] + c.rows);
    EXPECT_EQ(Rows(1), before[1] + c.rows);
    // The attachments stay usable after either outcome.
    for (int i = 0; i < 2; ++i) {
      auto again = att[i]->Start();
      // No row has this ID, so the delete changes nothing, yet it needs a working attachment and
      // transaction.
      EXPECT_EQ(att[i]->Execute(*again, "DELETE FROM DOIS WHERE ID = -1"), 0);
      again->Commit();
    }
  }
}

// The child half of the crash test: prepares both members of a commit group on the databases it is
// given, commits the first one when told to, and dies without ending the rest.
TEST(TwoPhaseChild, DiesBetweenThePhases) {
  const char* pedido = std::getenv("ORV_2PC_FILHO");
  // In an ordinary run of the whole program the variable is not set, and the test skips itself.
  if (!pedido) GTEST_SKIP() << "run by TwoPhaseCommitTest";
  std::istringstream in(pedido);
  std::string locations[2], stage;
  int64_t id = 0;
  // The request has one location per line and then the stage and ID. The locations are read as
  // whole lines, so a path may contain blanks.
  std::getline(in, locations[0]);
  std::getline(in, locations[1]);
  in >> stage >> id;
  std::unique_ptr<Attachment> att[2];
  std::unique_ptr<Transaction> tx[2];
  // Both transactions are prepared under the same group name, which lets the resolver find later
  // that they belong together.
  const std::string group = Transaction::NewGroup();
  for (int i = 0; i < 2; ++i) {
    ConnectOptions o;
    o.location = locations[i];
    att[i] = Attachment::Open(o);
    tx[i] = att[i]->Start();
    att[i]->Execute(*tx[i], "INSERT INTO DOIS (ID) VALUES (?)", {Value(id)});
  }
  // Both members are prepared before either commits. From then on each can survive the death of
  // the process in limbo.
  for (int i = 0; i < 2; ++i) tx[i]->Prepare(group, static_cast<unsigned>(i));
  if (stage == "decidido") tx[0]->Commit();
  // _Exit runs no destructors, so the transaction objects get no chance to roll back what was
  // prepared. The parent expects the exit code 0.
  std::_Exit(0);
}

TEST_F(TwoPhaseCommitTest, ACrashBetweenThePhasesIsEndedAtTheNextStart) {
  test::UnshardChildren();
  struct Case {
    const char* stage;
    int64_t id;
    bool kept;
  };
  // If the child dies before any commit, both members are in limbo and must be rolled back. If the
  // first was already committed, only the second is in limbo, and it must be committed to match.
  for (Case c : {Case{"preparado", 901, false}, Case{"decidido", 902, true}}) {
    SCOPED_TRACE(c.stage);
    const std::string pedido =
        dbs_[0]->options().location + "\n" + dbs_[1]->options().location + "\n" + c.stage + " " + std::to_string(c.id);
    std::string filter = "--gtest_filter=TwoPhaseChild.DiesBetweenThePhases";
    // The link leads to the running test program, and the filter makes the child run just the one
    // test.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string env_var = "ORV_2PC_FILHO=" + pedido;
    std::vector<char*> argv = {exe.data(), filter.data(), nullptr};
    std::vector<char*> envp;
    // posix_spawn takes the whole environment, so the current one is copied and the request added;
    // both lists end with a null pointer.
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(env_var.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    // Waiting for the child makes sure that it is gone, with its attachments, before the databases
    // are looked at.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    TestDatabase::Conexao att[2] = {dbs_[0]->Open(), dbs_[1]->Open()};
    auto limbo = [&](int i) {
      // Each call starts a new transaction, so the counts before and after resolving are not taken
      // from one old view.
      auto tx = att[i]->Start({.read_only = true, .lock_timeout_seconds = 0});
      auto st = att[i]->PrepareOnce(*tx, "SELECT COUNT(*) FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_STATE = 1");
      st->Open(*tx);
      st->Fetch();
      return st->GetInt(0);
    };
    EXPECT_EQ(limbo(0) + limbo(1), c.kept ? 1 : 2);
    const std::vector<LimboOutcome> ended = ResolveLimbo({att[0].get(), att[1].get()});
    EXPECT_EQ(ended.size(), c.kept ? 1u : 2u);
    // Whatever was resolved must have gone the same way as the first member: committed only when
    // that one had been.
    for (const LimboOutcome& o : ended) EXPECT_EQ(o.committed, c.kept);
    EXPECT_EQ(limbo(0), 0);
    EXPECT_EQ(limbo(1), 0);
    for (int i = 0; i < 2; ++i) {
      auto tx = att[i]->Start({.read_only = true, .lock_timeout_seconds = 0});
      auto st = att[i]->PrepareOnce(*tx, "SELECT COUNT(*) FROM DOIS WHERE ID = ?");
      st->Bind(0, Value(c.id));
      st->Open(*tx);
      st->Fetch();
      EXPECT_EQ(st->GetInt(0), c.kept ? 1 : 0) << "database " << i;
    }
    // Nothing is left to end: a second start finds the groups ended.
    EXPECT_TRUE(ResolveLimbo({att[0].get(), att[1].get()}).empty());
  }
}

TEST(TwoPhaseDescription, ReadsBackWhatItWritesAndNothingElse) {
  auto m = ParseTwoPhaseDescription(TwoPhaseDescription("abc123", 2));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group, "abc123");
  EXPECT_EQ(m->member, 2u);
  // The description carries the number of the process that wrote it, here the test itself.
  EXPECT_EQ(m->pid, static_cast<int64_t>(getpid()));
  EXPECT_EQ(m->main, "") << "a group that names no main database, as older ones";
  // The main database's path contains a blank and must come back whole, although blanks also
  // separate the fields.
  auto named = ParseTwoPhaseDescription(TwoPhaseDescription("abc123", 0, "/dados/Banco Principal.fdb"));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->member, 0u);
  EXPECT_EQ(named->main, "/dados/Banco Principal.fdb");
  // The texts fail in different ways: empty, only the leading word, cut short, another leading
  // word, and bytes that are no text. Each gives no result rather than an error.
  for (const char* other : {"", "ORV2PC", "ORV2PC abc", "XYZ abc 0 h 1 2", "\x01\x02"})
    EXPECT_FALSE(ParseTwoPhaseDescription(other)) << other;
}

TEST(Location, ParsesEmbeddedAndServerForms) {
  struct Case {
    const char* text;
    const char* host;
    const char* port;
    const char* path;
  };
  // A single letter before the first colon is a Windows drive and not a host, so
  // "C:\data\main.fdb" is embedded, while in "servidor/3050:C:\data\main.fdb" the first colon ends
  // the server part and the second stays in the path. Blanks around the text are dropped.
  const Case cases[] = {
      {"/var/db/main.fdb", "", "", "/var/db/main.fdb"},
      {"C:\\data\\main.fdb", "", "", "C:\\data\\main.fdb"},
      {"servidor:/db/main.fdb", "servidor", "", "/db/main.fdb"},
      {"servidor/3050:C:\\data\\main.fdb", "servidor", "3050", "C:\\data\\main.fdb"},
      {"10.0.0.5/30500:D:\\x.fdb", "10.0.0.5", "30500", "D:\\x.fdb"},
      {"  srv/3051:/a.fdb ", "srv", "3051", "/a.fdb"},
  };
  for (const auto& c : cases) {
    Location l = Location::Parse(c.text);
    EXPECT_EQ(l.host, c.host) << c.text;
    EXPECT_EQ(l.port, c.port) << c.text;
    EXPECT_EQ(l.path, c.path) << c.text;
  }
  EXPECT_EQ(Location::Parse("srv/3050:/a.fdb").ConnectionString(), "srv/3050:/a.fdb");
  EXPECT_TRUE(Location::Parse("/a.fdb").IsEmbedded());
}

// Against the Firebird server: the same layer, and two attachments racing for one row.
class FirebirdServerTest : public ::testing::Test {
 protected:
  // Each test gets a new database, so the table is created every time and needs no emptying.
  // Skipping here also keeps the test body from running with a null `db_`.
  void SetUp() override {
    db_ = TestDatabase::OnServer();
    if (!db_) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
    auto att = db_->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, kTypesTable);
    tx->Commit();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(FirebirdServerTest, RoundTripsThroughTheServer) {
  auto att = db_->Open();
  auto tx = att->Start();
  auto ins = att->Prepare(*tx, "INSERT INTO TIPOS (ID, NOME, VALOR, OBS) VALUES (1, :N, :V, :O)");
  ins->Bind("N", Value("Conceição"));
  ins->Bind("V", Value(*Decimal::Parse("-2.35")));
  ins->Bind("O", Value("São João"));
  ins->Execute(*tx);
  tx->Commit();
  auto rtx = att->Start();
  auto sel = att->Prepare(*rtx, "SELECT NOME, VALOR, OBS FROM TIPOS");
  sel->Open(*rtx);
  ASSERT_TRUE(sel->Fetch());
  EXPECT_EQ(sel->GetText(0), "Conceição");
  EXPECT_EQ(sel->GetDecimal(1).ToString(), "-2.35");
  EXPECT_EQ(sel->GetText(2), "São João");
  // An embedded location would let the test pass without ever reaching the server.
  EXPECT_EQ(Location::Parse(db_->options().location).IsEmbedded(), false);
}

// The temporary handle lives until the end of the full statement, so the attachment stays valid
// for the whole call.
TEST_F(FirebirdServerTest, BatchInsertThroughTheServer) { BatchOfEveryType(*db_->Open()); }
TEST_F(FirebirdServerTest, BatchInsertSendsTextBlobsAsVarcharThroughTheServer) {
  BatchOfTextBlobsAsVarchar(*db_->Open());
}

TEST_F(FirebirdServerTest, UpdateConflictSurfacesWithinTheLockTimeout) {
  auto setup = db_->Open();
  {
    auto tx = setup->Start();
    setup->Execute(*tx, "INSERT INTO TIPOS (ID, GRANDE) VALUES (1, 0)");
    // The row has to be committed first, or neither of the two attachments would find it to
    // update.
    tx->Commit();
  }
  auto a = db_->Open();
  auto b = db_->Open();
  // `ta` holds the changed row until the commit at the end of the test, so the second update
  // cannot get through meanwhile.
  auto ta = a->Start({.lock_timeout_seconds = 2});
  EXPECT_EQ(a->Execute(*ta, "UPDATE TIPOS SET GRANDE = GRANDE + 1 WHERE ID = 1"), 1);

  auto started = std::chrono::steady_clock::now();
  // The second update runs on its own thread, with its own attachment, because it blocks while
  // this thread waits for the result with a limit.
  auto result = std::async(std::launch::async, [&]() -> std::string {
    auto tb = b->Start({.lock_timeout_seconds = 2});
    try {
      b->Execute(*tb, "UPDATE TIPOS SET GRANDE = GRANDE + 1 WHERE ID = 1");
      return "no error";
    } catch (const Error& e) {
      // Which of the three codes the server reports is left open; any of them counts as the
      // conflict.
      return e.Has(gds::kLockConflict) || e.Has(gds::kUpdateConflict) || e.Has(gds::kDeadlock)
                 ? "conflict"
                 : std::string("other: ") + e.what();
    }
  });
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the second update hung";
  EXPECT_EQ(result.get(), "conflict");
  auto waited = std::chrono::steady_clock::now() - started;
  // The lock timeout is 2 seconds; the lower bound of 900 ms leaves room for timing but still
  // catches a refusal that came at once.
  EXPECT_GE(waited, std::chrono::milliseconds(900)) << "it waited for the lock first";
  ta->Commit();
}

}  // namespace
}  // namespace orv::db
