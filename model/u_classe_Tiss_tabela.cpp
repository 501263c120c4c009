/*
 * Describes the TISS_TABELA table, a list of codes and names, and the SELECT texts that read it.
 */
#include "model/u_classe_Tiss_tabela.h"

namespace orv {
namespace {

const std::string kBaseTissTabela = "SELECT * FROM TISS_TABELA";

}  // namespace

// TABELAS has a column of the same name as this key, and TProcedimento returns it with each
// procedure.
TTiss_tabela::TTiss_tabela()
    : TEntidade({
          .tabela = "TISS_TABELA",
          .chaves = {"CD_TISS_TABELA"},
          .campos = {{"CD_TISS_TABELA", "Cód.Tabela", 2, "", true}, {"DE_TISS_TABELA", "Tabela TISS", 65}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseTissTabela},
                  {1, kBaseTissTabela + " WHERE CD_TISS_TABELA IS NULL"},
                  {2, kBaseTissTabela + " WHERE CD_TISS_TABELA = :CD_TISS_TABELA"},
                  {9, kBaseTissTabela}},
      }) {}

}  // namespace orv
