// A small client dataset shared by the tests of this folder.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv::data::test {

struct SampleRow {
  int id;
  const char* nome;
  const char* valor;  // decimal text, nullptr for null
};

// Columns ID (integer), NOME (string 30), VALOR (decimal, 2 places); rows merged (no pending changes).
inline TDataPacket SamplePacket(const std::vector<SampleRow>& rows) {
  TDataPacket p = TDataPacket::FromColumns({{"ID", FieldType::Integer, 0, 0, "T.ID", true},
                                            {"NOME", FieldType::String, 30, 0, "T.NOME", false},
                                            {"VALOR", FieldType::Decimal, 2, 15, "T.VALOR", false}});
  for (const auto& r : rows)
    p.AppendRow({Variant(r.id), r.nome ? Variant(r.nome) : Variant::Null(),
                 r.valor ? Variant(*orv::Decimal::Parse(r.valor)) : Variant::Null()});
  return p;
}

inline std::vector<SampleRow> ThreeRows() {
  return {{1, "Ana", "10.50"}, {2, "Bruno", "20.00"}, {3, "Carla", nullptr}};
}

// Values of one field over the rows in view, in order.
inline std::vector<std::string> Column(TClientDataSet& ds, const char* field) {
  std::vector<std::string> out;
  ds.First();
  while (!ds.Eof()) {
    out.push_back(ds.FieldByName(field).AsString());
    ds.Next();
  }
  return out;
}

}  // namespace orv::data::test
