/*
 * Serves layout texts from one embedded table of name and text pairs: a lookup by name goes
 * through ArquivoEmbutido, a listing returns the table itself.
 */
#include "reports/forms/u_relatorios_forms.h"

#include "reporting/u_relatorio_padrao.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_forms_files();
}

namespace orv {

std::string_view LayoutRelatoriosForms(const std::string& nome) {
  return ArquivoEmbutido(embedded::relatorios_forms_files(), nome);
}

const std::vector<std::pair<std::string_view, std::string_view>>& LayoutsRelatoriosForms() {
  return embedded::relatorios_forms_files();
}

}  // namespace orv
