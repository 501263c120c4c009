/*
 * Sets up and opens the browser upload for the import forms, then records where the sent file was
 * saved and whether its client name has the expected extension.
 */
#include "tables/u_importacao.h"

#include "platform/base/text.h"
#include "shell/u_mensagens.h"

namespace orv {

void ConfiguraUploadZAV(web::FileUpload& upload) {
  upload.SetTitle("Upload de Arquivos do ZAV");
  upload.SetMaxAllowedSize(5120000);
  upload.SetMaxSizeMessage("Erro ao Efetuar o Upload");
}

void AbreUpload(web::FileUpload& upload, const std::string& filtro) {
  try {
    upload.SetFilter(filtro);
    upload.Execute();
  } catch (const std::exception&) {
    MostraMensagem("Erro ao efetuar o upload.", 1);
  }
}

bool ArquivoEnviado::Recebe(const std::string& nome, const std::filesystem::path& salvo, const std::string& extensao) {
  _ArquivoUpload = salvo;
  _CaminhoArquivo = salvo.parent_path();
  _NomeArquivo = salvo.filename().string();
  // The check comes last, so the three fields change even when it fails; `extensao` must be upper
  // case with its dot.
  return UpperAscii(std::filesystem::path(nome).extension().string()) == extensao;
}

}  // namespace orv
