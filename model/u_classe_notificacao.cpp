/*
 * Defines the NOTIFICACAO entity, a single table read without joins, with a date and time pair for
 * the sending and another for the answer. The constructor gives TEntidade the key, the fields with
 * their masks and the SELECTs for all rows or one.
 */
#include "model/u_classe_notificacao.h"

namespace orv {
namespace {

const std::string kBaseNotificacao = "SELECT * FROM NOTIFICACAO";
// Shared by DT_ENVIO and DT_RETORNO, so a change here alters how both dates are entered.
const char* const kDataNotificacao = "!99/99/9999;1;_";
const char* const kHoraNotificacao = "!99:99;1;_";

}  // namespace

// Only CD_NOTIFICACAO is marked true here, so the answer fields can stay blank until there is an
// answer.
TNotificacao::TNotificacao()
    : TEntidade({
          .tabela = "NOTIFICACAO",
          .chaves = {"CD_NOTIFICACAO"},
          .campos = {{"CD_NOTIFICACAO", "CD_NOTIFICACAO", 0, "", true},
                     {"FLG_TIPO_ENVIO", "FLG_TIPO_ENVIO"},
                     {"DE_NOTIFICACAO", "DE_NOTIFICACAO", 256},
                     {"DE_PARAMETRO", "DE_PARAMETRO", 20},
                     {"FLG_ORIGEM", "FLG_ORIGEM", 2},
                     {"DT_ENVIO", "DT_ENVIO", 0, kDataNotificacao},
                     {"HR_ENVIO", "HR_ENVIO", 0, kHoraNotificacao},
                     {"DT_RETORNO", "DT_RETORNO", 0, kDataNotificacao},
                     {"HR_RETORNO", "HR_RETORNO", 0, kHoraNotificacao},
                     {"DE_RETORNO", "DE_RETORNO", 50}},
          .sql = {{0, kBaseNotificacao},
                  {9, kBaseNotificacao},
                  {1, kBaseNotificacao + " WHERE CD_NOTIFICACAO IS NULL"},
                  {2, kBaseNotificacao + " WHERE CD_NOTIFICACAO = :CD_NOTIFICACAO"}},
      }) {}

}  // namespace orv
