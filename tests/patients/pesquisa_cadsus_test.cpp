// The lookup form driven through the session protocol against the loopback fake of the service, on the
// demo databases with the service credentials set.
#include <gtest/gtest.h>

#include <fstream>

#include <pugixml.hpp>

#include "patients/f_pesquisa_cadsus.h"
#include "platform/web/controls.h"
#include "shell/u_arquivos.h"
#include "shell/u_sessao.h"
#include "tests/patients/frm_teste_cadsus.h"
#include "tests/patients/paciente_teste_cns.h"
#include "tests/patients/servicos_falhos.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::FakeServico;
using test::TfrmTeste;
using test::TestDatabase;
using web::test::TestClient;
using namespace std::chrono_literals;

// Written into the service's stored credentials, then searched for in the session frames, the log
// table and the exception log, so its text has to be distinctive enough for a plain find.
// SetUpTestSuite pastes it between apostrophes in an SQL literal, so it must hold no apostrophe
// itself.
const std::string kSenha = "Senha#Secreta-8812";
const std::string kFalhaPesquisaCadsusTest = "Falha ao consumir webservice. Verifique sua conexão com a internet...";

using Mensagem = test::MensagemVista;

// The two databases live for the whole suite, while the fake and the configuration belong to one
// test. A test sets the fake's answer, opens a session with Abre, searches with Pesquisa, then
// reads the controls, the messages and the requests the fake recorded. Changes to config_ have to
// come before Abre, which hands it to the session.
class PesquisaCADSUS : public ::testing::Test {
 protected:
  // The credentials and the municipality are committed here because each session reads through its
  // own attachment, which sees committed rows only.
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE DADOSMUNICIPIOS SET CNS_USUARIO = 'usuario.ubs', CNS_SENHA = '" + kSenha + "'");
    att->Execute(*tx, "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')");
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  // Runs for each test, after fake_ has been constructed, so the address written here belongs to
  // that test's own fake.
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    config_.cadsus_endereco = fake_.Endereco();
    config_.cadsus_tempo_limite = 5;
  }

  // The checks are EXPECT and not ASSERT because a fatal assertion needs a function returning
  // void. When a wait runs out, the failure is recorded and the steps go on, so the first failure
  // reported is the one to look at.
  std::unique_ptr<TestClient> Abre(bool alterando = false, std::string nome = "", std::string nascimento = "") {
    auto c = std::make_unique<TestClient>(test::SessaoTesteCADSUS(config_, alterando, nome, nascimento));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnConsultar"); }));
    return c;
  }

  static std::string Resposta(const std::string& fixture) {
    return test::ReadFile(test::SourceDir() / "tests/fixtures/cadsus" / fixture);
  }

  // Holds the messages of the whole session, not just those since the last click. A test running
  // several searches in one session has to compare against the earlier count.
  static std::vector<Mensagem> Mensagens(TestClient& c) { return test::MensagensComTitulo(c); }
  // The control named by the last focus order.
  static std::string Foco(TestClient& c) {
    // The scan doesn't stop at the first match, so a later focus order replaces an earlier one.
    // The id is then turned back into a field name. An id outside the five filters is returned as
    // it is, and a session without focus orders gives an empty text.
    std::string id;
    for (const auto& op : c.Ops())
      if (op["op"] == "focus") id = op["id"];
    for (const char* nome : {"edNome", "edNascimento", "edCPF", "edCNS", "edNomeMae"})
      if (c.Id(nome) == id) return nome;
    return id;
  }
  // Types the filters and clicks "Pesquisar".
  static void Pesquisa(TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
    // Control ids are assigned by the session, so each name is resolved first. The values travel
    // in the same message as the click, and a field left out of the list isn't sent at all. On
    // return the session has been given time to go idle, so callers read the labels directly.
    std::vector<std::pair<std::string, std::string>> sync;
    for (const auto& [nome, valor] : campos) sync.emplace_back(c.Id(nome), valor);
    c.Send(c.Id("btnConsultar"), "click", "", sync);
    c.WaitIdle();
  }
  // Reads the log through a fresh attachment. The table is shared by the suite, so the lines can
  // include those of tests that ran earlier.
  static std::vector<std::string> LinhasLog() {
    auto att = log_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT LOG FROM LOG ORDER BY ID");
    st->Open(*tx);
    std::vector<std::string> out;
    while (st->Fetch()) out.push_back(st->GetText(0));
    return out;
  }

  static TestDatabase* main_;
  static TestDatabase* log_;
  // GoogleTest builds a new fixture object for each test, so the recorded requests start from none
  // and can be counted exactly.
  FakeServico fake_;
  Configuracao config_;
};
TestDatabase* PesquisaCADSUS::main_ = nullptr;
TestDatabase* PesquisaCADSUS::log_ = nullptr;

