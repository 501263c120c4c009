/*
 * Describes the table CADSOCIAL_CADUNI to TEntidade: its key, its captions and sizes, and numbered
 * queries that extend one joined SELECT.
 */
#include "model/u_classe_cadsocial_caduni.h"

namespace orv {
namespace {

// The LEFT JOIN keeps a chart whose unit has no CADUNI row; its NOMEFANTASIA is then null.
const std::string kBaseCadsocialCaduni =
    "SELECT CC.*, U.NOMEFANTASIA FROM CADSOCIAL_CADUNI CC LEFT JOIN CADUNI U ON U.CD_UNIDADE = CC.CD_UNIDADE";

}  // namespace

// NOMEFANTASIA comes from the join, so it is listed as not saved. Index 3 binds the whole key.
TCadsocial_caduni::TCadsocial_caduni()
    : TEntidade({
          .tabela = "CADSOCIAL_CADUNI",
          .chaves = {"NMATRICULA", "CD_UNIDADE"},
          .nao_gravados = {"NOMEFANTASIA"},
          .campos = {{"NMATRICULA", "N.Matrícula", 0, "", true},
                     {"CD_UNIDADE", "Unidade", 0, "", true},
                     {"USOMUN", "Prontuário Físico", 20}},
          .sql = {{0, kBaseCadsocialCaduni},
                  {9, kBaseCadsocialCaduni},
                  // No patient has number 0.
                  {1, kBaseCadsocialCaduni + " WHERE CC.NMATRICULA = 0"},
                  {2, kBaseCadsocialCaduni + " WHERE CC.NMATRICULA = :NMATRICULA"},
                  {3, kBaseCadsocialCaduni + " WHERE CC.NMATRICULA = :NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE"}},
      }) {}

}  // namespace orv
