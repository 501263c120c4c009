// The batch form through the session protocol: a long list cut into lots of 99 in account order and
// reported as one series, a refused account listed and left out of its lot, the attendance-sheet routing of
// the institution switch, the re-send of every listed account and the saved version.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>

#include "shell/u_sessao.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/f_tiss.h"
#include "tiss/u_gerador_tiss.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::MensagensDaSessao;
using web::test::TestClient;

class TfrmChamaTissLote : public web::Form {
 public:
  TfrmChamaTissLote() : web::Form("frmChamaTissLote") {
    Add<web::Button>("btnAbre", "TISS")->OnClick = [] {
      Tdm& d = dm();
      d.AbreUnidadeAtual(1);
      frmTISS().Show();
    };
  }
};

class FormTiss : public ::testing::Test {
 protected:
  void SetUp() override {
    b_.Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CGC, CD_MUNICIPIO) "
               "VALUES (1, 'HOSPITAL DEMO', '12.345.678/0002-90', '3199990')");
    b_.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
               "VALUES (1, 'PLANO DEMO', '123456', '4567', '123')");
    b_.Executa("INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE) VALUES (1, 'PREFEITURA')");
    guias_.clear();
    chamadas_.clear();
    RotinasGuiaTiss().consulta = [this](const TVersaoTiss&, TContextoTiss& ctx, TMensagemTiss& m, TGuiasConta&) {
      test::GuiaTeste g;
      g.conta = ctx.contas->FieldByName("CD_CONTA").AsInteger();
      if (cbo_ruim_.count(g.conta)) g.cbo = "123456";
      chamadas_.push_back("consulta " + std::to_string(g.conta));
      test::EscreveGuiaConsultaTeste(m, g);
    };
    RotinasGuiaTiss().sp_sadt = [this](const TVersaoTiss&, TContextoTiss& ctx, TMensagemTiss&, TGuiasConta&) {
      chamadas_.push_back("sadt " + ctx.contas->FieldByName("CD_CONTA").AsString());
    };
  }
  void TearDown() override { RotinasGuiaTiss() = TRotinasGuia{}; }

  void Fichas(int de, int ate) {
    for (int c = de; c <= ate; ++c)
      b_.Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NFICHA) VALUES (" +
                 std::to_string(c) + ", 1, 1, '03/2025', " + std::to_string(c) + ")");
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<TfrmChamaTissLote>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnGerar"); }));
    return c;
  }
  void AbreContas(TestClient& c) {
    c.Change("edMes", "03/2025");
    c.Change("edConvenio", "1");
    c.Click("btnAbrir");
    c.WaitIdle();
  }
  // Waits for the run's closing message ("Arquivos gerados com sucesso!" and its lots).
  static bool EsperaGerados(TestClient& c, std::chrono::seconds limite) {
    return c.WaitFor(
        [&] {
          for (const std::string& m : MensagensDaSessao(c))
            if (m.rfind("Arquivos gerados com sucesso!", 0) == 0) return true;
          return false;
        },
        limite);
  }
  // The lots in CONTAS, each as its accounts' count, in the order of their first account.
  std::vector<std::string> Lotes() {
    return b_.Linhas("SELECT COUNT(*), MIN(CD_CONTA) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL "
                     "GROUP BY LOTE_ENVIO_TISS ORDER BY 2");
  }

  BancosTabelas b_;
  std::vector<std::string> guias_, chamadas_;
  std::set<int> cbo_ruim_;
};

