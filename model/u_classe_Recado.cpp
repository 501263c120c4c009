#include "model/u_classe_Recado.h"

namespace orv {
namespace {

const std::string kBase =
    "SELECT R.*, U1.NOMECOMPLETO AS USUARIO_ORIGEM, U2.NOMECOMPLETO AS USUARIO_DESTINO FROM RECADO R "
    "LEFT JOIN USUARIOS U1 ON U1.CODIGO = R.CD_USUARIO_ORIGEM "
    "LEFT JOIN USUARIOS U2 ON U2.CODIGO = R.CD_USUARIO_DESTINO ";
// Newest first.
const std::string kOrdem = "ORDER BY R.DATA DESC, R.HORA DESC";
const char* const kData = "!99/99/9999;1;_";
const char* const kHora = "!99:99;1;_";

}  // namespace

TRecado::TRecado()
    : TEntidade({
          .tabela = "RECADO",
          .chaves = {"ID_RECADO"},
          .nao_gravados = {"USUARIO_ORIGEM", "USUARIO_DESTINO"},
          .campos = {{"ID_RECADO", "ID_RECADO", 0, "", true},
                     {"CD_USUARIO_ORIGEM", "CD_USUARIO_ORIGEM"},
                     {"CD_USUARIO_DESTINO", "CD_USUARIO_DESTINO"},
                     {"MENSAGEM", "MENSAGEM"},
                     {"DATA", "DATA", 0, kData},
                     {"HORA", "HORA", 0, kHora},
                     {"DATA_LEITURA", "DATA_LEITURA", 0, kData},
                     {"HORA_LEITURA", "HORA_LEITURA", 0, kHora},
                     {"FLG_LIDO", "FLG_LIDO", 1},
                     {"FLG_EXCLUIDO_ORIGEM", "FLG_EXCLUIDO_ORIGEM", 1},
                     {"FLG_EXCLUIDO_DESTINO", "FLG_EXCLUIDO_DESTINO", 1}},
          .sql = {{0, kBase},
                  {9, kBase},
                  {1, kBase + " WHERE R.ID_RECADO IS NULL"},
                  {2, kBase + " WHERE R.ID_RECADO = :ID_RECADO"},
                  // Unread messages received.
                  {3, kBase + " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO " + "AND R.FLG_LIDO = 'N' " +
                          "AND R.FLG_EXCLUIDO_DESTINO <> 'S' " + kOrdem},
                  // Messages received.
                  {4, kBase + " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO " + "AND R.FLG_EXCLUIDO_DESTINO <> 'S' " +
                          kOrdem},
                  // Messages sent.
                  {5, kBase + " WHERE R.CD_USUARIO_ORIGEM = :USUARIO_ORIGEM " + "AND R.FLG_EXCLUIDO_ORIGEM <> 'S' " +
                          kOrdem},
                  // The number of unread messages.
                  {6,
                   "SELECT COUNT(*) FROM RECADO WHERE CD_USUARIO_DESTINO = :USUARIO_DESTINO AND FLG_LIDO = 'N' "
                   "AND FLG_EXCLUIDO_DESTINO <> 'S' "}},
      }) {}

}  // namespace orv
