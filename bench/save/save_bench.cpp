// 100,000 new rows applied through the transactional save with the change log on, beside the same
// rows inserted by one prepared statement in one transaction: rows that come with key 0 (the key
// generator gives them theirs) and rows that come with their keys. On the embedded engine and, when
// the test run's server is configured (ORVALUNE_FB_SERVER), on the server.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/support/targets.h"
#include "shell/u_dm_principal.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

// Also the key the last row must have after the save, and the offset that keeps the baseline's
// keys apart from the saved ones.
constexpr int kRows = 100000;

// Fill sets the fields by index, so the order of these columns matters: ID is field 0 and OBS
// field 6.
const char* kTable =
    "CREATE TABLE BENCH_CONTAS (ID INTEGER NOT NULL, CD_UNIDADE INTEGER, NOME VARCHAR(60), VALOR NUMERIC(15,2), "
    "DT DATE, FLG CHAR(1), OBS VARCHAR(60), CONSTRAINT PK_BENCH_CONTAS PRIMARY KEY (ID))";

class Contas : public TClasse_Base {
 public:
  // ID is the primary key and cannot be null, so the query returns no rows. It only gives the data
  // set its columns before Fill appends to it.
  std::string Get_SQL(const std::string&, int) const override { return "SELECT * FROM BENCH_CONTAS WHERE ID IS NULL"; }
  void SetFieldProperty(data::TClientDataSet&, const std::string&, const std::string&) const override {}
  std::vector<std::string> CamposChave() const override { return {"ID"}; }
};
const Contas kContas;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Rows 1..kRows; with `keys` false every row comes with key 0.
void Fill(data::TClientDataSet& cds, bool keys) {
  Date base = Date::FromYMD(2025, 1, 1);
  for (int i = 1; i <= kRows; ++i) {
    cds.Append();
    cds.Fields(0).SetAsInteger(keys ? i : 0);
    cds.Fields(1).SetAsInteger(i % 7);
    cds.Fields(2).SetAsString("Conta número " + std::to_string(i));
    // The amount is i times 0.13: row 1 gets 0.13 and row 100,000 gets 13000.00. The baseline
    // computes its values by the same formulas, so both sides write like rows; a change here must
    // be made there too.
    cds.Fields(3).SetAsCurrency(Decimal::FromUnscaled(i * 13LL, 2));
    cds.Fields(4).SetAsDate(base.AddDays(i % 365));
    cds.Fields(5).SetAsString(i % 2 ? "S" : "N");
    cds.Fields(6).SetAsString("Observação");
    cds.Post();
  }
}

struct Databases {
  std::unique_ptr<test::TestDatabase> main, log;
};

// The bench table goes into the main database only, and its creation is committed before returning
// so that the attachments opened later can see it.
Databases Fresh(bool server) {
  Databases d;
  if (server) {
    d.main = test::TestDatabase::OnServer();
    d.log = test::TestDatabase::OnServer(schema::DatabaseKind::Log);
  } else {
    d.main = std::make_unique<test::TestDatabase>();
    d.log = std::make_unique<test::TestDatabase>(schema::DatabaseKind::Log);
  }
  auto att = d.main->Open();
  auto tx = att->Start();
  att->ExecuteImmediate(*tx, kTable);
  tx->Commit();
  return d;
}

// Pages the database has written since it was opened (the attachment keeps it open).
int64_t PagesWritten(db::Attachment& att) {
  // Firebird's monitoring tables keep one snapshot for the length of a transaction. Each reading
  // therefore starts its own; a second one in the same transaction would return the old count.
  auto tx = att.Start();
  auto st = att.Prepare(*tx, "SELECT MON$PAGE_WRITES FROM MON$IO_STATS WHERE MON$STAT_GROUP = 0");
  st->Open(*tx);
  const int64_t n = st->Fetch() ? st->GetInt(0) : 0;
  st->Close();
  tx->Commit();
  return n;
}

struct Figures {
  double save = 0, plain = 0;
  // Pages written per row by the save in the main and the log database, and by the baseline.
  double save_main_pages = 0, save_log_pages = 0, plain_pages = 0;
};

