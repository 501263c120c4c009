// The street register against a loopback postal-code service: the lookup on leaving the postal code,
// its failures, the searches, the code change and the merge of two streets, each all or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "shell/u_arquivos.h"
#include "shell/u_sessao.h"
#include "tables/f_logradouros.h"
#include "tables/f_pesquisa_logradouro.h"
#include "tables/u_lista_impressa.h"
#include "tests/platform/report/run_tool.h"
#include "tests/support/fake_servico.h"
#include "tests/tables/sessao_enderecos.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MarcaLinhas;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using namespace std::chrono_literals;

using Linhas = std::vector<std::string>;

// The three tables whose rows carry a street code and a copy of its address. The code change test
// walks them to check that no row is left on the old code in any of them.
const char* const kTabelasEndereco[] = {"CADSOCIAL", "DOMICILIO", "VS_ESTABELECIMENTO"};

// Each test gets its own fixture, so the streets, address rows and recorded requests of one test
// are not seen by the next. Most tests follow the same path: Abre starts a session and opens a
// form, the fake service is given its answer, controls are driven through the client, and the
// result is read from the session's datasets and straight from the tables.
class Logradouros : public ::testing::Test {
 protected:
  // Puts residents, a household and an establishment on streets 10, 20 and 13030000. Their address
  // fields get the same values on all streets, 'ANTIGO' and '99999-999' among them, which match no
  // street, so a row that was rewritten can be told from one that was left alone.
  void SetUp() override {
    test::CadastraEnderecos(b_);
    // The counter runs on across the streets: street 10 gets residents 200 and 201, street 20 gets
    // 202 and 13030000 gets 203. DaRua10 relies on the first two numbers.
    int n = 200;
    for (const auto& [rua, pacientes] : {std::pair{10, 2}, std::pair{20, 1}, std::pair{13030000, 1}}) {
      for (int i = 0; i < pacientes; ++i, ++n)
        b_.Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, CD_MUNICIPIO) "
                   "VALUES (" + std::to_string(n) + ", 'MORADOR', " + std::to_string(rua) +
                   ", 'ANTIGO', '99999-999', '00005', '4106902')");
      // The household key is the street code modulo 10000, which gives '10', '20' and, for
      // 13030000, '0'. The three stay distinct, and DaRua10 looks for '10'; a further street must
      // not repeat one of these remainders.
      b_.Executa("INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, "
                 "CD_MUNICIPIO) VALUES ('01', '0001', '01', '" + std::to_string(rua % 10000) + "', " +
                 std::to_string(rua) + ", 'ANTIGO', '99999-999', '00005', '4106902')");
      b_.Executa("INSERT INTO VS_ESTABELECIMENTO (CD_ESTABELECIMENTO, CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, "
                 "CD_MUNICIPIO) VALUES (" + std::to_string(rua) + ", " + std::to_string(rua) +
                 ", 'ANTIGO', '99999-999', '00005', '4106902')");
    }
  }
  // Opens a session and clicks the given button, then waits until the named control exists, so the
  // caller can use the form at once. It checks with EXPECT because ASSERT cannot be used in a
  // function that returns a value; on failure the test goes on with a client whose form did not
  // appear.
  std::unique_ptr<TestClient> Abre(const std::string& botao, const std::string& controle, int tempo_limite = 10) {
    auto c = b_.Abre("1", test::HospedeiroEnderecos);
    const std::string endereco = fake_.Endereco() + "/";
    // The service address and the time limit go into the session's configuration before the click,
    // so the form opens with them in place. A test that wants other values has to change them
    // after Abre returns.
    c->Run([&] {
      dm().Config.cep_endereco = endereco;
      dm().Config.cep_tempo_limite = tempo_limite;
    });
    c->Click(botao);
    EXPECT_TRUE(c->WaitFor([&] { return c->Has(controle); }));
    c->WaitIdle();
    return c;
  }
  // The street codes of the result list, in the order the dataset holds them. Posicao depends on
  // that order; a test that only cares about the content sorts the copy.
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmLogradouros().cdsLista; }, "CD_LOGRADOURO");
  }
  // Turns a street code into the row number that MarcaLinhas takes, counting from 1: in a list of
  // 10, 20, 30 the code 20 gives 2. A code that is not listed gives one more than the number of
  // rows. The list is read again on each call, since a merge removes a row and shifts the others.
  static int Posicao(TestClient& c, const std::string& codigo) {
    const Linhas l = Lista(c);
    return static_cast<int>(std::find(l.begin(), l.end(), codigo) - l.begin()) + 1;
  }
  // The record being edited: "code|origin|name|type|neighbourhood|municipality|postal code".
  static std::string Registro(TestClient& c) {
    // The separator is left out while the text is still empty, so the layout holds only if the
    // first field has a value. It does here: a new record without a code reads "0", and one with
    // only a postal code reads "0||||||01001-000".
    std::string out;
    c.Run([&] {
      data::TClientDataSet& r = dm().cdsLogradouro;
      for (const char* f : {"CD_LOGRADOURO", "FLG_SIGEP", "NOME", "CD_TIPOLOGR", "CD_BAIRRO", "CD_MUNICIPIO", "CEP"})
        out += (out.empty() ? "" : "|") + r.FieldByName(f).AsString();
    });
    return out;
  }
  // A control that has no "disabled" property counts as enabled, because only an explicit true
  // makes this false. Visivel treats a missing "hidden" in the same way.
  static bool Habilitado(TestClient& c, const std::string& nome) { return c.Prop(nome, "disabled") != true; }
  static bool Visivel(TestClient& c, const std::string& nome) {
    const auto h = c.Prop(nome, "hidden");
    return h.is_null() || h == false;
  }
  // Sends the typed postal code together with the exit event, so the form has the new text when
  // its exit handler runs. The wait lets the lookup finish before the caller reads the record.
  static void SaiDoCEP(TestClient& c, const std::string& cep) {
    c.Send(c.Id("dbeSIGEP"), "exit", "", {{c.Id("dbeSIGEP"), cep}});
    c.WaitIdle();
  }
  // Where the address rows point: "TABELA key|street|address|postal code|neighbourhood|municipality".
  Linhas Enderecos() {
    Linhas out;
    const std::pair<const char*, const char*> chaves[] = {
        {"CADSOCIAL", "NMATRICULA"}, {"DOMICILIO", "FAMILIA"}, {"VS_ESTABELECIMENTO", "CD_ESTABELECIMENTO"}};
    // Sorting by the first column, the key, makes two snapshots comparable with a plain equality,
    // whatever order the rows were last written in.
    for (const auto& [t, k] : chaves)
      for (const std::string& l : b_.Linhas(std::string("SELECT ") + k +
                                            ", CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, CD_MUNICIPIO FROM " + t +
                                            " ORDER BY 1"))
        out.push_back(std::string(t) + " " + l);
    return out;
  }
  // The address rows that began on street 10.
  Linhas DaRua10() {
    // The rows are picked by their own keys and not by street code, so they are still found after
    // a merge has moved them. They are always four: two residents, one household and one
    // establishment.
    Linhas out;
    for (const char* sql : {"SELECT CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, CD_MUNICIPIO FROM CADSOCIAL "
                            "WHERE NMATRICULA IN (200, 201) ORDER BY NMATRICULA",
                            "SELECT CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, CD_MUNICIPIO FROM DOMICILIO "
                            "WHERE FAMILIA = '10'",
                            "SELECT CD_LOGRADOURO, ENDERECO, CEP, CD_BAIRRO, CD_MUNICIPIO FROM VS_ESTABELECIMENTO "
                            "WHERE CD_ESTABELECIMENTO = 10"})
      for (const std::string& l : b_.Linhas(sql)) out.push_back(l);
    return out;
  }
  Linhas Ruas() { return b_.Linhas("SELECT CD_LOGRADOURO, NOME, CEP, FLG_SIGEP FROM RUAS ORDER BY 1"); }
  // Makes every later update of an establishment fail, while inserts still work. The other tables
  // have no such trigger, so a change made to them in the same operation shows up in the snapshots
  // unless it is rolled back.
  void BloqueiaEstabelecimentos() {
    b_.Executa("CREATE EXCEPTION E_ESTAB_PRESO 'Estabelecimento bloqueado'");
    b_.Executa(
        "CREATE TRIGGER ESTAB_PRESO FOR VS_ESTABELECIMENTO BEFORE UPDATE AS BEGIN EXCEPTION E_ESTAB_PRESO; END");
  }
  // Runs the code change dialog from the button to its closing. The ASSERTs leave only this
  // helper, not the test that called it, so the caller's own checks still run after a failure
  // here.
  void TrocaCodigo(TestClient& c, const std::string& novo) {
    // The message boxes shown before go first: theirs is also a "btnOK".
    while (c.Has("lblMensagem")) {
      c.Click("btnOK");
      c.WaitIdle();
    }
    c.Click("btnTroca");
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("Memo"); }));
    // The new code travels with the click on the same message, so the dialog reads it when it
    // handles the button.
    c.Send(c.Id("btnOK"), "click", "", {{c.Id("Memo"), novo}});
    ASSERT_TRUE(c.WaitFor([&] { return !c.Has("Memo"); }));
    c.WaitIdle();
  }
  test::FakeServico fake_;
  BancosTabelas b_;
};

