// The certificate lookup driven through the session protocol by a stand-in patient form, against two
// loopback fakes over TLS: the authentication service (which requires a client certificate signed by
// the test's authority and answers a token) and the card service (which checks "jwt " + token).
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <set>

#include <pugixml.hpp>

#include "patients/u_cadsus_certificado.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/db/value.h"
#include "shell/u_arquivos.h"
#include "shell/u_sessao.h"
#include "tests/patients/paciente_teste_cns.h"
#include "tests/patients/servicos_falhos.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::CifraPFX;
using test::FakeServico;
using test::MensagemVista;
using test::RequisicaoGravada;
using test::RespostaFake;
using test::TestDatabase;
using web::test::TestClient;
using namespace std::chrono_literals;

// Drives the certificate lookup form against fake authentication and card services and reads back
// its messages, its list and the requests the fakes recorded. Servicos holds the set of tokens
// that the card service accepts, so a test can expire tokens, have new ones refused or change the
// answer. SetUp stores a client certificate in the institution's settings and points the
// configuration at the fakes; Abre then opens the lookup and Pesquisa sends the filters. The
// databases are shared by the whole suite, while the services and the configuration are new for
// each test.
const std::string kSenhaPFX = "Pfx#Senha-3391";
const std::string kFalhaCadsusCertificadoTest = "Falha ao consumir webservice. Verifique sua conexão com a internet...";
const std::string kFalhaToken =
    "Falha ao gerar token para consulta. Verifique as configurações do certificado do usuário e tente novamente!";
// A refusal sent with HTTP 200, which can be told from an answer only by its text.
const std::string kCredenciais =
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><erro>As credenciais "
    "informadas não são válidas</erro></soap:Body></soap:Envelope>";
// Takes the place of the "1/3" position in lblRegistro when the list is empty.
const std::string kVazio = "Nenhum registro encontrado. Verifique os filtros informados!";

// The authentication service: a new token per request, while `tokens_validos` says which ones the
// card service still takes.
struct Servicos {
  // The members are built in the order they are declared: the folder first, then the authority
  // written into it, then the services that take their certificates from it. Changing the
  // declarations' order would break this.
  Servicos()
      : pasta("orv-cadsus-cert"),
        autoridade(test::CriaCertificadoTeste(pasta.path(), "autoridade")),
        autenticacao(autoridade, autoridade.certificado),
        consulta(autoridade) {
    // Each request gets a new numbered token, TK-1-x, then TK-2-x. It joins the accepted set only
    // while `aceita_novos` is true, so a token can be handed out and still be refused by the card
    // service. The lock is needed because the test changes the same fields.
    autenticacao.RespondeCom([this](const RequisicaoGravada&) {
      std::lock_guard lk(mutex);
      std::string token = "TK-" + std::to_string(++emitidos) + "-x";
      if (aceita_novos) validos.insert(token);
      return RespostaFake{200, "{\"access_token\": \"" + token + "\", \"expires_in\": 1800}"};
    });
    consulta.RespondeCom([this](const RequisicaoGravada& r) {
      std::lock_guard lk(mutex);
      const std::string auth = r.Cabecalho("Authorization");
      // rfind with position 0 tests for the prefix alone, and substr(4) drops "jwt " to leave the
      // bare token.
      const bool ok = auth.rfind("jwt ", 0) == 0 && validos.count(auth.substr(4));
      // The refusal comes in two shapes, a 401 status or a 200 with the credentials text, and the
      // form has to recognise both.
      if (!ok) return recusa_com_401 ? RespostaFake{401, "nao autorizado"} : RespostaFake{200, kCredenciais};
      return RespostaFake{200, corpo, cabecalhos, atraso};
    });
  }
  // The open form keeps the token it holds, so its next query is refused and it has to ask for
  // another. The numbering goes on from where it was.
  void Expira() {
    std::lock_guard lk(mutex);
    validos.clear();
  }

