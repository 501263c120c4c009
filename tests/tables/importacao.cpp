/*
 * Answers an import form's confirmation and gives the tests direct access to the database. Each
 * database helper opens its own attachment and transaction, so it sees only what an import has
 * committed.
 */
#include "tests/tables/importacao.h"

namespace orv::test {

bool ClicaEConfirma(web::test::TestClient& c, const std::string& botao) {
  c.Click(botao);
  if (!c.WaitFor([&] { return c.Has("btnSim"); })) return false;
  c.Click("btnSim");
  // The question's closing does not mean the import is over, so idleness is awaited too.
  return c.WaitFor([&] { return !c.Has("btnSim"); }) && c.WaitIdle();
}

std::vector<std::vector<std::string>> Linhas(const TestDatabase& banco, const std::string& sql) {
  auto att = banco.Open();
  auto tx = att->Start();
  auto st = att->Prepare(*tx, sql);
  st->Open(*tx);
  std::vector<std::vector<std::string>> out;
  while (st->Fetch()) {
    std::vector<std::string> linha;
    for (size_t i = 0; i < st->ColumnCount(); ++i) linha.push_back(st->IsNull(i) ? "" : st->GetText(i));
    out.push_back(std::move(linha));
  }
  return out;
}

std::string Valor(const TestDatabase& banco, const std::string& sql) {
  auto linhas = Linhas(banco, sql);
  // No row gives the same "" as a null.
  return linhas.empty() || linhas[0].empty() ? "" : linhas[0][0];
}

void Executa(const TestDatabase& banco, const std::vector<std::string>& sqls) {
  auto att = banco.Open();
  auto tx = att->Start();
  for (const std::string& sql : sqls) att->Execute(*tx, sql);
  tx->Commit();
}

}  // namespace orv::test
