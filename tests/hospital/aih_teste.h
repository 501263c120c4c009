// The databases of the AIH tests: the SIGTAP rows of the chosen procedures cut unchanged from the
// 2025-12 package and imported through the SIGTAP form, the registers an AIH header names, and a host form
// that opens the entry form on the admission code typed, as the AIH summary list does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv::test {

// Also opens the team dialog on the procedure typed in edProcedimento, with the realised rows of the
// admission key typed in edReedicao copied into its cdsAux (blank: a new team); lblResultado tells its result.
class TfrmAbreAIHTeste : public web::Form {
 public:
  TfrmAbreAIHTeste();
  web::Label* lblResultado;
};

// The suite's databases, made once: nullptr (with the reason in `motivo`) when the fixtures are absent.
BancosTabelas* BancosAIH(std::string& motivo);

// ID_PROCED of the unified table's procedure `codigo`.
std::string IdProced(BancosTabelas& b, const std::string& codigo);

// A discharged SUS admission of unit 1: key `id`, code `codigo`, patient, requested procedure and the
// columns given (SQL literals).
void Internacao(BancosTabelas& b, int id, int codigo, const std::map<std::string, std::string>& colunas = {});

}  // namespace orv::test
