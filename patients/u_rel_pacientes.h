// The patient list printout's rules: its five models, the conditions its filter controls add (each
// value bound), the advanced filter's condition lines and the list queries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/data/dataset.h"

namespace orv {

// One model of the list: the text offered, its built-in layout file, layout key, manager title and
// print title.
struct TModeloRelPacientes {
  const char* texto;
  const char* desenho;
  const char* chave;
  const char* titulo_gerenciador;
  const char* titulo_impressao;
  bool duplicados;  // models 3 and 4: no filter, ordered by the phonetic key
};
const std::vector<TModeloRelPacientes>& ModelosRelPacientes();

// The choices of the filter controls; a range is set only when its box is checked.
struct TFaixaEscolhida {
  std::string de, ate;
};
struct TEscolhasRelPacientes {
  std::string sexo, situacao, obito, tipo;  // the texts of the four lists
  std::optional<TFaixaEscolhida> matricula, idade, mes, letra;
  bool setor = false;
  TFaixaEscolhida segmento, area, microarea;
  bool diabetico = false, insulina = false, hipertenso = false, mental = false, gestante = false;
};

// The collected conditions with their values and descriptions; `erro` set when a choice cannot be used.
struct TFiltroRelPacientes {
  std::vector<std::string> condicoes;
  std::vector<std::string> descricoes;
  std::vector<data::TParam> params;
  std::string erro;
};
// `hoje` is the reference date of the ages.
TFiltroRelPacientes MontaFiltroRelPacientes(const TEscolhasRelPacientes& e, const Date& hoje);
// "Listagem completa" or "Filtro: " with the descriptions joined by ", ".
std::string LinhaFiltro(const std::vector<std::string>& descricoes);

// --- Advanced filter ---

// A column's kind letter from its RDB$FIELD_TYPE; 0 for a type that is not offered.
char TipoCampoAvancado(int tipo_campo);

// One condition line: conjunction ("", "AND", "OR"), column, its kind, the operator as SQL, the value
// to bind (none for "IS NULL " and for the keyword NULL) and the literal the line shows.
struct TCondicaoAvancada {
  std::string conjuncao;
  std::string coluna;
  char tipo = 'C';
  std::string operador;
  std::optional<data::Variant> valor;
  std::string literal;
  std::string Texto() const;  // " AND (P.NOME = 'X')"
};
// The line for the dialog's choices; std::nullopt with `erro` set when the value cannot be read.
// `primeira` when the list holds no line yet; `conjuncao` is "E" or "OU".
std::optional<TCondicaoAvancada> MontaCondicaoAvancada(bool primeira, const std::string& conjuncao,
                                                       const std::string& campo, const std::string& operador,
                                                       const std::string& valor, std::string& erro);
// The lines as SQL with their values appended to `params` (:AV1, :AV2...); the first line's
// conjunction is left out whatever it is.
std::string SQLCondicoesAvancadas(const std::vector<TCondicaoAvancada>& linhas, std::vector<data::TParam>& params);

// --- Queries ---

// Models 0 to 2 over the working unit (:CD_UNIDADE) and the reference date (:HOJE); the caller adds
// the WHERE and the order.
std::string SQLListaPacientes();
// The duplicates of model 3 or 4 (`mesmo_nascimento`), ordered by the phonetic key; over :HOJE.
std::string SQLDuplicados(bool mesmo_nascimento);
// The ORDER BY of models 0 to 2: model 2 always by neighbourhood, else by the order chosen.
std::string OrdemRelPacientes(int modelo, int ordem);
// The whole statement of models 0 to 2: conditions, advanced lines and order; values in `f.params`.
std::string MontaSQLRelPacientes(TFiltroRelPacientes& f, const std::vector<TCondicaoAvancada>& avancadas,
                                 int modelo, int ordem);

}  // namespace orv
