// The merge of two rows of a register ("Unificar"): the two rows marked in the list, the row under the
// cursor kept and the other removed, each described with its number of references, and the statements
// that move the references and delete the removed row, run in one transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv::web {
class DBGrid;
}

namespace orv {

struct LinhaUnificada {
  std::string codigo;
  std::string descricao;
};

struct ParUnificacao {
  LinhaUnificada mantida;
  LinhaUnificada removida;
};

// The two marked rows of `grid`, by the list's fields `chave` and `descricao`; nullopt unless exactly
// two are marked. The row under the cursor is kept; when the cursor stands on neither, the one marked last,
// or nullopt with `cursor_marcado`.
std::optional<ParUnificacao> LinhasMarcadas(web::DBGrid& grid, const std::string& chave, const std::string& descricao,
                                            bool cursor_marcado = false);

// " com " + the count `sql` reads with `codigo` bound as :CODIGO + " referência(s)", also for 0.
std::string Referencias(const std::string& sql, const std::string& codigo);

// The confirmation of a merge; `cadastro` names the kind ("tabela", "especialidade").
std::string PerguntaUnificacao(const std::string& cadastro, const ParUnificacao& par);


struct ComandoSQL {
  std::string sql;
  std::vector<data::TParam> params;
};
// Runs the statements with their values in one transaction on the main connection; a failure rolls all
// of them back and shows the translated error. True after the commit.
bool ExecutaEmTransacao(const std::vector<ComandoSQL>& comandos);

// The merge's statements (:MANTIDA the kept code, :REMOVIDA the removed one) through ExecutaEmTransacao.
bool ExecutaUnificacao(const std::vector<std::string>& comandos, const ParUnificacao& par);

}  // namespace orv