// One session serves all cases: each starts a new record and cancels it at the end, so nothing is
// saved. The street code comes from the digits of the postal code, which drops a leading zero:
// 01001-000 becomes 1001000. That happens only when the service names a street, with origin C;
// otherwise the code stays 0 with origin P.
TEST_F(Logradouros, PostalCodeLookupFillsTheNewStreet) {
  struct Caso {
    std::string nome, resposta, digitado, registro, caminho;
    bool bairro_habilitado;
  };
  auto c = Abre("btnAbreLog", "dbgLista");
  for (const Caso& k : {
           Caso{"named street, known neighbourhood",
                "cep:01001-000|logradouro:Praça da Sé|complemento:lado ímpar|bairro:Sé|cidade:São Paulo|uf:SP|"
                "ibge:3550308",
                "01001-000", "1001000|C|PRACA DA SE|81|00003|3550308|01001-000", "/ws/01001000/piped/", false},
           Caso{"avenue", "cep:13015-904|logradouro:Avenida Andrade Neves|bairro:Centro|ibge:3509502", "13015-904",
                "13015904|C|AVENIDA ANDRADE NEVES|8|00001|3509502|13015-904", "/ws/13015904/piped/", false},
           Caso{"no street name", "cep:13100-000|logradouro:|bairro:|cidade:Campinas|uf:SP|ibge:3509502",
                "13100-000", "0|P||81||3509502|13100-000", "/ws/13100000/piped/", true},
           Caso{"unknown postal code", "erro:true", "00000-001", "0|P||81|||", "/ws/00000001/piped/", true},
       }) {
    Clica(*c, "btnIncluir");
    fake_.Responde(200, k.resposta);
    // The requests pile up over the cases, so the count is taken just before the lookup. One more
    // afterwards shows that leaving the field asked the service exactly once, and makes the call
    // to back() below valid.
    const size_t pedidos = fake_.Requisicoes().size();
    SaiDoCEP(*c, k.digitado);
    EXPECT_EQ(Registro(*c), k.registro) << k.nome;
    ASSERT_EQ(fake_.Requisicoes().size(), pedidos + 1) << k.nome;
    EXPECT_EQ(fake_.Requisicoes().back().caminho, k.caminho) << k.nome;
    // The neighbourhood can be edited only when the service gave none. The municipality stays
    // locked in all four cases, even for the unknown postal code, where it is blank.
    EXPECT_EQ(Habilitado(*c, "dbeCD_BAIRRO"), k.bairro_habilitado) << k.nome;
    EXPECT_FALSE(Habilitado(*c, "dbeCD_MUNICIPIO")) << k.nome;
    // For a postal code the service does not know, the form swaps one edit for the other: dbeSIGEP
    // is hidden and dbeCEP_Inclusao takes its place. In the other cases it is the reverse.
    const bool sem_cep = k.resposta == "erro:true";
    EXPECT_EQ(Visivel(*c, "dbeCEP_Inclusao"), sem_cep) << k.nome;
    EXPECT_EQ(Visivel(*c, "dbeSIGEP"), !sem_cep) << k.nome;
    Clica(*c, "btnCancelar");
  }
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
}

