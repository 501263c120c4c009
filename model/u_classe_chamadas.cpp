/*
 * Describes the calls in CHAMADAS to TEntidade, with queries by call, by sheet and by origin that
 * can also test whether the call was shown.
 */
#include "model/u_classe_chamadas.h"

namespace orv {
namespace {

const std::string kBaseChamadas = "SELECT * FROM CHAMADAS";

}  // namespace

// A sheet is looked up by unit and number together, in 2 with its shown calls and in 6 without
// them. A call with a null FLG_MOSTROU matches neither 5 nor 6. HR_CHAMADA is required besides the
// key.
TChamadas::TChamadas()
    : TEntidade({
          .tabela = "CHAMADAS",
          .chaves = {"CD_CHAMADA"},
          .campos = {{"CD_CHAMADA", "Código", 0, "", true},
                     {"CD_UNIDADE", "Unidade"},
                     {"NFICHA", "Texto"},
                     {"DT_CHAMADA", "DT_CHAMADA", 0, "!99/99/9999;1;_"},
                     {"HR_CHAMADA", "HR_CHAMADA", 0, "!99:99;1;_", true},
                     {"SENHA", "SENHA"},
                     {"FLG_ORIGEM", "FLG_ORIGEM", 1},
                     {"FLG_MOSTROU", "FLG_MOSTROU", 1}},
          .sql = {{0, kBaseChamadas},
                  {9, kBaseChamadas},
                  {1, kBaseChamadas + " WHERE CD_CHAMADA IS NULL"},
                  {2, kBaseChamadas + " WHERE CD_UNIDADE = :CD_UNIDADE AND NFICHA = :NFICHA"},
                  {3, kBaseChamadas + " WHERE CD_CHAMADA = :CD_CHAMADA"},
                  {4, kBaseChamadas + " WHERE FLG_ORIGEM = :FLG_ORIGEM "},
                  {5, kBaseChamadas + " WHERE FLG_ORIGEM = :FLG_ORIGEM AND FLG_MOSTROU = 'S'"},
                  // The calls of a sheet the panel has not shown yet.
                  {6, kBaseChamadas + " WHERE CD_UNIDADE = :CD_UNIDADE AND NFICHA = :NFICHA AND FLG_MOSTROU = 'N'"}},
      }) {}

}  // namespace orv
