/*
 * Turns the positioned texts of a document into a table by clustering their coordinates. BuildGrid
 * first gathers left edges into columns shared by all pages, then groups each page's texts into
 * rows and looks up their columns. Exported filters both passes alike. Cells point into the
 * document, which must outlive the grid.
 */
#include "platform/report/export_grid.h"

#include <algorithm>
#include <cmath>

namespace orv::report {
namespace {

constexpr double kRowTolerance = 1.0;     // texts whose tops differ less share a row (mm)
constexpr double kColumnTolerance = 1.0;  // left edges closer than this share a column (mm)

bool Exported(const DrawText& t, size_t page, size_t pages) {
  if (t.text.empty()) return false;
  if (t.band == BandKind::PageHeader) return page == 0;
  if (t.band == BandKind::PageFooter) return page + 1 == pages;
  return true;
}

}  // namespace

Grid BuildGrid(const Document& doc) {
  Grid grid;
  std::vector<double> lefts;
  for (size_t p = 0; p < doc.pages.size(); ++p)
    for (const auto& cmd : doc.pages[p].commands)
      if (const auto* t = std::get_if<DrawText>(&cmd.what); t && Exported(*t, p, doc.pages.size())) lefts.push_back(t->left);
  std::sort(lefts.begin(), lefts.end());
  // The gap is measured from the column's first edge, not from the previous text: edges 10.0, 10.6
  // and 11.2 give columns at 10.0 and 11.2.
  for (double l : lefts)
    if (grid.columns.empty() || l - grid.columns.back() >= kColumnTolerance) grid.columns.push_back(l);

  auto column_of = [&](double left) {
    // Half the tolerance lets an edge snap to a column slightly to its right: 10.8 searches for
    // 11.3 and lands in the column at 11.2, while 10.6 stays at 10.0.
    auto it = std::upper_bound(grid.columns.begin(), grid.columns.end(), left + kColumnTolerance / 2);
    return std::max(0, (int)(it - grid.columns.begin()) - 1);
  };

  for (size_t p = 0; p < doc.pages.size(); ++p) {
    std::vector<const DrawText*> texts;
    for (const auto& cmd : doc.pages[p].commands)
      if (const auto* t = std::get_if<DrawText>(&cmd.what); t && Exported(*t, p, doc.pages.size())) texts.push_back(t);
    std::stable_sort(texts.begin(), texts.end(), [](const DrawText* a, const DrawText* b) {
      if (std::fabs(a->top - b->top) > 0.001) return a->top < b->top;
      return a->left < b->left;
    });
    size_t first_row = grid.rows.size();
    for (const DrawText* t : texts) {
      // The size test starts a new row on each page, so tops are never compared across pages.
      if (grid.rows.size() == first_row || t->top - grid.rows.back().top >= kRowTolerance)
        grid.rows.push_back(GridRow{(int)p, t->top, 0, {}});
      GridRow& row = grid.rows.back();
      row.height = std::max(row.height, t->height);
      row.cells.push_back({column_of(t->left), t});
    }
    for (size_t r = first_row; r < grid.rows.size(); ++r)
      std::stable_sort(grid.rows[r].cells.begin(), grid.rows[r].cells.end(),
                       [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
  }
  return grid;
}

}  // namespace orv::report
