// 200,000 rows of a 10-column table inserted through the database layer in one transaction, row by
// row and in batches, beside the same rows inserted inside Firebird by an EXECUTE BLOCK loop; on the
// embedded engine and, when the test run's server is configured (ORVALUNE_FB_SERVER), on the server.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/support/targets.h"
#include "platform/db/firebird.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

// The EXECUTE BLOCK text repeats this number as a literal, so both must change together or the
// ratios compare different amounts of work.
constexpr int kRows = 200000;

// RowValues numbers its columns in this order, and the insert lists of the three ways follow it.
const char* kTable =
    "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, CD_UNIDADE INTEGER, NOME VARCHAR(60), "
    "VALOR NUMERIC(15,2), QTD NUMERIC(15,4), DT DATE, MOMENTO TIMESTAMP, FLG CHAR(1), CODIGO VARCHAR(10), "
    "OBS VARCHAR(100))";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The values of row i, handed to `bind` by column.
template <typename Bind>
void RowValues(int i, Bind&& bind) {
  // The same start date stands as a literal in the EXECUTE BLOCK.
  static const Date base = Date::FromYMD(2025, 1, 1);
  bind(0, db::Value(i));
  bind(1, db::Value(i % 7));
  bind(2, db::Value("Paciente número " + std::to_string(i)));
  // These formulas mirror the ones written in SQL: for i = 3 this is 21 at scale 2, or 0.21, which
  // the block computes as 3 * 0.07.
  bind(3, db::Value(Decimal::FromUnscaled(i * 7LL, 2)));
  bind(4, db::Value(Decimal::FromUnscaled(i, 4)));
  bind(5, db::Value(base.AddDays(i % 365)));
  // There are 10,000 ticks to a second, so i = 3661 gives 01:01:01. The remainder by 86400 keeps
  // the time within one day.
  bind(6, db::Value(DateTime{base.AddDays(i % 365), Time::FromTicks((i % 86400) * 10000)}));
  bind(7, db::Value(i % 2 ? "S" : "N"));
  bind(8, db::Value(std::to_string(i % 100000)));
  bind(9, db::Value("Observação"));
}

// The statement is prepared once and executed per row. Starting, preparing and committing are
// inside the time, as the matching work is in the other two ways.
double RowByRow(db::Attachment& att) {
  auto t0 = std::chrono::steady_clock::now();
  auto tx = att.Start();
  auto ins = att.Prepare(*tx,
                         "INSERT INTO BENCH (ID, CD_UNIDADE, NOME, VALOR, QTD, DT, MOMENTO, FLG, CODIGO, OBS) "
                         "VALUES (:ID, :CD_UNIDADE, :NOME, :VALOR, :QTD, :DT, :MOMENTO, :FLG, :CODIGO, :OBS)");
  for (int i = 1; i <= kRows; ++i) {
    RowValues(i, [&](size_t c, const db::Value& v) { ins->Bind(c, v); });
    ins->Execute(*tx);
  }
  tx->Commit();
  return Seconds(t0);
}

double Batched(db::Attachment& att) {
  auto t0 = std::chrono::steady_clock::now();
  auto tx = att.Start();
  db::BatchInsert batch(att, *tx, "BENCH",
                        {"ID", "CD_UNIDADE", "NOME", "VALOR", "QTD", "DT", "MOMENTO", "FLG", "CODIGO", "OBS"});
  for (int i = 1; i <= kRows; ++i) {
    RowValues(i, [&](size_t c, const db::Value& v) { batch.Bind(c, v); });
    batch.AddRow();
  }
  // Sends the rows still waiting in the batch; the commit must come after it for them to be part
  // of the transaction.
  batch.Flush();
  tx->Commit();
  return Seconds(t0);
}