TEST_F(FormTiss, LongListsGoInLotsOf99) {
  Fichas(1, 250);
  auto c = Abre();
  AbreContas(*c);
  c->Click("btnGerar");
  ASSERT_TRUE(EsperaGerados(*c, std::chrono::seconds(120)));
  EXPECT_EQ(Lotes(), (std::vector<std::string>{"99|1", "99|100", "52|199"}));
  const auto lotes = b_.Linhas("SELECT DISTINCT LOTE_ENVIO_TISS FROM CONTAS ORDER BY 1");
  ASSERT_EQ(lotes.size(), 3u);
  const auto m = MensagensDaSessao(*c);
  EXPECT_NE(std::find(m.begin(), m.end(), "Devido a quantidade contas, os lotes serão separados em conjuntos com até 99!"),
            m.end());
  EXPECT_NE(std::find(m.begin(), m.end(),
                      "Arquivos gerados com sucesso!<br><br>Lotes [ " + lotes[0] + ", " + lotes[1] + ", " + lotes[2] +
                          " ]"),
            m.end())
      << m.back();
  // The list comes back without the accounts sent.
  EXPECT_EQ(test::Coluna(*c, [] () -> data::TClientDataSet& { return frmTISS().cdsContas; }, "CD_CONTA"),
            std::vector<std::string>{});
}

// The form's loop as a plain model: each lot the next `limite` accounts not yet tried, in account
// order; a faulty account is tried once, stays listed and unsent.
std::vector<std::vector<int>> LacoSimples(int contas, const std::set<int>& faltosas, int limite) {
  std::vector<std::vector<int>> lotes;
  for (int inicio = 1; inicio <= contas; inicio += limite) {
    std::vector<int> lote;
    for (int conta = inicio; conta <= std::min(contas, inicio + limite - 1); ++conta)
      if (!faltosas.count(conta)) lote.push_back(conta);
    lotes.push_back(lote);
  }
  return lotes;
}

// 250 accounts in lots of 99, and of 49, with an account of the second lot refused by the schema: the
// lots, their numbers (one transaction and one lot number each, none wasted), files and sent marks are
// those of the plain loop; the refused account is listed and unsent, every other account sent.
TEST_F(FormTiss, AFaultyAccountInTheSecondLotLeavesTheLotsOfThePlainLoop) {
  Fichas(1, 250);
  const struct {
    const char* cbLote;
    int limite, faltosa;
  } casos[] = {{"Com até 100 Contas", 99, 150}, {"Com até 50 Contas", 49, 60}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.cbLote);
    b_.Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
    b_.Executa("DELETE FROM PK");
    chamadas_.clear();
    cbo_ruim_ = {caso.faltosa};
    const std::string faltosa = std::to_string(caso.faltosa);
    auto c = Abre();
    c->Change("cbLote", caso.cbLote);
    AbreContas(*c);
    c->Click("btnGerar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmTISS_Erros"); }, std::chrono::seconds(120)));
    EXPECT_NE(c->Prop("dbgErros", "rows").dump().find("\"" + faltosa + "\""), std::string::npos);
    c->Click("btnFechar");
    ASSERT_TRUE(EsperaGerados(*c, std::chrono::seconds(120)));
    const std::vector<std::vector<int>> esperados = LacoSimples(250, {caso.faltosa}, caso.limite);
    const int lotes = static_cast<int>(esperados.size());
    const int ultimo = std::stoi(b_.Linhas("SELECT ID FROM PK WHERE TABELA = 'TISS_LOTE_GUIAS'").at(0));
    const int ultima_transacao = std::stoi(b_.Linhas("SELECT ID FROM PK WHERE TABELA = 'TISS_TRANSACAO'").at(0));
    std::map<std::string, std::vector<std::string>> arquivos;  // file name: its guides
    for (const auto& e : std::filesystem::recursive_directory_iterator(c->session().CacheDir())) {
      if (e.path().extension() != ".XML") continue;
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(test::ReadFile(e.path()).c_str()));
      std::vector<std::string>& guias = arquivos[e.path().filename().string()];
      for (pugi::xpath_node g : doc.select_nodes("//ans:numeroGuiaPrestador")) guias.push_back(g.node().text().get());
    }
    std::map<std::string, std::vector<std::string>> arquivos_esperados;
    std::vector<std::string> marcas;
    std::string mensagem;
    for (size_t k = 0; k < esperados.size(); ++k) {
      const int numero = ultimo - static_cast<int>(esperados.size() - 1 - k);
      mensagem += (k ? ", " : "") + std::to_string(numero);
      std::vector<std::string>& guias =
          arquivos_esperados["TISS_1234567_LOTE_" + std::to_string(numero) + "_CONSULTA.XML"];
      for (int conta : esperados[k]) {
        guias.push_back(std::to_string(conta));
        marcas.push_back(std::to_string(conta) + "|" + std::to_string(numero) + "|S");
      }
    }
    EXPECT_EQ(arquivos, arquivos_esperados);
    EXPECT_EQ(b_.Linhas("SELECT CD_CONTA, LOTE_ENVIO_TISS, IIF(LOTE_ENVIO_TISS_DATA = CURRENT_DATE, 'S', 'N') "
                        "FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL ORDER BY CD_CONTA"),
              marcas);
    EXPECT_EQ(b_.Linhas("SELECT CD_CONTA FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL"), std::vector<std::string>{faltosa});
    EXPECT_EQ(b_.Linhas("SELECT COUNT(DISTINCT LOTE_ENVIO_TISS) FROM CONTAS"),
              std::vector<std::string>{std::to_string(lotes)});
    // One transaction for each lot: a refused lot takes no number.
    EXPECT_EQ(ultimo, std::stoi(b_.Linhas("SELECT MIN(LOTE_ENVIO_TISS) FROM CONTAS").at(0)) + lotes - 1);
    EXPECT_EQ(ultima_transacao, lotes);
    const auto m = MensagensDaSessao(*c);
    EXPECT_NE(std::find(m.begin(), m.end(), "Arquivos gerados com sucesso!<br><br>Lotes [ " + mensagem + " ]"), m.end())
        << m.back();
    std::map<std::string, int> vezes;
    for (const auto& ch : chamadas_) EXPECT_EQ(++vezes[ch], 1) << ch;
    c->WaitFor([&] { return !c->Has("frmTISS_Erros"); });
    EXPECT_EQ(test::Coluna(*c, [] () -> data::TClientDataSet& { return frmTISS().cdsContas; }, "CD_CONTA"),
              std::vector<std::string>{faltosa});
  }
}

