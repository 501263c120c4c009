/*
 * Reads PTR rows with the description of their registration type and passes the statements to the
 * base entity.
 */
#include "model/u_classe_ptr.h"

namespace orv {
namespace {

// Ends without a space, so an appended WHERE must bring one.
const std::string kBasePtr =
    "SELECT PTR.*, R.DE_REGISTRO FROM PTR LEFT JOIN TU_TIPO_REGISTRO R ON R.CD_REGISTRO = PTR.CD_REGISTRO";

}  // namespace

// The key is a pair: statement 2 may return several rows for a procedure, while 3 narrows them to
// one registration type.
TPtr::TPtr()
    : TEntidade({
          .tabela = "PTR",
          .chaves = {"CD_REGISTRO", "CD_PROCED"},
          .nao_gravados = {"DE_REGISTRO"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_REGISTRO", "CD_REGISTRO", 2, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePtr},
                  {1, kBasePtr + " WHERE PTR.CD_PROCED IS NULL"},
                  {2, kBasePtr + " WHERE PTR.CD_PROCED = :CD_PROCED"},
                  {3, kBasePtr + " WHERE PTR.CD_PROCED = :CD_PROCED AND PTR.CD_REGISTRO = :CD_REGISTRO"},
                  {9, kBasePtr}},
      }) {}

}  // namespace orv
