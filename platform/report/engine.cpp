/*
 * Lays a report out into pages of drawing commands. Run sets up the page and calls GenerateLayout,
 * which reads the layout's rows, prints title, groups, details and summary, and is entered again
 * for sub-reports; PrintBandIn prepares a band's items, finds room for them and places them. The
 * shared state is the cursor y_, the page flags and scopes_, the stack of open layouts from which
 * fields and totals are looked up. Calcs and variables are keyed by component address, so
 * component lists must not change size during a run. An Engine serves one run, as its document is
 * moved out.
 */
#include "platform/report/engine.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "platform/report/code39.h"
#include "platform/report/display_format.h"
#include "platform/report/text_metrics.h"
#include "platform/base/collate.h"
#include "platform/base/display_format.h"
#include "platform/base/text.h"

namespace orv::report {
namespace {

constexpr double kEps = 0.001;

// A pipeline's rows read once: group breaks and look-ahead sums need the rows around the current one.
struct RowSet {
  // Names, formats and the cells of a row run in the same order, so one Index result serves all
  // three.
  std::vector<std::string> fields;
  std::vector<std::string> formats;
  std::vector<std::vector<Value>> rows;
  bool distinct = false;  // no two field names alike but for case

  int Index(std::string_view name) const {
    // Designs spell field names as the data does: with names distinct but for case, a name spelt
    // exactly is the field SameText would find first.
    if (distinct)
      for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == name) return (int)i;
    for (size_t i = 0; i < fields.size(); ++i)
      if (SameText(fields[i], name)) return (int)i;
    return -1;
  }
  Value Get(size_t row, std::string_view field) const {
    if (row >= rows.size()) return {};
    int i = Index(field);
    return i < 0 || (size_t)i >= rows[row].size() ? Value() : rows[row][i];
  }
};

// Walks the pipeline from its first row and leaves it at its end. The pairwise name check runs
// once here so that Index can try plain comparison before SameText on later lookups.
RowSet ReadAll(DataPipeline& p) {
  RowSet rs;
  rs.fields = p.FieldNames();
  rs.distinct = true;
  for (size_t i = 0; i < rs.fields.size() && rs.distinct; ++i)
    for (size_t j = i + 1; j < rs.fields.size(); ++j)
      if (SameText(rs.fields[i], rs.fields[j])) {
        rs.distinct = false;
        break;
      }
  for (const auto& f : rs.fields) rs.formats.push_back(p.DisplayFormat(f));
  for (p.First(); !p.Eof(); p.Next()) {
    std::vector<Value> row;
    row.reserve(rs.fields.size());
    for (const auto& f : rs.fields) row.push_back(p.FieldValue(f));
    rs.rows.push_back(std::move(row));
  }
  return rs;
}

// Running totals of one calc. count includes rows whose value is null while values does not, so
// over 10, null and 20 the Count is 3 and the Average 15.
struct CalcState {
  orv::Decimal sum;
  int64_t count = 0;  // rows traversed
  int64_t values = 0; // rows with a value (averages)
  std::optional<orv::Decimal> min, max;
};

// One layout being generated: the main report or a sub-report inside a band.
struct Scope {
  Layout* layout = nullptr;
  bool has_pipeline = false;
  RowSet rows;
  // The row that field lookups read; PrintRange sets it to a group's first row for the header and
  // to its last for the footer.
  size_t row = 0;
  double x = 0;  // left edge of the layout's bands on the page
  std::vector<std::pair<size_t, size_t>> group_ranges;
  // True at a level from after its header until before its footer; StartPage reprints headers only
  // for such groups.
  std::vector<bool> in_group;
  std::vector<Component*> calcs;
  std::vector<Component*> variables;
  int col = 0;
  double col_top = 0, col_height = 0;
};

struct Item {
  Component* c = nullptr;
  double x = 0, y = 0, h = 0;  // relative to the band's origin
  std::string text;
  std::optional<orv::Decimal> number;
  std::string format;  // display format from the data, where the layout sets none
  bool checked = false;
  std::shared_ptr<const std::string> image;
  bool needs_page_count = false;
};

// Goes down into children as well, so a calc inside a region is accumulated and reset like one
// placed directly in the band.
void CollectCalcs(std::vector<Component>& list, Scope& s) {
  for (auto& c : list) {
    if (c.kind == ComponentKind::DBCalc) s.calcs.push_back(&c);
    if (c.kind == ComponentKind::Variable) s.variables.push_back(&c);
    CollectCalcs(c.children, s);
  }
}

bool IsTextKind(ComponentKind k) {
  switch (k) {
    case ComponentKind::Label:
    case ComponentKind::DBText:
    case ComponentKind::Memo:
    case ComponentKind::DBMemo:
    case ComponentKind::DBCalc:
    case ComponentKind::Variable:
    case ComponentKind::SystemVariable:
      return true;
    default:
      return false;
  }
}

class Engine {
 public:
  Engine(Report& report, int known_pages, bool second_pass)
      : rep_(report), known_pages_(known_pages), second_pass_(second_pass) {}

