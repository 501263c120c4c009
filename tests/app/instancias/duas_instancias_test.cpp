// Two `orvalune serve` processes on one Firebird server, as a municipality runs them behind its proxy:
// each with a settings file and cache folder of its own, the databases shared. Clerks of both save new
// insurer accounts with their launches at once through the sockets; every key is handed out once and
// every row is there once. Two clerks changing the same account: the second one is told in Portuguese
// and the first one's save stays. Clerks of two instances whose menu has the patient register save new
// patients at once: each gets a number and a chart number of his own. Skipped without ORVALUNE_FB_SERVER.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <thread>

#include "shell/u_admissao.h"
#include "shell/u_configuracao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

extern char** environ;

namespace orv {
namespace {

namespace fs = std::filesystem;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

constexpr auto kEspera = std::chrono::seconds(30);

// One `orvalune serve` with its own settings file and folder (its cache below it), the databases on the
// server; the port is the one it prints.
class Instancia {
 public:
  Instancia(const test::TestDatabase& principal, const test::TestDatabase& log, const test::TestDatabase& fotos,
            const std::string& programa = Programa("ORV_PROGRAM")) {
    const db::ConnectOptions servidor = *test::ServerOptions();
    config_.arquivo = pasta_.path() / "orvalune.ini";
    config_.pasta = pasta_.path();
    config_.banco = principal.options().location;
    config_.banco_log = log.options().location;
    config_.banco_fotos = fotos.options().location;
    config_.usuario = config_.usuario_log = servidor.user;
    config_.senha = config_.senha_log = servidor.password;
    config_.espera_bloqueio = 5;
    config_.endereco = "127.0.0.1:0";
    config_.Gravar();

    int saida[2];
    if (::pipe(saida) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, saida[0]);
    std::vector<std::string> ambiente = {"ORVALUNE_CONFIG=" + config_.arquivo.string()};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("ORVALUNE_CONFIG=", 0) != 0) ambiente.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : ambiente) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string caminho = programa, comando = "serve";
    char* argv[] = {caminho.data(), comando.data(), nullptr};
    const int erro = posix_spawn(&pid_, programa.c_str(), &acoes, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    ::close(saida[1]);
    if (erro != 0) {
      ::close(saida[0]);
      throw std::runtime_error("não foi possível iniciar " + programa);
    }
    saida_ = ::fdopen(saida[0], "r");
    char linha[512];
    static const std::regex pronto(R"(atendendo em [^\s:]+:(\d+))");
    std::cmatch m;
    while (std::fgets(linha, sizeof linha, saida_))
      if (std::regex_search(linha, m, pronto)) {
        porta_ = static_cast<unsigned short>(std::stoi(m[1]));
        break;
      }
    if (!porta_) throw std::runtime_error("orvalune serve não atendeu");
  }
  ~Instancia() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    if (saida_) std::fclose(saida_);
  }
  // The program named by the environment variable `variavel`.
  static std::string Programa(const char* variavel) {
    const char* p = std::getenv(variavel);
    return p ? p : "";
  }
  // A clerk's tab opened from the launcher's address for user `usuario`.
  std::unique_ptr<TestClient> Abre(int usuario) const {
    return TestClient::Remoto(porta_, "?user=" + ParametroUsuario(config_, usuario));
  }
  const fs::path& Cache() const { return pasta_.path(); }

 private:
  test::TempDir pasta_{"orv-instancia"};
  Configuracao config_;
  pid_t pid_ = 0;
  FILE* saida_ = nullptr;
  unsigned short porta_ = 0;
};

// The nodes of the mirror by name, for a failing test's message.
std::string Nomes(TestClient& c) {
  std::string out;
  for (const auto& op : c.Ops()) {
    if (op["op"] != "form" && op["op"] != "new") continue;
    std::function<void(const nlohmann::json&)> anda = [&](const nlohmann::json& w) {
      out += w["p"].value("n", "") + "(" + w["k"].get<std::string>() + ") ";
      if (w.contains("c"))
        for (const auto& c : w["c"]) anda(c);
    };
    anda(op["w"]);
  }
  return out;
}

