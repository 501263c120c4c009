/*
 * Binds the USUARIO_CERTIFICADO table to the generic entity base: the constructor hands over keys,
 * column list and numbered queries, and adds no behaviour of its own.
 */
#include "model/u_classe_usuario_certificado.h"

namespace orv {
namespace {

// Initialised at program start, so another source file's static initialiser must not construct
// this entity: the text might not exist yet.
const std::string kBaseUsuarioCertificado = "SELECT * FROM USUARIO_CERTIFICADO";

}  // namespace

// The columns flagged true are exactly the three keys. Index 3 returns CR_ID alone, so its rows
// lack the other columns.
TUsuario_certificado::TUsuario_certificado()
    : TEntidade({
          .tabela = "USUARIO_CERTIFICADO",
          .chaves = {"CR_ID", "CR_TIPO", "CD_USUARIO"},
          .campos = {{"CD_USUARIO", "CD_USUARIO", 0, "", true},
                     {"CR_TIPO", "CR_TIPO", 10, "", true},
                     {"CR_ID", "CR_ID", 50, "", true},
                     {"CR_VENCIMENTO", "CR_VENCIMENTO", 50},
                     {"CR_CERTIFICADORA", "CR_CERTIFICADORA", 256},
                     {"CR_SERIAL", "CR_SERIAL", 50},
                     {"CR_NOME_RAZAO", "CR_NOME_RAZAO", 256},
                     {"CR_CPF_CNPJ", "CR_CPF_CNPJ", 50},
                     {"CR_ARQUIVO", "CR_ARQUIVO"}},
          .sql = {{0, kBaseUsuarioCertificado},
                  {9, kBaseUsuarioCertificado},
                  {1, kBaseUsuarioCertificado + " WHERE CD_USUARIO IS NULL"},
                  {2, kBaseUsuarioCertificado + " WHERE CD_USUARIO = :CD_USUARIO"},
                  {3, "SELECT CR_ID FROM USUARIO_CERTIFICADO WHERE CD_USUARIO = :CD_USUARIO "}},
      }) {}

}  // namespace orv
