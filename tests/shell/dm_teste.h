// A main data module on fresh main, log and photo databases, for the tests of its registers,
// patients and checks: each test starts from the rows its suite loads, with an empty change log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/u_dm_principal.h"
#include "tests/support/test_database.h"

namespace orv::test {

using Tabela = std::vector<std::vector<std::string>>;

class DmTeste : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // Runs `limpa`, then `carga` on the main database, empties the log and makes a new module.
  void Prepara(const std::vector<const char*>& limpa, const std::vector<const char*>& carga);
  void Executa(const std::string& sql, TestDatabase* db = nullptr);

  // Opens `cds` through the shared reader, as the forms do.
  void Abre(data::TClientDataSet& cds, const std::string& sql, std::vector<data::TParam> params = {});
  // Appends and posts one row.
  static void Novo(data::TClientDataSet& cds, const std::function<void(data::TClientDataSet&)>& preenche);
  // Every row of `sql` as texts ("<null>" for a null).
  Tabela Linhas(const std::string& sql, TestDatabase* db = nullptr);
  std::string UltimaMensagem() const { return mensagens_.empty() ? "" : mensagens_.back(); }

  static TestDatabase* main_;
  static TestDatabase* log_;
  static TestDatabase* foto_;
  Configuracao config_;
  TuMM mm_;
  std::unique_ptr<Tdm> dm_;
  std::vector<std::string> mensagens_;
};

}  // namespace orv::test
