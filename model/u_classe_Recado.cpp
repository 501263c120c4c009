/*
 * Describes the RECADO table and the message lists drawn from it: received, unread, sent, and a
 * count of the unread. Sender and receiver each have their own exclusion flag, so a message one
 * side has removed stays in the other side's list.
 */
#include "model/u_classe_Recado.h"

namespace orv {
namespace {

// USUARIOS is joined once for each side, and left joins keep a message whose user no longer
// exists, with a NULL name.
const std::string kBaseRecado =
    "SELECT R.*, U1.NOMECOMPLETO AS USUARIO_ORIGEM, U2.NOMECOMPLETO AS USUARIO_DESTINO FROM RECADO R "
    "LEFT JOIN USUARIOS U1 ON U1.CODIGO = R.CD_USUARIO_ORIGEM "
    "LEFT JOIN USUARIOS U2 ON U2.CODIGO = R.CD_USUARIO_DESTINO ";
// Newest first.
const std::string kOrdemRecado = "ORDER BY R.DATA DESC, R.HORA DESC";
// Serves both the sending and the reading date.
const char* const kDataRecado = "!99/99/9999;1;_";
// Serves both the sending and the reading time, in hours and minutes.
const char* const kHoraRecado = "!99:99;1;_";

}  // namespace

// Text 6 repeats the conditions of text 3 so that the count agrees with the unread list; change
// them together. A NULL flag satisfies neither = 'N' nor <> 'S', so a message shows up in these
// lists when its flags hold real values. The order clause starts without a space, which is why the
// conditions before it end with one.
TRecado::TRecado()
    : TEntidade({
          .tabela = "RECADO",
          .chaves = {"ID_RECADO"},
          .nao_gravados = {"USUARIO_ORIGEM", "USUARIO_DESTINO"},
          .campos = {{"ID_RECADO", "ID_RECADO", 0, "", true},
                     {"CD_USUARIO_ORIGEM", "CD_USUARIO_ORIGEM"},
                     {"CD_USUARIO_DESTINO", "CD_USUARIO_DESTINO"},
                     {"MENSAGEM", "MENSAGEM"},
                     {"DATA", "DATA", 0, kDataRecado},
                     {"HORA", "HORA", 0, kHoraRecado},
                     {"DATA_LEITURA", "DATA_LEITURA", 0, kDataRecado},
                     {"HORA_LEITURA", "HORA_LEITURA", 0, kHoraRecado},
                     {"FLG_LIDO", "FLG_LIDO", 1},
                     {"FLG_EXCLUIDO_ORIGEM", "FLG_EXCLUIDO_ORIGEM", 1},
                     {"FLG_EXCLUIDO_DESTINO", "FLG_EXCLUIDO_DESTINO", 1}},
          .sql = {{0, kBaseRecado},
                  {9, kBaseRecado},
                  {1, kBaseRecado + " WHERE R.ID_RECADO IS NULL"},
                  {2, kBaseRecado + " WHERE R.ID_RECADO = :ID_RECADO"},
                  // Unread messages received.
                  {3, kBaseRecado + " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO " + "AND R.FLG_LIDO = 'N' " +
                          "AND R.FLG_EXCLUIDO_DESTINO <> 'S' " + kOrdemRecado},
                  // Messages received.
                  {4, kBaseRecado + " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO " +
                          "AND R.FLG_EXCLUIDO_DESTINO <> 'S' " + kOrdemRecado},
                  // Messages sent.
                  {5, kBaseRecado + " WHERE R.CD_USUARIO_ORIGEM = :USUARIO_ORIGEM " +
                          "AND R.FLG_EXCLUIDO_ORIGEM <> 'S' " + kOrdemRecado},
                  // The number of unread messages.
                  {6,
                   "SELECT COUNT(*) FROM RECADO WHERE CD_USUARIO_DESTINO = :USUARIO_DESTINO AND FLG_LIDO = 'N' "
                   "AND FLG_EXCLUIDO_DESTINO <> 'S' "}},
      }) {}

}  // namespace orv
