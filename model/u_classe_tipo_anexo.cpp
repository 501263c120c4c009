/*
 * Maps TIPO_ANEXO to an entity keyed by one code, with extra queries by origin and by description.
 */
#include "model/u_classe_tipo_anexo.h"

namespace orv {
namespace {

const std::string kBaseTipoAnexo = "SELECT * FROM TIPO_ANEXO";

}  // namespace

// Statement 5 adds no wildcards, so the caller puts them in the value: RG matches that text alone,
// RG% whatever starts with it.
TTipo_anexo::TTipo_anexo()
    : TEntidade({
          .tabela = "TIPO_ANEXO",
          .chaves = {"ID_TIPO_ANEXO"},
          .campos = {{"ID_TIPO_ANEXO", "Código", 0, "", true},
                     {"DE_TIPO_ANEXO", "Tipo de Documento", 40},
                     {"FLAG_ORIGEM", "Origem", 1}},
          .sql = {{0, kBaseTipoAnexo},
                  {9, kBaseTipoAnexo},
                  {1, kBaseTipoAnexo + " WHERE ID_TIPO_ANEXO IS NULL"},
                  {2, kBaseTipoAnexo + " WHERE ID_TIPO_ANEXO = :ID_TIPO_ANEXO"},
                  {3, kBaseTipoAnexo + " WHERE FLAG_ORIGEM = 'P'"},
                  {4, kBaseTipoAnexo + " WHERE FLAG_ORIGEM = 'P'"},
                  {5, kBaseTipoAnexo + " WHERE DE_TIPO_ANEXO LIKE :DE_TIPO_ANEXO"}},
      }) {}

}  // namespace orv
