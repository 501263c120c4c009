/*
 * Describes the PROCED_AMB table, one row per procedure ID, and the numbered SELECT texts that
 * read it.
 */
#include "model/u_classe_Proced_amb.h"

namespace orv {
namespace {

const std::string kBaseProcedAmb = "SELECT * FROM PROCED_AMB";

}  // namespace

// TProcedimento's texts 5, 6, 11 and 12 also read this table and add CH and CUSTOOPER together, so
// renaming either column affects them too.
TProced_amb::TProced_amb()
    : TEntidade({
          .tabela = "PROCED_AMB",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID", 0, "", true},
                     {"CH", "CH"},
                     {"NROAUX", "Auxiliares"},
                     {"PORTEANEST", "Porte Anestésico"},
                     {"INCIDENCIA", "Incidência"},
                     {"FILME", "m2 Filme"},
                     {"CUSTOOPER", "Custo Operacional"},
                     {"COD_AMB_TUSS", "Cod. AMB x TUSS", 11}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseProcedAmb},
                  {1, kBaseProcedAmb + " WHERE ID_PROCED IS NULL"},
                  {2, kBaseProcedAmb + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBaseProcedAmb}},
      }) {}

}  // namespace orv
