/*
 * Describes CLINICA to TEntidade, with queries by code and by description.
 */
#include "model/u_classe_clinica.h"

namespace orv {
namespace {

const std::string kBaseClinica = "SELECT * FROM CLINICA";

}  // namespace

// Index 3 matches a pattern, so the caller must supply any % in :DE_CLINICA; index 4 compares the
// description as it is. CD_CLINICA holds two characters, which is also the length of '-1'.
TClinica::TClinica()
    : TEntidade({
          .tabela = "CLINICA",
          .chaves = {"CD_CLINICA"},
          .campos = {{"CD_CLINICA", "Cód.Clínica", 2, "", true},
                     {"DE_CLINICA", "Especialidade Clínica", 40},
                     {"CD_TIPO_INTER", "Cód. TISS", 1}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseClinica},
                  // The code is text: compared with a number, every stored code would be converted.
                  {1, kBaseClinica + " WHERE CD_CLINICA = '-1'"},
                  {2, kBaseClinica + " WHERE CD_CLINICA = :CD_CLINICA"},
                  {3, kBaseClinica + " WHERE DE_CLINICA LIKE :DE_CLINICA "},
                  {4, kBaseClinica + " WHERE DE_CLINICA = :DE_CLINICA "},
                  {9, kBaseClinica}},
      }) {}

}  // namespace orv