  // The state the fakes' handlers read, declared first so that it outlives the fakes.
  std::mutex mutex;
  int emitidos = 0;
  // When false, tokens are still issued but none is accepted, which makes the second attempt fail
  // as well.
  bool aceita_novos = true;
  bool recusa_com_401 = false;
  std::set<std::string> validos;
  std::string corpo;
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::chrono::milliseconds atraso{0};
  test::TempDir pasta;
  test::CertificadoTeste autoridade;
  FakeServico autenticacao;
  FakeServico consulta;
};

class CADSUSCertificado : public ::testing::Test {
 protected:
  // The databases are made once for all the tests here, so what one test writes is still there for
  // the next. SetUp therefore writes the certificate settings again each time.
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')");
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  // Runs after the fakes have been built, since their addresses go into the configuration.
  void SetUp() override {
    // Taken before the certificate is made, so that files written from here on count as changed
    // during the test in ArquivosCom.
    inicio_ = std::filesystem::file_time_type::clock::now();
    config_.pasta = dados_.path();
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    config_.cadsus_certificado_endereco = s_.consulta.Endereco();
    config_.autenticacao_endereco = s_.autenticacao.Endereco();
    // The fakes' certificates come from this authority; naming it here is what lets the client
    // accept their TLS connections.
    config_.ca_arquivo = s_.autoridade.certificado.string();
    config_.cadsus_tempo_limite = 5;
    s_.corpo = Resposta("quatro_pessoas.xml");
    cert_ = test::CriaCertificadoCliente(s_.autoridade, kSenhaPFX, CifraPFX::AES256);
    // Stores the PFX together with its own password and thumbprint, the combination with which a
    // token is granted.
    GravaCertificado(cert_.pfx, kSenhaPFX, cert_.impressao);
  }

  // The institution's certificate settings; a null file with `pfx` empty.
  static void GravaCertificado(const std::string& pfx, const std::string& senha, const std::string& id,
                               const std::string& vencimento = "31/12/2099", const std::string& barramento = "S") {
    auto att = main_->Open();
    auto tx = att->Start();
    // An empty `pfx` becomes a null, which stands for an institution with no certificate file.
    db::Value arquivo = pfx.empty() ? db::Value() : db::Value(db::Bytes{pfx});
    // There is no WHERE, so every institution row is set, and the update counts on one being there
    // already. The default expiry and `barramento` lead to the certificate form.
    att->Execute(*tx,
                 "UPDATE DADOSMUNICIPIOS SET CR_ARQUIVO = ?, CR_SENHA = ?, CR_ID = ?, CR_VENCIMENTO = ?, "
                 "CR_CPF_CNPJ = '12345678000195', FLG_CNS_BARRAMENTO = ?",
                 {arquivo, senha, id, vencimento, barramento});
    tx->Commit();
  }

  static std::string Resposta(const std::string& fixture) {
    return test::ReadFile(test::SourceDir() / "tests/fixtures/cadsus" / fixture);
  }

