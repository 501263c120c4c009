// The TISS guide header of an insurer account as data: the code lists its pickers offer, the texts its
// description boxes show, the checks a save runs, and the sum of the group totals.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv {

// The account kinds: 'I' admission, 'A' attendance sheet, 'S' SADT order.
// A list picker: the caption and the "code;text" lines of PesquisaLista, the CONTAS column that takes
// the code, and its buttons by kind.
struct ListaGuia {
  std::string campo;
  std::string titulo;
  std::vector<std::string> linhas;
  std::vector<std::pair<char, std::string>> botoes;
};
const std::vector<ListaGuia>& ListasGuia();

// A table picker (PesquisaCampoSimples) and its buttons by kind.
struct TabelaGuia {
  std::string campo;
  std::string descricao, tabela, codigo, nome;
  std::vector<std::pair<char, std::string>> botoes;
};
const std::vector<TabelaGuia>& TabelasGuia();

// The texts of a code field's description boxes; `caixas` are the boxes by kind.
struct DescricaoGuia {
  std::string campo;
  std::vector<std::pair<std::string, std::string>> textos;  // code, text
  std::vector<std::pair<char, std::string>> caixas;
};
const std::vector<DescricaoGuia>& DescricoesGuia();
inline constexpr const char* kCodigoInvalido = "INVÁLIDO!";
// The text of `codigo` trimmed: empty for a blank code, kCodigoInvalido for one outside the table.
std::string TextoDoCodigo(const DescricaoGuia& d, const std::string& codigo);

// A save check: `campo` blank on a `tipo` account refuses the save with `mensagem`, focusing `foco`.
// `exige` names the insurer flag (FLG_EXIGE_GUIA_CONTA, FLG_EXIGE_SENHA_CONTA) that makes the check
// apply, and then only for insurers of TIPO_CIH 1; empty: always.
struct VerificacaoGuia {
  char tipo;
  std::string campo;
  std::string mensagem;
  std::string foco;
  std::string exige;
};
// In the order they run.
std::vector<VerificacaoGuia> VerificacoesGuia(char tipo);

// The eight group totals of an account, in the order they are shown: column, caption.
const std::vector<std::pair<std::string, std::string>>& TotaisGuia();

}  // namespace orv
