/*
 * Describes CADSOCIAL_HISTORICO to TEntidade, with numbered queries that add the unit's name to
 * the history rows.
 */
#include "model/u_classe_cadsocial_historico.h"

namespace orv {
namespace {

// The text ends without a space, so a filter added to it must begin with one.
const std::string kBaseCadsocialHistorico =
    "SELECT CH.*, U.NOMEFANTASIA FROM CADSOCIAL_HISTORICO CH LEFT JOIN CADUNI U ON U.CD_UNIDADE = CH.CD_UNIDADE";

}  // namespace

// The key is the row's own ID_CADSOCIAL_HISTORICO, so one patient can have several rows. Index 2
// finds them by NMATRICULA and does not look at NMATRICULA_ANTERIOR.
TCadsocial_historico::TCadsocial_historico()
    : TEntidade({
          .tabela = "CADSOCIAL_HISTORICO",
          .chaves = {"ID_CADSOCIAL_HISTORICO"},
          .nao_gravados = {"NOMEFANTASIA"},
          .campos = {{"ID_CADSOCIAL_HISTORICO", "ID_CADSOCIAL_HISTORICO", 0, "", true},
                     {"NMATRICULA", "NMATRICULA"},
                     {"NMATRICULA_ANTERIOR", "NMATRICULA_ANTERIOR"},
                     {"CD_UNIDADE", "CD_UNIDADE"},
                     {"USOMUN", "USOMUN", 20},
                     {"DATA", "DATA", 0, "!99/99/9999;1;_"}},
          .sql = {{0, kBaseCadsocialHistorico},
                  {9, kBaseCadsocialHistorico},
                  // No patient has number 0.
                  {1, kBaseCadsocialHistorico + " WHERE CH.NMATRICULA = 0"},
                  {2, kBaseCadsocialHistorico + " WHERE CH.NMATRICULA = :NMATRICULA"}},
      }) {}

}  // namespace orv
