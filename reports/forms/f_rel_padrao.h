// The one report form: lays out the frame and the filter controls its definition names, fills the unit
// grid or offers the unit choice, checks, reads, sorts and prints one of its reports, and opens the
// layout manager with data or on the design alone.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"
#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

struct TfrmRel_PadraoDados {
  data::TClientDataSet cdsRel{"cdsRel"};  // the report dataset; Tag 1 while "Layout" prepares it
  data::TClientDataSet cdsUni{"cdsUni"};  // the unit grid
};

class TfrmRel_Padrao : public TfrmRel_PadraoDados, public web::Form {
 public:
  explicit TfrmRel_Padrao(const TDefinicaoRelatorio& definicao);
  ~TfrmRel_Padrao() override;

  const TDefinicaoRelatorio& Definicao;
  // Set by the opener before showing: 1 prints at once and closes when the print returns.
  int Tag = 0;

  // The controls by their names.
  web::Edit* Edit(const std::string& nome) const;
  web::ComboBox* Combo(const std::string& nome) const;
  web::CheckBox* Caixa(const std::string& nome) const;
  web::DateEdit* Data(const std::string& nome) const;
  // A control a definition's hook adds, found by name as the filters are.
  void RegistraControle(const std::string& nome, web::Control* controle) { controles_[nome] = controle; }
  // The text of a filter control: an edit's or date's text, "S" or "" for a box, a combo's index.
  std::string Valor(const std::string& nome) const;
  // A filter's value the database refused: told naming its box, which takes the focus.
  void RecusaValor(const std::string& controle);

  web::DBGrid* dbgUnidades = nullptr;
  web::ComboBox* cbUnidade = nullptr;
  web::Panel* pnUnidades = nullptr;
  web::Edit* edUnidades = nullptr;
  web::Button* btnImprimir;
  web::Button* btnLayout = nullptr;
  web::MenuButton* btnLayoutMenu = nullptr;
  web::Button* btnCancelar;

  // One per report of the definition, in its order.
  std::vector<std::unique_ptr<TRelatorioPadrao>> Relatorios;
  // Detail datasets of the definition's per-row hook, by pipeline.
  std::map<std::string, std::unique_ptr<data::TClientDataSet>> Detalhes;
  // What a definition's hooks keep for the print under way, by their own names.
  std::map<std::string, std::any> Dados;

  void UniFormShow();
  void btnImprimirClick();
  void btnLayoutClick(int relatorio);
  void btnCancelarClick() { SetModalResult(web::mrCancel); }
  void edCompetenciaExit();
  void dbgUnidadesCellClick();
  void btnMarcarClick() { MarcaTodos("S"); }
  void btnDesmarcarClick() { MarcaTodos("N"); }
  void btnAtualClick();
  void cbUnidadeChange();

  // The unit codes the print covers (ticked, chosen or the working unit); empty for "Todas".
  std::vector<int> UnidadesSelecionadas() const;
  // The unit label: "Unidade: " code " - " name, "Todas as Unidades" or "Unidades: " + the list.
  std::string TextoUnidade() const;
  // "Período de: " + start + " à " + end, as typed.
  std::string TextoPeriodo(const std::string& de, const std::string& ate) const;
  // The filter line's texts of the last read.
  const std::vector<std::string>& LinhaFiltro() const { return linha_filtro_; }
  int RelatorioEscolhido() const;

 private:
  void MarcaTodos(const char* marca);
  // Checks, reads and prints; false when a check stopped it.
  bool Imprime();
  // Reads the report dataset, then the definition's after-read hook.
  void AbreRelatorio(const std::string& sql, std::vector<data::TParam> params);
  // Opens the report dataset with its columns and no row, for the design-only manager.
  void EstruturaSemDados();
  void Busca(const TFiltro& f);
  // The account filter panel's controls and their events.
  void MontaPainelContas(web::Panel& painel);
  // Leaving an account edit: a text that is no whole number gives `invalido`, a number without an
  // account its own message; the focus stays on the edit.
  static void VerificaConta(web::Edit& conta, const char* invalido);
  std::map<std::string, web::Control*> controles_;
  std::vector<std::unique_ptr<report::DataSetPipeline>> pipelines_;
  TDonoRelatorio dono_;
  std::vector<std::string> linha_filtro_;
};

// Whether the filter control holds more than blanks.
bool Preenchido(const TfrmRel_Padrao& f, const char* controle);
// The text its search shows beside it (the edit "<controle>_Descricao"); "" without one.
std::string Descricao(const TfrmRel_Padrao& f, const char* controle);

}  // namespace orv