// The databases of both instances on the server: the main one with the billing demo and `balconistas`
// clerks 11, 12..., with the demo administrator's profile and working in both units; with `fichas`, an
// attendance sheet of its own for each of them, of the demo's first insurer patient, with the demo sheet's
// consultation and blood count.
struct Bancos {
  static std::unique_ptr<Bancos> Cria(int balconistas, bool fichas = true) {
    auto b = std::make_unique<Bancos>();
    b->principal = test::TestDatabase::OnServer(schema::DatabaseKind::Main, true, true);
    if (!b->principal) return nullptr;
    b->log = test::TestDatabase::OnServer(schema::DatabaseKind::Log);
    b->fotos = test::TestDatabase::OnServer(schema::DatabaseKind::Photo);
    auto att = b->principal->Open();
    auto tx = att->Start();
    for (int f = 1; f <= balconistas; ++f) {
      const std::string n = std::to_string(10 + f);
      att->ExecuteImmediate(*tx, "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, DE_CARGO, FLG_PERFIL, CD_PERFIL) "
                                 "VALUES (" + n + ", 'BALCONISTA " + n + "', 'Balconista " + n + "', 'DEMO', 'Faturista', 'N', 2)");
      for (const char* unidade : {"1", "2"})
        att->ExecuteImmediate(*tx, "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (" + n + ", " + unidade + ")");
      if (!fichas) continue;
      att->ExecuteImmediate(*tx,
          "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_TIPO_ATEND, "
          "CD_CARATER_ATEND, CD_ESPEC, CD_MEDICO, CD_CONVENIO) SELECT CD_UNIDADE, " + n + ", NMATRICULA, DATA, HORA, "
          "IDADE, CD_TIPO_ATEND, CD_CARATER_ATEND, CD_ESPEC, CD_MEDICO, CD_CONVENIO FROM FICHAATENDIMENTO "
          "WHERE CD_UNIDADE = 1 AND NFICHA = 1");
      att->ExecuteImmediate(*tx,
          "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_CID) SELECT CD_UNIDADE, " + n +
          ", CODIGO + " + std::to_string(100 * f) + ", CD_PROCED, CD_CID FROM PROCEDFICHA WHERE CD_UNIDADE = 1 AND NFICHA = 1");
    }
    tx->Commit();
    return b;
  }
  Linhas Le(const std::string& sql) const { return test::LinhasDe(*principal, sql); }
  Linhas LeLog(const std::string& sql) const { return test::LinhasDe(*log, sql); }
  void Executa(const std::string& sql) const {
    auto att = principal->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, sql);
    tx->Commit();
  }
  std::unique_ptr<test::TestDatabase> principal, log, fotos;
};

// An entry of the top menu by its position, and a control of the form it shows.
struct EntradaMenu {
  const char* item;
  const char* controle;
};
constexpr EntradaMenu kLancarConta{"3.0", "dbgLista"};  // "04. Convênios" > "04.01. Lançar Conta"
constexpr EntradaMenu kPacientes{"0.0", "btnNovo"};     // the patient register of ORV_CADASTRO's instances

// A clerk in a tab of an instance: admitted, working in the unit of row `unidade` of the chooser (1 the
// hospital), with the form of the menu's `entrada` open.
class Balconista {
 public:
  Balconista(const Instancia& instancia, int usuario, EntradaMenu entrada = kLancarConta, int unidade = 1)
      : c_(instancia.Abre(usuario)) {
    Espera([&] { return c_->Has("dbgUnidades"); }, "the unit chooser");
    c_->Send(c_->Id("dbgUnidades"), "rowclick", std::to_string(unidade));
    c_->Click("btnOk");
    Espera([&] { return !c_->Has("dbgUnidades"); }, "the main form");
    c_->Send(c_->Id("pmnTopo"), "item", entrada.item);
    Espera([&] { return Mostra(entrada.controle); }, entrada.controle);
  }

