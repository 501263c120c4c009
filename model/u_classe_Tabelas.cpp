/*
 * Describes the TABELAS table, keyed by table code, and the SELECT texts that list all price
 * tables or one kind.
 */
#include "model/u_classe_Tabelas.h"

namespace orv {
namespace {

const std::string kBaseTabelas = "SELECT * FROM TABELAS";

}  // namespace

// Texts 3 and 4 split the tables by FLG_SYSTEM, and an unset flag counts as 'F'. Text 5 adds no
// wildcards, so the bound value must bring its own.
TTabelas::TTabelas()
    : TEntidade({
          .tabela = "TABELAS",
          .chaves = {"CD_TABELA"},
          .campos = {{"CD_TABELA", "Tabela", 10, "", true},
                     {"DE_TABELA", "Descrição", 40},
                     {"FLG_SYSTEM", "FLG_SYSTEM"},
                     {"CD_TISS_TABELA", "Cód. TISS", 2}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseTabelas},
                  {1, kBaseTabelas + " WHERE CD_TABELA IS NULL"},
                  {2, kBaseTabelas + " WHERE CD_TABELA = :CD_TABELA"},
                  {3, kBaseTabelas + " WHERE FLG_SYSTEM = 'T'"},
                  {4, kBaseTabelas + " WHERE (FLG_SYSTEM IS NULL) OR (FLG_SYSTEM = 'F')"},
                  {5, kBaseTabelas + " WHERE DE_TABELA LIKE :DE_TABELA"},
                  {9, kBaseTabelas}},
      }) {}

}  // namespace orv