// The service names a neighbourhood that the municipality does not have yet. The lookup itself
// registers it, before the street is saved, under a new five-digit code that the record then uses.
TEST_F(Logradouros, PostalCodeLookupRegistersANewNeighbourhood) {
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnIncluir");
  fake_.Responde(200, "cep:01310-100|logradouro:Avenida Paulista|bairro:Bela Vista|ibge:3550308");
  SaiDoCEP(*c, "01310-100");
  const Linhas novo = b_.Linhas("SELECT CD_BAIRRO, CD_MUNICIPIO FROM REGIAO WHERE DESCRICAO = 'BELA VISTA'");
  ASSERT_EQ(novo.size(), 1u);
  EXPECT_TRUE(std::regex_match(novo[0], std::regex("\\d{5}\\|3550308"))) << novo[0];
  // The new neighbourhood's code is not fixed in the test; its first five characters are taken
  // from the row just read and put into the expected record.
  EXPECT_EQ(Registro(*c), "1310100|C|AVENIDA PAULISTA|8|" + novo[0].substr(0, 5) + "|3550308|01310-100");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT NOME, FLG_SIGEP, CD_TIPOLOGR FROM RUAS WHERE CD_LOGRADOURO = 1310100"),
            Linhas{"AVENIDA PAULISTA|C|8"});
  // The order of the log follows the steps: the neighbourhood is written during the lookup, the
  // street only on saving.
  EXPECT_EQ(b_.Linhas("SELECT TABELA FROM LOG ORDER BY ID", true), (Linhas{"REGIAO", "RUAS"}));
}

