// Sessions for the register and lookup tests: a host form whose buttons open the registers and the
// lookups (the CID lookup with the procedure typed in edProc, the procedure register for the one
// procedure "TABLE|CODE" or the one insurer typed there), on databases made fresh for the suite.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/form.h"
#include "platform/data/dataset.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

namespace orv::test {

class BancosTabelas {
 public:
  // With `demo`, the main database holds the demo data.
  explicit BancosTabelas(bool demo = false);
  void Executa(const std::string& sql);
  std::vector<std::string> Linhas(const std::string& sql, bool log = false) const;
  const TestDatabase& Principal() const { return principal_; }
  const TestDatabase& BancoLog() const { return log_; }
  // A client of a session of user `usuario` (US_CODIGO) showing the host form, or the form `principal` makes.
  std::unique_ptr<web::test::TestClient> Abre(const std::string& usuario = "1",
                                              std::function<std::unique_ptr<web::Form>()> principal = {});

 private:
  TestDatabase principal_;
  TestDatabase log_{schema::DatabaseKind::Log};
};

// The message boxes' texts shown so far.
std::vector<std::string> MensagensDaSessao(web::test::TestClient& c);
// The last of them; "" when none was shown.
std::string UltimaMensagemDaSessao(web::test::TestClient& c);
// The values of `campo` ("A|B" for several fields) of each row of the dataset `lista` gives on the session's
// worker, in the dataset's order; the cursor stays where it was.
std::vector<std::string> Coluna(web::test::TestClient& c, const std::function<data::TClientDataSet&()>& lista,
                                const std::string& campos);
// The visible columns of the grid `grade` as the client saw them, "title=field" each.
std::vector<std::string> ColunasGrade(web::test::TestClient& c, const std::string& grade);
// Marks rows of the grid `grade` by record number with Ctrl+click; the last one clicked holds the cursor.
void MarcaLinhas(web::test::TestClient& c, const std::string& grade, std::initializer_list<int> linhas);
// Clicks `botao` with the edits' texts typed first.
void Clica(web::test::TestClient& c, const std::string& botao,
           const std::vector<std::pair<std::string, std::string>>& campos = {});

}  // namespace orv::test
