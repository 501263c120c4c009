/*
 * Binds the USUARIO_PREFERENCIA table to the generic entity base through one constructor that
 * passes keys, columns and numbered queries.
 */
#include "model/u_classe_usuario_preferencia.h"

namespace orv {
namespace {

const std::string kBaseUsuarioPreferencia = "SELECT * FROM USUARIO_PREFERENCIA";

}  // namespace

// Index 2 needs both :CD_USUARIO and :TELA and returns every option of that screen; it folds no
// case, so :TELA must be given as it is stored.
TUsuario_preferencia::TUsuario_preferencia()
    : TEntidade({
          .tabela = "USUARIO_PREFERENCIA",
          .chaves = {"OPCAO", "TELA", "CD_USUARIO"},
          .campos = {{"CD_USUARIO", "CD_USUARIO", 0, "", true},
                     {"TELA", "TELA", 30, "", true},
                     {"OPCAO", "OPCAO", 30, "", true},
                     {"VALOR", "VALOR", 200}},
          .sql = {{0, kBaseUsuarioPreferencia},
                  {9, kBaseUsuarioPreferencia},
                  {1, kBaseUsuarioPreferencia + " WHERE CD_USUARIO IS NULL"},
                  {2, kBaseUsuarioPreferencia + " WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA "}},
      }) {}

}  // namespace orv