  Document Run() {
    Layout& root = rep_.layout();
    page_ = root.page;
    PageExtent(page_, page_w_, page_h_);
    doc_.page_width = page_w_;
    doc_.page_height = page_h_;
    doc_.page = page_;
    doc_.title = rep_.pdf_title;
    doc_.author = rep_.pdf_author;
    now_ = rep_.print_time ? *rep_.print_time : orv::DateTime::Now();
    for (size_t i = 0; i < root.bands.size(); ++i) {
      if (root.bands[i].kind == BandKind::PageHeader && page_header_ < 0) page_header_ = (int)i;
      if (root.bands[i].kind == BandKind::PageFooter && page_footer_ < 0) page_footer_ = (int)i;
    }
    FireReport(ReportEvent::BeforePrint);
    GenerateLayout(root, page_.margin_left, true);
    FireReport(ReportEvent::AfterPrint);
    ResolvePageCounts();
    return std::move(doc_);
  }

 private:
  // ---- layouts, groups and rows

  void GenerateLayout(Layout& layout, double x, bool root) {
    // A sub-report comes here once for each printing of its band, reads its pipeline anew and
    // starts its calcs and variables afresh. It begins at y_ and leaves y_ where its last band
    // ended.
    Scope s;
    s.layout = &layout;
    s.x = x;
    if (!layout.pipeline.empty()) {
      DataPipeline* p = rep_.Pipeline(layout.pipeline);
      if (!p) throw LayoutError("o relatório usa o pipeline \"" + layout.pipeline + "\", que não foi ligado");
      s.rows = ReadAll(*p);
      s.has_pipeline = true;
    } else {
      s.rows.rows.emplace_back();  // no pipeline: the detail prints once
    }
    s.group_ranges.assign(layout.groups.size(), {0, 0});
    s.in_group.assign(layout.groups.size(), false);
    for (auto& band : layout.bands) CollectCalcs(band.components, s);
    for (auto* c : s.calcs) calc_[c] = CalcState{};
    for (auto* v : s.variables) vars_[v] = Value();
    // Has to come before StartPage, which takes the page header's scope from scopes_.front(), and
    // after the calcs are cleared, so that the first header finds no totals of an earlier
    // printing.
    scopes_.push_back(&s);

    if (root) StartPage();
    if (int t = FindBand(layout, BandKind::Title); t >= 0) {
      PrintBand(s, t);
      if (layout.bands[t].new_page && layout.bands[t].visible) NewPage();
    }
    PrintRange(s, 0, 0, s.rows.rows.size());
    if (int sm = FindBand(layout, BandKind::Summary); sm >= 0) {
      if (layout.bands[sm].new_page && layout.bands[sm].visible && page_has_body_) NewPage();
      PrintBand(s, sm);
    }
    if (root) EndPage(true);
    scopes_.pop_back();
  }

  static int FindBand(const Layout& layout, BandKind kind, const std::string& group = {}) {
    for (size_t i = 0; i < layout.bands.size(); ++i)
      if (layout.bands[i].kind == kind && (group.empty() || layout.bands[i].group == group)) return (int)i;
    return -1;
  }

  // The end of the group that starts at row `i`: the first row whose break field differs.
  static size_t GroupEnd(const Scope& s, int field, size_t i, size_t end) {
    if (field < 0) return end;
    size_t j = i + 1;
    while (j < end && s.rows.rows[j][field] == s.rows.rows[i][field]) ++j;
    return j;
  }

