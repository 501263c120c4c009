// What the reference-table import forms share: their upload's settings and how often a loop pushes
// its count to the browser.
#pragma once

#include <filesystem>
#include <string>

#include "platform/web/controls.h"

namespace orv {

// The upload of the import forms: its title, size limit and the message of a file over it.
void ConfiguraUploadZAV(web::FileUpload& upload);

// Opens the browser's upload with `filtro` ("*.zip"; empty takes any file); a failure is told as
// "Erro ao efetuar o upload.".
void AbreUpload(web::FileUpload& upload, const std::string& filtro);

// The uploaded file as the import forms keep it: the file in the session folder, that folder, its bare name.
struct ArquivoEnviado {
  std::filesystem::path _ArquivoUpload;
  std::filesystem::path _CaminhoArquivo;
  std::string _NomeArquivo;
  // Takes the upload `salvo` of the client's file `nome`; true when that name ends in `extensao` (".TXT"),
  // whatever its case.
  bool Recebe(const std::string& nome, const std::filesystem::path& salvo, const std::string& extensao);
};

// Whether record `n` of `total` pushes the count: every tenth of the total, every record below ten.
inline bool HoraDeAtualizar(int n, int total) {
  int decimo = total / 10;
  return decimo == 0 || n % decimo == 0;
}

}  // namespace orv
