// 1,000,000 rows of 10 short fields: append, sort by a two-field index, filter, locate and sum,
// each step beside the same work on a plain std::vector of structs, with the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/targets.h"
#include "platform/data/dataset.h"

namespace {

using orv::data::FieldType;
using orv::data::TClientDataSet;
using orv::data::Variant;

// The plain side's record; its members stand in the order in which the dataset's fields are added
// in main.
struct Row {
  int32_t id;
  int32_t grupo;
  std::string nome;
  std::string cidade;
  std::string uf;
  orv::Decimal valor;
  orv::Date data;
  int32_t qtd;
  std::string status;
  double peso;
};

// Shared by MakeRows and the choice of locate keys, so the order of calls fixes the data. It must
// not start at zero: shifts and exclusive-ors of zero stay zero.
uint64_t state = 88172645463325252ull;
// A 64-bit xorshift step that hands out the low 32 bits.
uint32_t Rand() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<uint32_t>(state);
}

// The remainders in MakeRows repeat the lengths of these lists (10, 8, 8, 6 and 4); shortening a
// list without its remainder would read past its end.
const char* kNomes[] = {"Ana", "Bruno", "Carla", "Davi", "Élida", "Fábio", "Gabriela", "Heitor", "Íris", "João"};
const char* kSobrenomes[] = {"Silva", "Souza", "Oliveira", "Santos", "Pereira", "Lima", "Gomes", "Ribeiro"};
const char* kCidades[] = {"Campinas", "São Paulo", "Curitiba", "Maringá", "Goiânia", "Recife", "Natal", "Belém"};
const char* kUfs[] = {"SP", "PR", "GO", "PE", "RN", "PA"};
const char* kStatus[] = {"ABERTA", "FECHADA", "GLOSADA", "PAGA"};

std::vector<Row> MakeRows(size_t n) {
  std::vector<Row> rows;
  rows.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Row r;
    // Ids are the position plus one, so source[k - 1] is the row with id k. The locate step
    // depends on this.
    r.id = static_cast<int32_t>(i + 1);
    r.grupo = static_cast<int32_t>(Rand() % 1000);
    r.nome = std::string(kNomes[Rand() % 10]) + " " + kSobrenomes[Rand() % 8];
    r.cidade = kCidades[Rand() % 8];
    r.uf = kUfs[Rand() % 6];
    // Values run from 0.00 to 999.99, so the filter's limit of 500 cuts them about in half.
    r.valor = orv::Decimal::FromUnscaled(Rand() % 100000, 2);
    r.data = orv::Date::FromDays(19000 + static_cast<int32_t>(Rand() % 1500));
    r.qtd = static_cast<int32_t>(Rand() % 50);
    r.status = kStatus[Rand() % 4];
    r.peso = (Rand() % 10000) / 100.0;
    rows.push_back(std::move(r));
  }
  return rows;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A plain time of zero means that the step has no vector counterpart; the dataset's time is then