  // Splits rows [begin, end) by the group at this level and recurses into the next; past the last
  // level the rows are details. Only neighbouring rows are compared, so break values X, Y, X make
  // three groups. An inner group also ends where the outer one does, even if its own break value
  // goes on unchanged.
  void PrintRange(Scope& s, size_t level, size_t begin, size_t end) {
    Layout& layout = *s.layout;
    if (level >= layout.groups.size()) {
      for (size_t r = begin; r < end; ++r) PrintDetailRow(s, r);
      return;
    }
    Group& g = layout.groups[level];
    int field = s.rows.Index(g.break_field);
    int header = FindBand(layout, BandKind::GroupHeader, g.name);
    int footer = FindBand(layout, BandKind::GroupFooter, g.name);
    size_t i = begin;
    while (i < end) {
      size_t j = GroupEnd(s, field, i, end);
      // The page is closed before the new group becomes current, so its footer still shows the
      // group that filled it.
      if (g.new_page && i != begin && page_has_body_) {
        NewPage();
      } else if (g.keep_together && page_has_body_) {
        double need = EstimateGroup(s, level, i, j);
        // A group is moved whole only if its estimate is within a page body; a longer one starts
        // here and flows on.
        if (y_ + need > bottom_ + kEps && need <= BodyHeight()) NewPage();
      }
      // Range, row and resets come before the header, because its look-ahead calcs read
      // group_ranges and its fields read s.row.
      s.group_ranges[level] = {i, j};
      s.row = i;
      ResetForGroup(s, g.name);
      if (header >= 0) PrintBand(s, header);
      // Set only after the header has printed: if that header itself moved to a new page,
      // StartPage would otherwise print it as well.
      s.in_group[level] = true;
      PrintRange(s, level + 1, i, j);
      s.in_group[level] = false;
      s.row = j - 1;
      if (footer >= 0) PrintBand(s, footer);
      i = j;
    }
  }

  void PrintDetailRow(Scope& s, size_t r) {
    s.row = r;
    // Totals take the row in before the detail prints, so a running sum shown in the detail
    // includes its own row. They also go on when the layout has no detail band or it is hidden.
    for (Component* c : s.calcs) Accumulate(s, *c, r);
    int detail = FindBand(*s.layout, BandKind::Detail);
    if (detail >= 0) PrintBand(s, detail);
  }

  // Follows the same group walk as PrintRange but adds up design heights, so stretched texts and
  // sub-reports are not counted.
  double EstimateGroup(Scope& s, size_t level, size_t begin, size_t end) {
    Layout& layout = *s.layout;
    if (level >= layout.groups.size()) {
      int d = FindBand(layout, BandKind::Detail);
      if (d < 0 || !layout.bands[d].visible) return 0;
      const Band& b = layout.bands[d];
      // Rounds up: 7 rows in 3 columns need (7 + 2) / 3 = 3 lines.
      size_t lines = b.columns > 1 ? (end - begin + b.columns - 1) / b.columns : end - begin;
      return b.height * (double)lines;
    }
    const Group& g = layout.groups[level];
    int field = s.rows.Index(g.break_field);
    double total = 0;
    int header = FindBand(layout, BandKind::GroupHeader, g.name);
    int footer = FindBand(layout, BandKind::GroupFooter, g.name);
    size_t i = begin;
    while (i < end) {
      size_t j = GroupEnd(s, field, i, end);
      if (header >= 0 && layout.bands[header].visible) total += layout.bands[header].height;
      total += EstimateGroup(s, level + 1, i, j);
      if (footer >= 0 && layout.bands[footer].visible) total += layout.bands[footer].height;
      i = j;
    }
    return total;
  }

  // ---- calcs and variables

  void ResetForGroup(Scope& s, const std::string& group) {
    for (Component* c : s.calcs)
      if (c->reset_group == group) calc_[c] = CalcState{};
    for (Component* v : s.variables)
      if (v->reset == ResetScope::Group && v->reset_group == group) vars_[v] = Value();
  }

  void Accumulate(Scope& s, Component& c, size_t row) {
    CalcState& st = calc_[&c];
    ++st.count;
    Value v = ValueAt(s, row, c);
    if (v.IsNull()) return;
    orv::Decimal d = v.AsDecimal();
    ++st.values;
    st.sum += d;
    if (!st.min || d < *st.min) st.min = d;
    if (!st.max || d > *st.max) st.max = d;
  }

  // Rows of the layout's own pipeline are read by index, so look-ahead can reach rows not printed
  // yet; for another pipeline LookupField gives the value at its current row.
  Value ValueAt(Scope& s, size_t row, const Component& c) {
    if (c.pipeline.empty() || SameText(c.pipeline, s.layout->pipeline)) return s.rows.Get(row, c.field);
    return LookupField(c.field, c.pipeline);
  }

  orv::Decimal CalcResult(const Component& c, const CalcState& st) {
    switch (c.calc) {
      case CalcKind::Sum: return st.sum;
      case CalcKind::Count: return orv::Decimal::FromInt(st.count);
      case CalcKind::Min: return st.min.value_or(orv::Decimal());
      case CalcKind::Max: return st.max.value_or(orv::Decimal());
      case CalcKind::Average:
        // With only nulls there is nothing to divide by, so the result is a default Decimal.
        // Otherwise the quotient gets two places or as many as the sum has: a sum of 10 gives 2,
        // one of 10.125 gives 3.
        if (st.values == 0) return {};
        return st.sum.Divide(orv::Decimal::FromInt(st.values), std::max(2, st.sum.Scale()));
    }
    return {};
  }