  // Opens the account of the summary's row of kind `tipo` and number `codigo`.
  void AbreConta(const std::string& tipo, const std::string& codigo) {
    c_->Click("btnPesquisa");
    int linha = 0;
    Espera([&] {
      for (const auto& r : c_->Prop("dbgLista", "rows"))
        if (r["c"][1] == tipo && r["c"][2] == codigo) linha = r["r"].get<int>();
      return linha > 0;
    }, "the row " + tipo + " " + codigo);
    c_->Send(c_->Id("dbgLista"), "rowclick", std::to_string(linha));
    c_->Click("btnAbrir");
    Espera([&] { return c_->Has("btnSalvar"); }, "the account form");
    c_->WaitIdle();
  }
  void Digita(const std::string& caixa, const std::string& valor) {
    Espera([&] { return c_->Has(caixa); }, caixa);
    c_->Change(caixa, valor);
    c_->Send(c_->Id(caixa), "exit");
    c_->WaitIdle();
  }
  void Clica(const std::string& botao) {
    Espera([&] { return c_->Has(botao); }, botao);
    c_->Click(botao);
  }
  // From the patient search, a new patient with the fields the record's save asks for.
  void NovoPaciente(const std::string& nome, const std::string& sexo, const std::string& nascimento,
                    const std::string& mae) {
    Clica("btnNovo");
    Digita("dbeNOME", nome);
    Digita("dbcSEXO", sexo);
    Digita("dbeDATANASCIMENTO", nascimento);
    Digita("dbeMAE", mae);
  }
  // Saves the open account without printing its mirror; returns what Salva returns.
  std::string SalvaConta() {
    c_->Change("cxImprimir", "false");
    c_->WaitIdle();
    return Salva();
  }
  // Saves and returns the text of the message box the save shows, which is then closed.
  std::string Salva() {
    const size_t antes = test::Mensagens(*c_).size();
    Clica("btnSalvar");
    Espera([&] { return test::Mensagens(*c_).size() > antes; }, "the save's message");
    const std::string texto = test::UltimaMensagem(*c_);
    Clica("btnOK");
    c_->WaitIdle();
    return texto;
  }
  TestClient& c() { return *c_; }

 private:
  bool Mostra(const std::string& controle) { return c_->Has(controle) && c_->Prop(controle, "hidden") != true; }
  void Espera(const std::function<bool()>& pred, const std::string& o_que) {
    if (!c_->WaitFor(pred, kEspera)) throw std::runtime_error("não apareceu: " + o_que + "\n" + Nomes(*c_));
  }
  std::unique_ptr<TestClient> c_;
};

// Each clerk's `salva` at once, each in a thread of his own: the texts of their messages (or failures).
std::vector<std::string> SalvamJuntos(const std::vector<std::unique_ptr<Balconista>>& balconistas,
                                      std::string (Balconista::*salva)()) {
  std::vector<std::string> respostas(balconistas.size());
  std::vector<std::thread> salvando;
  for (size_t i = 0; i < balconistas.size(); ++i)
    salvando.emplace_back([&, i] {
      try {
        respostas[i] = (balconistas[i].get()->*salva)();
      } catch (const std::exception& e) {
        respostas[i] = e.what();
      }
    });
  for (auto& t : salvando) t.join();
  return respostas;
}

// Two clerks of each instance open a new account on a sheet of their own and type its header; then they
// all save at once. Every account number is handed out once, every account and
// launch is there once.
void SalvaContasNovas() {
  constexpr int kPorInstancia = 2;
  auto bancos = Bancos::Cria(2 * kPorInstancia);
  if (!bancos) GTEST_SKIP() << "no local Firebird server (ORVALUNE_FB_SERVER)";
  Instancia um(*bancos->principal, *bancos->log, *bancos->fotos), dois(*bancos->principal, *bancos->log, *bancos->fotos);
  std::vector<std::unique_ptr<Balconista>> balconistas;
  for (int i = 0; i < 2 * kPorInstancia; ++i) balconistas.push_back(std::make_unique<Balconista>(i % 2 ? dois : um, 11 + i));
  for (int i = 0; i < 2 * kPorInstancia; ++i) {
    Balconista& b = *balconistas[i];
    b.AbreConta("FA", std::to_string(11 + i));
    b.Digita("dbeAPRESENTACAO_AMB", "12/2026");
    b.Digita("dbeCD_TISS_TIPO_SAIDA_AMB", "5");
  }
  // Each instance keeps its sessions' folders in its own cache.
  for (const Instancia* i : {&um, &dois}) {
    size_t sessoes = 0;
    for (const auto& e : fs::directory_iterator(i->Cache() / "cache")) sessoes += e.is_directory();
    EXPECT_EQ(sessoes, static_cast<size_t>(kPorInstancia));
  }
  const std::vector<std::string> respostas = SalvamJuntos(balconistas, &Balconista::SalvaConta);

  static const std::regex salva_ok(R"(Conta  (\d+)  salva com sucesso!)");
  std::set<std::string> numeros;
  for (const std::string& r : respostas) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r, m, salva_ok)) << r;
    numeros.insert(m[1]);
  }
  EXPECT_EQ(numeros.size(), balconistas.size()) << "an account number handed out twice";
  std::string lista;
  for (const std::string& n : numeros) lista += (lista.empty() ? "" : ", ") + n;
  const std::string n = std::to_string(balconistas.size());
  EXPECT_EQ(bancos->Le("SELECT COUNT(*), COUNT(DISTINCT NFICHA) FROM CONTAS WHERE CD_CONTA IN (" + lista + ")"),
            Linhas{n + "|" + n});
  EXPECT_EQ(bancos->Le("SELECT NFICHA FROM CONTAS WHERE NFICHA > 10 GROUP BY NFICHA HAVING COUNT(*) <> 1"), Linhas{});
  // Each account with the sheet's two lines, each launched once.
  EXPECT_EQ(bancos->Le("SELECT CD_CONTA FROM CONTAS_LANCTOS WHERE CD_CONTA IN (" + lista + ") "
                       "GROUP BY CD_CONTA HAVING COUNT(*) <> 2 OR COUNT(DISTINCT ID_PROCED) <> 2"),
            Linhas{});
  EXPECT_EQ(bancos->Le("SELECT COUNT(*) FROM CONTAS_LANCTOS WHERE CD_CONTA IN (" + lista + ")"),
            Linhas{std::to_string(2 * balconistas.size())});
  EXPECT_EQ(bancos->Le("SELECT COUNT(*) FROM CONTAS"), Linhas{std::to_string(balconistas.size() + 1)});
}

