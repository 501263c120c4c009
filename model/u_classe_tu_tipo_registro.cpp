/*
 * Maps the TU_TIPO_REGISTRO lookup table to an entity that reads all instruments or one by its
 * code.
 */
#include "model/u_classe_tu_tipo_registro.h"

namespace orv {
namespace {

const std::string kBaseTuTipoRegistro = "SELECT * FROM TU_TIPO_REGISTRO";

}  // namespace

// The base text has no WHERE, so each filter brings its own, with the leading space that separates
// it from the table name.
TTu_tipo_registro::TTu_tipo_registro()
    : TEntidade({
          .tabela = "TU_TIPO_REGISTRO",
          .chaves = {"CD_REGISTRO"},
          .campos = {{"CD_REGISTRO", "CD_REGISTRO", 2, "", true}, {"DE_REGISTRO", "DE_REGISTRO", 30}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuTipoRegistro},
                  {1, kBaseTuTipoRegistro + " WHERE CD_REGISTRO IS NULL"},
                  {2, kBaseTuTipoRegistro + " WHERE CD_REGISTRO = :CD_REGISTRO"},
                  {9, kBaseTuTipoRegistro}},
      }) {}

}  // namespace orv