// Account 5 refused by the schema is listed and left out of its lot; its 98 lot-mates and the next 51 go
// out. A later run lists it alone and takes no number.
TEST_F(FormTiss, ARefusedAccountIsListedAndItsLotGoesOut) {
  Fichas(1, 150);
  cbo_ruim_ = {5};
  auto c = Abre();
  AbreContas(*c);
  c->Click("btnGerar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmTISS_Erros"); }, std::chrono::seconds(60)));
  EXPECT_NE(c->Text("lbTitulo").find("Contas não enviadas. Corrija as contas abaixo:"), std::string::npos);
  const std::string linhas = c->Prop("dbgErros", "rows").dump();
  EXPECT_NE(linhas.find("profissionalExecutante/CBOS"), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("código fora da tabela da versão 3.04.01"), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("\"5\""), std::string::npos) << linhas;
  c->Click("btnFechar");
  ASSERT_TRUE(EsperaGerados(*c, std::chrono::seconds(60)));
  EXPECT_EQ(Lotes(), (std::vector<std::string>{"98|1", "51|100"}));
  EXPECT_EQ(b_.Linhas("SELECT CD_CONTA FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL"), std::vector<std::string>{"5"});
  // Tried once in the series.
  std::map<std::string, int> vezes;
  for (const auto& ch : chamadas_) EXPECT_EQ(++vezes[ch], 1) << ch;
  c->WaitFor([&] { return !c->Has("frmTISS_Erros"); });
  EXPECT_EQ(test::Coluna(*c, [] () -> data::TClientDataSet& { return frmTISS().cdsContas; }, "CD_CONTA"),
            std::vector<std::string>{"5"});

  const std::vector<std::string> pk = b_.Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA");
  const size_t mensagens = MensagensDaSessao(*c).size();
  c->Click("btnGerar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmTISS_Erros"); }, std::chrono::seconds(60)));
  EXPECT_NE(c->Prop("dbgErros", "rows").dump().find("\"5\""), std::string::npos);
  c->Click("btnFechar");
  c->WaitIdle();
  EXPECT_EQ(b_.Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA"), pk);
  EXPECT_EQ(Lotes(), (std::vector<std::string>{"98|1", "51|100"}));
  for (size_t i = mensagens; i < MensagensDaSessao(*c).size(); ++i)
    EXPECT_EQ(MensagensDaSessao(*c)[i].rfind("Arquivo", 0), std::string::npos) << MensagensDaSessao(*c)[i];
}

