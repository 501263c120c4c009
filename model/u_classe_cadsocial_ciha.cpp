/*
 * Gives TEntidade the key, columns and numbered queries of CADSOCIAL_CIHA, built on one plain
 * SELECT.
 */
#include "model/u_classe_cadsocial_ciha.h"

namespace orv {
namespace {

const std::string kBaseCadsocialCiha = "SELECT * FROM CADSOCIAL_CIHA";

}  // namespace

// NMATRICULA is the key, so index 1's test for null yields the columns without rows as long as the
// key is filled.
TCadsocial_ciha::TCadsocial_ciha()
    : TEntidade({
          .tabela = "CADSOCIAL_CIHA",
          .chaves = {"NMATRICULA"},
          .campos = {{"NMATRICULA", "NMATRICULA", 0, "", true}, {"PRONTUARIO", "PRONTUARIO", 12}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseCadsocialCiha},
                  {1, kBaseCadsocialCiha + " WHERE NMATRICULA IS NULL"},
                  {2, kBaseCadsocialCiha + " WHERE NMATRICULA = :NMATRICULA"},
                  {9, kBaseCadsocialCiha}},
      }) {}

}  // namespace orv
