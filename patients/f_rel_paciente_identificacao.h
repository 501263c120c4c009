// Patient identification printouts over a number range or a typed list: the adhesive labels, with
// copies, first position and the per-patient label counter, and the patient card with photo and bar
// code. One form pattern; the two differ in their data and options.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patients/u_faixa_pacientes.h"
#include "patients/u_foto_paciente.h"
#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"

namespace orv {

struct TfrmRel_Paciente_IdentificacaoDados {
  data::TClientDataSet cdsRel{"cdsRel"};  // Tag 1 while "Layout" prepares the data
};

struct TDefinicaoIdentificacao {
  const char* nome;
  const char* caption;
  const char* desenho;  // built-in layout file
  const char* chave;
  const char* titulo_gerenciador;
  const char* titulo_impressao;
};

class TfrmRel_Paciente_Identificacao : public TfrmRel_Paciente_IdentificacaoDados, public web::Form {
 public:
  explicit TfrmRel_Paciente_Identificacao(const TDefinicaoIdentificacao& def);
  ~TfrmRel_Paciente_Identificacao() override;

  web::PageControl* pcPacientes;
  web::TabSheet* tsIntervalo;
  web::TabSheet* tsEscolher;
  TFaixaPacientes Faixa;
  web::Edit* edPacientes;
  web::Button* btnBusca_Pacientes;
  web::Panel* pnOpcoes;
  web::Button* btnImprimir;
  web::Button* btnLayout;
  web::Button* btnCancelar;
  TRelatorioPadrao Relatorio;

  void UniFormShow();
  void btnBusca_PacientesClick();
  void btnImprimirClick();
  void btnLayoutClick();

 protected:
  // Fills cdsRel for the print (in layout mode its structure at least); false when the print stops.
  virtual bool Prepara() = 0;
  // After the report is bound to its layout, before it is generated.
  virtual void AntesDeGerar() {}
  bool ModoLayout() const { return cdsRel.Tag == 1; }
  // The working unit.
  static int Unidade();
  // Opens `destino` with `sql` through the shared reader, values bound.
  static void Abre(data::TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params);
  // The numbers of the list page; nullopt after its message when it cannot be used.
  std::optional<std::vector<int>> ListaDigitada() const;
  // " WHERE P.NMATRICULA IN (:N1, ...) ORDER BY P.NMATRICULA" with the numbers in `params`.
  static std::string FiltroLista(const std::vector<int>& numeros, std::vector<data::TParam>& params);
  std::unique_ptr<report::DataSetPipeline> ppRel_, ppCab_, ppLogo_;
  TDonoRelatorio dono_;
  const TDefinicaoIdentificacao def_;
};

class TfrmRel_Paciente_Etiqueta : public TfrmRel_Paciente_Identificacao {
 public:
  TfrmRel_Paciente_Etiqueta();

  web::Edit* seCopias;
  web::Edit* seInicio;
  web::Label* lblAviso;
  // Labels one print may build (a setting).
  int LimiteEtiquetas = 20000;

  // The counter notice of the range's patient.
  void AtualizaAviso();
  // Every patient printed counts one more run (fillers out), once per print.
  void ppRelatorioPrintingComplete();

 protected:
  bool Prepara() override;
  void AntesDeGerar() override;

 private:
  std::vector<int> impressos_;
};

class TfrmRel_Paciente_Carteirinha : public TfrmRel_Paciente_Identificacao {
 public:
  TfrmRel_Paciente_Carteirinha();

  data::TClientDataSet cdsFotos{"cdsFotos"};

 protected:
  bool Prepara() override;
  void AntesDeGerar() override;

 private:
  std::unique_ptr<TFotoPaciente> ppFoto_;
};

}  // namespace orv