// With no street name the record keeps code 0 until it is saved. The first save is refused for the
// missing name; once one is typed, the save gives the street a number of its own.
TEST_F(Logradouros, AStreetWithoutANameFromTheServiceTakesTheCounterNumber) {
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnIncluir");
  fake_.Responde(200, "cep:13100-000|logradouro:|bairro:|ibge:3509502");
  SaiDoCEP(*c, "13100-000");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O nome do logradouro é obrigatório !");
  c->Change("dbeNOME", "RUA SEM NOME");
  c->WaitIdle();
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  const Linhas r = b_.Linhas("SELECT CD_LOGRADOURO, FLG_SIGEP FROM RUAS WHERE NOME = 'RUA SEM NOME'");
  ASSERT_EQ(r.size(), 1u);
  // The row reads "code|origin". Its first two characters must not be "0|", so a real number was
  // assigned, and its last two must be "|P", so saving kept the origin.
  EXPECT_NE(r[0].substr(0, 2), "0|") << r[0];
  EXPECT_EQ(r[0].substr(r[0].size() - 2), "|P");
}

// Four ways for a lookup to fail, all with the same outcome: the typed postal code stays, the
// other fields are blank and open for typing, and the user sees no message. The time-out case has
// a usable answer that would fill the record, so only its 2500 ms delay against a limit of 1 makes
// it fail.
TEST_F(Logradouros, AFailedLookupLeavesTheFieldsOpenWithoutAMessage) {
  struct Caso {
    std::string nome;
    int status;
    std::string resposta;
    std::chrono::milliseconds atraso;
    bool sem_endereco;
  };
  for (const Caso& k : {Caso{"time-out", 200, "cep:01001-000|logradouro:Praça|ibge:3550308", 2500ms, false},
                        Caso{"status 500", 500, "falha", 0ms, false},
                        Caso{"unreadable answer", 200, "<html>manutenção</html>", 0ms, false},
                        Caso{"no address set", 200, "", 0ms, true}}) {
    auto c = Abre("btnAbreLog", "dbgLista", 1);
    // This has to come after Abre, which sets the address of the fake service itself.
    if (k.sem_endereco) c->Run([] { dm().Config.cep_endereco.clear(); });
    Clica(*c, "btnIncluir");
    fake_.Responde(k.status, k.resposta, k.atraso);
    SaiDoCEP(*c, "01001-000");
    EXPECT_EQ(Registro(*c), "0||||||01001-000") << k.nome;
    for (const char* campo : {"dbeCD_BAIRRO", "btnBuscaBairro", "dbeCD_MUNICIPIO", "btnBuscaMunicipio"})
      EXPECT_TRUE(Habilitado(*c, campo)) << k.nome << " " << campo;
    EXPECT_TRUE(MensagensDaSessao(*c).empty()) << k.nome << ": " << UltimaMensagemDaSessao(*c);
  }
  // As no message reaches the user, the trace of a failed lookup is in ExceptLog.txt, where the
  // postal code appears as digits only: 01001-000 is found as 01001000.
  std::ifstream arquivo(PastaModulo() + "ExceptLog.txt");
  const std::string log((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Consulta do CEP 01001000"), std::string::npos);
}

// Leaving the field with only the mask's hyphen counts as empty and sends no request. That is
// checked while the service still runs; it is then stopped, so the second lookup meets a port
// where nobody listens.
TEST_F(Logradouros, AClosedPortAndTheBareMaskLeaveTheRecordAsTyped) {
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnIncluir");
  SaiDoCEP(*c, "-");
  EXPECT_TRUE(fake_.Requisicoes().empty()) << "the bare mask sends nothing";
  fake_.Para();
  SaiDoCEP(*c, "01001-000");
  EXPECT_EQ(Registro(*c), "0||||||01001-000");
  EXPECT_TRUE(Habilitado(*c, "dbeCD_BAIRRO"));
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
}

// The edits keep their text from one case to the next, so a case must blank what the earlier ones
// left. In the first, code 20 wins although the name and the neighbourhood are those of street 10.
// The name with an apostrophe must find nothing and raise no message, which shows that the quote
// does not break the query.
TEST_F(Logradouros, SearchByCodeIgnoresTheOtherEdits) {
  auto c = Abre("btnAbreLog", "dbgLista");
  struct Caso {
    std::vector<std::pair<std::string, std::string>> edits;
    Linhas esperado;
    std::string mensagem;
  };
  for (const Caso& k : {
           Caso{{{"edCodigo", "20"}, {"edNome", "ANTIGA"}, {"edBairro", "00001"}}, {"20"}, ""},
           Caso{{{"edCodigo", ""}, {"edNome", "ANTIGA"}, {"edBairro", ""}}, {"10"}, ""},
           Caso{{{"edCodigo", ""}, {"edNome", ""}, {"edTipo", "8"}}, {"20"}, ""},
           Caso{{{"edTipo", ""}, {"edMunicipio", "3509502"}}, {"10", "13030000", "20"}, ""},
           Caso{{{"edMunicipio", ""}, {"edNome", "D'AVILA"}}, {}, ""},
           Caso{{{"edNome", ""}, {"edCodigo", "12a"}}, {}, "Código Inválido!"},
       }) {
    // Closing the list first drops the rows of the previous search. Without this, a search refused
    // for a bad code such as 12a would still show the earlier result, and the expected empty list
    // would not hold.
    c->Run([] { frmLogradouros().cdsLista.Close(); });
    const size_t antes = MensagensDaSessao(*c).size();
    Clica(*c, "btnPesquisa", k.edits);
    Linhas l = Lista(*c);
    // The sort compares text, not numbers, so the expected lists are written that way: 10,
    // 13030000, 20.
    std::sort(l.begin(), l.end());
    EXPECT_EQ(l, k.esperado) << k.edits[0].second;
    const Linhas m = MensagensDaSessao(*c);
    // The last message counts only if this search added one; otherwise an older message would be
    // taken for its result.
    EXPECT_EQ(m.size() > antes ? m.back() : "", k.mensagem);
  }
  // The invalid 12a from the last case is blanked in the same event, or it would stop the next
  // search. Leaving the neighbourhood edit pads the code to five digits, 7 to 00007; text that is
  // not a number is reported and cleared.
  c->Send(c->Id("edBairro"), "exit", "", {{c->Id("edCodigo"), ""}, {c->Id("edBairro"), "7"}});
  c->WaitIdle();
  EXPECT_EQ(c->Text("edBairro"), "00007");
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(Lista(*c), Linhas{"13030000"});
  c->Send(c->Id("edBairro"), "exit", "", {{c->Id("edBairro"), "X1"}});
  c->WaitIdle();
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Código Inválido!");
  EXPECT_EQ(c->Text("edBairro"), "");
}

// Street 13030000 came from the postal-code service, so both changing and deleting it are refused,
// each with its own message. The final count shows that the row is still there.
TEST_F(Logradouros, ImportedStreetsCannotBeAlteredOrDeleted) {
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnPesquisa", {{"edCodigo", "13030000"}});
  Clica(*c, "btnAlterar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Este logradouro foi importado via ws dos correios e não pode ser alterado!");
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Este logradouro foi importado via ws dos correios e não pode ser excluído!");
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 13030000"), Linhas{"1"});
}

// A code that is not a number and one that is already taken are refused and leave the street table
// as it was. A free code, 55, moves the street with its other fields unchanged and takes along the
// rows of the three address tables.
TEST_F(Logradouros, CodeChangeMovesEveryAddressToTheNewCode) {
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnPesquisa", {{"edCodigo", "10"}});
  const Linhas ruas = Ruas();
  struct Caso {
    std::string novo, mensagem;
  };
  for (const Caso& k : {Caso{"12a", "Código Inválido!"}, Caso{"20", "Já existe um logradouro com esse código!"}}) {
    TrocaCodigo(*c, k.novo);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem) << k.novo;
    EXPECT_EQ(Ruas(), ruas) << k.novo;
  }
  // A successful change shows no message, so the count must stay the same. It is taken after the
  // two refusals, whose messages are already in it.
  const size_t mensagens = MensagensDaSessao(*c).size();
  TrocaCodigo(*c, "55");
  EXPECT_EQ(MensagensDaSessao(*c).size(), mensagens) << UltimaMensagemDaSessao(*c);
  EXPECT_TRUE(b_.Linhas("SELECT * FROM RUAS WHERE CD_LOGRADOURO = 10").empty());
  EXPECT_EQ(b_.Linhas("SELECT NOME, CEP, CD_BAIRRO, CD_TIPOLOGR FROM RUAS WHERE CD_LOGRADOURO = 55"),
            Linhas{"RUA ANTIGA|13010-000|00001|81"});
  for (const char* t : kTabelasEndereco) {
    EXPECT_EQ(b_.Linhas(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CD_LOGRADOURO = 10"), Linhas{"0"}) << t;
    EXPECT_NE(b_.Linhas(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CD_LOGRADOURO = 55"), Linhas{"0"}) << t;
  }
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CADSOCIAL WHERE CD_LOGRADOURO = 55"), Linhas{"2"});
}

// Three merges in a row, in each of which the street marked first is the one to go: 10 into 20, 20
// into 30, and 30 into 13030000. The residents of street 10 therefore pass through all of them. An
// imported street is refused as the removed one but accepted as the kept one.
TEST_F(Logradouros, StreetMergeCarriesTheKeptAddress) {
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnPesquisa");
  // A street filled from the service cannot be the removed one.
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "13030000"), Posicao(*c, "20")});
  Clica(*c, "btnUnificar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "O logradouro 13030000 foi importado via ws dos correios! <br><br>Ele não pode ser unificado!");
  // The refused merge leaves its rows marked, so the selection is cleared before the next pair is
  // marked.
  c->Run([] { frmLogradouros().dbgLista->ClearSelection(); });
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "10"), Posicao(*c, "20")});
  Clica(*c, "btnUnificar");
  const std::string pergunta = UltimaMensagemDaSessao(*c);
  EXPECT_NE(pergunta.find("10-RUA ANTIGA com 2 referência(s)"), std::string::npos) << pergunta;
  Clica(*c, "btnSim");
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "Logradouro unificado<br><br>Logradouro: RUA ANTIGA com 2 referência(s)<br><br>Substituído pelo: "
            "AVENIDA NOVA com 1 referência(s)");
  EXPECT_TRUE(b_.Linhas("SELECT * FROM RUAS WHERE CD_LOGRADOURO = 10").empty());
  // All four rows that began on street 10 now hold the code, name, postal code, neighbourhood and
  // municipality of street 20, in place of the old values from SetUp.
  EXPECT_EQ(DaRua10(), Linhas(4, "20|AVENIDA NOVA|13020-000|00002|3509502"));

  // A kept street without postal code, neighbourhood or municipality gives only its name; an imported
  // street may be the kept one.
  c->Run([] { frmLogradouros().dbgLista->ClearSelection(); });
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "20"), Posicao(*c, "30")});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  // Only the code and the name change here; the postal code, neighbourhood and municipality are
  // still those received from street 20 in the merge before.
  EXPECT_EQ(DaRua10(), Linhas(4, "30|TRAVESSA SEM CEP|13020-000|00002|3509502"));
  c->Run([] { frmLogradouros().dbgLista->ClearSelection(); });
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "30"), Posicao(*c, "13030000")});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  EXPECT_TRUE(UltimaMensagemDaSessao(*c).starts_with("Logradouro unificado")) << UltimaMensagemDaSessao(*c);
  // Four residents end up on the last street: two from street 10, one from street 20 and the one
  // it had from the start.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CADSOCIAL WHERE CD_LOGRADOURO = 13030000"), Linhas{"4"});
}