TEST(DuasInstancias, ClerksOfBothSavingNewAccountsAtOnceGetNumbersOfTheirOwn) { SalvaContasNovas(); }

// Three clerks of each of two instances with the patient register, in both units, each type a new patient
// from the patient search; then they all save at once. Each patient is there once with a number of his own
// and a chart row in his clerk's unit, its number given at the save from that unit's counter, none twice in
// a unit; the change log has each chart row's entry once.
TEST(DuasInstancias, ClerksOfBothSavingNewPatientsAtOnceGetNumbersOfTheirOwn) {
  struct Novo {
    const char* nome;
    const char* sexo;
    const char* nascimento;
    const char* mae;
  };
  // Names and mothers unlike each other's and the demo patients', so that no duplicate check stops a save.
  const Novo novos[] = {
      {"ADALGISA PEREIRA NUNES", "F", "14/02/1971", "GERTRUDES PEREIRA NUNES"},
      {"BALTAZAR SOUTO VIANA", "M", "03/09/1988", "HORTENCIA SOUTO VIANA"},
      {"CLOTILDE ARAGAO BRITO", "F", "27/06/1994", "IRACEMA ARAGAO BRITO"},
      {"DEOCLECIO FARIA LEME", "M", "11/12/1965", "JOVELINA FARIA LEME"},
      {"EUFRASIA TAVARES MOTA", "F", "30/01/2002", "LEOPOLDINA TAVARES MOTA"},
      {"FORTUNATO QUEIROZ BASTOS", "M", "19/08/1979", "MERCEDES QUEIROZ BASTOS"},
  };
  const size_t n = std::size(novos);
  // Clerks 0 and 1 in the hospital, 2 and 3 in the health centre, 4 and 5 in the hospital again.
  auto unidade = [](size_t i) { return static_cast<int>(1 + (i / 2) % 2); };
  auto bancos = Bancos::Cria(static_cast<int>(n), false);
  if (!bancos) GTEST_SKIP() << "no local Firebird server (ORVALUNE_FB_SERVER)";
  bancos->Executa("UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = 'S'");
  // The demo's own patients and chart rows, before the clerks save.
  const int pacientes = std::stoi(bancos->Le("SELECT COUNT(*) FROM CADSOCIAL")[0]);
  const int prontuarios = std::stoi(bancos->Le("SELECT COUNT(*) FROM CADSOCIAL_CADUNI")[0]);
  const std::string cadastro = Instancia::Programa("ORV_CADASTRO");
  Instancia um(*bancos->principal, *bancos->log, *bancos->fotos, cadastro),
      dois(*bancos->principal, *bancos->log, *bancos->fotos, cadastro);
  std::vector<std::unique_ptr<Balconista>> balconistas;
  for (size_t i = 0; i < n; ++i) {
    balconistas.push_back(
        std::make_unique<Balconista>(i % 2 ? dois : um, static_cast<int>(11 + i), kPacientes, unidade(i)));
    balconistas.back()->NovoPaciente(novos[i].nome, novos[i].sexo, novos[i].nascimento, novos[i].mae);
  }
  const std::vector<std::string> respostas = SalvamJuntos(balconistas, &Balconista::Salva);
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(respostas[i], "Registro salvo com sucesso!") << novos[i].nome;

  std::string nomes;
  Linhas esperados;
  for (size_t i = 0; i < n; ++i) {
    nomes += std::string(nomes.empty() ? "" : ", ") + "'" + novos[i].nome + "'";
    const std::string u = std::to_string(unidade(i));
    esperados.push_back(std::string(novos[i].nome) + "|" + u + "|" + u);
  }
  std::sort(esperados.begin(), esperados.end());
  const std::string dos_novos = "SELECT NMATRICULA FROM CADSOCIAL WHERE NOME IN (" + nomes + ")";
  // Each patient once, of his clerk's unit, with one chart row there.
  EXPECT_EQ(bancos->Le("SELECT P.NOME, P.CD_UNIDADE_ORIGEM, U.CD_UNIDADE FROM CADSOCIAL P "
                       "JOIN CADSOCIAL_CADUNI U ON U.NMATRICULA = P.NMATRICULA WHERE P.NOME IN (" + nomes + ") "
                       "ORDER BY P.NOME"),
            esperados);
  // The number is the table's key: one handed out twice would have failed a save.
  EXPECT_EQ(bancos->Le("SELECT COUNT(*) FROM CADSOCIAL"), Linhas{std::to_string(pacientes + n)});
  // A chart number for each, none given twice in a unit (the demo's own included).
  EXPECT_EQ(bancos->Le("SELECT COUNT(*) FROM CADSOCIAL_CADUNI WHERE USOMUN > '' AND NMATRICULA IN (" + dos_novos + ")"),
            Linhas{std::to_string(n)});
  EXPECT_EQ(bancos->Le("SELECT CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI GROUP BY CD_UNIDADE, USOMUN "
                       "HAVING COUNT(*) <> 1"),
            Linhas{});
  EXPECT_EQ(bancos->Le("SELECT COUNT(*) FROM CADSOCIAL_CADUNI"), Linhas{std::to_string(prontuarios + n)});
  // The log's insert entry of each chart row, once, naming the patient's saved number (a patient's own
  // row is logged when it changes, not when it is made).
  Linhas matriculas = bancos->Le(dos_novos);
  std::sort(matriculas.begin(), matriculas.end());
  static const std::regex chave(R"(New PK: NMATRICULA=(\d+))");
  Linhas registrados;
  for (const std::string& texto :
       bancos->LeLog("SELECT LOG FROM LOG WHERE ACAO = 'INCLUIU' AND TABELA = 'CADSOCIAL_CADUNI'")) {
    std::smatch m;
    registrados.push_back(std::regex_search(texto, m, chave) ? m[1].str() : texto);
  }
  std::sort(registrados.begin(), registrados.end());
  EXPECT_EQ(registrados, matriculas);
}