TEST_F(FormTiss, TheInstitutionSwitchSendsSheetsAsSadt) {
  Fichas(1, 2);
  b_.Executa("UPDATE DADOSMUNICIPIOS SET FLG_FA_TISS = 'S'");
  auto c = Abre();
  c->Change("cbTiss", "V4.01.00");
  AbreContas(*c);
  c->Click("btnGerar");
  ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(chamadas_, (std::vector<std::string>{"sadt 1", "sadt 2"}));
  EXPECT_EQ(MensagensDaSessao(*c).back(),
            "Contas sem guia, não marcadas como enviadas: 1, 2");
  EXPECT_EQ(Lotes(), std::vector<std::string>{});
}

TEST_F(FormTiss, ResendingClearsEveryListedAccount) {
  Fichas(1, 3);
  b_.Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = 7, LOTE_ENVIO_TISS_DATA = '2025-03-01'");
  auto c = Abre();
  c->Change("cbNaoEnviadas", "false");
  c->Change("edLote", "7");
  AbreContas(*c);
  c->Run([] { frmTISS().ReenviarTodas(); });
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL AND LOTE_ENVIO_TISS_DATA IS NULL"),
            std::vector<std::string>{"3"});
}

// The saved version and lot size come back at show; one outside the table opens V3.04.01; closing
// saves them.
TEST_F(FormTiss, VersionAndLotSizeAreSavedPerUser) {
  b_.Executa("INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'TESTE')");
  struct Caso {
    const char* versao;
    const char* lotes;
    const char* cbTiss;
    const char* cbLote;
  };
  const Caso casos[] = {{"9", "2", "V4.01.00", "Selecionadas"},
                        {"12", "7", "V3.04.01", "Com até 100 Contas"},
                        {"X", "1", "V3.04.01", "Com até 50 Contas"}};
  for (const Caso& caso : casos) {
    b_.Executa("DELETE FROM USUARIO_PREFERENCIA");
    b_.Executa(std::string("INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) VALUES (1, 'GERA_TISS', "
                           "'VERSAO', '") + caso.versao + "')");
    b_.Executa(std::string("INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) VALUES (1, 'GERA_TISS', "
                           "'LOTES', '") + caso.lotes + "')");
    auto c = Abre();
    EXPECT_EQ(c->Text("cbTiss"), caso.cbTiss) << caso.versao;
    EXPECT_EQ(c->Text("cbLote"), caso.cbLote) << caso.lotes;
  }
  auto c = Abre();
  c->Change("cbTiss", "V3.03.01");
  c->Run([] { frmTISS().Close(); });
  EXPECT_EQ(b_.Linhas("SELECT OPCAO, VALOR FROM USUARIO_PREFERENCIA ORDER BY OPCAO"),
            (std::vector<std::string>{"LOTES|1", "VERSAO|3"}));
}

// "Selecionadas" takes every marked row in one run (a click on a row leaves it out); no message passes
// 100 guides, so 119 guides go in lots of 100 and 19.
TEST_F(FormTiss, SelectedRowsGoInOneLot) {
  Fichas(1, 120);
  auto c = Abre();
  c->Change("cbLote", "Selecionadas");
  AbreContas(*c);
  c->Send(c->Id("dbgContas"), "rowclick", "2", {}, {{"f", "CD_CONTA"}});
  c->WaitIdle();
  c->Click("btnGerar");
  ASSERT_TRUE(EsperaGerados(*c, std::chrono::seconds(60)));
  EXPECT_EQ(Lotes(), (std::vector<std::string>{"100|1", "19|102"}));
  const auto m = MensagensDaSessao(*c);
  EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const std::string& t) { return t.rfind("Devido", 0) == 0; }), 0);
  EXPECT_EQ(b_.Linhas("SELECT CD_CONTA FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL"), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace orv
