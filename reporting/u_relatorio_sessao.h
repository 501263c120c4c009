// The session's report service, made on first use, and the two calls every report form makes of it.
#pragma once

#include <string>

#include "platform/report/report.h"
#include "reporting/u_report_class.h"

namespace orv {

// The current session's service: its cache folder, the session's preview and the default layouts of
// table RELATORIO in the session's main database.
TReportClass& RelatorioSessao();

// Loads the stored default layout of `Origem` into the report; false keeps the built-in one.
bool CarregarLayoutPadrao(report::Report& Report, const std::string& Origem);

// The layout manager of `Origem`'s layouts of the report (the report is also the original).
void AbrirGerenciadorLayout(TDonoRelatorio& Formulario, const std::string& Origem, report::Report& Relatorio,
                            const std::string& Descricao);

// Generates and shows the report under `Titulo`; a failure shows
// "Erro, Não foi possível gerar a impressão do documento" and goes no further.
void GerarImpressao(const std::string& Titulo, report::Report& Report);

}  // namespace orv