// Clerks of two units that file under the first, their chart counters equal, type new patients in both
// instances and save at once, with the chart numbers drawn at the save ("S") and for new patients ("I"):
// every save succeeds, each patient has a chart row in the register unit and no number is there twice.
TEST(DuasInstancias, UnitsFilingUnderOneNeverGiveOneChartNumberTwice) {
  const char* const nomes[] = {"ANACLETO", "BENEDITA", "CORNELIO", "DORALICE"};
  for (const char* modo : {"S", "I"}) {
    auto bancos = Bancos::Cria(static_cast<int>(std::size(nomes)), false);
    if (!bancos) GTEST_SKIP() << "no local Firebird server (ORVALUNE_FB_SERVER)";
    bancos->Executa(std::string("UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = '") + modo + "'");
    bancos->Executa("UPDATE CADUNI SET CD_UNIDADE_CADASTRO = 1");
    // The register unit numbers its patients above the demo's; both chart counters stand at 10.
    for (const auto& [contador, valor] : {std::pair{"CADSOCIAL-1", "100"}, {"PRONTUARIO-1", "10"}, {"PRONTUARIO-2", "10"}})
      bancos->Executa(std::string("UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('") + contador + "', " + valor +
                      ") MATCHING (TABELA)");
    const std::string cadastro = Instancia::Programa("ORV_CADASTRO");
    Instancia um(*bancos->principal, *bancos->log, *bancos->fotos, cadastro),
        dois(*bancos->principal, *bancos->log, *bancos->fotos, cadastro);
    std::vector<std::unique_ptr<Balconista>> balconistas;
    std::string lista;
    for (size_t i = 0; i < std::size(nomes); ++i) {
      // Clerks 0 and 2 in the hospital, 1 and 3 in the health centre; 0 and 1 in the first instance.
      balconistas.push_back(std::make_unique<Balconista>(i < 2 ? um : dois, static_cast<int>(11 + i), kPacientes,
                                                         static_cast<int>(1 + i % 2)));
      const std::string nome = std::string(nomes[i]) + " " + modo + " PRONTUARIO UNICO";
      balconistas.back()->NovoPaciente(nome, i % 2 ? "F" : "M", "0" + std::to_string(i + 1) + "/03/1970",
                                       "MAE DE " + std::string(nomes[i]) + " " + modo);
      lista += std::string(lista.empty() ? "" : ", ") + "'" + nome + "'";
    }
    const std::vector<std::string> respostas = SalvamJuntos(balconistas, &Balconista::Salva);
    for (size_t i = 0; i < std::size(nomes); ++i) EXPECT_EQ(respostas[i], "Registro salvo com sucesso!") << modo << i;
    EXPECT_EQ(bancos->Le("SELECT COUNT(*) FROM CADSOCIAL_CADUNI U JOIN CADSOCIAL P ON P.NMATRICULA = U.NMATRICULA "
                         "WHERE U.CD_UNIDADE = 1 AND U.USOMUN > '' AND P.NOME IN (" + lista + ")"),
              Linhas{std::to_string(std::size(nomes))})
        << modo;
    EXPECT_EQ(bancos->Le("SELECT CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI GROUP BY CD_UNIDADE, USOMUN "
                         "HAVING COUNT(*) <> 1"),
              Linhas{})
        << modo;
  }
}

