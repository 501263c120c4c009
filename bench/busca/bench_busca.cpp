// The grid menu's long loops over 1,000,000 rows: "Somar" on a decimal column and a "%" search whose
// only match is the last row, each beside a plain loop over the same values in vectors (the same sum of
// exact decimals, the same LIKE match stopping at the first hit), with the ratios. Target: each <= 3.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/collate.h"
#include "platform/base/decimal.h"
#include "platform/base/display_format.h"
#include "platform/data/dataset.h"
#include "shell/u_dm_funcoes_grid.h"
#include "bench/support/targets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 1000000;
constexpr double kTarget = 3.0;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Only row 1,000,000 contains SILVA; the others run from PACIENTE 100001 upwards, so a search has
// to pass over every row before its hit.
std::string Nome(int i) { return i == kRows ? "JOSE DA SILVA" : "PACIENTE " + std::to_string(100000 + i); }

}  // namespace

int main() {
  using namespace orv;
  data::TClientDataSet cds("cdsDados");
  cds.AddField("NOME", data::FieldType::String, 40);
  cds.AddField("VALOR", data::FieldType::Decimal, 2).Precision = 15;
  cds.CreateDataSet();
  std::vector<std::string> nomes;
  std::vector<Decimal> valores;
  nomes.reserve(kRows);
  valores.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    // The value is the row number modulo 100,000, in hundredths: row 12,345 holds 123.45 and row
    // 100,000 goes back to 0.00.
    Decimal v = Decimal::FromUnscaled(i % 100000, 2);
    cds.AppendRecord({Nome(i), v});
    // The vectors get the same values in the same order, so position i - 1 here matches row i of
    // the dataset.
    nomes.push_back(Nome(i));
    valores.push_back(v);
  }
  cds.First();

  auto t = Clock::now();
  std::optional<std::string> soma = SomaColuna(cds, "VALOR");
  const double soma_ms = Ms(t);
  t = Clock::now();
  Decimal base;
  for (const Decimal& v : valores) base += v;
  // The wording and format must equal what SomaColuna returns, since the two texts are compared
  // whole.
  std::string soma_base = "A soma da coluna é: " + FormatFloat("#,0.00", base);
  const double soma_base_ms = Ms(t);

  t = Clock::now();
  int achado = LocalizaPadrao(cds, "NOME", "%SILVA%", 0, false);
  const double busca_ms = Ms(t);
  t = Clock::now();
  // Holds a row number counted from 1, which leaves 0 free to mean not found and to keep the loop
  // going.
  int achado_base = 0;
  for (size_t i = 0; i < nomes.size() && !achado_base; ++i)
    if (MatchLike(nomes[i], "%SILVA%", false)) achado_base = static_cast<int>(i) + 1;
  const double busca_base_ms = Ms(t);

  // Agreement alone is not enough: the hit must also be the last row, or both searches could have
  // stopped early together. soma is tested first because it may be empty.
  const bool iguais = soma && *soma == soma_base && achado == achado_base && achado == kRows;
  const double r_soma = soma_ms / soma_base_ms, r_busca = busca_ms / busca_base_ms;
  std::printf("grid menu over %d rows\n", kRows);
  std::printf("  Somar (decimal): %.1f ms; plain loop %.1f ms; ratio %.2f (target <= %.0f)\n", soma_ms, soma_base_ms,
              r_soma, kTarget);
  std::printf("  Localizar %%SILVA (last row): %.1f ms; plain loop %.1f ms; ratio %.2f (target <= %.0f)\n", busca_ms,
              busca_base_ms, r_busca, kTarget);
  if (!iguais) std::printf("  RESULTS DIFFER: %s / %s, %d / %d\n", soma ? soma->c_str() : "-", soma_base.c_str(),
                           achado, achado_base);
  bench::Targets alvos;
  // Makes differing results fail the run whatever the ratios say.
  alvos.AtLeast("the sums and the rows found agree", iguais ? 1 : 0, 1);
  alvos.AtMost("Somar / plain loop", r_soma, kTarget);
  alvos.AtMost("Localizar / plain loop", r_busca, kTarget);
  return alvos.Finish();
}