// The blocked establishment table makes first a merge and then a code change fail. The snapshots,
// taken after the trigger is in place and before the session opens, must match after each attempt:
// no address row moved and no street removed or renumbered.
TEST_F(Logradouros, AFailingStatementLeavesEveryTableAsBefore) {
  BloqueiaEstabelecimentos();
  const Linhas enderecos = Enderecos(), ruas = Ruas();
  auto c = Abre("btnAbreLog", "dbgLista");
  Clica(*c, "btnPesquisa");
  MarcaLinhas(*c, "dbgLista", {Posicao(*c, "10"), Posicao(*c, "20")});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  // The text of the database exception reaches the user, which also shows that the operation
  // failed at the establishments and not earlier for some other reason.
  EXPECT_NE(UltimaMensagemDaSessao(*c).find("Estabelecimento bloqueado"), std::string::npos)
      << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Enderecos(), enderecos) << "merge";
  EXPECT_EQ(Ruas(), ruas) << "merge";

  Clica(*c, "btnPesquisa", {{"edCodigo", "10"}});
  TrocaCodigo(*c, "55");
  EXPECT_NE(UltimaMensagemDaSessao(*c).find("Estabelecimento bloqueado"), std::string::npos)
      << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Enderecos(), enderecos) << "code change";
  EXPECT_EQ(Ruas(), ruas) << "code change";
  // Looks through every message of the session, so a success notice shown before the error would
  // be caught too.
  for (const std::string& m : MensagensDaSessao(*c)) EXPECT_FALSE(m.starts_with("Logradouro unificado")) << m;
}