  // The stand-in patient form's lookup opened; true when the certificate form came up.
  std::unique_ptr<TestClient> Abre(bool existente = false, PedidoBuscaCNS pedido = {}) {
    auto c = std::make_unique<TestClient>(test::SessaoTestePacienteCNS(config_, existente, pedido));
    // EXPECT rather than ASSERT, because the ASSERT macros can be used only in functions that
    // return void.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnConsultar"); }));
    c->WaitIdle();
    return c;
  }
  // The names of both lookup forms begin with the same prefix, so the text up to the colon is
  // returned for the caller to tell them apart. It is empty when neither is shown.
  static std::string FormularioAberto(TestClient& c) {
    for (const std::string& f : c.FormsShown())
      if (f.rfind("frmPesq_Paciente_CNS", 0) == 0) return f.substr(0, f.find(':'));
    return {};
  }
  // Types the filters (the others emptied) and clicks "Pesquisar".
  static void Pesquisa(TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
    std::vector<std::pair<std::string, std::string>> sync;
    // Each search sends these five fields, blank when not given, so nothing typed for an earlier
    // search stays behind.
    for (const char* nome : {"edNome", "edNascimento", "edCPF", "edCNS", "edNomeMae"}) {
      std::string valor;
      for (const auto& [n, v] : campos)
        if (n == nome) valor = v;
      sync.emplace_back(c.Id(nome), valor);
    }
    // The texts go in the same message as the click, so the form reads the new filters when it
    // starts the search.
    c.Send(c.Id("btnConsultar"), "click", "", sync);
    c.WaitIdle();
  }
  // Files changed since the test began, under `pasta`, holding `alvo` (database files aside).
  std::vector<std::string> ArquivosCom(const std::filesystem::path& pasta, const std::string& alvo) const {
    std::vector<std::string> out;
    // Errors are collected rather than thrown, because the shared temporary folder can change
    // during the walk. A folder that cannot be opened gives an empty list.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             pasta, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code e2;
      if (!it->is_regular_file(e2) || it->path().extension() == ".fdb") continue;
      // Skips files older than the test and files above 8 MiB (8 << 20 bytes). A file that
      // vanished meanwhile is skipped too: on error its time is the earliest possible and its size
      // the largest.
      if (it->last_write_time(e2) < inicio_ || it->file_size(e2) > (8u << 20)) continue;
      std::ifstream f(it->path(), std::ios::binary);
      std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (conteudo.find(alvo) != std::string::npos) out.push_back(it->path().string());
    }
    return out;
  }

  // Pointers, so that the databases are created and deleted with the suite and not with the
  // program's static objects.
  static TestDatabase* main_;
  static TestDatabase* log_;
  test::TempDir dados_{"orv-dados"};
  Servicos s_;
  test::CertificadoClienteTeste cert_;
  Configuracao config_;
  std::filesystem::file_time_type inicio_;
};
TestDatabase* CADSUSCertificado::main_ = nullptr;
TestDatabase* CADSUSCertificado::log_ = nullptr;

// The thumbprint as typed from a certificate viewer: lower case, in groups of four, after a blank
// (50 characters, the width of CR_ID).
std::string ComoVisualizador(const std::string& impressao) {
  // A thumbprint of 40 digits becomes ten groups of a blank and four digits, 50 characters in all.
  std::string t;
  for (size_t i = 0; i < impressao.size(); i += 4) t += " " + impressao.substr(i, 4);
  // tolower is undefined for negative values, hence the cast through unsigned char.
  for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return t;
}

