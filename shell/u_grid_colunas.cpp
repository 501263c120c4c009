/*
 * Converts a grid's columns to a JSON text and puts such a text back on a grid. Reading has two
 * stages: JSONParaColunas checks the text and builds a plain list, then AplicaColunasJSON moves
 * and resizes the live columns from that list. The stream versions only wrap the text ones. Code
 * that alters the columns calls ColumnsChanged once, after the last change.
 */
#include "shell/u_grid_colunas.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/web/grid.h"

namespace orv {

namespace {

using nlohmann::json;

// The layout key a stored key names ("FFieldName", "fieldname", "Visible"...), or "" for another key.
std::string ChaveLayout(const std::string& chave) {
  static const char* const kChaves[] = {"COLUMN", "TITLE", "FIELDNAME", "WIDTH", "VISIBLE"};
  std::string k = UpperAscii(chave);
  // The first pass tries the key as it stands, the second without one leading F. "FFIELDNAME"
  // matches only after losing an F, while "FIELDNAME" matches at once, before its own F could be
  // removed.
  for (int prefixo = 0; prefixo < 2; ++prefixo) {
    for (const char* nome : kChaves)
      if (k == nome) return nome;
    if (k.empty() || k[0] != 'F') break;
    k.erase(0, 1);
  }
  return {};
}

namespace grid_colunas {
// A fractional number loses its decimals, and a text counts by its leading digits, so "120px"
// gives 120. Text without a leading number, or too large for an int, gives `padrao`, as do the
// other JSON types.
int Inteiro(const json& v, int padrao) {
  if (v.is_number()) return v.get<int>();
  if (v.is_string()) {
    try {
      return std::stoi(v.get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return padrao;
}
}  // namespace grid_colunas

bool Logico(const json& v, bool padrao) {
  if (v.is_boolean()) return v.get<bool>();
  // Any text but "true", in whatever case, is false, "1" included; `padrao` serves only null,
  // arrays and objects.
  if (v.is_string()) return UpperAscii(v.get<std::string>()) == "TRUE";
  if (v.is_number()) return v.get<int>() != 0;
  return padrao;
}

namespace grid_colunas {
std::string Texto(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }
}  // namespace grid_colunas

}  // namespace

std::string ColunasParaJSON(web::DBGrid& grid) {
  json lista = json::array();
  const auto& colunas = grid.Columns();
  for (size_t i = 0; i < colunas.size(); ++i) {
    const web::GridColumn& c = colunas[i];
    std::string titulo = c.Title;
    // Without a dataset, or without a field of that name, the title is stored blank.
    if (IsBlank(titulo) && grid.DataSet()) {
      if (data::TField* f = grid.DataSet()->FindField(c.FieldName)) titulo = f->DisplayName();
    }
    lista.push_back({{"column", static_cast<int>(i)},
                     {"title", titulo},
                     {"fieldName", c.FieldName},
                     {"width", c.Width},
                     {"visible", c.Visible}});
  }
  return lista.dump();
}

std::unique_ptr<std::stringstream> ColunasParaStream(web::DBGrid& grid) {
  return std::make_unique<std::stringstream>(ColunasParaJSON(grid));
}

TListColumnGrid JSONParaColunas(const std::string& texto) {
  json lista;
  try {
    lista = json::parse(texto);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("layout de grid inválido: ") + e.what());
  }
  if (!lista.is_array()) throw std::runtime_error("layout de grid inválido: não é uma lista");
  TListColumnGrid colunas;
  for (const json& item : lista) {
    if (!item.is_object()) throw std::runtime_error("layout de grid inválido: item que não é objeto");
    TColumnGrid c;
    // The place in the array is the default position, so a list without usable "column" values is
    // applied in its own order.
    c.FColumn = static_cast<int>(colunas.size());
    // Unknown keys are passed over. The library visits keys in sorted order, so when an object has
    // both "FWidth" and "width", the latter comes last and wins.
    for (const auto& [chave, valor] : item.items()) {
      const std::string k = ChaveLayout(chave);
      if (k == "COLUMN")
        c.FColumn = grid_colunas::Inteiro(valor, c.FColumn);
      else if (k == "TITLE")
        c.FTitle = grid_colunas::Texto(valor);
      else if (k == "FIELDNAME")
        c.FFieldName = grid_colunas::Texto(valor);
      else if (k == "WIDTH")
        c.FWidth = grid_colunas::Inteiro(valor, 0);
      else if (k == "VISIBLE") c.FVisible = Logico(valor, true);
    }
    colunas.push_back(std::move(c));
  }
  return colunas;
}

void AplicaColunasJSON(web::DBGrid& grid, const std::string& texto) {
  const TListColumnGrid guardadas = JSONParaColunas(texto);
  auto& colunas = grid.Columns();
  for (const TColumnGrid& g : guardadas) {
    auto mesma = [&](auto pred) { return std::find_if(colunas.begin(), colunas.end(), pred); };
    auto it = colunas.end();
    if (!g.FFieldName.empty())
      it = mesma([&](const web::GridColumn& c) { return c.FieldName == g.FFieldName; });
    if (it == colunas.end()) it = mesma([&](const web::GridColumn& c) { return c.Title == g.FTitle; });
    if (it == colunas.end()) continue;
    // The column is moved out before the erase, which invalidates `it`.
    web::GridColumn coluna = std::move(*it);
    colunas.erase(it);
    coluna.Width = std::max(0, g.FWidth);
    coluna.Visible = g.FVisible;
    // The limit is taken after the erase, when the size is one less. With A, B, C and C stored at
    // 0, A and B remain and C goes in front; stored at 9, min(9, 2) puts it back at the end.
    const size_t destino = std::min(static_cast<size_t>(std::max(0, g.FColumn)), colunas.size());
    colunas.insert(colunas.begin() + static_cast<std::ptrdiff_t>(destino), std::move(coluna));
  }
  grid.ColumnsChanged();
}

void AplicaColunasStream(web::DBGrid& grid, std::istream& stream) {
  // A stream already read to its end can carry a fail state, under which seekg would not move;
  // clearing has to come first.
  stream.clear();
  stream.seekg(0);
  std::string texto((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  AplicaColunasJSON(grid, texto);
}

void HabilitaOrdenacao(web::DBGrid& grid) {
  for (auto& c : grid.Columns()) c.Sortable = true;
  grid.ColumnsChanged();
}

}  // namespace orv
