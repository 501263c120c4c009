// A report: its layout (pure data), the pipelines it reads by user name and the handlers bound to
// its components by name and to its bands by report name and band index. Loading another layout
// keeps the pipelines and handlers, so they apply again to whatever the new layout names the same.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/report/layout.h"
#include "platform/report/value.h"

namespace orv::report {

class Report;

enum class BandEvent { BeforeGenerate, BeforePrint, AfterGenerate, AfterPrint };
enum class ComponentEvent { OnPrint, OnGetText, OnCalc };
enum class ReportEvent { BeforePrint, AfterPrint, OnStartPage, OnEndPage, OnPrintingComplete };

// What a handler sees. Components and bands are the live layout: a handler may hide them or
// change their captions, as the designs' forms do.
struct EventArgs {
  explicit EventArgs(Report& r) : report(r) {}
  Report& report;
  Band* band = nullptr;
  Component* component = nullptr;
  std::string* text = nullptr;  // OnGetText: the text about to print, may be changed
  Value* value = nullptr;       // OnCalc: the variable's value, kept between prints
  int page = 0;                 // page being generated, from 1
  int page_count = 0;           // known in the second pass of a two-pass report, 0 otherwise
  bool second_pass = false;
  // The value of a field in the row being printed (group footers see the group's last row).
  Value Field(std::string_view field, std::string_view pipeline = {}) const;
  // Engine-provided row lookup; set by the engine.
  std::function<Value(std::string_view, std::string_view)> row_lookup;
};

using Handler = std::function<void(EventArgs&)>;

class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A stored layout written by another report program (its binary or text template): callers fall
// back to their built-in design.
class ForeignLayoutError : public LayoutError {
 public:
  using LayoutError::LayoutError;
};

class Report {
 public:
  Report() = default;
  explicit Report(Layout layout) : layout_(std::move(layout)) {}

  Layout& layout() { return layout_; }
  const Layout& layout() const { return layout_; }
  void SetLayout(Layout layout) { layout_ = std::move(layout); }

  // Layout files (layout_file.h); throws LayoutError / ForeignLayoutError and then leaves the
  // report as it was.
  void LoadLayout(std::string_view text);
  std::string SaveLayout() const;

  // Pipelines by user name ("Rel", "CabMunicipio", "Logotipo"); not owned.
  void SetPipeline(const std::string& user_name, DataPipeline* pipeline);
  DataPipeline* Pipeline(std::string_view user_name) const;
  // The bound pipelines in the order they were first bound.
  std::vector<DataPipeline*> Pipelines() const;

  void OnComponent(const std::string& component, ComponentEvent event, Handler handler);
  // Bands of the main layout, or of a sub-report's layout by its name.
  void OnBand(int band_index, BandEvent event, Handler handler);
  void OnBand(const std::string& report_name, int band_index, BandEvent event, Handler handler);
  void OnReport(ReportEvent event, Handler handler);
  // A calc hook that layouts name in a variable's `calc_hook`.
  void RegisterCalc(const std::string& name, Handler handler);
  void ClearHandlers();

  const Handler* ComponentHandler(std::string_view component, ComponentEvent event) const;
  const Handler* BandHandler(std::string_view report_name, int band_index, BandEvent event) const;
  const Handler* ReportHandler(ReportEvent event) const;
  const Handler* CalcHook(std::string_view name) const;

  // The first component of that name anywhere in the layout (regions and sub-reports included).
  Component* FindComponent(std::string_view name);

  // Document settings.
  std::string pdf_author;
  std::string pdf_title = "Impressão";
  // Time printed by system variables; the generation takes the current time when unset.
  std::optional<orv::DateTime> print_time;

 private:
  Layout layout_;
  std::map<std::string, DataPipeline*, std::less<>> pipelines_;
  std::vector<std::string> pipeline_order_;
  std::map<std::pair<std::string, int>, Handler, std::less<>> component_handlers_;
  std::map<std::tuple<std::string, int, int>, Handler, std::less<>> band_handlers_;
  std::map<int, Handler> report_handlers_;
  std::map<std::string, Handler, std::less<>> calc_hooks_;
};

}  // namespace orv::report