// One round on fresh databases: the save, then the baseline on the same table.
Figures Round(bool server, bool keys, bool with_log) {
  Databases d = Fresh(server);
  // Both attachments stay open to the end of the round, so the readings subtracted from each other
  // count from the same opening of the database.
  auto main_watch = d.main->Open();
  auto log_watch = d.log->Open();
  Configuracao config;
  config.banco = d.main->options().location;
  config.usuario = d.main->options().user;
  config.senha = d.main->options().password;
  config.banco_log = d.log->options().location;
  config.usuario_log = d.log->options().user;
  config.senha_log = d.log->options().password;
  TuMM mm;
  mm.US_LOGIN = "ADMIN";
  Tdm dm(mm, config);
  auto& dsp = dm.AddProvider("dspConta", &dm.Conexao);
  dm.ConfiguraProvider(dsp, kContas, "BENCH_CONTAS", "ID", with_log);
  data::TClientDataSet cds("cdsConta");
  dm.AddDataSet(cds);
  dm.AtribuiEventosCDS(dm);
  dm.cdsGet_Data.CommandText = kContas.Get_SQL(kSGBD, 1);
  // Opens the data set on the empty result, which must come before Fill. Filling ends before the
  // clock starts, so only the save itself is timed.
  dm.OpenSetDataTo(dm.cdsGet_Data, cds);
  Fill(cds, keys);

  Figures f;
  // The counters are read outside the timed stretch, so the monitoring queries do not add to the
  // save's time.
  const int64_t main0 = PagesWritten(*main_watch), log0 = PagesWritten(*log_watch);
  auto t0 = std::chrono::steady_clock::now();
  // A failed save ends the program with code 1, since its time would mean nothing.
  if (dm.GravaDados({&cds}) != 0) {
    std::printf("the save failed\n");
    std::exit(1);
  }
  f.save = Seconds(t0);
  // One reading serves twice: it closes the save's count and opens the baseline's. A difference of
  // 5,000 pages would give 0.05 per row.
  const int64_t main1 = PagesWritten(*main_watch);
  f.save_main_pages = double(main1 - main0) / kRows;
  f.save_log_pages = double(PagesWritten(*log_watch) - log0) / kRows;
  // With keys generated, this shows that the save brought them back into the data set and numbered
  // the rows up to kRows on the new table.
  cds.Last();
  if (cds.FieldByName("ID").AsInteger() != kRows) {
    std::printf("the last row has key %d, not %d\n", cds.FieldByName("ID").AsInteger(), kRows);
    std::exit(1);
  }

  // Connecting is left out of the baseline's time, while starting the transaction, preparing and
  // committing are in it.
  auto att = d.main->Open();
  auto t1 = std::chrono::steady_clock::now();
  auto tx = att->Start();
  auto ins = att->Prepare(*tx, "INSERT INTO BENCH_CONTAS (ID, CD_UNIDADE, NOME, VALOR, DT, FLG, OBS) VALUES (?, ?, ?, ?, ?, ?, ?)");
  Date base = Date::FromYMD(2025, 1, 1);
  for (int i = 1; i <= kRows; ++i) {
    // The save has already filled keys 1 to 100,000, so the baseline starts at 100,001; a repeated
    // key would break the primary key.
    ins->Bind(0, db::Value(kRows + i));
    ins->Bind(1, db::Value(i % 7));
    ins->Bind(2, db::Value("Conta número " + std::to_string(i)));
    ins->Bind(3, db::Value(Decimal::FromUnscaled(i * 13LL, 2)));
    ins->Bind(4, db::Value(base.AddDays(i % 365)));
    ins->Bind(5, db::Value(i % 2 ? "S" : "N"));
    ins->Bind(6, db::Value("Observação"));
    ins->Execute(*tx);
  }
  tx->Commit();
  f.plain = Seconds(t1);
  f.plain_pages = double(PagesWritten(*main_watch) - main1) / kRows;
  return f;
}

void Measure(bool server, int rounds, bench::Targets& targets) {
  const char* mode = server ? "server" : "embedded";
  // Alternating, best of `rounds` of each.
  double generated = 1e9, given = 1e9, plain = 1e9;
  Figures pages;
  for (int i = 0; i < rounds; ++i) {
    Figures g = Round(server, false, true);
    Figures k = Round(server, true, true);
    generated = std::min(generated, g.save);
    given = std::min(given, k.save);
    // The baseline does not depend on how the save got its keys, so both rounds count towards its
    // best time.
    plain = std::min({plain, g.plain, k.plain});
    // The page figures come from the last round with given keys, not from the fastest one.
    pages = k;
  }
  // A single round without the change log, printed for comparison; no target rests on it.
  Figures bare = Round(server, true, false);
  std::printf("%s: apply %d inserted rows (best of %d)\n", mode, kRows, rounds);
  std::printf("  GravaDados, keys generated, change log : %.3f s\n", generated);
  std::printf("  GravaDados, keys given, change log     : %.3f s\n", given);
  std::printf("  GravaDados, keys given, no change log  : %.3f s\n", bare.save);
  std::printf("  prepared statement                     : %.3f s\n", plain);
  std::printf("  pages written per row: save %.4f main + %.4f log, prepared statement %.4f\n", pages.save_main_pages,
              pages.save_log_pages, pages.plain_pages);
  // With a baseline of 1.0 s, the save may take 2.5 s when it generates the keys and 2.0 s when
  // they are given.
  targets.AtMost(std::string(mode) + ": keys generated / prepared", generated / plain, 2.5);
  targets.AtMost(std::string(mode) + ": keys given / prepared", given / plain, 2);
}

}  // namespace

int main() {
  bench::Targets targets;
  Measure(false, 3, targets);
  // Without a configured server that half is skipped with a message, and the exit code rests on
  // the embedded targets alone.
  if (test::ServerOptions())
    Measure(true, 2, targets);
  else
    std::printf("server: not measured (ORVALUNE_FB_SERVER is not set)\n");
  return targets.Finish();
}
