#include "platform/report/xlsx_export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

#include "platform/report/engine.h"
#include "platform/report/export_grid.h"

namespace orv::report {

void WriteXlsx(const Document& doc, const std::filesystem::path& path) {
  Grid grid = BuildGrid(doc);
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) throw std::runtime_error("não foi possível criar a planilha " + path.string());
  if (!doc.title.empty() || !doc.author.empty()) {
    lxw_doc_properties props{};
    props.title = const_cast<char*>(doc.title.c_str());
    props.author = const_cast<char*>(doc.author.c_str());
    workbook_set_properties(wb, &props);
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatório");
  std::map<std::tuple<bool, bool, std::string>, lxw_format*> formats;
  auto format_for = [&](const DrawText& t, bool number) -> lxw_format* {
    // Numbers without a display format keep the spreadsheet's general format.
    std::string num = number ? t.number_format : std::string();
    auto key = std::make_tuple(t.font.bold, t.word_wrap, num);
    auto it = formats.find(key);
    if (it != formats.end()) return it->second;
    lxw_format* f = workbook_add_format(wb);
    if (t.font.bold) format_set_bold(f);
    if (!num.empty()) format_set_num_format(f, num.c_str());
    if (t.word_wrap) format_set_text_wrap(f);
    formats.emplace(key, f);
    return f;
  };
  for (size_t c = 0; c < grid.columns.size(); ++c) {
    double next = c + 1 < grid.columns.size() ? grid.columns[c + 1] : grid.columns[c] + 30;
    worksheet_set_column(ws, (lxw_col_t)c, (lxw_col_t)c, std::max(4.0, (next - grid.columns[c]) / 2.0), nullptr);
  }
  for (size_t r = 0; r < grid.rows.size(); ++r) {
    for (const GridCell& cell : grid.rows[r].cells) {
      const DrawText& t = *cell.text;
      lxw_error err;
      // Spreadsheet cells hold binary numbers; the exact value is converted only here, at the file.
      if (t.number)
        err = worksheet_write_number(ws, (lxw_row_t)r, (lxw_col_t)cell.column, t.number->ToDouble(), format_for(t, true));
      else
        err = worksheet_write_string(ws, (lxw_row_t)r, (lxw_col_t)cell.column, t.text.c_str(), format_for(t, false));
      if (err != LXW_NO_ERROR) {
        workbook_close(wb);
        throw std::runtime_error(std::string("erro ao gravar a planilha: ") + lxw_strerror(err));
      }
    }
  }
  lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) throw std::runtime_error(std::string("erro ao gravar a planilha: ") + lxw_strerror(err));
}

void ExportXlsx(Report& report, const std::filesystem::path& path) { WriteXlsx(Generate(report), path); }

}  // namespace orv::report
