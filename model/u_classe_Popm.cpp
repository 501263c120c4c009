/*
 * Describes the POPM table to its base class: a key made of procedure and item codes, the columns,
 * and numbered SELECT texts. They share one base query that joins PROCEDIMENTO twice, so a row
 * carries the descriptions of both the procedure and the item.
 */
#include "model/u_classe_Popm.h"

namespace orv {
namespace {

// The descriptions come from the unified table's rows: a code of several price tables gives one row.
const std::string kBasePopm =
    "SELECT POPM.*, P1.DE_PROCED AS PROCED_PRINC, P2.DE_PROCED AS PROCED_SEC FROM POPM "
    "LEFT JOIN PROCEDIMENTO P1 ON P1.CD_PROCED = POPM.CD_PROCED AND P1.CD_TABELA = 'UNIFICADA' "
    "LEFT JOIN PROCEDIMENTO P2 ON P2.CD_PROCED = POPM.CD_OPM AND P2.CD_TABELA = 'UNIFICADA'";

}  // namespace

// Text 2 goes from a procedure to its items and text 4 from an item to its procedures; each binds
// half of the key.
TPopm::TPopm()
    : TEntidade({
          .tabela = "POPM",
          .chaves = {"CD_PROCED", "CD_OPM"},
          .nao_gravados = {"PROCED_PRINC", "PROCED_SEC"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true},
                     {"CD_OPM", "CD_OPM", 11, "", true},
                     {"QTD", "QTD"},
                     {"TIPO", "TIPO"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBasePopm},
                  {1, kBasePopm + " WHERE POPM.CD_PROCED = '0' "},
                  {2, kBasePopm + " WHERE POPM.CD_PROCED = :CD_PROCED "},
                  {3, kBasePopm + " WHERE POPM.CD_PROCED = :CD_PROCED AND POPM.TIPO = :TIPO "},
                  {4, kBasePopm + " WHERE POPM.CD_OPM = :CD_OPM "},
                  {9, kBasePopm}},
      }) {}

}  // namespace orv
