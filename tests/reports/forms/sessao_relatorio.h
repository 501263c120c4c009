// A report form of the pattern driven over the session protocol, on fresh databases a suite fills: opened
// by its definition's class name, its checks' messages, its PDF's text and its unit grid's ticks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "shell/u_sessao.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv::test {

using web::test::TestClient;

class FormRelatorio : public ::testing::Test {
 protected:
  // Fresh main (with the demo rows) and log databases, `fixture` run on the main one.
  template <size_t N>
  static void CriaBancos(const char* const (&fixture)[N]) {
    CriaBancos(false, [&](db::Attachment& att, db::Transaction& tx) {
      for (const char* sql : fixture) att.Execute(tx, sql);
    });
  }
  // Fresh main (with the demo rows, and the billing demo's where `faturamento`) and log databases;
  // `preenche` adds the suite's rows to the main one in one transaction.
  static void CriaBancos(bool faturamento, const std::function<void(db::Attachment&, db::Transaction&)>& preenche) {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    if (faturamento)
      for (const auto& [nome, texto] : schema::BillingDemoScripts()) schema::ApplyScript(*att, texto);
    auto tx = att->Start();
    preenche(*att, *tx);
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    c_->Run([&] {
      form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm());
      dm().AbreUnidadeAtual(1);
    });
  }
  void Abre(const char* classe, const std::string& nome) {
    c_->Run([&, classe] {
      form_->Acao = [this, classe] {
        TfrmRel_Padrao f(DefinicaoRelatorio(classe));
        aberto_ = &f;
        f.ShowModal();
        aberto_ = nullptr;
        return std::string("fechado");
      };
    });
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(nome); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  std::string Ultima() { return test::UltimaMensagem(*c_); }
  size_t NumMensagens() { return test::Mensagens(*c_).size(); }
  void Competencia(const std::string& edit, const std::string& texto) {
    c_->Change(edit, texto);
    c_->Send(c_->Id(edit), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // "Imprimir": the text of the PDF shown, or "" when none was (a message instead).
  std::string Imprime() {
    const size_t antes = NumMensagens();
    c_->Click("btnImprimir");
    if (!c_->WaitFor([&] { return c_->Has("btnSair") || NumMensagens() > antes; })) return "";
    if (!c_->Has("btnSair")) {
      c_->WaitIdle();
      return "";
    }
    const std::string texto = report::test::PdfText(UltimoPdf());
    c_->Click("btnSair");
    c_->WaitFor([&] { return !c_->Has("btnSair"); });
    c_->WaitIdle();
    return texto;
  }
  std::filesystem::path UltimoPdf() {
    std::filesystem::path pdf;
    auto t = std::filesystem::file_time_type::min();
    for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
      if (e.path().extension() == ".pdf" && e.last_write_time() >= t) pdf = e.path(), t = e.last_write_time();
    return pdf;
  }
  // Clicks the tick cell of the grid's row `linha` (from 1).
  void ClicaMarca(int linha) {
    c_->Send(c_->Id("dbgUnidades"), "rowclick", std::to_string(linha), {}, {{"f", "IMG_CHK"}});
    ASSERT_TRUE(c_->WaitIdle());
  }
  std::vector<std::string> Marcas() {
    std::vector<std::string> m;
    c_->Run([&] {
      data::TClientDataSet& u = aberto_->cdsUni;
      if (!u.Active()) return;
      for (u.First(); !u.Eof(); u.Next()) m.push_back(u.FieldByName("CD_UNIDADE").AsString() + u.FieldByName("CHK").AsString());
    });
    return m;
  }

  static inline test::TestDatabase* main_ = nullptr;
  static inline test::TestDatabase* log_ = nullptr;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  TfrmTesteBusca* form_ = nullptr;
  TfrmRel_Padrao* aberto_ = nullptr;
};

}  // namespace orv::test