// The birth date is passed without update mode, so it must show in its field yet start no search.
// A null "hidden" property stands for a visible control.
TEST_F(PesquisaCADSUS, ShowingAsksForAFilter) {
  auto c = Abre(false, "", "10/05/1980");
  EXPECT_EQ(c->Text("lblRegistro"), "Informe ao menos um filtro e clique em \"Pesquisar\"");
  EXPECT_EQ(c->Text("edNascimento"), "10/05/1980") << "the caller's birth date survives the set-up";
  EXPECT_EQ(Foco(*c), "edNome");
  EXPECT_EQ(c->Text("btnImportar"), "Importar");
  EXPECT_TRUE(c->Prop("chEndereco", "hidden").is_null());
  EXPECT_TRUE(fake_.Requisicoes().empty());
}

TEST_F(PesquisaCADSUS, EachFailedCheckShowsItsMessageAndFocusesItsField) {
  // One search: the fields to fill, and the title, text and focused field expected from the first
  // check that fails. The last two cases satisfy the rule on pairs of filters and stop at the
  // full-name check, since "maria" and "jose" are single words.
  struct Caso {
    std::vector<std::pair<std::string, std::string>> campos;
    std::string titulo, texto, foco;
  };
  const Caso casos[] = {
      {{}, "Informação", "Informe ao menos um parâmetro para pesquisa!", "edNome"},
      {{{"edNome", "JOSE DA SILVA"}}, "Informação",
       "Ao informar o Nome do Paciente, é obrigatório informar mais o Nome da Mãe ou Nascimento do mesmo!", "edNome"},
      {{{"edNomeMae", "MARIA DA SILVA"}}, "Informação",
       "Ao informar o Nome da Mãe do Paciente, é obrigatório informar mais o Nome ou Nascimento do mesmo!", "edNomeMae"},
      {{{"edNascimento", "10/05/1980"}}, "Informação",
       "Ao informar a Data de Nascimento do Paciente, é obrigatório informar mais o Nome ou Nome da Mãe do mesmo!",
       "edNascimento"},
      {{{"edNome", "JOSE DA SILVA"}, {"edNomeMae", "maria"}}, "Erro", "Digite o nome completo da mãe!", "edNomeMae"},
      {{{"edNome", "jose"}, {"edNascimento", "10/05/1980"}}, "Erro", "Digite o nome completo da pessoa!", "edNome"},
  };
  auto c = Abre();
  // Messages of earlier cases stay in the list, so the third case, for example, expects 2 + 1 = 3.
  size_t vistas = 0;
  for (const Caso& k : casos) {
    // All five fields are sent, blank unless the case fills them. The cases share one session, and
    // a value left from the previous case would change which check fails.
    std::vector<std::pair<std::string, std::string>> campos = {
        {"edNome", ""}, {"edNascimento", ""}, {"edCPF", ""}, {"edCNS", ""}, {"edNomeMae", ""}};
    for (const auto& [nome, valor] : k.campos)
      for (auto& campo : campos)
        if (campo.first == nome) campo.second = valor;
    Pesquisa(*c, campos);
    auto msgs = Mensagens(*c);
    // Fatal, because back() below needs at least one message and the later cases count on this
    // total.
    ASSERT_EQ(msgs.size(), vistas + 1) << k.texto;
    EXPECT_EQ(msgs.back().titulo, k.titulo) << k.texto;
    EXPECT_EQ(msgs.back().texto, k.texto);
    EXPECT_EQ(Foco(*c), k.foco) << k.texto;
    vistas = msgs.size();
  }
  EXPECT_TRUE(fake_.Requisicoes().empty()) << "nothing is sent while a check fails";
}

TEST_F(PesquisaCADSUS, ThreePersonsFillTheGridAndOneIsImported) {
  fake_.Responde(200, Resposta("quatro_pessoas.xml"));
  auto c = Abre();
  // Three filters are typed but only the CPF may go out, reduced to its digits: 123.456.789-01
  // becomes 12345678901. The card number must be missing from the request as well as from the
  // field.
  Pesquisa(*c, {{"edCPF", "123.456.789-01"}, {"edCNS", "898001160660001"}, {"edNome", "JOSE DA SILVA"}});
  EXPECT_TRUE(Mensagens(*c).empty());
  EXPECT_EQ(c->Text("lblRegistro"), "1/3");
  EXPECT_TRUE(c->Prop("dbgCNS", "hidden").is_null());
  EXPECT_EQ(c->Text("edCNS"), "") << "the CPF goes alone and the card number is cleared";
  EXPECT_EQ(c->Text("edNome"), "");
  ASSERT_EQ(fake_.Requisicoes().size(), 1u);
  const std::string corpo = fake_.Requisicoes()[0].corpo;
  EXPECT_NE(corpo.find("extension=\"12345678901\""), std::string::npos);
  EXPECT_EQ(corpo.find("898001160660001"), std::string::npos);
  EXPECT_NE(corpo.find("<wsse:Username>usuario.ubs</wsse:Username>"), std::string::npos);
  // The imported card number equals the one typed above. As that was cleared and never sent,
  // finding it in the result shows that it came from the answer's row.
  c->Send(c->Id("dbgCNS"), "rowclick", "2");
  c->Click("btnImportar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblResultado").empty(); }));
  EXPECT_EQ(c->Text("lblResultado"), "1 JOSE DA SILVA 898001160660001");
}

