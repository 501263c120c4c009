// A report form's printout: the built-in design (a layout file compiled into the program) kept as the
// form's RELATORIO_PADRAO, its layout key and the layout manager's title. Before each print the report
// gets the stored default layout of the key or else the kept design back; "Layout" prepares the data
// in layout mode and opens the manager on the report.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/report/report.h"
#include "reporting/u_report_class.h"

namespace orv {

// The text of `nome` among files compiled into the program (orv_embed); throws std::out_of_range when absent.
std::string_view ArquivoEmbutido(const std::vector<std::pair<std::string_view, std::string_view>>& arquivos,
                                 const std::string& nome);

class TRelatorioPadrao {
 public:
  // `desenho` is the built-in layout file; the report starts with it.
  TRelatorioPadrao(std::string_view desenho, std::string origem, std::string descricao);

  report::Report Relatorio;
  const std::string Origem;     // layout key
  const std::string Descricao;  // manager title
  // On while "Layout" prepares the data and the manager is open: the print routine stops after the data.
  bool ModoLayout = false;

  // Keeps the report's design of now (the form's show).
  void SalvaPadrao() { padrao_ = Relatorio.SaveLayout(); }
  // The stored default layout of the key, or else the kept design back.
  void CarregaLayout();
  // Layout mode on, `preparar` run, the manager opened with `dono` as owner and the report as report
  // and original; layout mode off again however the manager ends.
  void AbreGerenciador(TDonoRelatorio& dono, const std::function<void()>& preparar);

 private:
  std::string padrao_;
};

}  // namespace orv
