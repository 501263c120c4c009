// On the local Firebird server (skipped without one): two processes running batches at once never share
// a lot number, and two sessions sending the same accounts leave each account in one lot, the other
// session writing nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "billing/u_hash_tiss.h"
#include "shell/u_dm_principal.h"
#include "tests/billing/ovlu_teste.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A session's data module on a database of the server.
struct SessaoServidor {
  // Reads ServerOptions() without a check, so a session is built only where a server is known to
  // exist: after OvluTeste::Cria succeeded, or in the child it started. config and mm are declared
  // before dm, so they outlive it.
  explicit SessaoServidor(const std::string& banco) {
    const auto servidor = test::ServerOptions();
    config.banco = banco;
    config.usuario = servidor->user;
    config.senha = servidor->password;
    config.espera_bloqueio = 5;
    mm.US_LOGIN = "ADMIN";
    dm = std::make_unique<Tdm>(mm, config);
  }
  Configuracao config;
  TuMM mm;
  std::unique_ptr<Tdm> dm;
  data::TClientDataSet contas{"cdsContas"}, procr{"cdsProcR"}, honorarios{"cdsHonorarios"};

  // Lists unit 1, insurer 1, 03/2025, the values Fixture inserts; nullopt lists the whole month.
  // SqlContasTiss fills params, so it must run before they are handed to cdsGet_Data.
  void Lista(std::optional<int> conta) {
    TFiltroContasTiss f;
    f.unidade = 1;
    f.convenio = 1;
    f.apresentacao = "03/2025";
    f.conta = conta;
    std::vector<data::TParam> params;
    dm->cdsGet_Data.CommandText = SqlContasTiss(f, params);
    dm->cdsGet_Data.Params = params;
    dm->OpenSetDataTo(dm->cdsGet_Data, contas);
    dm->cdsGet_Data.Params.clear();
  }
  TResultadoTiss Gera(const fs::path& pasta) {
    TVersaoTiss v = *VersaoTissPorTexto("4.01.00");
    // The braces copy step 2 before the assignment replaces the vector it is read from, leaving a
    // single step to run.
    v.passos = {v.passos[2]};
    TContextoTiss ctx;
    ctx.dm = dm.get();
    ctx.calcula_hash = [](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); };
    ctx.contas = &contas;
    ctx.procr = &procr;
    ctx.honorarios = &honorarios;
    ctx.pasta = pasta;
    TRotinasGuia r;
    // A stand-alone guide routine: it writes a test guide carrying the current row's account
    // number, so the batch needs no launches or attendance sheets in the database.
    r.consulta = [](const TVersaoTiss&, TContextoTiss& c, TMensagemTiss& m, TGuiasConta&) {
      test::GuiaTeste g;
      g.conta = c.contas->FieldByName("CD_CONTA").AsInteger();
      test::EscreveGuiaConsultaTeste(m, g);
    };
    return GeraTiss(v, ctx, r);
  }
};

// Accounts are numbered 1 to contas and get no lot, so they start out unsent.
void Fixture(test::OvluTeste& t, int contas) {
  t.Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CGC, CD_MUNICIPIO) "
            "VALUES (1, 'HOSPITAL DEMO', '12.345.678/0002-90', '3199990')");
  t.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
            "VALUES (1, 'PLANO DEMO', '123456', '4567', '123')");
  for (int c = 1; c <= contas; ++c)
    t.Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NFICHA) VALUES (" +
              std::to_string(c) + ", 1, 1, '03/2025', " + std::to_string(c) + ")");
}

// The child: ORV_TISS_FILHO = "<database>|<folder>|<first account>"; 20 batches of one account each,
// each lot printed.
TEST(ServidorTiss, Filho) {
  // Without the variable this is an ordinary run of the suite, and the test skips.
  const char* env = std::getenv("ORV_TISS_FILHO");
  if (!env) GTEST_SKIP() << "run by ServidorTiss.TwoProcessesNeverShareALotNumber";
  const std::string arg = env;
  // For "db|/tmp/a|21", a is 2 and b is 9: the folder is the 6 characters from 3, and the accounts
  // are 21 to 40.
  const size_t a = arg.find('|'), b = arg.find('|', a + 1);
  SessaoServidor s(arg.substr(0, a));
  const int primeira = std::stoi(arg.substr(b + 1));
  for (int i = 0; i < 20; ++i) {
    s.Lista(primeira + i);
    const TResultadoTiss r = s.Gera(arg.substr(a + 1, b - a - 1));
    // ASSERT ends the test here, before lotes[0] is read from an empty result.
    ASSERT_EQ(r.lotes.size(), 1u) << r.erro;
    std::printf("LOTE %d\n", r.lotes[0].lotes[0]);
    // stdout is a pipe here and would be held in a buffer; the flush sends each lot to the parent
    // at once.
    std::fflush(stdout);
  }
}

