/*
 * Describes the PROCED_CBHPM table, keyed by procedure ID, and its numbered SELECT texts.
 */
#include "model/u_classe_Proced_cbhpm.h"

namespace orv {
namespace {

const std::string kBaseProcedCbhpm = "SELECT * FROM PROCED_CBHPM ";

}  // namespace

// TProcedimento's texts 11 and 12 use three of these columns as links: COD_AMB is matched with a
// procedure code, PORTE and PORTEANEST with rows of PORTE_CBHPM.
TProced_cbhpm::TProced_cbhpm()
    : TEntidade({
          .tabela = "PROCED_CBHPM",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID_PROCED", 0, "", true},
                     {"CH", "CH"},
                     {"PORTE", "PORTE", 3},
                     {"NROAUX", "NROAUX"},
                     {"PORTEANEST", "PORTEANEST", 3},
                     {"INCIDENCIA", "INCIDENCIA"},
                     {"FILME", "FILME"},
                     {"CUSTOOPER", "CUSTOOPER"},
                     {"COD_AMB", "COD_AMB", 11}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseProcedCbhpm},
                  {1, kBaseProcedCbhpm + " WHERE ID_PROCED IS NULL"},
                  {2, kBaseProcedCbhpm + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBaseProcedCbhpm}},
      }) {}

}  // namespace orv
