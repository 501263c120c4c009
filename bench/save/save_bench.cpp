// 100,000 new rows applied through the transactional save with the change log on, beside the same
// rows inserted by one prepared statement in one transaction.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "shell/u_dm_principal.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

constexpr int kRows = 100000;

const char* kTable =
    "CREATE TABLE CONTAS (ID INTEGER NOT NULL, CD_UNIDADE INTEGER, NOME VARCHAR(60), VALOR NUMERIC(15,2), "
    "DT DATE, FLG CHAR(1), OBS VARCHAR(60), CONSTRAINT PK_CONTAS PRIMARY KEY (ID))";

class Contas : public TClasse_Base {
 public:
  std::string Get_SQL(const std::string&, int) const override { return "SELECT * FROM CONTAS WHERE ID IS NULL"; }
  void SetFieldProperty(data::TClientDataSet&, const std::string&, const std::string&) const override {}
  std::vector<std::string> CamposChave() const override { return {"ID"}; }
};
const Contas kContas;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Fill(data::TClientDataSet& cds, int first) {
  Date base = Date::FromYMD(2025, 1, 1);
  for (int i = first; i < first + kRows; ++i) {
    cds.Append();
    cds.Fields(0).SetAsInteger(i);
    cds.Fields(1).SetAsInteger(i % 7);
    cds.Fields(2).SetAsString("Conta número " + std::to_string(i));
    cds.Fields(3).SetAsCurrency(Decimal::FromUnscaled(i * 13LL, 2));
    cds.Fields(4).SetAsDate(base.AddDays(i % 365));
    cds.Fields(5).SetAsString(i % 2 ? "S" : "N");
    cds.Fields(6).SetAsString("Observação");
    cds.Post();
  }
}

// One round: a fresh table, the save, then the baseline on the same table. Returns {save, plain}.
std::pair<double, double> Round(bool with_log) {
  test::TestDatabase main_db;
  test::TestDatabase log_db(schema::DatabaseKind::Log);
  {
    auto att = main_db.Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, kTable);
    tx->Commit();
  }
  Configuracao config;
  config.banco = main_db.options().location;
  config.usuario = main_db.options().user;
  config.banco_log = log_db.options().location;
  TuMM mm;
  mm.US_LOGIN = "ADMIN";
  Tdm dm(mm, config);
  auto& dsp = dm.AddProvider("dspConta", &dm.Conexao);
  dm.ConfiguraProvider(dsp, kContas, "CONTAS", "ID", with_log);
  data::TClientDataSet cds("cdsConta");
  dm.AddDataSet(cds);
  dm.AtribuiEventosCDS(dm);
  dm.cdsGet_Data.CommandText = kContas.Get_SQL(kSGBD, 1);
  dm.OpenSetDataTo(dm.cdsGet_Data, cds);
  Fill(cds, 1);

  auto t0 = std::chrono::steady_clock::now();
  if (dm.GravaDados({&cds}) != 0) {
    std::printf("the save failed\n");
    std::exit(1);
  }
  double save = Seconds(t0);

  auto att = main_db.Open();
  auto t1 = std::chrono::steady_clock::now();
  auto tx = att->Start();
  auto ins = att->Prepare(*tx, "INSERT INTO CONTAS (ID, CD_UNIDADE, NOME, VALOR, DT, FLG, OBS) VALUES (?, ?, ?, ?, ?, ?, ?)");
  Date base = Date::FromYMD(2025, 1, 1);
  for (int i = kRows + 1; i <= 2 * kRows; ++i) {
    ins->Bind(0, db::Value(i));
    ins->Bind(1, db::Value(i % 7));
    ins->Bind(2, db::Value("Conta número " + std::to_string(i)));
    ins->Bind(3, db::Value(Decimal::FromUnscaled(i * 13LL, 2)));
    ins->Bind(4, db::Value(base.AddDays(i % 365)));
    ins->Bind(5, db::Value(i % 2 ? "S" : "N"));
    ins->Bind(6, db::Value("Observação"));
    ins->Execute(*tx);
  }
  tx->Commit();
  return {save, Seconds(t1)};
}

}  // namespace

int main() {
  double save = 1e9, plain = 1e9, bare = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto [s, p] = Round(true);
    save = std::min(save, s);
    plain = std::min(plain, p);
  }
  bare = Round(false).first;
  std::printf("apply %d inserted rows (best of 3)\n", kRows);
  std::printf("  GravaDados with change log : %.3f s\n", save);
  std::printf("  GravaDados without the log : %.3f s\n", bare);
  std::printf("  prepared statement         : %.3f s\n", plain);
  std::printf("  ratio                      : %.2f (target <= 3)\n", save / plain);
  return save / plain <= 3 ? 0 : 1;
}
