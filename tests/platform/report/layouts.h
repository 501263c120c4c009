// Small builders for test layouts and rows.
#pragma once

#include <string>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"

namespace orv::report::test {

Component Label(const std::string& name, const std::string& caption, double left, double top, double width = 40,
                double height = 4);
Component DBText(const std::string& name, const std::string& field, double left, double top, double width = 40,
                 const std::string& format = {});
Component Calc(const std::string& name, const std::string& field, const std::string& reset_group, double left, double top,
               const std::string& format = "#,0.00;-#,0.00");
Band MakeBand(BandKind kind, double height, std::vector<Component> components, const std::string& group = {});

// The list report of the fixture file: Rel(CD_UNIDADE, NOMEFANTASIA, CD_PROCED, PROCEDIMENTO, QTD, TOTAL),
// grouped by unit, with sub-totals, a grand total and "Página n de m".
Layout FixtureList();
// Rows for it: `per_unit` rows for each of `units` units, TOTAL = 10,25 each.
MemoryPipeline ListRows(int units, int per_unit);

// The texts of a generated document's page, in drawing order.
std::vector<std::string> PageTexts(const Document& doc, size_t page);
bool Contains(const std::vector<std::string>& texts, const std::string& text);

}  // namespace orv::report::test
