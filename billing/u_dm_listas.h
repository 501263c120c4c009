// The session's lookup lists shared by screens: code lists for combo boxes and lookups, the procedure
// register's compatibility lists, the user and profile rights grids, and the datasets and report
// pipelines of an attendance-sheet printout. Every list stays closed until a screen fills it by copying
// the shared reader's rows into it; the list's own settings (read-only, sort order) then apply.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/report/value.h"
#include "shell/u_data_module.h"

namespace orv {

class Tdm;

// One list dataset and its settings.
struct DefinicaoLista {
  const char* nome;       // "cdsLisRaca"
  bool somente_leitura;
  bool agregados;         // aggregates active
  const char* indice;     // index field names: the list's sort order ("" for none)
  bool fonte;             // has a data source named like it with "ds" for "cds"
};
// The module's 66 lists, in its order.
const std::vector<DefinicaoLista>& ListasDoModulo();

// A data source: a name and the dataset it shows (none for the two the printout names without one).
struct TDataSource {
  std::string Name;
  data::TClientDataSet* DataSet = nullptr;
};

// A report pipeline of the printout over a data source; it never opens the data source itself.
struct TPipelineLista {
  std::string Name;      // "ppFicha"
  std::string UserName;  // "FichaAtendimento": the name by which report layouts refer to it
  std::string DataSource;
  std::unique_ptr<report::DataPipeline> Dados;
};

// The attendance sheet with its header data: unit, patient, specialty, professional and insurer. A
// printout adds its filter before opening.
extern const char* const kSQLFichaAtendimento;

class TdmLista : public TDataModule {
 public:
  TdmLista();
  ~TdmLista() override;

  // The list of that name; throws std::out_of_range for another name.
  data::TClientDataSet& Lista(const std::string& nome) const;
  const std::vector<TDataSource>& DataSources() const { return fontes_; }
  const TDataSource* FindDataSource(const std::string& nome) const;
  const std::vector<TPipelineLista>& Pipelines() const { return pipelines_; }
  // By the user name layouts give it; nullptr for another name.
  report::DataPipeline* Pipeline(const std::string& user_name) const;

 private:
  friend TdmLista& dmLista();
  Tdm* dm_ = nullptr;  // the session's main data module, which lists this one among its modules
  std::vector<std::unique_ptr<data::TClientDataSet>> listas_;
  std::vector<TDataSource> fontes_;
  std::vector<TPipelineLista> pipelines_;
};

// The current session's lookup lists, made with the session on first use (on the session's worker only) and
// registered with the session's main data module, through which the shell's rules reach them.
TdmLista& dmLista();

}  // namespace orv