  orv::Decimal CalcValue(Component& c) {
    if (!c.look_ahead) return CalcResult(c, calc_[&c]);
    // The final value of the calc's group (or of the report) for the row being printed.
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      Scope& s = **it;
      if (std::find(s.calcs.begin(), s.calcs.end(), &c) == s.calcs.end()) continue;
      size_t begin = 0, end = s.rows.rows.size();
      // If no group bears the name in reset_group, the range stays the whole row set.
      for (size_t g = 0; g < s.layout->groups.size(); ++g)
        if (s.layout->groups[g].name == c.reset_group) std::tie(begin, end) = s.group_ranges[g];
      CalcState st;
      // Keeps the same rules as Accumulate, and the two have to change together. Over values 5, 7
      // and 8 a look-ahead sum shows 20 already in the group header, where the running sum is
      // still 0.
      for (size_t r = begin; r < end; ++r) {
        ++st.count;
        Value v = ValueAt(s, r, c);
        if (v.IsNull()) continue;
        orv::Decimal d = v.AsDecimal();
        ++st.values;
        st.sum += d;
        if (!st.min || d < *st.min) st.min = d;
        if (!st.max || d > *st.max) st.max = d;
      }
      return CalcResult(c, st);
    }
    return {};
  }

  // ---- field lookup

  // Fields without a pipeline name belong to the layout of the band being printed (a page footer
  // printed while a sub-report runs still reads the main report's row), else to the one outside it.
  auto ScopesFromBand() {
    auto it = scopes_.rbegin();
    if (band_scope_)
      while (it != scopes_.rend() && *it != band_scope_) ++it;
    return it == scopes_.rend() ? scopes_.rbegin() : it;
  }

  Value LookupField(std::string_view field, std::string_view pipeline) {
    // The first matching scope decides: a field it lacks gives null without trying the scopes
    // outside it.
    for (auto it = pipeline.empty() ? ScopesFromBand() : scopes_.rbegin(); it != scopes_.rend(); ++it) {
      Scope& s = **it;
      if (pipeline.empty() ? s.has_pipeline : SameText(pipeline, s.layout->pipeline))
        return s.rows.Get(s.row, field);
    }
    if (pipeline.empty()) return {};
    DataPipeline* p = rep_.Pipeline(pipeline);
    if (!p) return {};
    // Header pipelines (institution, unit, coat of arms) print their current, first, row.
    if (opened_.insert(p).second) p->First();
    return p->FieldValue(field);
  }

  Value FieldOf(const Component& c) { return LookupField(c.field, c.pipeline); }

  // The component's display format, or the one its data gives the field.
  std::string FormatOf(const Component& c) {
    // The component's own format wins. The scopes are then searched in the same order as in
    // LookupField, so that value and format come from the same row set.
    if (!c.display_format.empty()) return c.display_format;
    for (auto it = c.pipeline.empty() ? ScopesFromBand() : scopes_.rbegin(); it != scopes_.rend(); ++it) {
      Scope& s = **it;
      if (c.pipeline.empty() ? s.has_pipeline : SameText(c.pipeline, s.layout->pipeline)) {
        int i = s.rows.Index(c.field);
        return i < 0 || (size_t)i >= s.rows.formats.size() ? std::string() : s.rows.formats[i];
      }
    }
    DataPipeline* p = c.pipeline.empty() ? nullptr : rep_.Pipeline(c.pipeline);
    return p ? p->DisplayFormat(c.field) : std::string();
  }

  // ---- events

  EventArgs Args() {
    // page_count is 0 on a first pass. row_lookup holds a pointer to this Engine, so a handler
    // must not keep it beyond the run.
    EventArgs a(rep_);
    a.page = page_no_;
    a.page_count = known_pages_;
    a.second_pass = second_pass_;
    a.row_lookup = [this](std::string_view f, std::string_view p) { return LookupField(f, p); };
    return a;
  }

  void FireReport(ReportEvent ev) {
    if (const Handler* h = rep_.ReportHandler(ev)) {
      EventArgs a = Args();
      (*h)(a);
    }
  }

  void FireBand(Scope& s, Band& b, int index, BandEvent ev) {
    // Handlers are found by layout name and band index, so moving a band within its layout changes
    // which handler it gets.
    if (const Handler* h = rep_.BandHandler(s.layout->name, index, ev)) {
      EventArgs a = Args();
      a.band = &b;
      (*h)(a);
    }
  }

  void FireComponent(Component& c, ComponentEvent ev, std::string* text = nullptr, Value* value = nullptr) {
    if (const Handler* h = rep_.ComponentHandler(c.name, ev)) {
      EventArgs a = Args();
      a.component = &c;
      a.text = text;
      a.value = value;
      (*h)(a);
    }
  }