// printed without a ratio.
void Report(const char* step, double plain, double dataset) {
  if (plain <= 0) {
    std::printf("%-28s                   dataset %8.3f s\n", step, dataset);
    return;
  }
  std::printf("%-28s vector %8.3f s   dataset %8.3f s   ratio %6.2fx\n", step, plain, dataset,
              plain > 0 ? dataset / plain : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  // The optional argument sets the row count. It has to be at least 2, because the locate keys are
  // drawn with a remainder by n / 2.
  const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  std::printf("%zu rows of 10 fields\n", n);
  // Built once before the clock starts; both sides copy from it, so generating the data is in
  // neither time.
  const std::vector<Row> source = MakeRows(n);

  // Append.
  auto t = std::chrono::steady_clock::now();
  std::vector<Row> plain;
  // Nothing is reserved, so the vector's reallocations as it grows count in the plain time.
  for (const Row& r : source) plain.push_back(r);
  const double plain_append = Seconds(t);

  TClientDataSet ds("cdsBench");
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("GRUPO", FieldType::Integer);
  ds.AddField("NOME", FieldType::String, 40);
  ds.AddField("CIDADE", FieldType::String, 30);
  ds.AddField("UF", FieldType::String, 2);
  ds.AddField("VALOR", FieldType::Decimal, 2);
  ds.AddField("DATA", FieldType::Date);
  ds.AddField("QTD", FieldType::Integer);
  ds.AddField("STATUS", FieldType::String, 10);
  ds.AddField("PESO", FieldType::Float);
  ds.CreateDataSet();
  orv::data::TField* f[10];
  // Taken once, outside the timed loop, so looking fields up is not measured. Positions follow the
  // AddField calls: f[5] is VALOR, which the sum reads again.
  for (int i = 0; i < 10; ++i) f[i] = &ds.Fields(i);
  t = std::chrono::steady_clock::now();
  for (const Row& r : source) {
    ds.Append();
    f[0]->SetAsInteger(r.id);
    f[1]->SetAsInteger(r.grupo);
    f[2]->SetAsString(r.nome);
    f[3]->SetAsString(r.cidade);
    f[4]->SetAsString(r.uf);
    f[5]->SetAsDecimal(r.valor);
    f[6]->SetAsDate(r.data);
    f[7]->SetAsInteger(r.qtd);
    f[8]->SetAsString(r.status);
    f[9]->SetAsFloat(r.peso);
    ds.Post();
  }
  const double ds_append = Seconds(t);
  Report("append (Append/Post)", plain_append, ds_append);
  // Read before the merge, while the log still holds an insert for each row; the later memory
  // figure is taken without them.
  std::printf("memory with 1 pending insert per row: %.1f bytes/row\n", static_cast<double>(ds.MemoryBytes()) / n);
  t = std::chrono::steady_clock::now();
  ds.MergeChangeLog();
  Report("merge change log", 0, Seconds(t));

  // A reader's copy: rows straight into a packet, then into the dataset.
  t = std::chrono::steady_clock::now();
  {
    orv::data::TDataPacket packet = ds.Data();
    // The inner scope ends the packet and the copy here, so they do not take up memory during the
    // steps that follow.
    TClientDataSet copy("cdsCopia");
    copy.SetData(packet);
    Report("copy rows into another set", 0, Seconds(t));
  }

  // Memory beyond the raw values (fixed-size values at their natural width, text bytes).
  size_t raw = 0;
  // The numeric and date fields come to 32 bytes per row (4 + 4 + 8 + 4 + 4 + 8); text adds its
  // actual length.
  for (const Row& r : source)
    raw += 4 + 4 + r.nome.size() + r.cidade.size() + r.uf.size() + 8 + 4 + 4 + r.status.size() + 8;
  const double overhead = (static_cast<double>(ds.MemoryBytes()) - raw) / n;
  std::printf("memory: raw %.1f bytes/row, dataset %.1f bytes/row, overhead %.1f bytes/row\n",
              static_cast<double>(raw) / n, static_cast<double>(ds.MemoryBytes()) / n, overhead);

  // Sort by a two-field index; the vector side sorts row numbers, as an index does.
  auto sort_rows = [&](auto less) {
    std::vector<uint32_t> order(plain.size());
    // Numbering the rows stays outside the timed span, which holds the sort alone.
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    auto t0 = std::chrono::steady_clock::now();
    // Equal keys keep their original order. They are common: 1,000 groups by 80 names make 80,000
    // pairs for a million rows.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(plain[a], plain[b]); });
    return Seconds(t0);
  };
  const double plain_sort = sort_rows([](const Row& a, const Row& b) {
    if (a.grupo != b.grupo) return a.grupo < b.grupo;
    return a.nome < b.nome;
  });
  t = std::chrono::steady_clock::now();
  ds.SetIndexFieldNames("GRUPO;NOME");
  const double ds_sort = Seconds(t);
  Report("sort GRUPO;NOME", plain_sort, ds_sort);
  // With 80 distinct names, some 12,500 rows share each one, so the id decides many of the
  // comparisons.
  const double plain_sort2 = sort_rows([](const Row& a, const Row& b) {
    if (a.nome != b.nome) return a.nome < b.nome;
    return a.id < b.id;
  });
  t = std::chrono::steady_clock::now();
  ds.SetIndexFieldNames("NOME;ID");
  const double ds_sort2 = Seconds(t);
  Report("sort NOME;ID", plain_sort2, ds_sort2);
  ds.SetIndexFieldNames("");

  // Filter.
  const orv::Decimal limit = orv::Decimal::FromUnscaled(50000, 2);
  t = std::chrono::steady_clock::now();
  std::vector<uint32_t> selected;
  for (uint32_t i = 0; i < plain.size(); ++i)
    if (plain[i].valor > limit && plain[i].uf == "SP") selected.push_back(i);
  const double plain_filter = Seconds(t);
  t = std::chrono::steady_clock::now();
  ds.SetFilter("VALOR > 500 AND UF = 'SP'");
  ds.SetFiltered(true);
  const double ds_filter = Seconds(t);
  Report("filter VALOR > 500 AND UF", plain_filter, ds_filter);
  // While filtered, the count covers the matching rows. A mismatch here, as in the locate and sum
  // checks, is printed and does not change the exit code.
  if (static_cast<size_t>(ds.RecordCount()) != selected.size()) std::printf("filter count differs!\n");
  // The locate and sum steps need all the rows visible again.
  ds.SetFiltered(false);

  // Locate.
  const int kLocates = 20;
  std::vector<int32_t> keys;
  // With a million rows the keys fall between 500,000 and 999,999, so a scan from the start passes
  // about half the rows or more.
  for (int i = 0; i < kLocates; ++i) keys.push_back(static_cast<int32_t>(n / 2 + Rand() % (n / 2)));
  t = std::chrono::steady_clock::now();
  size_t found = 0;
  for (int32_t k : keys)
    found += std::find_if(plain.begin(), plain.end(), [&](const Row& r) { return r.id == k && r.uf == source[k - 1].uf; }) !=
             plain.end();
  const double plain_locate = Seconds(t);
  t = std::chrono::steady_clock::now();
  size_t ds_found = 0;
  // The UF comes from the row that owns the id, so each key has a match and both counts should
  // reach 20.
  for (int32_t k : keys) ds_found += ds.Locate("ID;UF", {Variant(k), Variant(source[k - 1].uf)});
  const double ds_locate = Seconds(t);
  Report("locate ID;UF x20", plain_locate, ds_locate);
  if (found != ds_found) std::printf("locate count differs!\n");

  // Sum.
  t = std::chrono::steady_clock::now();
  orv::Decimal plain_total;
  for (const Row& r : plain) plain_total += r.valor;
  const double plain_sum = Seconds(t);
  t = std::chrono::steady_clock::now();
  orv::Decimal ds_total;
  // Locate left the cursor on the last match; without going back to the start the loop would miss
  // the rows before it.
  ds.First();
  while (!ds.Eof()) {
    ds_total += f[5]->AsDecimal();
    ds.Next();
  }
  const double ds_sum = Seconds(t);
  Report("sum by cursor loop", plain_sum, ds_sum);
  auto& agg = ds.AddField("TOTAL", FieldType::Decimal, 2, orv::data::FieldKind::Aggregate);
  agg.Expression = "SUM(VALOR)";
  agg.Active = true;
  // The expression and the activation come before the clock starts, so the time reported is that
  // of reading the value.
  ds.SetAggregatesActive(true);
  t = std::chrono::steady_clock::now();
  const orv::Decimal agg_total = agg.AsDecimal();
  Report("sum by aggregate field", plain_sum, Seconds(t));
  if (ds_total != plain_total || agg_total != plain_total) std::printf("sums differ!\n");

  orv::bench::Targets targets;
  // Four measurements decide the exit code; the filter, locate and sum ratios are for reading
  // only.
  targets.AtMost("append: dataset / vector", ds_append / plain_append, 2);
  targets.AtMost("memory overhead, bytes per row", overhead, 75);
  targets.AtMost("sort GRUPO;NOME: dataset / row numbers", ds_sort / plain_sort, 1.5);
  targets.AtMost("sort NOME;ID: dataset / row numbers", ds_sort2 / plain_sort2, 1.5);
  return targets.Finish();
}
