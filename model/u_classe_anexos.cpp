#include "model/u_classe_anexos.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM ANEXOS";

}  // namespace

TAnexos::TAnexos()
    : TEntidade({
          .tabela = "ANEXOS",
          .chaves = {"ID_ANEXO"},
          .campos = {{"ID_ANEXO", "Código", 0, "", true},
                     {"ANEXO", "Anexo"},
                     {"AJUSTAR", "Ajustar", 1},
                     {"CENTRALIZAR", "Centralizar", 1}},
          .sql = {{0, kBase},
                  {9, kBase},
                  {1, kBase + " WHERE ID_ANEXO IS NULL"},
                  {2, kBase + " WHERE ID_ANEXO = :ID_ANEXO"},
                  {3, kBase + " WHERE ID_ANEXO IN "}},
      }) {}

std::string TAnexos::PorChaves(const std::vector<int64_t>& ids, std::vector<data::TParam>& params) {
  std::string lista;
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string nome = "ID_ANEXO_" + std::to_string(i);
    lista += (i ? ", :" : ":") + nome;
    params.push_back({nome, data::Variant(ids[i])});
  }
  // An empty list matches no row.
  return Classe().Get_SQL("FB", 3) + (ids.empty() ? "(NULL)" : "(" + lista + ")");
}

}  // namespace orv
