// The CID-10 description import: the unabbreviated descriptions of CIDCOMPLETO.XML (a data packet)
// over the CID register's, in one transaction, and the institution marked as using them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "tables/u_importacao.h"

namespace orv {

// CIDCOMPLETO.XML in `pasta`, its name matched without regard to case; nullopt when absent.
std::optional<std::filesystem::path> ArquivoCIDCompleto(const std::filesystem::path& pasta);

class TfrmAtualiza_CID10 : private ArquivoEnviado, public web::Form {
 public:
  TfrmAtualiza_CID10();

  void UniBitBtn1Click();
  void uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo);
  void btnTestarConexaoClick();
  void btnOkClick();

  web::Edit* edCaminho;
  web::Button* UniBitBtn1;
  web::Button* btnTestarConexao;
  web::Image* imgOk;
  web::Image* imgErro;
  web::Label* lblRecno;
  web::Button* btnOk;
  web::Button* btnCancelar;
  web::FileUpload* uplAnexo;
  data::TClientDataSet cdsCID{"cdsCID"};

 private:
  std::filesystem::path Pasta() const;
};

TfrmAtualiza_CID10& frmAtualiza_CID10();

}  // namespace orv