// These failures arrive as well-formed answers with HTTP status 200 and give a single "Informação"
// message, unlike calls that fail outright, which give two "Erro" messages.
TEST_F(PesquisaCADSUS, RefusedCredentialsAndFaultsShowOneMessage) {
  struct Caso {
    const char* fixture;
    std::string texto;
  };
  const Caso casos[] = {
      {"credenciais.xml", "Credenciais inválidas! Verifique..."},
      {"falha_env.xml", "Falha ao consumir webservice. Verifique sua conexão com a internet e/ou os filtros informados..."},
      {"falha_soap.xml", "Falha ao consumir webservice. Verifique sua conexão com a internet e/ou os filtros informados..."},
  };
  for (const Caso& k : casos) {
    // A good search comes first so that the grid is filled. Only then do the hidden grid and the
    // "Nenhum registro" label show that the refused search cleared the earlier rows.
    fake_.Responde(200, Resposta("quatro_pessoas.xml"));
    auto c = Abre();
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    ASSERT_EQ(c->Text("lblRegistro"), "1/3");
    fake_.Responde(200, Resposta(k.fixture));
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    auto msgs = Mensagens(*c);
    ASSERT_EQ(msgs.size(), 1u) << k.fixture;
    EXPECT_EQ(msgs[0].titulo, "Informação") << k.fixture;
    EXPECT_EQ(msgs[0].texto, k.texto) << k.fixture;
    EXPECT_EQ(c->Text("lblRegistro"), "Nenhum registro encontrado. Verifique os filtros informados!") << k.fixture;
    EXPECT_EQ(c->Prop("dbgCNS", "hidden"), true) << k.fixture;
    EXPECT_TRUE(c->Has("btnConsultar")) << "the form stays open";
  }
}

