#include "model/u_classe_arquivos_android.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM ARQUIVOS_ANDROID";

}  // namespace

TArquivos_android::TArquivos_android()
    : TEntidade({
          .tabela = "ARQUIVOS_ANDROID",
          .chaves = {"ID"},
          .campos = {{"ID", "ID", 0, "", true}, {"BANCO_VAZIO", "BANCO_VAZIO"}, {"BANCO_PRONTO", "BANCO_PRONTO"}},
          .sql = {{0, kBase}, {9, kBase}, {1, kBase + " WHERE ID IS NULL"}, {2, kBase + " WHERE ID = :ID"}},
      }) {}

}  // namespace orv
