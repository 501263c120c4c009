// What the patient histories share: the rules they compute, the patient read by number and picked in
// the patient search, and the frame of the visit and drug histories, whose differences are data.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"
#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"

namespace orv {

// The next handing-out date: `datas` plus the whole days `quan2` / `dose` lasts, as "dd/mm/yyyy";
// "???" when a value is missing or the dose is not above zero.
std::string ProximaLiberacao(const std::optional<Date>& datas, const std::optional<Decimal>& quan2,
                             const std::optional<Decimal>& dose);
// "DOM" .. "SAB".
std::string DiaSemana(const Date& data);

// A patient read by the number typed (TCadsocial index 2); nullopt for a number unknown or not a whole one.
struct TPacienteLido {
  int Numero = 0;
  std::string Nome;
  std::string Nascimento;  // dd/mm/yyyy, "" when unknown
};
std::optional<TPacienteLido> LePaciente(const std::string& numero);
// The patient search with its record buttons hidden; the chosen patient after OK. `liberar` frees the
// search's session instance afterwards, so that the next search starts afresh.
std::optional<TPacienteLido> EscolhePaciente(bool liberar = false);

// The patient edit of a history form: leaving it reads the patient typed ("Paciente não encontrado!"
// and the patient search when unknown); the search button picks one and reads it again.
struct TEntradaPaciente {
  web::Edit* edPaciente = nullptr;
  std::function<void()> Fecha;                        // closes the form's grids
  std::function<void(const TPacienteLido&)> Mostra;   // shows the patient's name (and birth date)
  std::function<void()> Pesquisa;                     // runs the form's search
  void Sai();
  void Escolhe();
};

// --- The visit and drug histories ---

struct TColunaHistorico {
  const char* campo;
  const char* titulo;
};

struct TDefinicaoHistorico {
  const char* nome;     // form name
  const char* caption;
  std::function<std::string()> sql;  // the query over :NMATRICULA
  std::vector<TColunaHistorico> colunas;
  // Colours of a row (-1 keeps the default).
  std::function<void(data::TClientDataSet&, int& fundo, int& fonte)> cor;
  std::string_view desenho;  // the built-in layout file
  const char* origem;        // layout key
  const char* descricao;     // manager title
  // The report reads the main data module's list ("Lista"); otherwise the form's dataset ("Historico").
  bool le_lista = false;
};

struct TfrmPaciente_HistoricoDados {
  data::TClientDataSet cdsHistorico{"cdsHistorico"};
};

class TfrmPaciente_Historico : public TfrmPaciente_HistoricoDados, public web::Form {
 public:
  explicit TfrmPaciente_Historico(TDefinicaoHistorico definicao);
  ~TfrmPaciente_Historico() override;

  web::Edit* edPaciente;
  web::Button* btnPesquisaPaciente;
  web::Edit* edNome;
  web::Edit* edNascimento;
  web::Button* btnPesquisa;
  web::DBGrid* grdHistorico;
  web::Button* btnCancelar;
  web::Button* btnImprimir;
  web::Button* btnLayout;

  TRelatorioPadrao Relatorio;

  void UniFormShow();
  void edPacienteExit();
  void btnPesquisaPacienteClick();
  void btnPesquisaClick();
  void btnImprimirClick();
  void btnLayoutClick();

 private:
  void FechaGrade();
  void Imprime();
  TEntradaPaciente entrada_;
  TDefinicaoHistorico def_;
  std::unique_ptr<report::DataSetPipeline> ppLista_, ppHistorico_, ppCabUnidade_;
  TDonoRelatorio dono_;
};

}  // namespace orv