TEST_F(PesquisaCADSUS, FailedCallsShowBothErrorMessages) {
  test::ServicosFalhos f(Resposta("quatro_pessoas.xml"));
  FakeServico &erro = f.erro, &lento = f.lento, &texto = f.texto, &tls = f.tls;
  const std::string porta_fechada = f.porta_fechada;
  // The error is compared by its start only, which leaves room for details after texts such as
  // "tempo esgotado: ".
  struct Caso {
    std::string endereco;
    std::string erro;  // the start of the error's text
  };
  const Caso casos[] = {
      {erro.Endereco(), "resposta HTTP 500"},
      {porta_fechada, "sem conexão com o servidor: "},
      {lento.Endereco(), "tempo esgotado: "},
      {texto.Endereco(), "a resposta do serviço não é XML"},
      {tls.Endereco(), "certificado do servidor não confiável: "},
      {"http://192.0.2.10:8080", "endereço recusado"},
      {"", "endereço do serviço do Cartão SUS não configurado"},
  };
  for (const Caso& k : casos) {
    // Set before Abre, since the session takes its configuration there. The limit of 1 lets the
    // slow service time out inside the 2000ms allowed below.
    config_.cadsus_endereco = k.endereco;
    config_.cadsus_tempo_limite = 1;
    fake_.Responde(200, Resposta("quatro_pessoas.xml"));
    auto c = Abre();
    auto inicio = std::chrono::steady_clock::now();
    // Sent by hand and not through Pesquisa, which would wait for idle first. Here the time until
    // both messages arrive is what gets measured.
    std::vector<std::pair<std::string, std::string>> sync = {{c->Id("edCPF"), "123.456.789-01"}};
    c->Send(c->Id("btnConsultar"), "click", "", sync);
    ASSERT_TRUE(c->WaitFor([&] { return Mensagens(*c).size() == 2; }, 2000ms)) << k.endereco;
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2000ms) << k.endereco;
    auto msgs = Mensagens(*c);
    EXPECT_EQ(msgs[0].titulo, "Erro");
    EXPECT_EQ(msgs[0].texto, kFalhaPesquisaCadsusTest);
    EXPECT_EQ(msgs[1].titulo, "Erro");
    // rfind with position 0 tries the match only at the start of the text, so a result of 0 means
    // "starts with".
    EXPECT_EQ(msgs[1].texto.rfind("Mensagem original!<br><br>Erro: " + k.erro, 0), 0u) << msgs[1].texto;
    // The second message alone doesn't show that the click has been fully handled, so the label is
    // read only once the session is idle.
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(c->Text("lblRegistro"), "Nenhum registro encontrado. Verifique os filtros informados!");
    EXPECT_TRUE(c->Has("btnConsultar")) << "the form stays open";
    // Every frame is searched, not just the messages, so the password can't have reached the
    // browser in a property or a field value either.
    std::string frames;
    for (const auto& f : c->Frames()) frames += f.dump();
    EXPECT_EQ(frames.find(kSenha), std::string::npos) << "the password reaches no message";
  }
  EXPECT_TRUE(fake_.Requisicoes().empty()) << "the configured service is never reached";
  // The refused certificate ends the call before any request is sent, so the credentials never
  // reach that server. The count of one for the HTTP 500 service shows that a failed call isn't
  // repeated.
  EXPECT_TRUE(tls.Requisicoes().empty());
  EXPECT_EQ(erro.Requisicoes().size(), 1u);
  for (const std::string& linha : LinhasLog()) EXPECT_EQ(linha.find(kSenha), std::string::npos) << linha;
  // If there is no such file, the text read is empty and the search finds nothing.
  std::ifstream arquivo(PastaModulo() + "ExceptLog.txt");
  std::string conteudo((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  EXPECT_EQ(conteudo.find(kSenha), std::string::npos);
}

TEST_F(PesquisaCADSUS, UpdateModeSearchesAtOnceWithTheCallersNameAndBirthDate) {
  fake_.Responde(200, Resposta("quatro_pessoas.xml"));
  // Nothing clicks "Pesquisar" in this mode, so the test waits for the counter to show the rows of
  // the search the form starts itself.
  auto c = Abre(true, "JOSE DA SILVA", "10/05/1980");
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblRegistro") == "1/3"; }));
  EXPECT_EQ(c->Text("btnImportar"), "Atualizar");
  for (const char* nome : {"edNome", "edNascimento", "edCPF", "edCNS"}) EXPECT_EQ(c->Prop(nome, "disabled"), true) << nome;
  EXPECT_TRUE(c->Prop("edNomeMae", "disabled").is_null());
  ASSERT_EQ(fake_.Requisicoes().size(), 1u);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(fake_.Requisicoes()[0].corpo.c_str()));
  auto lista = doc.select_node("//parameterList").node();
  std::vector<std::string> nomes;
  for (auto p : lista.children()) nomes.push_back(p.name());
  // Comparing the whole list fixes both the order and the set of parameters: an extra, missing or
  // swapped one fails. The birth date is typed day first and sent as year, month, day, so
  // 10/05/1980 becomes 19800510.
  EXPECT_EQ(nomes, (std::vector<std::string>{"livingSubjectBirthTime", "livingSubjectName"}));
  EXPECT_STREQ(lista.child("livingSubjectBirthTime").child("value").attribute("value").value(), "19800510");
  EXPECT_STREQ(lista.child("livingSubjectName").child("value").child_value("given"), "JOSE DA SILVA");
  c->Send(c->Id("dbgCNS"), "rowclick", "3");
  c->Click("btnImportar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblResultado").empty(); }));
  EXPECT_EQ(c->Text("lblResultado"), "1 CARLOS PEREIRA 700000000000021");
}

// The record form's lookups in one sign-in: each opening starts afresh, and another person's identity
// replaces a saved patient's only when the user says so.
TEST_F(PesquisaCADSUS, EachOpeningStartsAfreshAndAnotherIdentityIsAskedFor) {
  fake_.Responde(200, Resposta("quatro_pessoas.xml"));
  TestClient c(test::SessaoTestePacienteCNS(config_, false, {}));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnAbre"); }));
  // The requests are passed as a function so that the helper can read the current list after each
  // search. Both helpers use the same client, so the second starts from the state the first one
  // leaves.
  test::CadaAberturaComecaDoZeroCNS(c, [&] { return fake_.Requisicoes(); }, "19901231");
  test::IdentidadeDiferentePerguntaCNS(c);
}

// An import leaves 1, the name and the card number in the result. Cancelling leaves just the 2,
// with no person's data after it.
TEST_F(PesquisaCADSUS, CancelReturnsNothing) {
  auto c = Abre();
  c->Click("btnCancelar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblResultado").empty(); }));
  EXPECT_EQ(c->Text("lblResultado"), "2");
}

}  // namespace
}  // namespace orv