// Two clerks, one in each instance, open the same account and change its header: the first save stays
// whole; the second clerk, when he changed a field the first one changed too, is told and keeps his change
// on the screen, and otherwise saves his field beside the first one's.
TEST(DuasInstancias, TheSecondClerkChangingTheSameFieldOfAnAccountIsToldAndTheFirstSaveStays) {
  struct Caso {
    const char* campo_b;  // the field the second clerk changes
    const char* resposta_b;
    const char* conta;    // CD_CONTA|SENHA_AUTORIZACAO|CD_GUIA_SOLICITACAO after both saves
  };
  const Caso casos[] = {
      {"dbeSENHA_AUTORIZACAO_INTER", "Ocorreram Problemas...<br><br>Registro não encontrado ou alterado por outro usuário",
       "1|A111|"},
      {"dbeCD_GUIA_SOLICITACAO_INTER", "Conta  1  salva com sucesso!", "1|A111|B222"},
  };
  auto bancos = Bancos::Cria(2);
  if (!bancos) GTEST_SKIP() << "no local Firebird server (ORVALUNE_FB_SERVER)";
  Instancia um(*bancos->principal, *bancos->log, *bancos->fotos), dois(*bancos->principal, *bancos->log, *bancos->fotos);
  Balconista a(um, 11), b(dois, 12);
  for (const Caso& k : casos) {
    auto att = bancos->principal->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "UPDATE CONTAS SET APRESENTACAO = '12/2026', SENHA_AUTORIZACAO = NULL, "
                               "CD_GUIA_SOLICITACAO = NULL WHERE CD_CONTA = 1");
    tx->Commit();
    for (Balconista* x : {&a, &b}) {
      x->AbreConta("INTER", "1");
      x->Clica("btnAlterar");
      x->c().WaitIdle();
    }
    a.Digita("dbeSENHA_AUTORIZACAO_INTER", "A111");
    b.Digita(k.campo_b, "B222");
    EXPECT_EQ(a.SalvaConta(), "Conta  1  salva com sucesso!") << k.campo_b;
    EXPECT_EQ(b.SalvaConta(), k.resposta_b) << k.campo_b;
    EXPECT_EQ(bancos->Le("SELECT CD_CONTA, SENHA_AUTORIZACAO, CD_GUIA_SOLICITACAO FROM CONTAS"), Linhas{k.conta})
        << k.campo_b;
    if (b.c().Has("btnSalvar")) {
      EXPECT_EQ(b.c().Text(k.campo_b), "B222") << "the refused change stays on the screen";
      b.Clica("btnCancelar");
      b.c().WaitIdle();
    }
  }
}

}  // namespace
}  // namespace orv