  // ---- pages

  double BodyHeight() const {
    // Room for a visible footer is kept on each page, even where its first or last page settings
    // leave it out. A 297 mm page with margins of 10 and a 15 mm footer leaves 262.
    double footer = 0;
    if (page_footer_ >= 0 && rep_.layout().bands[page_footer_].visible) footer = rep_.layout().bands[page_footer_].height;
    return page_h_ - page_.margin_top - page_.margin_bottom - footer;
  }

  void StartPage() {
    doc_.pages.emplace_back();
    ++page_no_;
    page_open_ = true;
    page_has_body_ = false;
    y_ = page_.margin_top;
    bottom_ = page_.margin_top + BodyHeight();
    // The page can turn inside a sub-report, so the columns and page variables of all open layouts
    // start afresh.
    for (Scope* s : scopes_) {
      s->col = 0;
      for (Component* v : s->variables)
        if (v->reset == ResetScope::Page) vars_[v] = Value();
    }
    FireReport(ReportEvent::OnStartPage);
    Scope& root = *scopes_.front();
    if (page_header_ >= 0) {
      Band& h = rep_.layout().bands[page_header_];
      // Bands printed with page_band set are not checked for room and do not count as body, so a
      // page holding just headers is still empty for the checks of page_has_body_.
      if (page_no_ > 1 || h.print_on_first_page) PrintBand(root, page_header_, true);
    }
    for (size_t g = 0; g < root.layout->groups.size(); ++g) {
      if (root.in_group[g] && root.layout->groups[g].reprint_header) {
        int header = FindBand(*root.layout, BandKind::GroupHeader, root.layout->groups[g].name);
        if (header >= 0) PrintBand(root, header, true);
      }
    }
  }

  void EndPage(bool last) {
    if (!page_open_) return;
    if (page_footer_ >= 0) {
      Band& f = rep_.layout().bands[page_footer_];
      if ((page_no_ > 1 || f.print_on_first_page) && (!last || f.print_on_last_page)) {
        // The footer has a fixed place whatever the body reached: 297 - 10 - 15 puts it at 272 mm.
        // This overwrites y_, and StartPage sets it anew.
        y_ = page_h_ - page_.margin_bottom - f.height;
        PrintBand(*scopes_.front(), page_footer_, true);
      }
    }
    FireReport(ReportEvent::OnEndPage);
    page_open_ = false;
  }

  void NewPage() {
    EndPage(false);
    StartPage();
  }

  // ---- bands

  void PrintBand(Scope& s, int index, bool page_band = false) {
    // Saved and restored because bands nest: a sub-report's bands or a page footer can print in
    // the middle of this one.
    Scope* outer = band_scope_;
    band_scope_ = &s;
    PrintBandIn(s, index, page_band);
    band_scope_ = outer;
  }

  void PrintBandIn(Scope& s, int index, bool page_band) {
    Band& b = s.layout->bands[index];
    // Both events come before the visible test, so a handler can show or hide the band for this
    // row. A hidden band prepares no components and fires no After events.
    FireBand(s, b, index, BandEvent::BeforeGenerate);
    FireBand(s, b, index, BandEvent::BeforePrint);
    if (!b.visible) return;
    bool columns = b.kind == BandKind::Detail && b.columns > 1;
    // A band without columns ends a started line of columns; the next detail begins a new line at
    // the left.
    if (!columns) s.col = 0;

    std::vector<Item> items;
    double page_break = -1;
    // Texts and heights are settled before a place is sought, as the room needed depends on them.
    for (auto& c : b.components) Prepare(c, 0, 0, items, page_break);
    double height = b.height;
    for (const auto& it : items)
      if (it.c->kind != ComponentKind::SubReport) height = std::max(height, it.y + it.h);

    double x = s.x;
    if (columns) {
      double body_w = page_w_ - page_.margin_left - page_.margin_right;
      double col_w = b.column_width > 0 ? b.column_width : body_w / b.columns;
      // Room is sought only at the start of a line of columns, so cells side by side stay on one
      // page.
      if (s.col == 0) {
        if (y_ + height > bottom_ + kEps && page_has_body_) NewPage();
        s.col_top = y_;
        s.col_height = 0;
      }
      x += col_w * s.col;
      Place(items, x, s.col_top, b.kind, [](const Item&) { return true; });
      s.col_height = std::max(s.col_height, height);
      y_ = s.col_top + s.col_height;
      if (++s.col >= b.columns) s.col = 0;
    } else if (page_break >= 0) {
      if (!page_band && y_ + page_break > bottom_ + kEps && page_has_body_) NewPage();
      Place(items, x, y_, b.kind, [&](const Item& it) { return it.y < page_break; });
      NewPage();
      double top = y_;
      // The shift puts the break at the top of the new page: with the break at 50 and top at 10,
      // an item at 55 lands at 10 - 50 + 55 = 15.
      Place(items, x, top - page_break, b.kind, [&](const Item& it) { return it.y >= page_break; });
      y_ = top + std::max(0.0, height - page_break);
    } else {
      if (!page_band && y_ + height > bottom_ + kEps && page_has_body_) NewPage();
      double top = y_;
      // Taken after the possible page turn above, so that a later difference means a sub-report
      // turned the page.
      int page_before = page_no_;
      Place(items, x, top, b.kind, [](const Item& it) { return it.c->kind != ComponentKind::SubReport; });
      double band_end = top + height;
      // Sub-reports stack: each starts at its place in the band or below the one before it.
      double cursor = top;
      for (auto& it : items) {
        if (it.c->kind != ComponentKind::SubReport || it.c->subreport.empty()) continue;
        // Once a sub-report has gone on to another page, places measured from top belong to the
        // old page, so only the cursor counts.
        y_ = page_no_ == page_before ? std::max(top + it.y, cursor) : cursor;
        GenerateLayout(it.c->subreport.front(), x + it.x, false);
        cursor = y_;
      }
      // The next band goes below the longer of band and sub-reports: for a band from 50 with a
      // height of 20, a sub-report ending at 90 gives 90, one ending at 60 gives 70.
      y_ = page_no_ == page_before ? std::max(band_end, cursor) : std::max(cursor, y_);
    }
    // Lets the next band that does not fit turn the page. On a page without body a band taller
    // than the page prints where it is, instead of leaving a blank page before it.
    if (!page_band) page_has_body_ = true;
    FireBand(s, b, index, BandEvent::AfterGenerate);
    FireBand(s, b, index, BandEvent::AfterPrint);
  }

