/*
 * Describes the ESPECIALIDADES table to the shared entity base: its key, its field list and its
 * numbered query texts. The constructor hands all of this over and the class adds no behaviour of
 * its own.
 */
#include "model/u_classe_especialidades.h"

namespace orv {
namespace {

// The left join keeps a specialty whose CBO code is empty or unknown, with DE_CBO null. DE_CBO
// belongs to TU_CBO, which is why the constructor lists it in nao_gravados.
const std::string kBaseEspecialidades =
    "SELECT E.*, C.DE_CBO FROM ESPECIALIDADES E LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO ";

}  // namespace

// Text 4 uses LIKE with the bound value as given, so a caller who wants a partial match must put
// the % in it.
TEspecialidades::TEspecialidades()
    : TEntidade({
          .tabela = "ESPECIALIDADES",
          .chaves = {"CD_ESPEC"},
          .nao_gravados = {"DE_CBO"},
          .campos = {{"CD_ESPEC", "CD_ESPEC", 3},
                     {"ESPECIFICACAO", "ESPECIFICACAO", 40},
                     {"CD_CBO", "CD_CBO", 6},
                     {"DESCEXCLI", "DESCEXCLI"},
                     {"CD_TIPOFICHA", "CD_TIPOFICHA", 3},
                     {"SEXO", "SEXO", 1},
                     {"IDADE_DE", "IDADE_DE"},
                     {"IDADE_ATE", "IDADE_ATE"},
                     {"MSG_AGENDA", "MSG_AGENDA", 500},
                     {"VIGENCIA", "VIGENCIA"},
                     {"CD_TIPO_ATEND", "CD_TIPO_ATEND", 3}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseEspecialidades},
                  {1, kBaseEspecialidades + " WHERE E.CD_ESPEC IS NULL"},
                  {2, kBaseEspecialidades + " WHERE E.CD_ESPEC = :CD_ESPEC"},
                  {3, kBaseEspecialidades + " WHERE E.CD_CBO = :CD_CBO"},
                  {4, kBaseEspecialidades + " WHERE ESPECIFICACAO LIKE :ESPECIFICACAO "},
                  {9, kBaseEspecialidades}},
      }) {}

}  // namespace orv