// The baseline of the ratios: one call carries the whole loop, so no row values cross from the
// client.
double InsideFirebird(db::Attachment& att) {
  auto t0 = std::chrono::steady_clock::now();
  auto tx = att.Start();
  att.ExecuteImmediate(*tx,
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE BASE DATE = '2025-01-01'; BEGIN "
                       "WHILE (I <= 200000) DO BEGIN "
                       "INSERT INTO BENCH (ID, CD_UNIDADE, NOME, VALOR, QTD, DT, MOMENTO, FLG, CODIGO, OBS) VALUES ("
                       ":I, MOD(:I, 7), 'Paciente número ' || :I, :I * 0.07, :I * 0.0001, :BASE + MOD(:I, 365), "
                       "DATEADD(MOD(:I, 86400) SECOND TO CAST(:BASE + MOD(:I, 365) AS TIMESTAMP)), "
                       "IIF(MOD(:I, 2) = 1, 'S', 'N'), CAST(MOD(:I, 100000) AS VARCHAR(10)), 'Observação'); "
                       "I = I + 1; END END");
  tx->Commit();
  return Seconds(t0);
}

// A fresh table and attachment, so that no cached statement holds the old one.
void Reset(test::TestDatabase::Conexao& att, const test::TestDatabase& db, bool drop = true) {
  // The old attachment is let go before the new one opens. Assigning directly would keep both
  // alive until the new one existed.
  att.reset();
  att = db.Open();
  // The first call of a run passes false, since there is no table to drop yet.
  if (drop) {
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "DROP TABLE BENCH");
    // The drop is committed on its own before the same table name is created again.
    tx->Commit();
  }
  auto tx2 = att->Start();
  att->ExecuteImmediate(*tx2, kTable);
  tx2->Commit();
}

struct Figures {
  // Starting values far above a real time, so that the first measurement replaces them.
  double row = 1e9, batch = 1e9, block = 1e9;
};

// Best of `rounds` of each way, alternating; row by row `row_rounds` times.
Figures Measure(const test::TestDatabase& db, int rounds, int row_rounds) {
  Figures f;
  test::TestDatabase::Conexao att;
  Reset(att, db, false);
  for (int round = 0; round < rounds; ++round) {
    f.block = std::min(f.block, InsideFirebird(*att));
    // The three ways insert the same ids from 1 up, so without a fresh table the next one would
    // violate the primary key.
    Reset(att, db);
    // With fewer row_rounds than rounds, the later rounds skip the slowest way; the server run
    // does it in one round of two. At zero rounds the 1e9 would remain.
    if (round < row_rounds) {
      f.row = std::min(f.row, RowByRow(*att));
      Reset(att, db);
    }
    f.batch = std::min(f.batch, Batched(*att));
    Reset(att, db);
  }
  return f;
}

void Print(const char* mode, const Figures& f) {
  std::printf("%s: insert %d rows x 10 columns\n", mode, kRows);
  std::printf("  row by row        : %.3f s (%.0f rows/s), %.2fx EXECUTE BLOCK\n", f.row, kRows / f.row,
              f.row / f.block);
  std::printf("  in batches        : %.3f s (%.0f rows/s), %.2fx EXECUTE BLOCK\n", f.batch, kRows / f.batch,
              f.batch / f.block);
  std::printf("  EXECUTE BLOCK     : %.3f s (%.0f rows/s)\n", f.block, kRows / f.block);
}

}  // namespace

int main() {
  bench::Targets targets;
  {
    test::TestDatabase db;
    Figures f = Measure(db, 3, 3);
    Print("embedded", f);
    // The Firebird 3 client's own per-call path sets the row-by-row side's floor near 1.4.
    targets.AtMost("embedded: row by row / EXECUTE BLOCK", f.row / f.block, 1.5);
  }
  // Without a server the target below is not registered, so the exit code then rests on the
  // embedded figures.
  if (auto server = test::TestDatabase::OnServer()) {
    Figures f = Measure(*server, 2, 1);
    Print("server", f);
    // The server is judged by its batches and the embedded engine by row-by-row inserts; the other
    // ratios are just printed.
    targets.AtMost("server: in batches / EXECUTE BLOCK", f.batch / f.block, 3);
  } else {
    std::printf("server: not measured (ORVALUNE_FB_SERVER is not set)\n");
  }
  return targets.Finish();
}
