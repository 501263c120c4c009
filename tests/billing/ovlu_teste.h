// A main and a billing data module over fresh databases, with the messages they show, for the billing
// module's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "billing/u_dm_ovlu.h"
#include "tests/support/test_database.h"

namespace orv::test {

class OvluTeste {
 public:
  // Embedded databases, or the local server's when `servidor` (nullptr then when there is none).
  static std::unique_ptr<OvluTeste> Cria(bool servidor);
  OvluTeste(std::unique_ptr<TestDatabase> principal, std::unique_ptr<TestDatabase> log);

  Tdm& dm() { return *dm_; }
  TdmOvlu& ovlu() { return *ovlu_; }
  std::vector<std::string> mensagens;
  std::vector<TipoMensagem> tipos;  // the kind of each message

  void Executa(const std::string& sql);
  // The rows of `sql` on the main database, each as its columns' texts ("" for null) joined by "|".
  std::vector<std::string> Linhas(const std::string& sql) const;
  // The LOG rows' TABELA, in order.
  std::vector<std::string> TabelasDoLog() const;
  // The rows of `sql` on the log database, as Linhas gives them.
  std::vector<std::string> LinhasDoLog(const std::string& sql) const;
  TestDatabase& principal() { return *principal_; }
  // Opens `cds` with an entity-class text through the shared reader, as the forms do.
  void Abre(data::TClientDataSet& cds, const TClasse_Base& classe, int indice,
            std::vector<data::TParam> params = {});

 private:
  std::unique_ptr<TestDatabase> principal_, log_;
  Configuracao config_;
  TuMM mm_;
  std::unique_ptr<Tdm> dm_;
  std::unique_ptr<TdmOvlu> ovlu_;
};

}  // namespace orv::test