// Opens the form with a good certificate, swaps in the one of the case, expires the token and
// searches again. The second search has to build a token request from the new certificate, so its
// outcome depends on the case alone.
TEST_F(CADSUSCertificado, TheCertificateDecidesTheTokenAndItsMessages) {
  const auto aes = test::CriaCertificadoCliente(s_.autoridade, kSenhaPFX, CifraPFX::AES256);
  const auto rc2 = test::CriaCertificadoCliente(s_.autoridade, kSenhaPFX, CifraPFX::RC2_40);
  const auto vencido = test::CriaCertificadoCliente(s_.autoridade, kSenhaPFX, CifraPFX::AES256, true);
  struct Caso {
    const char* nome;
    std::string pfx, senha, id;
    std::vector<std::string> mensagens;  // in order; empty: the token was given and the list filled
  };
  // The two good certificates differ in the cipher of their PFX, and the second also in how its
  // thumbprint is typed. In "outra impressão" the file and the password are right but CR_ID
  // belongs to another certificate.
  const Caso casos[] = {
      {"AES", aes.pfx, kSenhaPFX, aes.impressao, {}},
      // The thumbprint as a certificate viewer shows it.
      {"RC2-40", rc2.pfx, kSenhaPFX, ComoVisualizador(rc2.impressao), {}},
      {"senha errada", aes.pfx, "outra", aes.impressao,
       {"Senha inválida para o certificado!", "Houve um erro ao carregar o certificado!", kFalhaToken}},
      {"vencido", vencido.pfx, kSenhaPFX, vencido.impressao, {kFalhaToken}},
      {"outra impressão", aes.pfx, kSenhaPFX, rc2.impressao, {kFalhaToken}},
      {"sem arquivo", "", kSenhaPFX, aes.impressao,
       {"Não há informações do Certificado. Faça o preenchimento no cadastro da instituição e tente novamente!",
        kFalhaToken}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // The certificate form opens only with a file; without one the list starts empty on the
    // user/password form, so its token messages are read on a form opened with a file.
    GravaCertificado(aes.pfx, kSenhaPFX, aes.impressao);
    auto c = Abre();
    ASSERT_EQ(FormularioAberto(*c), "frmPesq_Paciente_CNS_Certificado");
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    // The first search has worked, so the form now holds a token that can be refused.
    ASSERT_EQ(c->Text("lblRegistro"), "1/3");
    // The case's certificate is read when the refused token is asked for again.
    GravaCertificado(k.pfx, k.senha, k.id);
    s_.Expira();
    const size_t tokens_antes = s_.autenticacao.Requisicoes().size();
    // The session's data module holds a password too, so it is set to the one just written to the
    // row.
    c->Run([&] { dm().Senha_Certificado = k.senha; });
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    std::vector<std::string> vistas;
    for (const MensagemVista& m : test::MensagensComTitulo(*c)) {
      // Only the text before the first "<br>" is compared, since details may follow it. A message
      // without one is taken whole, as substr then runs to the end.
      vistas.push_back(m.texto.substr(0, m.texto.find("<br>")));
      EXPECT_EQ(m.titulo, "Erro") << m.texto;
    }
    EXPECT_EQ(vistas, k.mensagens);
    const auto pedidos = s_.autenticacao.Requisicoes();
    if (k.mensagens.empty()) {
      EXPECT_EQ(c->Text("lblRegistro"), "1/3");
      // Exactly one more request, made with the certificate of the case: the thumbprint is the one
      // the fake saw in the TLS handshake.
      ASSERT_EQ(pedidos.size(), tokens_antes + 1);
      EXPECT_EQ(pedidos.back().caminho, "/api/osb/token");
      EXPECT_EQ(pedidos.back().metodo, "GET");
      EXPECT_TRUE(MesmaImpressaoCertificado(pedidos.back().impressao_cliente, k.id)) << pedidos.back().impressao_cliente;
    } else {
      EXPECT_EQ(c->Text("lblRegistro"), kVazio);
      EXPECT_EQ(c->Prop("dbgCNS", "hidden"), true);
      // The problem is found while the certificate is loaded and checked, before any call to the
      // authentication service.
      EXPECT_EQ(pedidos.size(), tokens_antes) << "no token is asked for";
    }
    if (k.senha == "outra") {
      // The second of the three messages carries the cause after a blank line. The wrong password
      // is also dropped from the session, so it is not used again.
      const MensagemVista carga = test::MensagensComTitulo(*c).at(1);
      EXPECT_NE(carga.texto.find("<br><br>Retorno: "), std::string::npos) << carga.texto;
      bool limpa = false;
      c->Run([&] { limpa = dm().Senha_Certificado.empty(); });
      EXPECT_TRUE(limpa);
    }
    EXPECT_TRUE(c->Has("btnConsultar")) << "the form stays open";
    // Neither the PFX nor its private key may be left on disk, whether in the data folder, the
    // session's folder or the system's temporary folder.
    for (const std::filesystem::path& pasta :
         {dados_.path(), std::filesystem::path(c->session().CacheDir()), std::filesystem::temp_directory_path()}) {
      // In the case without a file, the one used to open the form is searched for instead.
      EXPECT_EQ(ArquivosCom(pasta, k.pfx.empty() ? aes.pfx : k.pfx), std::vector<std::string>{}) << pasta;
      // Skips the PEM's BEGIN line and takes the first 64 characters of the key, which is one full
      // line of its text.
      const std::string linha_chave = aes.chave_pem.substr(aes.chave_pem.find('\n') + 1, 64);
      EXPECT_EQ(ArquivosCom(pasta, linha_chave), std::vector<std::string>{}) << pasta;
    }
  }
  // The exception log must not contain the password either. If no log was written the text is
  // empty and the check holds.
  std::ifstream arquivo(PastaModulo() + "ExceptLog.txt");
  std::string conteudo((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  EXPECT_EQ(conteudo.find(kSenhaPFX), std::string::npos);
}

TEST_F(CADSUSCertificado, TheInstitutionSettingsChooseTheForm) {
  struct Caso {
    std::string vencimento, barramento;
    bool com_arquivo;
    std::string formulario;
  };
  // An expiry in the past, a `barramento` of "D" or a missing file each lead to the user and
  // password form. A blank `barramento` still leads to the certificate form.
  const Caso casos[] = {
      {"31/12/2099", "S", true, "frmPesq_Paciente_CNS_Certificado"},
      {"31/12/2099", "", true, "frmPesq_Paciente_CNS_Certificado"},
      {"01/01/2020", "S", true, "frmPesq_Paciente_CNS"},
      {"31/12/2099", "D", true, "frmPesq_Paciente_CNS"},
      {"31/12/2099", "S", false, "frmPesq_Paciente_CNS"},
  };
  for (const Caso& k : casos) {
    GravaCertificado(k.com_arquivo ? cert_.pfx : "", kSenhaPFX, cert_.impressao, k.vencimento, k.barramento);
    auto c = Abre(false, {"JOSE DA SILVA", "10/05/1980", "898001160660001", "", false});
    EXPECT_EQ(FormularioAberto(*c), k.formulario) << k.vencimento << " " << k.barramento << " " << k.com_arquivo;
    const bool certificado = k.formulario == "frmPesq_Paciente_CNS_Certificado";
    EXPECT_EQ(c->Text("edCNS"), certificado ? "898001160660001" : "") << "the card goes to the certificate form only";
    EXPECT_EQ(c->Text("edNome"), "JOSE DA SILVA");
    EXPECT_EQ(c->Text("edNascimento"), "10/05/1980");
  }
}

TEST_F(CADSUSCertificado, TheQueryCarriesTheTokenTheHeadersAndTheBlocksInOrder) {
  struct Caso {
    std::vector<std::pair<std::string, std::string>> campos;
    std::vector<std::string> blocos;
    std::string valor;  // the first block's value
  };
  // A CPF typed with ten digits is padded on the left, whatever its punctuation: "23.456.789-01"
  // becomes 02345678901. It also wins over the card when both are typed. The blocks come in the
  // order birth date, name, mother's name, regardless of the order in which the test fills the
  // fields.
  const Caso casos[] = {
      {{{"edCPF", "023.456.789-0"}, {"edCNS", "898001160660001"}}, {"livingSubjectId"}, "00234567890"},
      {{{"edCPF", "23.456.789-01"}}, {"livingSubjectId"}, "02345678901"},
      {{{"edCNS", "898 0011 6066 0001"}}, {"livingSubjectId"}, "898001160660001"},
      {{{"edNome", "jose da silva"}, {"edNascimento", "10/05/1980"}},
       {"livingSubjectBirthTime", "livingSubjectName"}, "19800510000000"},
      {{{"edNome", "JOSE DA SILVA"}, {"edNomeMae", "MARIA DA SILVA"}}, {"livingSubjectName", "mothersMaidenName"}, ""},
      {{{"edNomeMae", "MARIA DA SILVA"}, {"edNascimento", "10/05/1980"}},
       {"livingSubjectBirthTime", "mothersMaidenName"}, "19800510000000"},
  };
  // One form serves all the cases, which is what allows the check that a single token was
  // requested.
  auto c = Abre();
  size_t vistos = 0;
  for (const Caso& k : casos) {
    Pesquisa(*c, k.campos);
    const auto pedidos = s_.consulta.Requisicoes();
    // Each search sends exactly one query; a silent second attempt would show up here.
    ASSERT_EQ(pedidos.size(), vistos + 1);
    vistos = pedidos.size();
    const RequisicaoGravada& r = pedidos.back();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.caminho, "/cadsus/v2/PDQSupplierJWT");
    std::vector<std::pair<std::string, std::string>> esperados = {{"Content-Type", "application/soap+xml;"},
                                                                  {"Accept", "*/*"},
                                                                  {"Accept-Encoding", "gzip, deflate, br"},
                                                                  {"Connection", "keep-alive"},
                                                                  {"Authorization", "jwt TK-1-x"}};
    // Collects the recorded headers with an expected name, ignoring case and keeping the order of
    // arrival. A repeated or misplaced one therefore fails the comparison, while others are left
    // out of it.
    std::vector<std::pair<std::string, std::string>> vistos_cab;
    for (const auto& [n, v] : r.cabecalhos)
      for (const auto& [en, ev] : esperados)
        if (SameText(n, en)) vistos_cab.emplace_back(en, v);
    EXPECT_EQ(vistos_cab, esperados) << "the five headers, once each, in order";
    pugi::xml_document doc;
    // pugixml drops comments by default, so parse_comments is needed to count them below.
    ASSERT_TRUE(doc.load_string(r.corpo.c_str(), pugi::parse_default | pugi::parse_comments)) << r.corpo;
    pugi::xml_node env = doc.document_element();
    EXPECT_STREQ(env.name(), "soap:Envelope");
    EXPECT_FALSE(env.child("soap:Header")) << "no SOAP header";
    pugi::xml_node lista = doc.select_node("//parameterList").node();
    std::vector<std::string> blocos;
    size_t comentarios = 0;
    for (pugi::xml_node p : lista.children()) {
      if (p.type() == pugi::node_comment) ++comentarios;
      else blocos.push_back(p.name());
    }
    EXPECT_EQ(blocos, k.blocos);
    EXPECT_EQ(comentarios, k.blocos.size()) << "each block after its comment";
    // The name block keeps its text in child elements and not in an attribute, so the cases that
    // begin with it leave `valor` empty.
    if (!k.valor.empty()) {
      pugi::xml_node v = lista.child(k.blocos[0].c_str()).child("value");
      // An identifier is carried in the `extension` attribute and a birth date in `value`.
      EXPECT_EQ(std::string(v.attribute(k.blocos[0] == "livingSubjectId" ? "extension" : "value").value()), k.valor);
    }
  }
  EXPECT_EQ(s_.autenticacao.Requisicoes().size(), 1u) << "one token serves every lookup of the form";

  // Typed text goes out as well-formed UTF-8 and is read back unchanged.
  const std::string nome = "JOÃO D'ÁVILA & <FILHOS>";
  Pesquisa(*c, {{"edNome", nome}, {"edNomeMae", "MARIA D'ÁVILA"}});
  const RequisicaoGravada r = s_.consulta.Requisicoes().back();
  // Ã goes out as the bytes C3 83 and Á as C3 81. The ampersand and the angle brackets become
  // entities, while the apostrophe stays as it is.
  EXPECT_NE(r.corpo.find("JO\xC3\x83O D'\xC3\x81VILA &amp; &lt;FILHOS&gt;"), std::string::npos) << r.corpo;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(r.corpo.c_str()));
  EXPECT_EQ(std::string(doc.select_node("//livingSubjectName/value/given").node().child_value()), nome);
}

// The form tries once more with a new token when the card service refuses the one it holds, and it
// stops there. Both shapes of refusal go through the same steps.
TEST_F(CADSUSCertificado, ARefusedTokenIsAskedForOnceMore) {
  for (bool com_401 : {false, true}) {
    SCOPED_TRACE(com_401 ? "401" : "texto");
    s_.recusa_com_401 = com_401;
    auto c = Abre();
    // The fakes live through both rounds, so requests are counted from here. The first search
    // takes one token and the search after the expiry another, which gives antes + 2.
    const size_t antes = s_.autenticacao.Requisicoes().size();
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    ASSERT_EQ(c->Text("lblRegistro"), "1/3");
    s_.Expira();
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    EXPECT_EQ(c->Text("lblRegistro"), "1/3") << "a new token and the query sent again";
    EXPECT_EQ(s_.autenticacao.Requisicoes().size(), antes + 2);
    // A retry that works is not shown to the user.
    EXPECT_TRUE(test::MensagensComTitulo(*c).empty());

    {
      std::lock_guard lk(s_.mutex);
      // From here a new token is issued but not accepted, so the second attempt is refused like
      // the first.
      s_.aceita_novos = false;
    }
    s_.Expira();
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    const auto msgs = test::MensagensComTitulo(*c);
    EXPECT_EQ(msgs, (std::vector<MensagemVista>{{"Informação", "Credenciais inválidas! Verifique..."}}));
    EXPECT_EQ(c->Text("lblRegistro"), kVazio);
    EXPECT_EQ(s_.autenticacao.Requisicoes().size(), antes + 3) << "one more token, no loop";
    std::lock_guard lk(s_.mutex);
    // Restored for the next round, whose first search needs a valid token.
    s_.aceita_novos = true;
  }
}

// Sends the working form to one failing service at a time, checks the messages and the emptied
// list, then goes back to the good service to see that the form recovers.
TEST_F(CADSUSCertificado, FailedCallsShowBothMessagesAndEmptyTheList) {
  test::ServicosFalhos f(Resposta("quatro_pessoas.xml"));
  FakeServico &erro = f.erro, &lento = f.lento, &texto = f.texto, &estranho = f.tls;
  const std::string porta_fechada = f.porta_fechada;
  struct Caso {
    std::string consulta, autenticacao;
    std::string erro;  // the start of the cause
  };
  // An empty address keeps the working fake, so only one side fails in each case.
  const Caso casos[] = {
      {erro.Endereco(), "", "resposta HTTP 500"},
      {porta_fechada, "", "sem conexão com o servidor: "},
      {lento.Endereco(), "", "tempo esgotado: "},
      {texto.Endereco(), "", "a resposta do serviço não é XML"},
      {estranho.Endereco(), "", "certificado do servidor não confiável: "},
      {"", porta_fechada, "sem conexão com o servidor: "},
      {"", estranho.Endereco(), "certificado do servidor não confiável: "},
  };
  auto c = Abre();
  // Gives the form a valid token, so the cases that fail on the card service do not depend on the
  // authentication service.
  Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
  ASSERT_EQ(c->Text("lblRegistro"), "1/3");
  size_t vistas = 0;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.consulta + " " + k.autenticacao);
    c->Run([&] {
      Configuracao& cfg = SessaoAtual().config;
      // Lowered so that the slow service runs into the limit within the 2500 ms allowed below.
      cfg.cadsus_tempo_limite = 1;
      if (!k.consulta.empty()) cfg.cadsus_certificado_endereco = k.consulta;
      if (!k.autenticacao.empty()) cfg.autenticacao_endereco = k.autenticacao;
    });
    // A call to the authentication service needs the token refused first.
    if (!k.autenticacao.empty()) s_.Expira();
    auto inicio = std::chrono::steady_clock::now();
    std::vector<std::pair<std::string, std::string>> sync = {{c->Id("edCPF"), "123.456.789-01"}};
    // Sent directly and not through Pesquisa, so that the wait which follows has a time limit of
    // its own.
    c->Send(c->Id("btnConsultar"), "click", "", sync);
    // Each failure adds two messages, the general one and the cause. `vistas` carries the total
    // over from earlier cases, so the searches that work in between must add none.
    ASSERT_TRUE(c->WaitFor([&] { return test::MensagensComTitulo(*c).size() == vistas + 2; }, 2500ms));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2500ms);
    const auto msgs = test::MensagensComTitulo(*c);
    EXPECT_EQ(msgs[vistas], (MensagemVista{"Erro", kFalhaCadsusCertificadoTest}));
    EXPECT_EQ(msgs[vistas + 1].titulo, "Erro");
    // Only the start is compared, because the rest of some causes is the system's own text.
    EXPECT_EQ(msgs[vistas + 1].texto.rfind("Mensagem original!<br><br>Erro: " + k.erro, 0), 0u) << msgs[vistas + 1].texto;
    vistas = msgs.size();
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(c->Text("lblRegistro"), kVazio);
    EXPECT_EQ(c->Prop("dbgCNS", "hidden"), true);
    EXPECT_TRUE(c->Has("btnConsultar")) << "the form stays open";
    // Puts back the addresses but not the time limit, which stays at 1 for the remaining cases.
    c->Run([&] {
      Configuracao& cfg = SessaoAtual().config;
      cfg.cadsus_certificado_endereco = s_.consulta.Endereco();
      cfg.autenticacao_endereco = s_.autenticacao.Endereco();
    });
    // Back on the working services the list fills again.
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    ASSERT_EQ(c->Text("lblRegistro"), "1/3");
  }
}

