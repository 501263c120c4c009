// A data module: a named owner of client datasets and providers, as the session's data modules are.
// A client dataset without a provider name is bound, when it applies its updates, to the provider
// of its own module whose name is its own with "cds" replaced by "dsp".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/sql_provider.h"

namespace orv {

class TDataModule {
 public:
  explicit TDataModule(std::string name) : Name(std::move(name)) {}
  virtual ~TDataModule() = default;
  TDataModule(const TDataModule&) = delete;
  TDataModule& operator=(const TDataModule&) = delete;

  std::string Name;

  // Creates a provider owned by the module.
  data::TSQLProvider& AddProvider(const std::string& name, data::TSQLConnection* connection,
                                  const std::string& command_text = "");
  // Registers a client dataset that the module (or a form) owns.
  void AddDataSet(data::TClientDataSet& dataset);
  data::TSQLProvider* FindProvider(std::string_view name) const;
  data::TClientDataSet* FindDataSet(std::string_view name) const;
  const std::vector<std::unique_ptr<data::TSQLProvider>>& Providers() const { return providers_; }
  const std::vector<data::TClientDataSet*>& DataSets() const { return datasets_; }

  // Binds `dataset` to its provider: by its provider name, or, when that is empty, by its own name
  // with the first "cds" (any case) replaced by "dsp". A name with this module's name before a dot
  // ("dmOvlu.dspPlan") is looked up without it. Throws EDatabaseError when none matches.
  void BindProvider(data::TClientDataSet& dataset) const;

  // Called when a transactional save of the session starts, before any dataset is applied.
  virtual void IniciaGravacao() {}
  // Called when that save has ended: committed (`gravou`) or rolled back.
  virtual void TerminaGravacao(bool /*gravou*/) {}

 private:
  std::vector<std::unique_ptr<data::TSQLProvider>> providers_;
  std::vector<data::TClientDataSet*> datasets_;
};

}  // namespace orv
