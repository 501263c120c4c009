// A grid's column layout (order, width, visibility) as a JSON text and back: the form in which the
// users' layouts are stored, per user, screen and grid, in USUARIO_GRID.
#pragma once

#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orv::web {
class DBGrid;
}

namespace orv {

// One column's layout.
struct TColumnGrid {
  int FColumn = 0;  // position among all the grid's columns, hidden ones included
  std::string FTitle;
  std::string FFieldName;
  int FWidth = 0;  // pixels; 0 for the field's display width
  bool FVisible = true;
};
using TListColumnGrid = std::vector<TColumnGrid>;

// A JSON array with one object per column, in column order, under the keys "column", "title",
// "fieldName", "width" and "visible". A blank title is stored as the field's display label.
std::string ColunasParaJSON(web::DBGrid& grid);
std::unique_ptr<std::stringstream> ColunasParaStream(web::DBGrid& grid);

// Reads a layout text as UTF-8. Keys are found in any case and also with an "F" before them
// ("FColumn"), as other modules of the suite store them. Throws std::runtime_error when the text is no
// JSON array of objects.
TListColumnGrid JSONParaColunas(const std::string& texto);

// For each stored column in stored order, the grid's column of the same field name (else of the same
// title) goes to the stored position (the last one when the grid has fewer columns now) with the stored
// width and visibility; stored columns the grid no longer has change nothing. The text is read whole
// before anything changes, so a text that is no layout leaves the grid as it was (and throws).
void AplicaColunasJSON(web::DBGrid& grid, const std::string& texto);
// The whole stream from its start.
void AplicaColunasStream(web::DBGrid& grid, std::istream& stream);

// Every column sorts by a click on its title.
void HabilitaOrdenacao(web::DBGrid& grid);

}  // namespace orv
