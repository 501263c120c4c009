/*
 * Defines the attachment entity and a query that fetches several attachments at once by rewriting
 * its index 3 text.
 */
#include "model/u_classe_anexos.h"

namespace orv {
namespace {

const std::string kBaseAnexos = "SELECT * FROM ANEXOS";

}  // namespace

TAnexos::TAnexos()
    : TEntidade({
          .tabela = "ANEXOS",
          .chaves = {"ID_ANEXO"},
          .campos = {{"ID_ANEXO", "Código", 0, "", true},
                     {"ANEXO", "Anexo"},
                     {"AJUSTAR", "Ajustar", 1},
                     {"CENTRALIZAR", "Centralizar", 1}},
          .sql = {{0, kBaseAnexos},
                  {9, kBaseAnexos},
                  {1, kBaseAnexos + " WHERE ID_ANEXO IS NULL"},
                  {2, kBaseAnexos + " WHERE ID_ANEXO = :ID_ANEXO"},
                  {3, kBaseAnexos + " WHERE ID_ANEXO IN (:ID_ANEXO)"}},
      }) {}

// For ids 5 and 8 the list becomes :ID_ANEXO_0, :ID_ANEXO_1, and 5 and 8 are appended to params.
// Numbering restarts at 0 on each call, so two calls must not share one params vector.
std::string TAnexos::PorChaves(const std::vector<int64_t>& ids, std::vector<data::TParam>& params) {
  std::string lista;
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string nome = "ID_ANEXO_" + std::to_string(i);
    lista += (i ? ", :" : ":") + nome;
    params.push_back({nome, data::Variant(ids[i])});
  }
  // Index 3 with its one parameter replaced by the list; an empty list matches no row.
  std::string sql = Classe().Get_SQL("FB", 3);
  // The searched text must match index 3 exactly; if rfind found nothing, replace would throw
  // std::out_of_range.
  sql.replace(sql.rfind("(:ID_ANEXO)"), std::string("(:ID_ANEXO)").size(), ids.empty() ? "(NULL)" : "(" + lista + ")");
  return sql;
}

}  // namespace orv
