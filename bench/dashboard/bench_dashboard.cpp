// The start page's dashboard over 1,000,000 FATURA_BPA_TU rows of five units (2020 to 2025) with sheets,
// admissions, insurer accounts and CIH rows in proportion, on a fresh embedded database (fixed seed). The
// dashboard's computation for one unit (its attachments, the five loaders on the pool, the page) against
// the same aggregate statements run one after another on one attachment, in the same run; both give the
// page, which must be the same. Target: the dashboard at most 1.5 times the plain reading (median of
// five runs after a warm-up of each).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "admin/u_dm_dashboard.h"
#include "bench/support/targets.h"
#include "platform/base/datetime.h"
#include "platform/db/firebird.h"
#include "tests/support/test_database.h"

using namespace orv;

namespace {

using Clock = std::chrono::steady_clock;
// Dealt out by i % kUnidades, the million rows give each of the five units 200,000, so the single
// unit measured reads a fifth of the table.
constexpr int kFaturaBPA = 1000000;
constexpr int kUnidades = 5;
constexpr int kFichas = 100000;
constexpr int kInternacoes = 20000;
constexpr int kContas = 20000;
constexpr int kCIH = 20000;
// Upper limit for the median of the per-round ratios, which is not the same as the ratio of the
// two medians printed.
constexpr double kRazao = 1.5;

double Segundos(Clock::time_point desde) { return std::chrono::duration<double>(Clock::now() - desde).count(); }

// Months are stored as two-character text: 3 gives "03", 12 gives "12".
std::string Dois(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Fills the tables in one transaction. The draws from rng come one after another from a single
// sequence, so adding, removing or moving one changes the rows generated after it, and timings
// before and after stop being comparable.
void Carrega(const test::TestDatabase& banco) {
  auto att = banco.Open();
  std::mt19937 rng(20261216);
  auto tx = att->Start();
  // The sheets split between these two insurers: numbers divisible by 3 take insurer 2, the others
  // insurer 1.
  att->Execute(*tx, "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (1, 'COM CIH', '1')");
  att->Execute(*tx, "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (2, 'SEM CIH', '0')");
  // P1 alone is registered here. Since a sheet gets one P1 and one P2 line, half of the
  // PROCEDFICHA rows match this table.
  att->Execute(*tx, "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', 'P1')");
  for (int ano = 2020; ano <= 2025; ++ano)
    for (int mes = 1; mes <= 12; ++mes) {
      // One period per month, 72 in all, running to the month's real last day: February 2024 ends
      // on the 29th.
      const Date ini = Date::FromYMD(ano, mes, 1);
      const Date fim = Date::FromYMD(ano, mes, Date::DaysInMonth(ano, mes));
      att->Execute(*tx, "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES (?, ?, ?, ?)",
                   {Dois(mes), std::to_string(ano), ini, fim});
    }
  {
    // Bind takes the position in this column list, so a column moved here must have its index
    // moved in the loop too.
    db::BatchInsert bpa(*att, *tx, "FATURA_BPA_TU", {"ID_FATURA_BPA_TU", "CD_UNIDADE", "ANO", "MES", "QTD", "CD_PROCED"});
    for (int i = 0; i < kFaturaBPA; ++i) {
      bpa.Bind(0, db::Value(i + 1));
      bpa.Bind(1, db::Value(i % kUnidades + 1));
      bpa.Bind(2, db::Value(std::to_string(2020 + static_cast<int>(rng() % 6))));
      bpa.Bind(3, db::Value(Dois(static_cast<int>(rng() % 12) + 1)));
      bpa.Bind(4, db::Value(static_cast<int>(rng() % 9) + 1));
      bpa.Bind(5, db::Value("0301010072"));
      bpa.AddRow();
    }
    bpa.Flush();
    db::BatchInsert raas(*att, *tx, "FATURA_RAAS_TU", {"ID_FATURA_RAAS", "CD_UNIDADE", "ANO", "MES", "QTD"});
    // 50,000 rows whose months stop at 10, so November and December have no RAAS quantities in any
    // year.
    for (int i = 0; i < kFaturaBPA / 20; ++i) {
      raas.Bind(0, db::Value(i + 1));
      raas.Bind(1, db::Value(i % kUnidades + 1));
      raas.Bind(2, db::Value(std::to_string(2020 + static_cast<int>(rng() % 6))));
      raas.Bind(3, db::Value(Dois(static_cast<int>(rng() % 10) + 1)));
      raas.Bind(4, db::Value(static_cast<int>(rng() % 5) + 1));
      raas.AddRow();
    }
    raas.Flush();
  }
  // Offsets run from 0 to 2189 days, which makes 2025-12-29 the last possible date. Calls advance
  // the shared generator.
  auto data_qualquer = [&] { return Date::FromYMD(2020, 1, 1).AddDays(static_cast<int>(rng() % 2190)); };
  // One slot more than there are sheets, so a sheet number is its own index. The dates are kept
  // because the CIH rows below derive their month from them.
  std::vector<Date> datas(kFichas + 1);
  {
    db::BatchInsert fichas(*att, *tx, "FICHAATENDIMENTO", {"CD_UNIDADE", "NFICHA", "DATA", "FLG_APAC", "CD_CONVENIO"});
    db::BatchInsert linhas(*att, *tx, "PROCEDFICHA", {"CD_UNIDADE", "NFICHA", "CODIGO", "CD_PROCED"});
    for (int i = 1; i <= kFichas; ++i) {
      datas[static_cast<size_t>(i)] = data_qualquer();
      fichas.Bind(0, db::Value(i % kUnidades + 1));
      fichas.Bind(1, db::Value(i));
      fichas.Bind(2, db::Value(datas[static_cast<size_t>(i)]));
      // A number divisible by 10 is also divisible by 5, so the 10,000 'S' sheets all fall to unit
      // 1, the unit measured: half of its 20,000 sheets.
      fichas.Bind(3, db::Value(i % 10 == 0 ? "S" : "N"));
      fichas.Bind(4, db::Value(i % 3 == 0 ? 2 : 1));
      fichas.AddRow();
      for (int k = 1; k <= 2; ++k) {
        linhas.Bind(0, db::Value(i % kUnidades + 1));
        linhas.Bind(1, db::Value(i));
        linhas.Bind(2, db::Value(k));
        linhas.Bind(3, db::Value(k == 1 ? "P1" : "P2"));
        linhas.AddRow();
      }
    }
    fichas.Flush();
    linhas.Flush();
  }
  // Gives the month as "MM/YYYY": 5 March 2024 becomes "03/2024".
  auto periodo = [](const Date& d) {
    int a, m, dia;
    d.ToYMD(a, m, dia);
    return Dois(m) + "/" + std::to_string(a);
  };
  {
    db::BatchInsert internacoes(*att, *tx, "INTERNACAO",
                                {"ID_INTERNACAO", "CD_UNIDADE", "CD_INTERNACAO", "AIH", "APRESENTACAO", "DT_INTERNA"});
    db::BatchInsert atos(*att, *tx, "INTER_PROCED_REALIZADO", {"ID_INTERNACAO", "ID_ITEM", "QTD_ATO"});
    for (int i = 1; i <= kInternacoes; ++i) {
      const Date d = data_qualquer();
      internacoes.Bind(0, db::Value(i));
      internacoes.Bind(1, db::Value(i % kUnidades + 1));
      internacoes.Bind(2, db::Value(i));
      internacoes.Bind(3, db::Value(std::to_string(3500000000000LL + i)));
      // The presentation month is that of the day 20 days after admission: admitted on 2025-12-20,
      // presented in "01/2026", so a few rows fall beyond the six years.
      internacoes.Bind(4, db::Value(periodo(d.AddDays(20))));
      internacoes.Bind(5, db::Value(d));
      internacoes.AddRow();
      for (int k = 1; k <= 3; ++k) {
        atos.Bind(0, db::Value(i));
        atos.Bind(1, db::Value(k));
        // 5 to 34 at scale 1, that is 0.5 to 3.4.
        atos.Bind(2, db::Value(Decimal::FromUnscaled(static_cast<int64_t>(rng() % 30 + 5), 1)));
        atos.AddRow();
      }
    }
    internacoes.Flush();
    atos.Flush();
  }
  {
    db::BatchInsert contas(*att, *tx, "CONTAS", {"CD_CONTA", "CD_UNIDADE", "APRESENTACAO", "ID_INTERNACAO", "NFICHA"});
    db::BatchInsert lancamentos(*att, *tx, "CONTAS_LANCTOS", {"CD_CONTA", "CD_ITEM", "QTD_REAL"});
    for (int i = 1; i <= kContas; ++i) {
      contas.Bind(0, db::Value(i));
      contas.Bind(1, db::Value(i % kUnidades + 1));
      contas.Bind(2, db::Value(periodo(data_qualquer())));
      // Odd accounts point to an admission and even ones to a sheet, the other column staying
      // null. Both numbers exist, and since they were dealt by the same i % kUnidades, they belong
      // to the account's own unit.
      contas.Bind(3, i % 2 ? db::Value(i) : db::Value());
      contas.Bind(4, i % 2 ? db::Value() : db::Value(i));
      contas.AddRow();
      for (int k = 1; k <= 3; ++k) {
        lancamentos.Bind(0, db::Value(i));
        lancamentos.Bind(1, db::Value(k));
        lancamentos.Bind(2, db::Value(Decimal::FromUnscaled(static_cast<int64_t>(rng() % 40 + 1), 1)));
        lancamentos.AddRow();
      }
    }
    contas.Flush();
    lancamentos.Flush();
    // Half of the rows an admission's, half a sheet's; one row per attendance, as the CIH keys demand.
    std::vector<int> fichas_cih(kFichas);
    // Shuffling the numbers 1 to 100,000 and taking them by position gives random sheets without
    // repeats, which independent draws could not promise.
    std::iota(fichas_cih.begin(), fichas_cih.end(), 1);
    std::shuffle(fichas_cih.begin(), fichas_cih.end(), rng);
    db::BatchInsert cih(*att, *tx, "CIH", {"CD_CIH", "APRESENTACAO", "ID_INTERNACAO", "CD_UNIDADE_FICHA", "NFICHA"});
    for (int i = 1; i <= kCIH; ++i) {
      const bool internacao = i % 2;
      // Rows 2 and 3 both read slot 1: row 2 is the sheet's own, row 3 borrows just its date for
      // the month.
      const int ficha = fichas_cih[static_cast<size_t>(i / 2)];
      cih.Bind(0, db::Value(i));
      cih.Bind(1, db::Value(periodo(datas[static_cast<size_t>(ficha)])));
      // Rows 1, 3 and 19999 give admissions 1, 2 and 10000, so no admission occurs twice.
      cih.Bind(2, internacao ? db::Value(i / 2 % kInternacoes + 1) : db::Value());
      cih.Bind(3, internacao ? db::Value() : db::Value(ficha % kUnidades + 1));
      cih.Bind(4, internacao ? db::Value() : db::Value(ficha));
      cih.AddRow();
    }
    cih.Flush();
  }
  // Both sides open attachments of their own, which cannot see these rows until they are
  // committed.
  tx->Commit();
}

// Takes a copy, so the caller's order is kept. Five values give index 2, the middle one; an even
// count would give the upper of the two middle ones. The vector must not be empty.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  test::TestDatabase banco;
  const auto carga = Clock::now();
  Carrega(banco);
  std::printf("dashboard: %d FATURA_BPA_TU rows of %d units loaded in %.1f s\n", kFaturaBPA, kUnidades, Segundos(carga));

  pdmDashBoard p;
  // Both sides are built from this same parameter object, so they answer for the same unit and
  // year.
  p._Conexao = banco.options();
  p._AnoAtual = 2025;
  p._Unidade = 1;
  std::vector<double> painel, simples, razoes;
  bool iguais = true;
  for (int volta = 0; volta <= 5; ++volta) {
    auto t0 = Clock::now();
    // Construction is inside the timed span here and on the plain side alike.
    std::vector<std::string> pagina = TdmDashBoard(p).DashBoard(true);
    const double a = Segundos(t0);
    t0 = Clock::now();
    TdmDashBoard plano(p);
    plano.CarregarSequencial();
    std::vector<std::string> pagina_simples = plano.Pagina(true);
    const double b = Segundos(t0);
    // The pages are compared outside both timed spans, in the warm-up round too, and one
    // difference keeps the flag false for good.
    iguais = iguais && pagina == pagina_simples;
    if (volta == 0) continue;  // warm-up of both sides
    painel.push_back(a);
    simples.push_back(b);
    // Dividing within a round lets a slow moment of the machine weigh on both sides of the same
    // ratio.
    razoes.push_back(a / b);
  }
  std::printf("  dashboard (attachments, five loaders, page) median %.3f s\n", Mediana(painel));
  std::printf("  same statements one after another, one attachment median %.3f s\n", Mediana(simples));
  std::printf("  both sides' pages %s\n", iguais ? "equal" : "DIFFER");
  bench::Targets alvos;
  alvos.AtMost("dashboard / plain reading (median)", Mediana(razoes), kRazao);
  alvos.AtLeast("pages equal (1 = yes)", iguais ? 1 : 0, 1);
  return alvos.Finish();
}
