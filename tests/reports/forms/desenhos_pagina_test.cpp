// Every built-in design of the report forms, laid out on the page the report service prints, with the
// longest value of the demo data in every field (of the tables each form's query reads it from).
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/db/firebird.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/reports/forms/valores_filtros.h"
#include "tests/support/desenhos_pagina.h"

namespace orv {
namespace {

// The columns of the forms' queries: name in the query, and table and column.
void OrigensDasConsultas(db::Attachment& att, db::Transaction& tx, test::ValoresDemo& r) {
  const std::vector<int> unidades = {1, 2};
  for (const TDefinicaoRelatorio& d : DefinicoesRelatorios()) {
    for (int q = -1; q < static_cast<int>(d.relatorios.size()); ++q) {
      for (int modelo = 0; modelo < (*d.modelo ? static_cast<int>(d.relatorios.size()) : 1); ++modelo) {
        try {
          auto valor = [&](const std::string& c) {
            return c == d.modelo ? std::to_string(modelo) : test::ValorFiltro(d, c);
          };
          TConsultaMontada m = MontaConsulta(d, valor, &unidades, q);
          if (m.sql.empty()) continue;
          auto st = att.PrepareOnce(tx, m.sql);
          for (int i = 0; i < static_cast<int>(d.relatorios.size()); ++i) {
            if (q >= 0 ? i != q : !d.relatorios[i].fontes.empty()) continue;
            if (*d.modelo && i != modelo) continue;
            auto& origem = r.origens[d.relatorios[i].desenho];
            for (const db::ColumnInfo& col : st->Columns())
              if (!col.relation.empty() && !col.name.empty())
                origem.emplace(UpperAscii(col.alias), UpperAscii(col.relation + "." + col.name));
          }
        } catch (const std::exception&) {
          // A form without a query of its own here; the definitions' test names a query that fails.
        }
      }
    }
  }
}

TEST(DesenhosRelatorios, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ConfereDesenhos(LayoutsRelatoriosForms(), test::MaioresValoresDemo(OrigensDasConsultas));
}

}  // namespace
}  // namespace orv
