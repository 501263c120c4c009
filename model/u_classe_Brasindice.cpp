/*
 * Describes the BRASINDICE table to the TEntidade base: a three-column key, the field list and the
 * SELECT texts, each filed under a number.
 */
#include "model/u_classe_Brasindice.h"

namespace orv {
namespace {

const std::string kBaseBrasindice = "SELECT * FROM BRASINDICE";

}  // namespace

// Text 2 must bind all three key columns to pin down one price line. Text 1 matches only rows with
// a null CD_MEDI, so it comes back empty as long as that key column is filled.
TBrasindice::TBrasindice()
    : TEntidade({
          .tabela = "BRASINDICE",
          .chaves = {"CD_APRE", "CD_LABO", "CD_MEDI"},
          .campos = {{"CD_MEDI", "CD_MEDI", 5, "", true},
                     {"CD_LABO", "CD_LABO", 3, "", true},
                     {"CD_APRE", "CD_APRE", 4, "", true},
                     {"DE_MEDI", "DE_MEDI", 105},
                     {"DE_LABO", "DE_LABO", 40},
                     {"QTD_EMB", "QTD_EMB"},
                     {"VALOR", "VALOR"},
                     {"VALOR_UNT", "VALOR_UNT"},
                     {"CD_TISS", "CD_TISS", 10}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseBrasindice},
                  {1, kBaseBrasindice + " WHERE CD_MEDI IS NULL"},
                  {2, kBaseBrasindice + " WHERE CD_MEDI = :CD_MEDI AND CD_LABO = :CD_LABO AND CD_APRE = :CD_APRE"},
                  {9, kBaseBrasindice}},
      }) {}

}  // namespace orv
