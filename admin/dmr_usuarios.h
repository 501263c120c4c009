// The user list's report (Tdmr_usuarios): the user register's list with each row's state, units and
// rights, printed with the stored layout of "LIS_USUARIOS" or the built-in one.
#pragma once

#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "reporting/u_relatorio_padrao.h"

namespace orv {

// What the print takes from the register: the title, the list's query and its values, the module.
struct pdmusuarios {
  std::string titulo;
  std::string sql;
  std::string nome;
  std::string opcao;
  std::string modulo;
};

// The list query `sql` as a derived table, with ATIVO ('S' a user with password, 'P' a profile, 'N'
// otherwise), QTD_UNIDADES and QTD_ACOES (the row's rights rows of the module) added; ordered by code.
std::string ConsultaImpressaoUsuarios(const std::string& sql);

class Tdmr_usuarios {
 public:
  explicit Tdmr_usuarios(pdmusuarios parametros);
  ~Tdmr_usuarios();

  // Reads the header and the list and prints them; without rows "Não há dados para imprimir.".
  void Imprimir();
  // The layout manager for "LIS_USUARIOS" on the report.
  void AbrirLayout();

  data::TClientDataSet qrCab{"qrCab"};
  data::TClientDataSet qrRel{"qrRel"};
  TRelatorioPadrao repUsuarios;

 private:
  void AbreDados();
  pdmusuarios parametros_;
  std::unique_ptr<report::DataSetPipeline> ppCab_, ppRel_;
  TDonoRelatorio dono_;
};

}  // namespace orv
