// Paging a grid over 100,000 rows: the frame of one page after each page move and after each sort,
// beside the same page's cells taken from a plain vector of strings and quoted as JSON, with the ratio.
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/json_out.h"
#include "platform/web/session.h"

namespace {

using namespace orv::web;
using orv::data::FieldType;
using orv::data::TClientDataSet;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
// Divides kRows evenly into 4000 full pages, so no page move lands on a short last page.
constexpr int kPage = 25;
constexpr int kMoves = 2000;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// 7919 shares no factor with 100000, so numbers 1 to 100000 give distinct names in scattered
// order: 1 gives 107919 and 13 gives 102947. The sort by name therefore has real work to do. The
// largest product, 791900000, fits an int.
std::string Nome(int i) { return "Paciente " + std::to_string(100000 + (i * 7919) % kRows); }

// A grid whose page frame the bench can ask for, as the session does when the grid changed.
class GridBench : public DBGrid {
 public:
  using DBGrid::DBGrid;
  std::string Frame() {
    JsonOut out;
    // WriteProps adds members to an object that is already open, so the braces are written here.
    out.Obj();
    WriteProps(out);
    out.EndObj();
    return out.Take();
  }
};

void Run() {
  TClientDataSet cds("cdsPacientes");
  cds.AddField("CODIGO", FieldType::Integer);
  cds.AddField("NOME", FieldType::String, 30);
  cds.AddField("CIDADE", FieldType::String, 30);
  cds.CreateDataSet();
  std::vector<std::vector<std::string>> plain;
  plain.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    // Dataset and plain vector receive the same values, so both sides output the same cells; the
    // vector already holds the code as text.
    cds.AppendRecord({i, Nome(i), "Cidade " + std::to_string(i % 500)});
    plain.push_back({std::to_string(i), Nome(i), "Cidade " + std::to_string(i % 500)});
  }
  cds.First();
  Form form("frmBench");
  auto* grid = form.Add<GridBench>("grdPacientes");
  for (const char* f : {"CODIGO", "NOME", "CIDADE"}) grid->AddColumn(f, f, 100).Sortable = true;
  grid->SetPageSize(kPage);
  grid->SetDataSet(&cds);
  const int pages = kRows / kPage;

  size_t bytes = 0;
  auto start = Clock::now();
  for (int m = 0; m < kMoves; ++m) {
    // Jumps to the first record of a scattered page; record numbers start at 1. Move 1 goes to
    // page 3919, record 97976. The 2000 moves visit 2000 different pages.
    cds.SetRecNo((m * 7919) % pages * kPage + 1);
    bytes += grid->Frame().size();
  }
  double grid_ms = Ms(start);

  start = Clock::now();
  size_t base_bytes = 0;
  for (int m = 0; m < kMoves; ++m) {
    // The same pages in the same order, counted from zero for the vector: move 1 starts at index
    // 97975.
    int first = (m * 7919) % pages * kPage;
    JsonOut out;
    out.Arr();
    for (int r = first; r < first + kPage; ++r) {
      out.Arr();
      for (const auto& cell : plain[static_cast<size_t>(r)]) out.Str(cell);
      out.EndArr();
    }
    out.EndArr();
    base_bytes += out.Take().size();
  }
  double base_ms = Ms(start);

  start = Clock::now();
  // Three columns in both directions make six sorts, hence the division by 6 below. Starting with
  // NOME avoids a first sort over rows already in order.
  for (const char* f : {"NOME", "CIDADE", "CODIGO"}) {
    grid->SortBy(f, true);
    grid->Frame();
    grid->SortBy(f, false);
    grid->Frame();
  }
  double sort_ms = Ms(start) / 6;

  std::printf("grid: %d rows, %d page moves of %d rows\n", kRows, kMoves, kPage);
  std::printf("  page frame: %.3f ms each (%zu bytes); plain vector baseline %.3f ms (%zu bytes); ratio %.2f\n",
              grid_ms / kMoves, bytes / kMoves, base_ms / kMoves, base_bytes / kMoves, grid_ms / base_ms);
  std::printf("  sort by a column and its first page: %.1f ms each\n", sort_ms);
}

}  // namespace

int main() {
  orv::web::SessionConfig cfg;
  cfg.cache_root = std::filesystem::temp_directory_path() / "orv-bench-grid";
  auto session = std::make_shared<Session>(cfg);
  // The measuring runs inside the callback that the session calls for its main form. The callback
  // uses this promise by reference, so main waits for it and then joins the session before the
  // promise goes out of scope.
  std::promise<void> done;
  session->Start(
      [&](Session& s, const QueryParams&) -> std::unique_ptr<Form> {
        Run();
        done.set_value();
        s.Terminate();
        return nullptr;
      },
      {});
  done.get_future().wait();
  session->Join();
  return 0;
}
