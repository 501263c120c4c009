// The ABCFarma price import: the chosen price column of the uploaded dBase table, divided by each
// tied product's fraction, as the unit sale value of its stock rows, in one transaction.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "tables/u_importacao.h"

namespace orv {

class TfrmAtualiza_ABCFarma : private ArquivoEnviado, public web::Form {
 public:
  TfrmAtualiza_ABCFarma();

  void btnAbrirClick();
  void uplAnexoCompleted(const std::string& nome, const std::filesystem::path& salvo);
  void UniFormShow();
  void btnAtualizarClick();

  // The price choices: caption and column of the ABCFarma table.
  static const std::vector<std::pair<const char*, const char*>>& Precos();

  web::Edit* edCaminho;
  web::Button* btnAbrir;
  web::ComboBox* cbPreco;
  web::ComboBox* cbUnidade;
  web::Label* lbRec;
  web::Label* lbFim;
  web::Button* btnAtualizar;
  web::Button* btnCancelar;
  web::FileUpload* uplAnexo;

 private:
};

TfrmAtualiza_ABCFarma& frmAtualiza_ABCFarma();

}  // namespace orv