// The register is opened from inside the lookup to add one street. A refused save keeps it open
// with the input intact, while cancelling or a successful save closes it and returns to the
// lookup.
TEST_F(Logradouros, QuickInsertFromTheLookupClosesOnlyAfterASave) {
  auto c = Abre("btnPesqLog", "btnNovo");
  Clica(*c, "btnNovo");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeSIGEP"); }));
  EXPECT_FALSE(Visivel(*c, "tsCadastro")) << "the list tab is hidden";
  // The postal code of a street already registered: the save is refused and the input stays.
  fake_.Responde(200, "cep:13030-000|logradouro:Rua dos Correios|bairro:Jardim|ibge:3509502");
  // 13030-000 gives code 13030000, which SetUp's streets already include, so the save has to be
  // refused.
  SaiDoCEP(*c, "13030-000");
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->Has("dbeSIGEP")) << "the register stays open";
  EXPECT_EQ(Registro(*c), "13030000|C|RUA DOS CORREIOS|81|00007|3509502|13030-000");
  Clica(*c, "btnCancelar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbeSIGEP"); }));

  Clica(*c, "btnNovo");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeSIGEP"); }));
  fake_.Responde(200, "cep:01001-000|logradouro:Praça da Sé|bairro:Sé|ibge:3550308");
  SaiDoCEP(*c, "01001-000");
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbeSIGEP"); })) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(b_.Linhas("SELECT NOME FROM RUAS WHERE CD_LOGRADOURO = 1001000"), Linhas{"PRACA DA SE"});
}

