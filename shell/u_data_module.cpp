/*
 * Holds a module's providers and datasets and matches one to the other by name. Providers are
 * owned here; datasets are bare pointers, so each must outlive the module's use of it. Both
 * lookups ignore case and return the first match in registration order, and BindProvider relies on
 * that when it sets a dataset's provider.
 */
#include "shell/u_data_module.h"

#include "platform/base/text.h"

#include <cctype>

#include "platform/data/errors.h"

namespace orv {

data::TSQLProvider& TDataModule::AddProvider(const std::string& name, data::TSQLConnection* connection,
                                             const std::string& command_text) {
  providers_.push_back(std::make_unique<data::TSQLProvider>(name, connection));
  providers_.back()->CommandText = command_text;
  return *providers_.back();
}

void TDataModule::AddDataSet(data::TClientDataSet& dataset) { datasets_.push_back(&dataset); }

data::TSQLProvider* TDataModule::FindProvider(std::string_view name) const {
  std::string up = UpperAscii(name);
  for (const auto& p : providers_)
    if (UpperAscii(p->Name) == up) return p.get();
  return nullptr;
}

data::TClientDataSet* TDataModule::FindDataSet(std::string_view name) const {
  std::string up = UpperAscii(name);
  for (auto* d : datasets_)
    if (UpperAscii(d->Name) == up) return d;
  return nullptr;
}

void TDataModule::BindProvider(data::TClientDataSet& dataset) const {
  std::string wanted = dataset.ProviderName;
  if (wanted.empty()) {
    // Upper-casing lets one search match any case: "cdsPlan" becomes "CDSPLAN", then "dspPLAN",
    // which FindProvider still matches to "dspPlan".
    wanted = UpperAscii(dataset.Name);
    size_t p = wanted.find("CDS");
    if (p != std::string::npos) wanted.replace(p, 3, "dsp");
  }
  size_t dot = wanted.find('.');
  if (dot != std::string::npos && UpperAscii(wanted.substr(0, dot)) == UpperAscii(Name)) wanted.erase(0, dot + 1);
  data::TSQLProvider* provider = FindProvider(wanted);
  if (!provider) throw data::EDatabaseError(dataset.Name + ": Missing data provider or data packet");
  dataset.Provider = provider;
}

}  // namespace orv
