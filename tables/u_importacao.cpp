#include "tables/u_importacao.h"

namespace orv {

void ConfiguraUploadZAV(web::FileUpload& upload) {
  upload.SetTitle("Upload de Arquivos do ZAV");
  upload.SetMaxAllowedSize(5120000);
  upload.SetMaxSizeMessage("Erro ao Efetuar o Upload");
}

}  // namespace orv
