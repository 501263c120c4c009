/*
 * Passes the embedded table of patient layouts and the wanted name to ArquivoEmbutido, which finds
 * the text.
 */
#include "patients/u_relatorios_pacientes.h"

#include <utility>
#include <vector>

#include "reporting/u_relatorio_padrao.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_pacientes_files();
}

namespace orv {

std::string_view LayoutPacientes(const std::string& nome) {
  return ArquivoEmbutido(embedded::relatorios_pacientes_files(), nome);
}

}  // namespace orv