  void Prepare(Component& c, double ox, double oy, std::vector<Item>& out, double& page_break) {
    // Comes before the visible test, so a handler can decide whether the component prints; a
    // hidden region takes its children with it.
    FireComponent(c, ComponentEvent::OnPrint);
    if (!c.visible) return;
    Item it;
    it.c = &c;
    it.x = ox + c.left;
    it.y = oy + c.top;
    it.h = c.height;
    switch (c.kind) {
      case ComponentKind::Label:
      case ComponentKind::Memo:
        it.text = c.caption;
        break;
      case ComponentKind::DBText:
      case ComponentKind::DBMemo: {
        Value v = FieldOf(c);
        it.format = FormatOf(c);
        it.text = FormatValue(v, it.format);
        if (v.IsNumber() && c.kind == ComponentKind::DBText) it.number = v.AsDecimal();
        break;
      }
      case ComponentKind::DBCalc: {
        orv::Decimal d = CalcValue(c);
        it.number = d;
        it.text = c.display_format.empty() && c.calc == CalcKind::Count ? std::to_string(d.Truncated())
                                                                        : FormatValue(Value(d), c.display_format);
        break;
      }
      case ComponentKind::Variable: {
        // The value lives in the map, so it carries over from one printing to the next until a
        // reset; the hook sets it first and OnCalc sees the result. Elements of an unordered_map
        // keep their address when others are added, so the reference outlasts the lookups.
        Value& v = vars_[&c];
        if (!c.calc_hook.empty())
          if (const Handler* h = rep_.CalcHook(c.calc_hook)) {
            EventArgs a = Args();
            a.component = &c;
            a.value = &v;
            (*h)(a);
          }
        FireComponent(c, ComponentEvent::OnCalc, nullptr, &v);
        it.text = FormatValue(v, c.display_format);
        if (v.IsNumber()) it.number = v.AsDecimal();
        break;
      }
      case ComponentKind::SystemVariable:
        it.text = SystemText(c, page_no_, known_pages_);
        it.needs_page_count = (c.sysvar == SysVarKind::PageCount || c.sysvar == SysVarKind::PageNofM);
        break;
      case ComponentKind::DBImage: {
        Value v = FieldOf(c);
        if (const Blob* b = v.blob()) it.image = b->bytes;
        else if (auto bytes = v.AsBytes(); !bytes.empty()) it.image = std::make_shared<const std::string>(bytes);
        break;
      }
      case ComponentKind::Image: {
        // Pages that print the picture share one copy; a new one is made only when the component's
        // picture has changed.
        auto& cached = pictures_[&c];
        if (!cached || *cached != c.picture) cached = std::make_shared<const std::string>(c.picture);
        it.image = cached;
        break;
      }
      case ComponentKind::CheckBox:
        it.checked = c.field.empty() ? c.checked : Trim(FieldOf(c).AsString()) == c.checked_value;
        break;
      case ComponentKind::BarCode:
        it.text = c.field.empty() ? c.caption : FieldOf(c).AsString();
        break;
      case ComponentKind::PageBreak:
        // With several breaks in a band the topmost wins; a break leaves no item behind.
        if (page_break < 0 || it.y < page_break) page_break = it.y;
        return;
      default:
        break;
    }
    if (IsTextKind(c.kind) || c.kind == ComponentKind::BarCode) {
      // Kept to see whether the handler replaces the text, since ResolvePageCounts would otherwise
      // write over it.
      std::string before = it.needs_page_count ? it.text : std::string();
      FireComponent(c, ComponentEvent::OnGetText, &it.text);
      if (it.needs_page_count && it.text != before) it.needs_page_count = false;  // the handler's text stands
    }
    bool wraps = c.word_wrap || c.kind == ComponentKind::Memo || c.kind == ComponentKind::DBMemo;
    if (c.stretch && wraps && !it.text.empty()) it.h = std::max(c.height, WrappedTextHeight(it.text, c.font, c.width));
    // Read before the move below leaves the item unspecified. The region is stored ahead of its
    // children, so its fill is drawn behind them.
    double ix = it.x, iy = it.y;
    bool region = c.kind == ComponentKind::Region;
    out.push_back(std::move(it));
    if (region)
      for (auto& child : c.children) Prepare(child, ix, iy, out, page_break);
  }

