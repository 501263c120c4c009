// A grid (or a whole dataset) as a report built at run time: its visible columns side by side,
// titles wrapping to new lines, the institution's municipality in the header, the record count and
// the float columns' totals at the end.
#pragma once

#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"

namespace orv::web {
class DBGrid;
}

namespace orv {

inline constexpr int kLimiteCamposImpressao = 250;
inline constexpr const char* kTextoLimiteCampos =
    "Relatório com quantidade de Campos superior ao Limite de 250.\r\n\r\nElimine alguns campos.";

// The report and the pipeline "ppDados" it reads; the pipeline follows the dataset.
struct TRelatorioGrid {
  explicit TRelatorioGrid(data::TClientDataSet& dados) : ppDados(dados) {}
  report::DataSetPipeline ppDados;
  report::Report Relatorio;
};

// The grid's visible columns (with no grid, every field of the dataset), in `TamanhoFonte` points.
// The server has no printer fonts, so every text is "Arial". Portrait while the columns fit the paper
// less 15 mm, landscape otherwise. More than 250 columns show kTextoLimiteCampos and give nullptr.
// The report is for the preview; no designer is offered.
std::unique_ptr<TRelatorioGrid> ImprimeGrid(data::TClientDataSet& Dados, web::DBGrid* Grid, const std::string& Titulo,
                                            int TamanhoFonte, const std::string& SubTitulo,
                                            const std::string& Municipio);

}  // namespace orv
