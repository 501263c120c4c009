// A 10,000-row list report with three nested groups, sub-totals, a grand total and "Página x de y",
// rendered to PDF; printed beside the time it takes merely to read the same rows. Every detail value is
// distinct, so that no text is laid out twice.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/targets.h"
#include "platform/report/engine.h"
#include "platform/report/pdf_device.h"

using namespace orv::report;

namespace {

// One run covers 4 units, 40 doctors and 400 dates. The group sizes in Rows (2500, 250 and 25) all
// divide this count, so a run starts and ends on a group boundary. Another count could cut groups
// short.
constexpr int kRows = 10000;

// A label's value becomes its caption; for the other kinds it names the pipeline field to show or
// sum. System variables pass an empty value and get their sysvar set by the caller. The height is
// fixed at 4, so a band must be at least that tall to hold a component at top 0.
Component Text(ComponentKind kind, const std::string& name, const std::string& value, double left, double top,
               double width, Align align = Align::Left, const std::string& format = {}) {
  Component c;
  c.kind = kind;
  c.name = name;
  (kind == ComponentKind::Label ? c.caption : c.field) = value;
  c.left = left, c.top = top, c.width = width, c.height = 4;
  c.align = align;
  c.display_format = format;
  return c;
}

// Group headers and footers pass the name of an entry in the layout's groups. The other bands
// leave it empty.
Band MakeBand(BandKind kind, double height, std::vector<Component> comps, const std::string& group = {}) {
  Band b;
  b.kind = kind;
  b.height = height;
  b.group = group;
  b.components = std::move(comps);
  return b;
}

Layout ListLayout() {
  const std::string money = "#,0.00;-#,0.00";
  Layout l;
  l.name = "repBench";
  l.pipeline = "Rel";
  // Outermost group first. The rows must arrive sorted in this order, as the values made in Rows
  // do.
  l.groups = {{"grpUnidade", "CD_UNIDADE"}, {"grpMedico", "CD_MEDICO"}, {"grpData", "DATA"}};
  Component page = Text(ComponentKind::SystemVariable, "svPagina", "", 150, 0, 47, Align::Right);
  page.sysvar = SysVarKind::PageNofM;
  Component issued = Text(ComponentKind::SystemVariable, "svEmitido", "", 0, 1, 80);
  issued.sysvar = SysVarKind::PrintDateTime;
  // Set by hand, since Text fills the caption of labels only.
  issued.caption = "Emitido em ";
  // The four totals all sum TOTAL and differ only in the group at which they start over. The empty
  // group given to calcGeral lets it run on through the whole report.
  auto calc = [&](const std::string& name, const std::string& group, double top) {
    Component c = Text(ComponentKind::DBCalc, name, "TOTAL", 160, top, 37, Align::Right, money);
    c.reset_group = group;
    return c;
  };
  // The footers stand innermost first, the reverse of the headers: date, doctor, unit, then the
  // summary.
  l.bands = {
      MakeBand(BandKind::PageHeader, 14,
               {Text(ComponentKind::Label, "lblTitulo", "PRODUÇÃO POR PROFISSIONAL", 0, 0, 120), page,
                Text(ComponentKind::Label, "lblProc", "Procedimento", 0, 9, 30),
                Text(ComponentKind::Label, "lblPac", "Paciente", 30, 9, 80),
                Text(ComponentKind::Label, "lblQtd", "Qtde.", 120, 9, 20, Align::Right),
                Text(ComponentKind::Label, "lblTot", "Valor Total", 160, 9, 37, Align::Right)}),
      MakeBand(BandKind::GroupHeader, 5, {Text(ComponentKind::DBText, "dbUni", "NOMEFANTASIA", 0, 0, 150)}, "grpUnidade"),
      MakeBand(BandKind::GroupHeader, 5, {Text(ComponentKind::DBText, "dbMed", "MEDICO", 5, 0, 150)}, "grpMedico"),
      MakeBand(BandKind::GroupHeader, 5, {Text(ComponentKind::DBText, "dbData", "DATA", 10, 0, 30)}, "grpData"),
      MakeBand(BandKind::Detail, 4.2,
               {Text(ComponentKind::DBText, "dbProc", "CD_PROCED", 0, 0, 28),
                Text(ComponentKind::DBText, "dbPac", "PACIENTE", 30, 0, 85),
                Text(ComponentKind::DBText, "dbQtd", "QTD", 120, 0, 20, Align::Right),
                Text(ComponentKind::DBText, "dbTot", "TOTAL", 160, 0, 37, Align::Right, money)}),
      MakeBand(BandKind::GroupFooter, 5, {calc("calcData", "grpData", 0)}, "grpData"),
      MakeBand(BandKind::GroupFooter, 5, {Text(ComponentKind::Label, "lblSubMed", "SUB-TOTAL", 100, 0, 30), calc("calcMed", "grpMedico", 0)}, "grpMedico"),
      MakeBand(BandKind::GroupFooter, 5, {Text(ComponentKind::Label, "lblSubUni", "TOTAL DA UNIDADE", 100, 0, 40), calc("calcUni", "grpUnidade", 0)}, "grpUnidade"),
      MakeBand(BandKind::Summary, 6, {Text(ComponentKind::Label, "lblGeral", "TOTAL GERAL", 100, 1, 30), calc("calcGeral", "", 1)}),
      MakeBand(BandKind::PageFooter, 6, {issued}),
  };
  return l;
}

// Run `run` of the benchmark gets values no earlier run printed.
MemoryPipeline Rows(int run) {
  // AddRow gives its values by position, so this list and the values below must keep the same
  // order.
  MemoryPipeline p({"CD_UNIDADE", "NOMEFANTASIA", "CD_MEDICO", "MEDICO", "DATA", "CD_PROCED", "PACIENTE", "QTD", "TOTAL"});
  for (int i = run * kRows; i < (run + 1) * kRows; ++i) {
    // Integer division nests the groups: 2500 is a multiple of 250, and 250 of 25, so no doctor
    // spans two units and no date two doctors. Run 1 begins at i = 10000, which gives unit 4,
    // doctor 40 and day 400, that is 4 February 2025.
    int unit = i / 2500, doctor = i / 250, day = i / 25;
    p.AddRow({unit, "UNIDADE DE SAÚDE " + std::to_string(unit), doctor, "PROFISSIONAL " + std::to_string(doctor),
              orv::Date::FromYMD(2024, 1, 1).AddDays(day), std::to_string(301000000 + i),
              "PACIENTE NÚMERO " + std::to_string(i), 1 + i, orv::Decimal::FromUnscaled(100000 + 7 * i, 2)});
  }
  return p;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "bench_report.pdf";
  // Run 0 serves the read baseline alone; the report runs take 1 to 3.
  MemoryPipeline rows = Rows(0);

  // Baseline: every field of every row read once, as the engine reads them.
  auto t0 = std::chrono::steady_clock::now();
  // The sum is printed at the end, which gives the reads a result that is used.
  size_t bytes = 0;
  auto fields = rows.FieldNames();
  for (rows.First(); !rows.Eof(); rows.Next())
    for (const auto& f : fields) bytes += rows.FieldValue(f).AsString().size();
  double read_s = Seconds(t0);

  // Best of three runs, each on values of its own.
  double generate_s = 1e9, pdf_s = 1e9, total = 1e9;
  size_t pages = 0;
  for (int run = 0; run < 3; ++run) {
    // The rows are built before the clock starts, so making them is not timed. They are declared
    // ahead of the report, which is given a pointer to them, and so outlive it.
    MemoryPipeline data = Rows(run + 1);
    Report report(ListLayout());
    // The name must be the one ListLayout gives as its pipeline.
    report.SetPipeline("Rel", &data);
    t0 = std::chrono::steady_clock::now();
    Document doc = Generate(report);
    double g = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    WritePdf(doc, out);
    double p = Seconds(t0);
    // The best run is picked by its sum, so the two parts printed come from one run and add up to
    // the total. With 0.30 + 0.10 s and then 0.25 + 0.20 s, the first is kept (0.40 against 0.45),
    // though the second had the quicker layout.
    if (g + p < total) generate_s = g, pdf_s = p, total = g + p;
    pages = doc.pages.size();
  }
  std::printf("rows: %d, pages: %zu, pdf: %s (%ju bytes)\n", kRows, pages, out.c_str(),
              (uintmax_t)std::filesystem::file_size(out));
  std::printf("read rows only:   %.3f s (%zu characters)\n", read_s, bytes);
  std::printf("layout:           %.3f s\n", generate_s);
  std::printf("pdf:              %.3f s\n", pdf_s);
  // Should the clock show no time for the read, the factor is printed as 0.0 instead of dividing
  // by zero.
  std::printf("report to pdf:    %.3f s, %.0f pages/s, %.1fx the time to read the rows\n", total, pages / total,
              read_s > 0 ? total / read_s : 0.0);
  orv::bench::Targets targets;
  // Pages per second count layout and PDF writing together. The factor over the read time is
  // printed but not checked.
  targets.AtLeast("pages per second, every value distinct", pages / total, 250);
  return targets.Finish();
}
