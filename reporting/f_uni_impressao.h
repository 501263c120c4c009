// TUniFormImpressao: the viewer of a file the suite's report tool made: shown in a frame, printed
// through the browser, downloaded as PDF or converted by the conversion tool into DOC, XLS, TXT or
// HTML. TfSelSRVLayout: the choice among several stored layouts of a key.
#pragma once

#include <filesystem>
#include <string>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"

namespace orv {

class TUniFormImpressao : public web::Form {
 public:
  // `Endereco` is the file's cache address: its name is the part after the last "/".
  explicit TUniFormImpressao(const std::string& Endereco);

  std::string ARQUIVO;       // the file's name
  std::string ARQUIVO_PATH;  // the session's cache folder + ARQUIVO
  // The folder of the conversion tool: the module's own.
  std::string PastaConversor;

  web::UrlFrame* UniURLFrame1;
  web::Button* BitImprimir;
  web::MenuButton* bntSave;
  web::TAction* SalvarparaPDF1;
  web::TAction* SalvarparaDOC1;
  web::TAction* SalvarparaXLS1;
  web::TAction* SalvarparaTXT1;
  web::TAction* SalvarparaHTML1;
  web::Button* btnSair;

  void BitImprimirClick();
  void SalvarparaPDF1Click();
  // Kinds 0 DOC, 1 XLS, 2 TXT, 3 HTML.
  void Converte(int Tipo);

 private:
  web::TActionList acoes_;
};

class TfSelSRVLayout : public web::Form {
 public:
  TfSelSRVLayout();
  std::string _FORMRELATORIO;  // the layout key whose rows `cdsItem` holds
  data::TClientDataSet cdsItem{"cdsItem"};
  web::DBGrid* dbgItens;
  web::Label* lblDownload;
  web::Button* btnConfirmar;
};

}  // namespace orv
