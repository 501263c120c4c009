/*
 * Gives the data module tests their databases, a newly built Tdm and small SQL helpers. The
 * databases live as long as a suite; Prepara refills them and builds the module, so it must run
 * before anything uses dm_. Executa and Linhas go round the module with attachments of their own,
 * while Abre goes through the module's shared reader.
 */
#include "tests/shell/dm_teste.h"

namespace orv::test {

TestDatabase* DmTeste::main_ = nullptr;
TestDatabase* DmTeste::log_ = nullptr;
TestDatabase* DmTeste::foto_ = nullptr;

void DmTeste::SetUpTestSuite() {
  main_ = new TestDatabase(schema::DatabaseKind::Main);
  log_ = new TestDatabase(schema::DatabaseKind::Log);
  foto_ = new TestDatabase(schema::DatabaseKind::Photo);
}

void DmTeste::TearDownTestSuite() {
  // Loops over the addresses of the pointers, so the static members themselves end up null.
  for (TestDatabase** db : {&main_, &log_, &foto_}) {
    delete *db;
    *db = nullptr;
  }
}

void DmTeste::Prepara(const std::vector<const char*>& limpa, const std::vector<const char*>& carga) {
  auto att = main_->Open();
  auto tx = att->Start();
  for (const char* sql : limpa) att->Execute(*tx, sql);
  for (const char* sql : carga) att->Execute(*tx, sql);
  tx->Commit();
  Executa("DELETE FROM LOG", log_);
  Executa("DELETE FROM FOTOS", foto_);

  config_.banco = main_->options().location;
  config_.usuario = main_->options().user;
  config_.banco_log = log_->options().location;
  config_.banco_fotos = foto_->options().location;
  mm_.US_LOGIN = "ADMIN";
  dm_ = std::make_unique<Tdm>(mm_, config_);
  // Keeps message texts in order for UltimaMensagem and drops their type.
  dm_->Mensagens = [this](const std::string& texto, TipoMensagem) { mensagens_.push_back(texto); };
}

void DmTeste::Executa(const std::string& sql, TestDatabase* db) {
  auto att = (db ? db : main_)->Open();
  auto tx = att->Start();
  att->Execute(*tx, sql);
  tx->Commit();
}

void DmTeste::Abre(data::TClientDataSet& cds, const std::string& sql, std::vector<data::TParam> params) {
  dm_->cdsGet_Data.CommandText = sql;
  dm_->cdsGet_Data.Params = std::move(params);
  dm_->OpenSetDataTo(dm_->cdsGet_Data, cds);
  // The reader is shared, so parameters left here would reach its next query.
  dm_->cdsGet_Data.Params.clear();
}

void DmTeste::Novo(data::TClientDataSet& cds, const std::function<void(data::TClientDataSet&)>& preenche) {
  cds.Append();
  preenche(cds);
  cds.Post();
}

Tabela DmTeste::Linhas(const std::string& sql, TestDatabase* db) {
  auto att = (db ? db : main_)->Open();
  auto tx = att->Start();
  auto st = att->Prepare(*tx, sql);
  st->Open(*tx);
  Tabela r;
  while (st->Fetch()) {
    std::vector<std::string> l;
    // Nulls get a marker of their own, so a test can tell them from empty texts.
    for (size_t i = 0; i < st->ColumnCount(); ++i) l.push_back(st->IsNull(i) ? "<null>" : st->GetText(i));
    r.push_back(l);
  }
  return r;
}

}  // namespace orv::test
