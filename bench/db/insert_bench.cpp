// 200,000 rows of a 10-column table inserted through the database layer in one transaction,
// beside the same rows inserted inside Firebird by an EXECUTE BLOCK loop.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/db/firebird.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

constexpr int kRows = 200000;

const char* kTable =
    "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, CD_UNIDADE INTEGER, NOME VARCHAR(60), "
    "VALOR NUMERIC(15,2), QTD NUMERIC(15,4), DT DATE, MOMENTO TIMESTAMP, FLG CHAR(1), CODIGO VARCHAR(10), "
    "OBS VARCHAR(100))";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ThroughLayer(db::Attachment& att) {
  auto t0 = std::chrono::steady_clock::now();
  auto tx = att.Start();
  auto ins = att.Prepare(*tx,
                         "INSERT INTO BENCH (ID, CD_UNIDADE, NOME, VALOR, QTD, DT, MOMENTO, FLG, CODIGO, OBS) "
                         "VALUES (:ID, :CD_UNIDADE, :NOME, :VALOR, :QTD, :DT, :MOMENTO, :FLG, :CODIGO, :OBS)");
  Date base = Date::FromYMD(2025, 1, 1);
  for (int i = 1; i <= kRows; ++i) {
    ins->Bind(0, db::Value(i));
    ins->Bind(1, db::Value(i % 7));
    ins->Bind(2, db::Value("Paciente número " + std::to_string(i)));
    ins->Bind(3, db::Value(Decimal::FromUnscaled(i * 7LL, 2)));
    ins->Bind(4, db::Value(Decimal::FromUnscaled(i, 4)));
    ins->Bind(5, db::Value(base.AddDays(i % 365)));
    ins->Bind(6, db::Value(DateTime{base.AddDays(i % 365), Time::FromTicks((i % 86400) * 10000)}));
    ins->Bind(7, db::Value(i % 2 ? "S" : "N"));
    ins->Bind(8, db::Value(std::to_string(i % 100000)));
    ins->Bind(9, db::Value("Observação"));
    ins->Execute(*tx);
  }
  tx->Commit();
  return Seconds(t0);
}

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

void Reset(std::unique_ptr<db::Attachment>& att, const test::TestDatabase& db) {
  att.reset();  // no cached statement may hold the table
  att = db.Open();
  auto tx = att->Start();
  att->ExecuteImmediate(*tx, "DROP TABLE BENCH");
  tx->Commit();
  auto tx2 = att->Start();
  att->ExecuteImmediate(*tx2, kTable);
  tx2->Commit();
}

}  // namespace

int main() {
  test::TestDatabase db;
  auto att = db.Open();
  {
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, kTable);
    tx->Commit();
  }
  // Warm up and alternate, keeping the best of three of each.
  double layer = 1e9, block = 1e9;
  for (int round = 0; round < 3; ++round) {
    double b = InsideFirebird(*att);
    Reset(att, db);
    double l = ThroughLayer(*att);
    Reset(att, db);
    if (b < block) block = b;
    if (l < layer) layer = l;
  }
  std::printf("insert %d rows x 10 columns\n", kRows);
  std::printf("  through the layer : %.3f s (%.0f rows/s)\n", layer, kRows / layer);
  std::printf("  EXECUTE BLOCK     : %.3f s (%.0f rows/s)\n", block, kRows / block);
  std::printf("  ratio             : %.2f (target <= 1.5)\n", layer / block);
  return layer / block <= 1.5 ? 0 : 1;
}