  std::string SystemText(const Component& c, int page, int pages) const {
    switch (c.sysvar) {
      case SysVarKind::PageNumber: return c.caption + std::to_string(page);
      case SysVarKind::PageCount: return c.caption + (pages > 0 ? std::to_string(pages) : "");
      case SysVarKind::PageNofM:
        return c.caption + "Página " + std::to_string(page) + " de " + (pages > 0 ? std::to_string(pages) : "");
      case SysVarKind::PrintDateTime:
        return c.caption + FormatDateTime(c.display_format.empty() ? "dd/mm/yyyy hh:nn:ss" : c.display_format, now_);
      case SysVarKind::PrintDate:
        return c.caption + FormatDateTime(c.display_format.empty() ? "dd/mm/yyyy" : c.display_format, now_);
      case SysVarKind::PrintTime:
        return c.caption + FormatDateTime(c.display_format.empty() ? "hh:nn:ss" : c.display_format, now_);
    }
    return {};
  }

  // Turns the items that take accepts into commands on the last page, offset by bx and by.
  // PrintBandIn uses the predicate to split a band at its break and to hold sub-reports back,
  // which draw through their own bands.
  template <typename Pred>
  void Place(const std::vector<Item>& items, double bx, double by, BandKind band, Pred take) {
    auto& cmds = doc_.pages.back().commands;
    for (const Item& it : items) {
      if (!take(it)) continue;
      const Component& c = *it.c;
      double x = bx + it.x, y = by + it.y, w = c.width, h = it.h;
      switch (c.kind) {
        case ComponentKind::Label:
        case ComponentKind::DBText:
        case ComponentKind::Memo:
        case ComponentKind::DBMemo:
        case ComponentKind::DBCalc:
        case ComponentKind::Variable:
        case ComponentKind::SystemVariable: {
          if (it.text.empty() && c.transparent) break;
          DrawText t;
          t.left = x, t.top = y, t.width = w, t.height = h;
          t.text = it.text;
          t.font = c.font;
          t.align = c.align;
          t.word_wrap = c.word_wrap || c.kind == ComponentKind::Memo || c.kind == ComponentKind::DBMemo;
          t.fill = !c.transparent;
          t.background = c.background;
          t.number = it.number;
          t.number_format = it.format.empty() ? c.display_format : it.format;
          t.band = band;
          if (it.needs_page_count) {
            t.needs_page_count = true;
            t.sysvar = c.sysvar;
            t.sysvar_format = c.caption;
          }
          cmds.push_back({std::move(t)});
          break;
        }
        case ComponentKind::Line: {
          DrawLine line;
          // A double line becomes two solid ones, 1.5 pen widths apart between centres: a 0.4 mm
          // pen puts them 0.6 apart and leaves 0.2 between their edges.
          double off = c.pen_style == PenStyle::Double ? c.pen_width * 1.5 : 0;
          if (c.line == LineKind::Horizontal)
            line = {x, y + c.pen_width / 2, x + w, y + c.pen_width / 2, c.pen_width, c.pen_style, c.pen_color};
          else
            line = {x + c.pen_width / 2, y, x + c.pen_width / 2, y + h, c.pen_width, c.pen_style, c.pen_color};
          if (off > 0) {
            line.style = PenStyle::Solid;
            DrawLine second = line;
            if (c.line == LineKind::Horizontal) second.y1 = second.y2 = line.y1 + off;
            else second.x1 = second.x2 = line.x1 + off;
            cmds.push_back({line});
            cmds.push_back({second});
          } else {
            cmds.push_back({line});
          }
          break;
        }
        case ComponentKind::Shape:
        case ComponentKind::Region: {
          if (c.kind == ComponentKind::Region && !c.fill && c.pen_width <= 0) break;
          cmds.push_back({DrawRect{x, y, w, h, c.shape, c.pen_width, c.pen_style, c.pen_color, c.fill, c.background}});
          break;
        }
        case ComponentKind::CheckBox: {
          double side = std::min(w, h);
          cmds.push_back(
              {DrawRect{x, y, side, side, ShapeKind::Rectangle, c.pen_width, PenStyle::Solid, c.pen_color, false, 0xFFFFFF}});
          if (it.checked) {
            double m = side * 0.2, pen = std::max(c.pen_width, 0.3);
            cmds.push_back({DrawLine{x + m, y + m, x + side - m, y + side - m, pen, PenStyle::Solid, c.pen_color}});
            cmds.push_back({DrawLine{x + side - m, y + m, x + m, y + side - m, pen, PenStyle::Solid, c.pen_color}});
          }
          break;
        }
        case ComponentKind::BarCode: {
          if (Code39Text(it.text).empty()) break;
          double total = 0;
          double narrow = c.bar_width > 0 ? c.bar_width : 0.254;
          auto bars = Code39Bars(it.text, narrow, total);
          // One factor for positions and widths keeps the ratio of wide to narrow bars: 80 mm of
          // bars in a 60 mm box are drawn at 0.75.
          double scale = total > w && total > 0 ? w / total : 1.0;  // too long for its box: narrower bars
          double text_h = c.show_text ? c.font.size * kMmPorPonto * 1.25 : 0;
          double bar_h = std::max(h - text_h, h * 0.5);
          for (const Bar& bar : bars) {
            cmds.push_back({DrawRect{x + bar.left * scale, y, bar.width * scale, bar_h, ShapeKind::Rectangle, 0,
                                     PenStyle::Solid, 0, true, c.pen_color}});
          }
          if (c.show_text) {
            DrawText t;
            t.left = x, t.top = y + bar_h, t.width = std::min(w, total * scale), t.height = text_h;
            t.text = Code39Text(it.text);
            t.font = c.font;
            t.align = Align::Center;
            t.band = band;
            cmds.push_back({std::move(t)});
          }
          break;
        }
        case ComponentKind::Image:
        case ComponentKind::DBImage: {
          if (!it.image || it.image->empty()) break;
          cmds.push_back({DrawImage{x, y, w, h, it.image, c.keep_aspect}});
          break;
        }
        default:
          break;
      }
    }
  }