TEST_F(CADSUSCertificado, AFaultIsShownOnceAndTheRowsBeforeItStay) {
  std::string corpo = Resposta("quatro_pessoas.xml");
  const std::string falha =
      "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text>erro"
      "</soap:Text></soap:Reason></soap:Fault><soap:Fault><soap:Reason><soap:Text>outro</soap:Text></soap:Reason>"
      "</soap:Fault>";
  // The two faults go just before the end of the body, after the people, so the rows have been
  // read by the time a fault is met.
  corpo.insert(corpo.rfind("</soap:Body>"), falha);
  s_.corpo = corpo;
  auto c = Abre();
  Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
  // Two faults in the answer, but one message.
  EXPECT_EQ(test::MensagensComTitulo(*c),
            (std::vector<MensagemVista>{{"Informação", "Falha ao consumir webservice. Verifique sua conexão com a "
                                                       "internet e/ou os filtros informados..."}}));
  EXPECT_EQ(c->Text("lblRegistro"), "1/3");
}

TEST_F(CADSUSCertificado, CompressedAnswersAreDecoded) {
  auto c = Abre();
  for (const std::string codificacao : {"gzip", "deflate", "br"}) {
    // The body is really compressed and the header names the method, so a form that ignored
    // Content-Encoding would find no XML to read.
    s_.corpo = test::Comprime(Resposta("quatro_pessoas.xml"), codificacao);
    s_.cabecalhos = {{"Content-Encoding", codificacao}};
    Pesquisa(*c, {{"edCPF", "123.456.789-01"}});
    EXPECT_TRUE(test::MensagensComTitulo(*c).empty()) << codificacao;
    EXPECT_EQ(c->Text("lblRegistro"), "1/3") << codificacao;
  }
}

