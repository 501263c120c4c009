/*
 * Describes the CID table to TEntidade, with queries for one diagnosis, the full list and a short
 * list of codes and descriptions.
 */
#include "model/u_classe_cid.h"

namespace orv {
namespace {

const std::string kBaseCid = "SELECT * FROM CID C ";

}  // namespace

// Index 3 takes codes written with a dot: 'A00.0' matches and fills the column's five characters,
// while 'A00' does not match.
TCid::TCid()
    : TEntidade({
          .tabela = "CID",
          .chaves = {"CD_CID"},
          .campos = {{"CD_CID", "Cód.CID", 5, "", true},
                     {"OPC", "OPC", 1},
                     {"CATEGORIA", "Categoria", 1},
                     {"SUBCATEGORIA", "SubCategoria", 1},
                     {"DESCRICAO", "Descrição CID", 100},
                     {"RESTRICAO", "Restrição", 1},
                     {"AGRAVO", "Agravo"}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseCid},
                  {1, kBaseCid + " WHERE C.CD_CID IS NULL"},
                  {2, kBaseCid + " WHERE C.CD_CID = :CD_CID"},
                  {3, kBaseCid + " WHERE (C.CD_CID LIKE '%.%') "},
                  {9, kBaseCid},
                  {99, "SELECT CD_CID Codigo, DESCRICAO FROM CID WHERE CD_CID IS NOT NULL"}},
      }) {}

}  // namespace orv
