// TfrmRelatorios: the layout manager of one report's stored layouts (table RELATORIO under one
// layout key): default, built-in design, copy, rename, delete, package export and import, and the
// link to the layout tool.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/datetime.h"
#include "platform/report/report.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "reporting/u_report_class.h"

namespace orv {

class Tdm;

// A new layout name from a description: accents removed, the time "SSNNHHYYYYMMDD" appended, the
// first blank made "_", the first 20 characters, upper case. A name `Tomado` reports as taken gets
// a running number in its last characters instead ("..._1", "..._2" keep 20 characters at most).
std::string GerarNomeLayout(const std::string& Descricao, const DateTime& Agora,
                            const std::function<bool(const std::string&)>& Tomado = {});

// The link to the layout tool's download on the maker's server, opened in a window of 600 by 300;
// hidden without a server.
void MostraLinkGerenciadorLayout(web::Label& label, const std::string& servidor_downloads);

class TfrmRelatorios : public web::Form {
 public:
  TfrmRelatorios(TReportClass& servico, Tdm& modulo);

  std::string _Nome;                        // the caller's description
  std::string _Origem;                      // the layout key
  report::Report* _Original = nullptr;      // its name finds the report in the owner on import
  report::Report* _Relatorio = nullptr;     // the managed report
  TDonoRelatorio* _FormRelatorio = nullptr; // the report's owner
  std::string _Arq7z;                       // the uploaded package
  std::string _DestUpload;                  // the session's cache folder, where it landed
  std::string _DescricaoRelatorio;          // the package title
  // The clock of new layout names (replaceable in tests).
  std::function<DateTime()> Relogio = [] { return DateTime::Now(); };

  web::Button* btnPadrao;
  web::Button* btnOriginal;
  web::MenuButton* btnOpcoes;
  web::Label* lblSelecione;
  web::DBGrid* dbgModelos;
  web::Label* lblDownload;
  web::Button* btnSair;
  web::FileUpload* UniFileUpload1;

  void UniFormShow();
  void btnPadraoClick();
  void btnOriginalClick();
  void Copiar1Click();
  void Renomear1Click();
  void Excluir1Click();
  void Exportarlayout1Click();
  void Importarlayout1Click();
  // The rest of an import once the package has landed in the cache folder.
  void UniFileUpload1Completed(const std::filesystem::path& arquivo);
  void UniFileUpload1Error();

 private:
  enum class Importacao { Nenhuma, Substituir, Novo };
  void CarregaLista();
  // GravaDados of the list; a failed save reloads it, so the refused change rides with no later save.
  bool Grava();
  bool NomeTomado(const std::string& nome);
  // Appends a row of the key: a new name from the description, not a default.
  void AcrescentaLayout(const std::string& descricao, const std::string& layout);
  void Importa(const std::filesystem::path& modelo);

  TReportClass& servico_;
  Tdm& dm_;
  data::TClientDataSet& cds_;
  web::TActionList acoes_;
  Importacao importacao_ = Importacao::Nenhuma;
};

}  // namespace orv
