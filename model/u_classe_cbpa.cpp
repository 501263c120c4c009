#include "model/u_classe_cbpa.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM CBPA";
const char* const kMascaraData = "!99/99/9999;1;_";

}  // namespace

TCbpa::TCbpa()
    : TEntidade({
          .tabela = "CBPA",
          .chaves = {"MES", "ANO"},
          .campos = {{"MES", "MES", 2, "", true},
                     {"ANO", "ANO", 4, "", true},
                     {"DT_INI", "DT_INI", 0, kMascaraData},
                     {"DT_FIM", "DT_FIM", 0, kMascaraData}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBase},
                  {1, kBase + " WHERE MES IS NULL"},
                  {2, kBase + " WHERE (MES = :MES) AND (ANO = :ANO)"},
                  {3, kBase + " WHERE ANO IS NOT NULL "},
                  {4, "SELECT MAX(DT_FIM) FROM CBPA"},
                  {9, kBase}},
      }) {}

}  // namespace orv
