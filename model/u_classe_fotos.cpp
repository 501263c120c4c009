/*
 * Describes the FOTOS table to TEntidade: its NMATRICULA key, the columns with their labels, and
 * four query texts selected by number.
 */
#include "model/u_classe_fotos.h"

namespace orv {
namespace {

const std::string kBaseFotos = "SELECT * FROM FOTOS";

}  // namespace

// Text 1 asks for a null key, so it yields the columns without rows as long as every row has its
// NMATRICULA.
TFotos::TFotos()
    : TEntidade({
          .tabela = "FOTOS",
          .chaves = {"NMATRICULA"},
          .campos = {{"NMATRICULA", "Matrícula", 0, "", true},
                     {"FOTO1", "Foto1"},
                     {"FOTO2", "Foto2"},
                     {"AJUSTAR1", "Ajustar1"},
                     {"AJUSTAR2", "Ajustar2"},
                     {"CENTER1", "Centralizar1"},
                     {"CENTER2", "Centralizar2"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseFotos},
                  {9, kBaseFotos},
                  {1, kBaseFotos + " WHERE NMATRICULA IS NULL"},
                  {2, kBaseFotos + " WHERE NMATRICULA = :NMATRICULA"}},
      }) {}

}  // namespace orv
