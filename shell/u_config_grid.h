// The store of the users' grid layouts: one row of USUARIO_GRID per user, screen and grid, the layout
// text in its STREAM column.
#pragma once

#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_provider.h"

namespace orv {

class TConfigGrid {
 public:
  explicit TConfigGrid(data::TSQLConnection& conexao);

  // Changing who, where or which grid closes the row read so far.
  void SetUsuario(int usuario);
  void SetTela(const std::string& tela);
  void SetComponente(const std::string& componente);
  int Usuario() const { return FUsuario; }
  const std::string& Tela() const { return FTela; }
  const std::string& Componente() const { return FComponente; }

  // Selects the row of the user, screen and grid (values bound as parameters).
  void MontaSQL();
  // The row exists and holds a layout.
  bool GetTemColunasPersonalizadas();
  // The stored layout from its start; nullptr when none is stored.
  std::unique_ptr<std::stringstream> GetColunasPersonalizadas();
  // Stores the stream's text in the row (made when missing); without a stream deletes the row.
  // The change is written at once.
  void SetColunasPersonalizadas(std::istream* stream);

  data::TClientDataSet cds{"cds"};

 private:
  void Abre();
  data::TSQLProvider DSP;
  int FUsuario = 0;
  std::string FTela;
  std::string FComponente;
};

}  // namespace orv
