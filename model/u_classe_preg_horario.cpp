/*
 * Defines the PREG_HORARIO entity, giving TEntidade its fields and the SELECTs for all rows or one
 * procedure.
 */
#include "model/u_classe_preg_horario.h"

namespace orv {
namespace {

const std::string kBasePregHorario = "SELECT * FROM PREG_HORARIO";
// Shared by HR_INI and HR_FIM, so both ends of the period are entered alike.
const char* const kMascaraHora = "!99:99;1;_";

}  // namespace

// The key is ID_PROCED alone, so a procedure has one period at most.
TPreg_horario::TPreg_horario()
    : TEntidade({
          .tabela = "PREG_HORARIO",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID_PROCED", 0, "", true},
                     {"HR_INI", "HR_INI", 0, kMascaraHora},
                     {"HR_FIM", "HR_FIM", 0, kMascaraHora},
                     {"FLG_FERIADO", "FLG_FERIADO"},
                     {"FLG_DOMINGO", "FLG_DOMINGO"}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePregHorario},
                  {1, kBasePregHorario + " WHERE ID_PROCED IS NULL"},
                  {2, kBasePregHorario + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBasePregHorario}},
      }) {}

}  // namespace orv
