/*
 * Defines the entity for ARQUIVOS_ANDROID: indexes 0 and 9 read the whole table, 1 asks for a null
 * ID and 2 for one ID, and no column is excluded from updates.
 */
#include "model/u_classe_arquivos_android.h"

namespace orv {
namespace {

const std::string kBaseArquivosAndroid = "SELECT * FROM ARQUIVOS_ANDROID";

}  // namespace

TArquivos_android::TArquivos_android()
    : TEntidade({
          .tabela = "ARQUIVOS_ANDROID",
          .chaves = {"ID"},
          .campos = {{"ID", "ID", 0, "", true}, {"BANCO_VAZIO", "BANCO_VAZIO"}, {"BANCO_PRONTO", "BANCO_PRONTO"}},
          .sql = {{0, kBaseArquivosAndroid},
                  {9, kBaseArquivosAndroid},
                  {1, kBaseArquivosAndroid + " WHERE ID IS NULL"},
                  {2, kBaseArquivosAndroid + " WHERE ID = :ID"}},
      }) {}

}  // namespace orv