TEST(ServidorTiss, TwoProcessesNeverShareALotNumber) {
  auto t = test::OvluTeste::Cria(true);
  if (!t) GTEST_SKIP() << "no local Firebird server (ORVALUNE_FB_SERVER)";
  Fixture(*t, 40);
  test::TempDir p1, p2;
  const std::string banco = t->principal().options().location;
  test::UnshardChildren();
  // The quotes keep the shell from taking the '|' separators as pipes. The link is read here, in
  // the parent, so the child runs this same test binary; 2>&1 brings its failure messages into
  // saida.
  auto inicia = [&](const fs::path& pasta, int primeira) {
    const std::string cmd = "ORV_TISS_FILHO='" + banco + "|" + pasta.string() + "|" + std::to_string(primeira) +
                            "' '" + fs::read_symlink("/proc/self/exe").string() +
                            "' --gtest_filter=ServidorTiss.Filho 2>&1";
    return popen(cmd.c_str(), "r");
  };
  FILE* f1 = inicia(p1.path(), 1);
  // Accounts 1 to 20 go to one child and 21 to 40 to the other, so they compete for lot numbers,
  // not for accounts. Both are started before either is read.
  FILE* f2 = inicia(p2.path(), 21);
  std::vector<int> lotes;
  std::string saida;
  for (FILE* f : {f1, f2}) {
    char linha[512];
    while (std::fgets(linha, sizeof linha, f)) {
      saida += linha;
      int n = 0;
      // Lines printed by the test framework don't match and stay only in saida.
      if (std::sscanf(linha, "LOTE %d", &n) == 1) lotes.push_back(n);
    }
    EXPECT_EQ(pclose(f), 0) << saida;
  }
  // A child that skipped would also exit with 0; this count is what catches it.
  ASSERT_EQ(lotes.size(), 40u) << saida;
  EXPECT_EQ(std::set<int>(lotes.begin(), lotes.end()).size(), 40u) << "a lot number shared";
  EXPECT_EQ(t->Linhas("SELECT COUNT(DISTINCT LOTE_ENVIO_TISS) FROM CONTAS"), std::vector<std::string>{"40"});
  std::set<std::string> nomes;
  for (const fs::path& p : {p1.path(), p2.path()})
    for (const auto& e : fs::directory_iterator(p)) nomes.insert(e.path().filename().string());
  // Both folders feed one set, so a file name used in each of them would count once.
  EXPECT_EQ(nomes.size(), 40u);
}

TEST(ServidorTiss, TwoSessionsSendingTheSameAccounts) {
  auto t = test::OvluTeste::Cria(true);
  if (!t) GTEST_SKIP() << "no local Firebird server (ORVALUNE_FB_SERVER)";
  Fixture(*t, 5);
  const std::string banco = t->principal().options().location;
  SessaoServidor a(banco), b(banco);
  // Both lists are read before either session generates, so both hold the same five accounts as
  // unsent.
  a.Lista(std::nullopt);
  b.Lista(std::nullopt);
  test::TempDir pa, pb;
  TResultadoTiss ra, rb;
  std::thread ta([&] { ra = a.Gera(pa.path()); });
  std::thread tb([&] { rb = b.Gera(pb.path()); });
  ta.join();
  tb.join();
  // One lot in total: neither two winners nor two losers pass.
  ASSERT_EQ(ra.lotes.size() + rb.lotes.size(), 1u) << ra.erro << " / " << rb.erro;
  const TResultadoTiss& vencedor = ra.lotes.empty() ? rb : ra;
  const TResultadoTiss& perdedor = ra.lotes.empty() ? ra : rb;
  const fs::path& pasta_perdedor = ra.lotes.empty() ? pa.path() : pb.path();
  EXPECT_NE(perdedor.erro.find("foi marcada por outra sessão durante a geração; o lote não foi gravado."),
            std::string::npos)
      << perdedor.erro;
  EXPECT_TRUE(fs::is_empty(pasta_perdedor));
  // DISTINCT also returns a row for NULL, so an account left without a lot would fail this too.
  EXPECT_EQ(t->Linhas("SELECT DISTINCT LOTE_ENVIO_TISS FROM CONTAS"),
            std::vector<std::string>{std::to_string(vencedor.lotes[0].lotes[0])});
}

}  // namespace
}  // namespace orv