TEST_F(Logradouros, StreetLookupByNameStartIsOrderedByName) {
  // Street 40 has a higher code than 20 but an earlier name, so ordering by name gives a different
  // result from ordering by code. The search text "av" is lower case and must still match the
  // stored upper-case names.
  b_.Executa("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME) VALUES (40, 8, 'AVENIDA ALFA')");
  auto c = Abre("btnPesqLog", "edConteudo");
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Descrição"}, {"cmbOpcao", "Começando"}, {"edConteudo", "av"}});
  EXPECT_EQ(Coluna(*c, []() -> data::TClientDataSet& { return frmPesq_Logradouro().cdsPesquisa; }, "NOME"),
            (Linhas{"AVENIDA ALFA", "AVENIDA NOVA"}));
  Clica(*c, "btnPesquisa", {{"cmbCampo", "Bairro"}, {"cmbOpcao", "Contendo"}, {"edConteudo", "velho"}});
  EXPECT_EQ(Coluna(*c, []() -> data::TClientDataSet& { return frmPesq_Logradouro().cdsPesquisa; }, "CD_LOGRADOURO"),
            Linhas{"20"});
  // Confirming closes the lookup, and the form that opened it shows the chosen street's code, 20,
  // in its label.
  c->Click("btnok");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("edConteudo"); }));
  EXPECT_EQ(c->Text("lblResultado"), "1 20");
}

