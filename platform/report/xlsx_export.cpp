/*
 * Writes a generated document as an .xlsx workbook in two passes. WriteXlsx places the texts with
 * BuildGrid, writes the cells through libxlsxwriter and remembers the text of each number under
 * its cell reference. Once the workbook is closed, CorrigeNumeros reopens the file as a zip
 * archive and puts those texts into the sheet's XML. The second pass relies on the workbook having
 * a single worksheet.
 */
#include "platform/report/xlsx_export.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

#include "platform/report/engine.h"
#include "platform/report/export_grid.h"

namespace orv::report {

namespace {

// A number as the cell's text: at most 15 significant digits, the spreadsheet's own precision, which
// also drops the binary noise of amounts read from float columns ("66.85", "6.85", "30").
std::string TextoNumero(const Decimal& valor) {
  char buf[64];
  // %G drops trailing zeros, so 30.00 gives "30", and it switches to an exponent from 1E+15
  // upwards.
  std::snprintf(buf, sizeof buf, "%.15G", valor.ToDouble());
  return buf;
}

// The writer prints numbers with 16 significant digits, so 66.85 would read 66.84999999999999 in the
// file; the cells of `exatos` (reference to text) get their value written again in the sheet's XML.
void CorrigeNumeros(const std::filesystem::path& path, const std::map<std::string, std::string>& exatos) {
  if (exatos.empty()) return;
  // Always throws, so the code after each call runs only on success. The message is copied before
  // zip_discard, which frees the archive that holds it and leaves the file on disk unchanged.
  const auto falha = [&](zip_t* zip) {
    std::string why = zip ? zip_strerror(zip) : "arquivo ilegível";
    if (zip) zip_discard(zip);
    throw std::runtime_error("erro ao gravar a planilha: " + why);
  };
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), 0, &error);
  if (!zip) falha(nullptr);
  const char* const folha = "xl/worksheets/sheet1.xml";
  zip_stat_t st;
  zip_file_t* f = zip_stat(zip, folha, 0, &st) == 0 ? zip_fopen(zip, folha, 0) : nullptr;
  if (!f) falha(zip);
  std::string xml(st.size, '\0');
  const zip_int64_t lidos = zip_fread(f, xml.data(), st.size);
  zip_fclose(f);
  // A short read would put a truncated sheet back into the archive, so it counts as a failure.
  if (lidos != static_cast<zip_int64_t>(st.size)) falha(zip);
  std::string novo;
  novo.reserve(xml.size());
  size_t pos = 0;
  // Copies the XML to `novo`, swapping values on the way; `pos` is the first source character not
  // yet copied. For <c r="B3"><v>66.84999999999999</v></c>, c + 6 skips to B3, the text up to and
  // including <v> is copied, "66.85" is added, and `pos` moves to </v>. Cells not in `exatos` are
  // skipped and go along with the next copied stretch.
  for (size_t c = xml.find("<c r=\""); c != std::string::npos; c = xml.find("<c r=\"", c + 1)) {
    const size_t ini = c + 6, fim = xml.find('"', ini);
    if (fim == std::string::npos) break;
    const auto e = exatos.find(xml.substr(ini, fim - ini));
    if (e == exatos.end()) continue;
    const size_t v = xml.find("<v>", fim), v_fim = xml.find("</v>", fim);
    if (v == std::string::npos || v_fim == std::string::npos || v > v_fim) continue;
    novo.append(xml, pos, v + 3 - pos);
    novo += e->second;
    pos = v_fim;
  }
  novo.append(xml, pos, std::string::npos);
  // The buffer is the archive's until it closes.
  auto* dados = static_cast<char*>(std::malloc(novo.size()));
  if (!dados) falha(zip);
  std::copy(novo.begin(), novo.end(), dados);
  // The final 1 hands the buffer to the source, which releases it with free(); hence malloc above.
  // If no source is created the buffer is still ours to free.
  zip_source_t* src = zip_source_buffer(zip, dados, novo.size(), 1);
  if (!src) {
    std::free(dados);
    falha(zip);
  }
  // On success the archive owns the source, so it is freed here only on failure.
  if (zip_file_replace(zip, static_cast<zip_uint64_t>(st.index), src, 0) < 0) {
    zip_source_free(src);
    falha(zip);
  }
  // The changes reach the disk only here. A failed close leaves the archive open, so `falha` can
  // still read its error and discard it.
  if (zip_close(zip) != 0) falha(zip);
}

}  // namespace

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
  // Cells with the same bold, wrap and number format share one format object, which belongs to the
  // workbook and is freed with it.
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
    // A column reaches to the start of the next one, and the last is taken as 30 wide. Halving
    // gives the sheet's width, at least 4: columns at 10 and 50 give (50 - 10) / 2 = 20 for the
    // first and 30 / 2 = 15 for the last.
    double next = c + 1 < grid.columns.size() ? grid.columns[c + 1] : grid.columns[c] + 30;
    worksheet_set_column(ws, (lxw_col_t)c, (lxw_col_t)c, std::max(4.0, (next - grid.columns[c]) / 2.0), nullptr);
  }
  std::map<std::string, std::string> exatos;
  for (size_t r = 0; r < grid.rows.size(); ++r) {
    for (const GridCell& cell : grid.rows[r].cells) {
      const DrawText& t = *cell.text;
      lxw_error err;
      if (t.number) {
        const std::string texto = TextoNumero(*t.number);
        // Reads the rounded text back, so the number written here and the text put in later by
        // CorrigeNumeros stand for the same value.
        err = worksheet_write_number(ws, (lxw_row_t)r, (lxw_col_t)cell.column, std::strtod(texto.c_str(), nullptr),
                                     format_for(t, true));
        char ref[LXW_MAX_CELL_NAME_LENGTH];
        // Row and column count from zero: row 2, column 1 gives "B3", the form the sheet's XML
        // uses.
        lxw_rowcol_to_cell(ref, (lxw_row_t)r, (lxw_col_t)cell.column);
        exatos[ref] = texto;
      } else {
        err = worksheet_write_string(ws, (lxw_row_t)r, (lxw_col_t)cell.column, t.text.c_str(), format_for(t, false));
      }
      if (err != LXW_NO_ERROR) {
        // Closing also frees the workbook, so it has to happen before the throw; the first error
        // is the one reported.
        workbook_close(wb);
        throw std::runtime_error(std::string("erro ao gravar a planilha: ") + lxw_strerror(err));
      }
    }
  }
  lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) throw std::runtime_error(std::string("erro ao gravar a planilha: ") + lxw_strerror(err));
  CorrigeNumeros(path, exatos);
}

void ExportXlsx(Report& report, const std::filesystem::path& path) { WriteXlsx(Generate(report), path); }

}  // namespace orv::report
