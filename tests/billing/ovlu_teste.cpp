/*
 * Wires a main and a billing data module to a pair of test databases and records the messages both
 * raise. The factory picks the databases, and the constructor copies their connection data into
 * the configuration before it creates the modules that use it. The query helpers go to the
 * databases directly, while Abre goes through the main module's reader.
 */
#include "tests/billing/ovlu_teste.h"

#include "tests/support/linhas_banco.h"

namespace orv::test {

std::unique_ptr<OvluTeste> OvluTeste::Cria(bool servidor) {
  if (!servidor)
    return std::make_unique<OvluTeste>(std::make_unique<TestDatabase>(schema::DatabaseKind::Main),
                                       std::make_unique<TestDatabase>(schema::DatabaseKind::Log));
  auto principal = TestDatabase::OnServer(schema::DatabaseKind::Main);
  auto log = TestDatabase::OnServer(schema::DatabaseKind::Log);
  // Both server databases are needed; with one missing, the other is released on return.
  if (!principal || !log) return nullptr;
  return std::make_unique<OvluTeste>(std::move(principal), std::move(log));
}

OvluTeste::OvluTeste(std::unique_ptr<TestDatabase> principal, std::unique_ptr<TestDatabase> log)
    : principal_(std::move(principal)), log_(std::move(log)) {
  config_.banco = principal_->options().location;
  config_.usuario = principal_->options().user;
  config_.senha = principal_->options().password;
  config_.banco_log = log_->options().location;
  config_.usuario_log = log_->options().user;
  config_.senha_log = log_->options().password;
  config_.espera_bloqueio = 5;
  mm_.US_LOGIN = "ADMIN";
  dm_ = std::make_unique<Tdm>(mm_, config_);
  // The handler captures this, so the object must stay at its address. Both lists grow together:
  // tipos[i] belongs to mensagens[i].
  dm_->Mensagens = [this](const std::string& texto, TipoMensagem tipo) {
    mensagens.push_back(texto);
    tipos.push_back(tipo);
  };
  ovlu_ = std::make_unique<TdmOvlu>(*dm_);
  ovlu_->Mensagens = dm_->Mensagens;
}

void OvluTeste::Executa(const std::string& sql) {
  auto att = principal_->Open();
  auto tx = att->Start();
  att->Execute(*tx, sql);
  tx->Commit();
}

std::vector<std::string> OvluTeste::Linhas(const std::string& sql) const { return LinhasDe(*principal_, sql); }

std::vector<std::string> OvluTeste::TabelasDoLog() const { return LinhasDe(*log_, "SELECT TABELA FROM LOG ORDER BY ID"); }

std::vector<std::string> OvluTeste::LinhasDoLog(const std::string& sql) const { return LinhasDe(*log_, sql); }

void OvluTeste::Abre(data::TClientDataSet& cds, const TClasse_Base& classe, int indice,
                     std::vector<data::TParam> params) {
  dm_->cdsGet_Data.CommandText = classe.Get_SQL(kSGBD, indice);
  dm_->cdsGet_Data.Params = std::move(params);
  dm_->OpenSetDataTo(dm_->cdsGet_Data, cds);
  // The reader is shared, so its parameters are emptied for the next command.
  dm_->cdsGet_Data.Params.clear();
}

}  // namespace orv::test
