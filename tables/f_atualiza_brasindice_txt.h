// The Brasíndice price import: the publisher's fixed-width export into BRASINDICE, in one transaction,
// and on request the TISS and TUSS codes of the list copied into the stock products tied to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/decimal.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "tables/u_importacao.h"

namespace orv {

// A line of the price file as the import uses it.
struct LinhaBrasindice {
  std::string BRAPRELABOR, BRALABDESCRICAO, BRAPREMEDIC, BRAMEDDESCRICAO, BRAPREAPRE, BRAAPRDESCRICAO;
  Decimal BRAPREALIQ1, BRAPREALIQ2;
  Decimal BRAAPRQTDE;
  std::string BRAPRESTISS, TUSS;
};
// Reads the whole file through its layout; data::EConvertError naming the line when a price is no number.
std::vector<LinhaBrasindice> LeArquivoBrasindice(const std::filesystem::path& arquivo);

class TfrmAtualiza_Brasindice_Txt : private ArquivoEnviado, public web::Form {
 public:
  TfrmAtualiza_Brasindice_Txt();

  void UniBitBtn1Click();
  void uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo);
  void btnTestarConexaoClick();
  void btnIniciarClick();

  web::Edit* edCaminho;
  web::Button* UniBitBtn1;
  web::Button* btnTestarConexao;
  web::Image* imgOk;
  web::Image* imgErro;
  web::Label* lbFim;
  web::Label* lbRec;
  web::CheckBox* chAtualiza_Codigos;
  web::Button* btnIniciar;
  web::Button* btnCancelar;
  web::FileUpload* uplAnexo;

 private:
  void AtualizaCodigos();
};

TfrmAtualiza_Brasindice_Txt& frmAtualiza_Brasindice_Txt();

}  // namespace orv
