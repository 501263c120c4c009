/*
 * Keeps a report's layout together with the pipelines and handlers bound to it, and answers
 * lookups by name. Bindings live in maps apart from the layout, so replacing the layout leaves
 * them in place. Lookups hand out pointers into this state, null when nothing matches.
 */
#include "platform/report/report.h"

#include <algorithm>

#include "platform/report/layout_file.h"

namespace orv::report {

// The engine's lookup wins when set. Otherwise the named pipeline is read, or the layout's own
// when no name is given; an unbound name yields an empty Value.
Value EventArgs::Field(std::string_view field, std::string_view pipeline) const {
  if (row_lookup) return row_lookup(field, pipeline);
  const DataPipeline* p = report.Pipeline(pipeline.empty() ? std::string_view(report.layout().pipeline) : pipeline);
  return p ? p->FieldValue(field) : Value();
}

// Parsing finishes before the assignment, so a throw leaves the old layout untouched.
void Report::LoadLayout(std::string_view text) { layout_ = ParseLayout(text); }

std::string Report::SaveLayout() const { return WriteLayout(layout_); }

// A null pipeline unbinds the name. Map and order list change together, which the at() in
// Pipelines relies on. Binding A, B, then A again keeps A, B; unbinding A before binding it again
// gives B, A.
void Report::SetPipeline(const std::string& user_name, DataPipeline* pipeline) {
  auto at = std::find(pipeline_order_.begin(), pipeline_order_.end(), user_name);
  if (pipeline) {
    pipelines_[user_name] = pipeline;
    if (at == pipeline_order_.end()) pipeline_order_.push_back(user_name);
  } else {
    pipelines_.erase(user_name);
    if (at != pipeline_order_.end()) pipeline_order_.erase(at);
  }
}

std::vector<DataPipeline*> Report::Pipelines() const {
  std::vector<DataPipeline*> out;
  for (const auto& name : pipeline_order_) out.push_back(pipelines_.at(name));
  return out;
}

DataPipeline* Report::Pipeline(std::string_view user_name) const {
  auto it = pipelines_.find(user_name);
  return it == pipelines_.end() ? nullptr : it->second;
}

void Report::OnComponent(const std::string& component, ComponentEvent event, Handler handler) {
  component_handlers_[{component, (int)event}] = std::move(handler);
}

void Report::OnBand(int band_index, BandEvent event, Handler handler) {
  // Uses the layout's name at the moment of the call, so the layout should be in place before its
  // bands are bound.
  OnBand(layout_.name, band_index, event, std::move(handler));
}

void Report::OnBand(const std::string& report_name, int band_index, BandEvent event, Handler handler) {
  band_handlers_[{report_name, band_index, (int)event}] = std::move(handler);
}

void Report::OnReport(ReportEvent event, Handler handler) { report_handlers_[(int)event] = std::move(handler); }

void Report::RegisterCalc(const std::string& name, Handler handler) { calc_hooks_[name] = std::move(handler); }

void Report::ClearHandlers() {
  component_handlers_.clear();
  band_handlers_.clear();
  report_handlers_.clear();
  calc_hooks_.clear();
}

// An empty handler counts as none, so binding one switches the event off. The early return saves
// building a string key when nothing is bound.
const Handler* Report::ComponentHandler(std::string_view component, ComponentEvent event) const {
  if (component_handlers_.empty()) return nullptr;
  auto it = component_handlers_.find(std::make_pair(std::string(component), (int)event));
  return it == component_handlers_.end() || !it->second ? nullptr : &it->second;
}

const Handler* Report::BandHandler(std::string_view report_name, int band_index, BandEvent event) const {
  if (band_handlers_.empty()) return nullptr;
  auto it = band_handlers_.find(std::make_tuple(std::string(report_name), band_index, (int)event));
  return it == band_handlers_.end() || !it->second ? nullptr : &it->second;
}

const Handler* Report::ReportHandler(ReportEvent event) const {
  auto it = report_handlers_.find((int)event);
  return it == report_handlers_.end() || !it->second ? nullptr : &it->second;
}

const Handler* Report::CalcHook(std::string_view name) const {
  auto it = calc_hooks_.find(name);
  return it == calc_hooks_.end() || !it->second ? nullptr : &it->second;
}

namespace {

// Declared ahead because the two searches call each other, one through bands and the other through
// sub-reports.
Component* FindIn(std::vector<Component>& list, std::string_view name);

Component* FindInLayout(Layout& layout, std::string_view name) {
  for (auto& band : layout.bands)
    if (Component* c = FindIn(band.components, name)) return c;
  return nullptr;
}

// Depth first: a component comes before its children, and those before its sub-reports. With
// duplicate names the first in that order wins.
Component* FindIn(std::vector<Component>& list, std::string_view name) {
  for (auto& c : list) {
    if (c.name == name) return &c;
    if (Component* child = FindIn(c.children, name)) return child;
    for (auto& sub : c.subreport)
      if (Component* inner = FindInLayout(sub, name)) return inner;
  }
  return nullptr;
}

}  // namespace

Component* Report::FindComponent(std::string_view name) { return FindInLayout(layout_, name); }

}  // namespace orv::report
