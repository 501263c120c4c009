/*
 * Describes CBPA to TEntidade as a table keyed by month and year, with queries for one competence,
 * the list and the latest end date.
 */
#include "model/u_classe_cbpa.h"

namespace orv {
namespace {

const std::string kBaseCbpa = "SELECT * FROM CBPA";
const char* const kMascaraDataCbpa = "!99/99/9999;1;_";

}  // namespace

// Index 4 returns one row even when the table is empty, and its date is then null.
TCbpa::TCbpa()
    : TEntidade({
          .tabela = "CBPA",
          .chaves = {"MES", "ANO"},
          .campos = {{"MES", "MES", 2, "", true},
                     {"ANO", "ANO", 4, "", true},
                     {"DT_INI", "DT_INI", 0, kMascaraDataCbpa},
                     {"DT_FIM", "DT_FIM", 0, kMascaraDataCbpa}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseCbpa},
                  {1, kBaseCbpa + " WHERE MES IS NULL"},
                  {2, kBaseCbpa + " WHERE (MES = :MES) AND (ANO = :ANO)"},
                  {3, kBaseCbpa + " WHERE ANO IS NOT NULL "},
                  {4, "SELECT MAX(DT_FIM) FROM CBPA"},
                  {9, kBaseCbpa}},
      }) {}

}  // namespace orv