TEST_F(Logradouros, PrintoutUsesTheStoredDefaultLayout) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // Each call prints from a session of its own and reads the PDF out of that session's cache
  // folder. The text is extracted before the lambda returns, while the client and its session
  // still exist.
  auto imprime = [&] {
    auto c = Abre("btnAbreLog", "dbgLista");
    Clica(*c, "btnPesquisa", {{"edMunicipio", "3509502"}});
    Clica(*c, "btnImprimir");
    std::filesystem::path pdf;
    for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
      if (e.path().extension() == ".pdf") pdf = e.path();
    EXPECT_FALSE(pdf.empty()) << UltimaMensagemDaSessao(*c);
    return pdf.empty() ? std::string() : report::test::PdfText(pdf);
  };
  const std::string embutido = imprime();
  for (const char* parte : {"Relação de Logradouros", "RUA ANTIGA", "AVENIDA NOVA", "Emitido em "})
    EXPECT_NE(embutido.find(parte), std::string::npos) << parte << "\n" << embutido;
  // The total of 3 stands for streets 10, 20 and 13030000, the ones in municipality 3509502.
  EXPECT_TRUE(std::regex_search(embutido, std::regex("Quantidade:\\s+3\\b"))) << embutido;

  // The stored layout is the built-in one with only the title changed, so the title tells which
  // was used. If the title were not found, replace would throw. The text goes into a quoted SQL
  // literal below, so it must contain no apostrophe.
  std::string layout(LayoutEmbutido("ruas.json"));
  layout.replace(layout.find("Relação de Logradouros"), std::string("Relação de Logradouros").size(),
                 "Ruas da Cidade");
  b_.Executa("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES ('Ruas', 'Ruas', "
             "'LIS_RUAS', 'S', '" + layout + "')");
  const std::string armazenado = imprime();
  EXPECT_NE(armazenado.find("Ruas da Cidade"), std::string::npos) << armazenado;
  // The new title alone would not prove that the built-in layout was left out, so its title must
  // also be absent.
  EXPECT_EQ(armazenado.find("Relação de Logradouros"), std::string::npos) << armazenado;
}

}  // namespace
}  // namespace orv