// The record form's lookups in one sign-in: each opening starts afresh, and another person's identity
// replaces a saved patient's only when the user says so.
TEST_F(CADSUSCertificado, EachOpeningStartsAfreshAndAnotherIdentityIsAskedFor) {
  // Built without Abre and left on the host form, because both checks below use this one session.
  TestClient c(test::SessaoTestePacienteCNS(config_, false, {}));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnAbre"); }));
  test::CadaAberturaComecaDoZeroCNS(c, [&] { return s_.consulta.Requisicoes(); }, "19901231");
  test::IdentidadeDiferentePerguntaCNS(c);
}

// The lookup opened for an existing patient searches without a click, locks the identity fields
// and offers to update.
TEST_F(CADSUSCertificado, UpdateModeSearchesAtOnceAndImportsTheChosenRow) {
  auto c = Abre(true, {"JOSE DA SILVA", "10/05/1980", "", "", false});
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblRegistro") == "1/3"; }));
  EXPECT_EQ(c->Text("btnImportar"), "Atualizar");
  EXPECT_EQ(c->Prop("chEndereco", "checked"), true);
  for (const char* nome : {"edNome", "edNascimento", "edCPF", "edCNS"}) EXPECT_EQ(c->Prop(nome, "disabled"), true) << nome;
  c->Send(c->Id("dbgCNS"), "rowclick", "2");
  c->Click("btnImportar");
  // The label is empty until the import has handed its result back, so its text marks the end of
  // the import.
  ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblResultado").empty(); }));
  EXPECT_EQ(c->Text("lblResultado"), "OK JOSE DA SILVA|700000000000002|(11)98765-4321");
}

}  // namespace
}  // namespace orv
