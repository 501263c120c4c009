// The texts of a generated document arranged in rows and columns, for the spreadsheet and
// word-processing exports. Page headers print once at the start and page footers once at the end.
#pragma once

#include <vector>

#include "platform/report/document.h"

namespace orv::report {

struct GridCell {
  int column;
  const DrawText* text;
};

struct GridRow {
  int page;        // from 0
  double top;      // millimetres from the top of its page
  double height;   // tallest text of the row
  std::vector<GridCell> cells;  // by column
};

struct Grid {
  std::vector<double> columns;  // left edges, millimetres, ascending
  std::vector<GridRow> rows;
};

Grid BuildGrid(const Document& doc);

}  // namespace orv::report