  void ResolvePageCounts() {
    int pages = (int)doc_.pages.size();
    for (size_t p = 0; p < doc_.pages.size(); ++p) {
      for (auto& cmd : doc_.pages[p].commands) {
        DrawText* t = std::get_if<DrawText>(&cmd.what);
        if (!t || !t->needs_page_count) continue;
        // A bare component with the two fields SystemText reads for these kinds rebuilds the text
        // for page p + 1. The count comes from the pages made in this run, not from known_pages_.
        Component c;
        c.sysvar = t->sysvar;
        c.caption = t->sysvar_format;
        std::string text = SystemText(c, (int)p + 1, pages);
        if (t->text != text) t->text = text;
        t->needs_page_count = false;
      }
    }
  }

  Report& rep_;
  int known_pages_;
  bool second_pass_;
  Document doc_;
  Page page_;
  double page_w_ = 210, page_h_ = 297;
  orv::DateTime now_;
  int page_no_ = 0;
  bool page_open_ = false;
  bool page_has_body_ = false;
  double y_ = 0, bottom_ = 0;
  int page_header_ = -1, page_footer_ = -1;
  std::vector<Scope*> scopes_;
  Scope* band_scope_ = nullptr;
  std::unordered_map<const Component*, CalcState> calc_;
  std::unordered_map<const Component*, Value> vars_;
  std::unordered_map<const Component*, std::shared_ptr<const std::string>> pictures_;
  std::set<DataPipeline*> opened_;
};

}  // namespace

Document Generate(Report& report) {
  if (!report.layout().two_pass) return Engine(report, 0, false).Run();
  // The first run is made only for its page count, and its document is dropped. Handlers fire in
  // both runs, and what they change in the layout stays for the second, because both work on the
  // same report.
  int pages = (int)Engine(report, 0, false).Run().pages.size();
  return Engine(report, pages, true).Run();
}

}  // namespace orv::report
