// The message tree: header, guides, writer, hash over the leaf texts (the published vectors through
// LimpaXML, a written message re-read by libxml2), the ISO-8859-1 bytes, and the validation of every
// version against its embedded schemas.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "billing/u_hash_tiss.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_validacao_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

// The lookup's pointer is dereferenced unchecked, so the text passed must be a version the table
// holds, such as "4.01.00".
const TVersaoTiss& VMensagemValidacaoTest(const char* versao) { return *VersaoTissPorTexto(versao); }

// The header the cases share. The provider code is blank, so a message built from it identifies
// its origin by the digits of `cgc`, 12345678000290; a test that wants the other identification
// sets `cd_hosp_convenio` on its copy.
TCabecalhoTiss CabecalhoMensagemValidacaoTest() {
  TCabecalhoTiss c;
  c.transacao = 7;
  c.momento = DateTime{Date::FromYMD(2025, 3, 1), Time::FromHMS(8, 0, 0)};
  c.cd_convenio_tiss = "123";
  c.cd_hosp_convenio = "  ";
  c.cgc = "12.345.678/0002-90";
  c.registro_ans = "123456";
  return c;
}

// Binary mode keeps line ends as they are on disk, which the byte-for-byte schema comparisons
// need. A file that can't be opened gives an empty string, not an error.
std::string LeMensagemValidacaoTest(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The texts of the leaf elements of the bytes as libxml2 reads them (UTF-8), the hash element's left out.
std::string FolhasLibxml(const std::string& bytes, std::string* hash) {
  // The null encoding leaves the choice to the XML declaration in the bytes, so the ISO-8859-1
  // heading is put to use here. "m.xml" is just a label for parser messages, and NONET keeps the
  // parser off the network.
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "m.xml", nullptr, XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr);
  std::string texto;
  // Depth-first walk in document order, the order in which the hash input joins the texts. It is a
  // std::function because the lambda has to call itself by name.
  std::function<void(xmlNodePtr)> anda = [&](xmlNodePtr no) {
    for (xmlNodePtr c = no->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      // A leaf is an element with no element among its children. An element that has some is
      // walked into, and text lying directly in it, such as indentation, is not collected.
      bool folha = true;
      for (xmlNodePtr f = c->children; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE) folha = false;
      if (!folha) {
        anda(c);
        continue;
      }
      // libxml2 hands over an allocated copy with entities already resolved ("&amp;" arrives as
      // "&"). It is copied into `v` and then released with xmlFree; a null result counts as empty
      // text.
      xmlChar* conteudo = xmlNodeGetContent(c);
      const std::string v = conteudo ? reinterpret_cast<const char*>(conteudo) : "";
      xmlFree(conteudo);
      // libxml2 keeps the prefix apart from the name, so "ans:hash" is compared as "hash". Its
      // text goes to the caller, since a digest can't be part of its own input.
      if (std::string(reinterpret_cast<const char*>(c->name)) == "hash") *hash = v;
      else texto += v;
    }
  };
  // The cast works because a document node begins with the same fields as an element node,
  // children included. After a failed parse the walk is skipped and the result stays empty.
  if (doc) anda(reinterpret_cast<xmlNodePtr>(doc));
  xmlFreeDoc(doc);
  return texto;
}

// Fixes the hash input letter by letter, so that a change in the order of the header, in the
// cleaning of values or in the choice of leaves shows up as a text difference before it shows up
// as a digest.
TEST(MensagemTiss, LeavesAndHashWorkedByHand) {
  const TVersaoTiss& v = VMensagemValidacaoTest("4.01.00");
  TMensagemTiss m(v, test::PassoConsultaTeste(), CabecalhoMensagemValidacaoTest(), "41");
  pugi::xml_node guia = m.NovaGuia(501, "501");
  m.Escreve(guia, "contratado/nome", "AÇÃO & CIA");
  m.Escreve(guia, "contratado/observacao", "LINHA1\r\nLINHA2");
  // In document order: transaction type, number 7, date, time, CNPJ digits, insurer registration,
  // version, lot 41, then the two guide values. No separator stands between leaves, "&" is hashed
  // as a plain character and not as its escape, and CR LF has become LF.
  const std::string esperado =
      "ENVIO_LOTE_GUIAS7" "2025-03-0108:00:0012345678000290123456" "4.01.0041ACAO & CIALINHA1\nLINHA2";
  EXPECT_EQ(LimpaXML(m.Documento()), esperado);
  // Accents made plain: one hash in either setting.
  EXPECT_EQ(HashMensagemTiss(esperado, "UTF-8"), "ca0cc3395a70e5726cb5a808e61e1f35");
  // The expected text is plain ASCII, whose bytes are the same in UTF-8 and ISO-8859-1, hence the
  // same digest.
  EXPECT_EQ(HashMensagemTiss(esperado, "ISO-8859-1"), "ca0cc3395a70e5726cb5a808e61e1f35");
  // Fecha is given the hash function, passes it the text of the leaves and stores the result in
  // the message, where Hash() reads it.
  m.Fecha([](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); });
  EXPECT_EQ(m.Hash(), "ca0cc3395a70e5726cb5a808e61e1f35");
  // Hashing again leaves the old hash out of the input.
  m.Fecha([](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); });
  EXPECT_EQ(m.Hash(), "ca0cc3395a70e5726cb5a808e61e1f35");
  EXPECT_TRUE(m.Problemas().empty());
}

// Checks the written text itself: XML declaration, root attributes, origin of the sender and the
// order of the three main blocks.
TEST(MensagemTiss, HeaderRootAndLot) {
  struct Caso {
    const char* hosp;
    const char* origem;
  };
  // With a provider code the origin is the insurer's code and the provider's joined, "123" +
  // "4567" = "1234567". A code that is blank or empty gives the CNPJ instead, cut down to its
  // digits.
  const Caso casos[] = {{"4567", "<ans:codigoPrestadorNaOperadora>1234567<"}, {"   ", "<ans:CNPJ>12345678000290<"},
                        {"", "<ans:CNPJ>12345678000290<"}};
  for (const Caso& c : casos) {
    TCabecalhoTiss cab = CabecalhoMensagemValidacaoTest();
    cab.cd_hosp_convenio = c.hosp;
    const TVersaoTiss& v = VMensagemValidacaoTest("3.02.00");
    TMensagemTiss m(v, test::PassoConsultaTeste(), cab, "89");
    // Serialized before the first NovaGuia to show that the lot block comes into being with a
    // guide and not with the header.
    const std::string sem_guia = m.Serializa();
    EXPECT_EQ(sem_guia.find("prestadorParaOperadora"), std::string::npos) << "no lot before a guide";
    test::EscreveGuiaConsultaTeste(m, {});
    m.Fecha([](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); });
    const std::string x = m.Serializa();
    // rfind with start position 0 can match just at the beginning, so this is a "starts with"
    // check: nothing may precede the declaration.
    EXPECT_EQ(x.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << x.substr(0, 60);
    EXPECT_NE(x.find("<ans:mensagemTISS xmlns:ans=\"http://www.ans.gov.br/padroes/tiss/schemas\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\""
                     "http://www.ans.gov.br/padroes/tiss/schemas http://www.ans.gov.br/padroes/tiss/schemas/"
                     "tissV3_02_00.xsd\">"),
              std::string::npos);
    EXPECT_NE(x.find(c.origem), std::string::npos) << c.hosp;
    EXPECT_NE(x.find("<ans:versaoPadrao>3.02.00</ans:versaoPadrao>"), std::string::npos);
    EXPECT_NE(x.find("<ans:numeroLote>89</ans:numeroLote>"), std::string::npos);
    EXPECT_LT(x.find("</ans:cabecalho>"), x.find("<ans:prestadorParaOperadora>"));
    EXPECT_LT(x.find("</ans:prestadorParaOperadora>"), x.find("<ans:epilogo>"));
  }
}

// A path such as "a/b" opens the group `a` or goes on in it. It goes on only while `a` is the last
// thing written in the guide, which keeps the elements in the order of the calls.
TEST(MensagemTiss, WriterGroupsInTheOrderWritten) {
  const TVersaoTiss& v = VMensagemValidacaoTest("4.01.00");
  TMensagemTiss m(v, v.passos[0], CabecalhoMensagemValidacaoTest(), "1");
  pugi::xml_node g = m.NovaGuia(9, "G9");
  m.Escreve(g, "a/b", "1");
  m.Escreve(g, "a/c", "2");
  m.Escreve(g, "d", "3");
  m.Escreve(g, "a/b", "4");  // a group after another starts anew
  std::ostringstream s;
  // Raw format adds no indentation or line breaks, so the comparison is exact. "a/c" joined the
  // `a` left open by "a/b"; after "d" the same path "a/b" had to open a second `a`.
  g.print(s, "", pugi::format_raw);
  EXPECT_EQ(s.str(),
            "<ans:guiaResumoInternacao><ans:a><ans:b>1</ans:b><ans:c>2</ans:c></ans:a><ans:d>3</ans:d>"
            "<ans:a><ans:b>4</ans:b></ans:a></ans:guiaResumoInternacao>");
  // A character still outside ASCII once the accents are plain is listed against its guide and element.
  m.Escreve(g, "profissional/nome", "JOÃO €");
  // "º" exists in ISO-8859-1 and is still refused: the rule is ASCII after the accents are made
  // plain, not whether the output encoding could hold the character. The reason quotes the text
  // already made plain, "episodio".
  m.Escreve(g, "indicacaoClinica", "2º episódio");
  // The earlier values 1 to 4 added nothing, so the list holds these two in the order written. The
  // account and guide number are those given to NovaGuia.
  ASSERT_EQ(m.Problemas().size(), 2u);
  EXPECT_EQ(m.Problemas()[0].conta, 9);
  EXPECT_EQ(m.Problemas()[0].guia, "G9");
  EXPECT_EQ(m.Problemas()[0].elemento, "profissional/nome");
  EXPECT_EQ(m.Problemas()[0].motivo, "caractere especial não aceito em \"JOAO €\"");
  EXPECT_EQ(m.Problemas()[1].motivo, "caractere especial não aceito em \"2º episodio\"");
}

// A hash function that returns empty text stands for a failed digest. Fecha must throw and leave
// no epilogue behind, so that a message without a hash can't pass for a finished one.
TEST(MensagemTiss, NoHashNoMessage) {
  const TVersaoTiss& v = VMensagemValidacaoTest("4.01.00");
  TMensagemTiss m(v, test::PassoConsultaTeste(), CabecalhoMensagemValidacaoTest(), "1");
  test::EscreveGuiaConsultaTeste(m, {});
  EXPECT_THROW(m.Fecha([](const std::string&) { return std::string(); }), std::runtime_error);
  EXPECT_EQ(m.Serializa().find("epilogo"), std::string::npos);
}

// A schema check without the schemas fails and says where they are looked for.
TEST(MensagemTiss, SchemaCheckWithoutTheSchemasFails) {
  const TVersaoTiss& v = VMensagemValidacaoTest("4.01.00");
  test::TempDir pasta;
  const std::filesystem::path arquivo = pasta.path() / "m.xml";
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // the validator opens it.
  std::ofstream(arquivo) << "<x/>";
  const char* antes = std::getenv("ORVALUNE_FIXTURES");
  // Copied because the pointer from getenv may stop being valid once setenv changes the same
  // variable.
  const std::string guardado = antes ? antes : "";
  ::setenv("ORVALUNE_FIXTURES", (pasta.path() / "nenhuma").c_str(), 1);
  std::string saida;
  // The result is kept and judged after the variable is restored, so that tests run later in this
  // process find the fixtures folder as it was. The folder "nenhuma" is never created.
  const bool valido = test::ValidaXmllintTeste(v, arquivo, saida);
  if (antes)
    ::setenv("ORVALUNE_FIXTURES", guardado.c_str(), 1);
  else
    ::unsetenv("ORVALUNE_FIXTURES");
  EXPECT_FALSE(valido);
  EXPECT_NE(saida.find("ORVALUNE_FIXTURES"), std::string::npos) << saida;
}

// Runs the published inputs through the same two functions a message uses, LimpaXML for the text
// and HashMensagemTiss for the digest.
TEST(MensagemTiss, PublishedVectorsThroughLimpaXML) {
  const auto fixtures = test::FixturesDir();
  if (!fixtures) GTEST_SKIP() << "no fixtures folder (ORVALUNE_FIXTURES)";
  const auto pasta = *fixtures / "tiss-hash-vectors";
  const nlohmann::json vetores = nlohmann::json::parse(LeMensagemValidacaoTest(pasta / "vectors.json"));
  bool algum = false;
  for (const auto& vet : vetores["vectors"]) {
    const std::string id = vet["id"];
    // A vector without "expect" counts as a hash vector. Those marked "error" have no digest to
    // compare and are passed over.
    if (vet.value("expect", "hash") == "error") continue;
    // A comment is no element text: that vector's digest takes comments in.
    if (id == "syn_comentario.xml") continue;
    // By default pugixml drops text made up of blanks alone. parse_ws_pcdata keeps it, because
    // blanks inside a leaf are part of the hash input.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((pasta / vet["input"].get<std::string>()).c_str(),
                              pugi::parse_default | pugi::parse_ws_pcdata))
        << id;
    EXPECT_EQ(HashMensagemTiss(LimpaXML(doc), "UTF-8"), vet["expected_md5"].get<std::string>()) << id;
    algum = true;
  }
  // An empty list, or one where each vector was skipped, would otherwise pass with nothing
  // compared.
  EXPECT_TRUE(algum);
}

// The bytes written hash, as the insurer reads them, to the hash they carry: "ç" made plain, "&" and a
// CR LF in values; one hash in either setting.
TEST(MensagemTiss, WrittenMessageReadBackMatchesItsHash) {
  // The whole trip is made once per hash encoding: build, close, serialize, read back with a
  // second parser, hash again and validate.
  for (const char* codificacao : {"UTF-8", "ISO-8859-1"}) {
    const TVersaoTiss& v = VMensagemValidacaoTest("4.01.00");
    TMensagemTiss m(v, test::PassoConsultaTeste(), CabecalhoMensagemValidacaoTest(), "41");
    test::GuiaTeste g;
    g.observacao = "CONCEIÇÃO & FILHOS\r\nLINHA2 ç";
    test::EscreveGuiaConsultaTeste(m, g);
    m.Fecha([&](const std::string& t) { return HashMensagemTiss(t, codificacao); });
    const std::string bytes = m.Serializa();
    // On the way out "Ç" and "Ã" lose their accents, "&" is escaped and CR LF is a single LF. A CR
    // left in the bytes would be normalized by the reader and its hash would no longer agree.
    EXPECT_NE(bytes.find("CONCEICAO &amp; FILHOS\nLINHA2 c"), std::string::npos) << "ç is written c";
    EXPECT_EQ(bytes.find("\r"), std::string::npos);
    EXPECT_NE(bytes.find("&amp;"), std::string::npos);
    std::string hash;
    // The message is built with pugixml and read here by libxml2, so a mistake in picking or
    // cleaning leaves can't cancel itself out on both sides.
    const std::string folhas = FolhasLibxml(bytes, &hash);
    EXPECT_EQ(hash, m.Hash()) << codificacao;
    EXPECT_EQ(HashMensagemTiss(folhas, codificacao), hash) << codificacao;
    EXPECT_EQ(HashMensagemTiss(folhas, "UTF-8"), HashMensagemTiss(folhas, "ISO-8859-1"));
    EXPECT_TRUE(ValidaMensagemTiss(v, bytes).empty()) << codificacao;
  }
}

// Compares the embedded copies byte for byte with the files on disk, so a line end changed when
// embedding is also caught.
TEST(ValidacaoTiss, EmbeddedSchemasEqualThePublishedFiles) {
  const auto fixtures = test::FixturesDir();
  if (!fixtures) GTEST_SKIP() << "no fixtures folder (ORVALUNE_FIXTURES)";
  const auto pasta = *fixtures / "tiss-xsd";
  for (const TVersaoTiss& v : VersoesTiss()) {
    // File names carry the version with underscores: "3.02.00" gives "tissV3_02_00.xsd".
    std::string versao = v.versao;
    for (char& c : versao)
      if (c == '.') c = '_';
    for (const std::string prefixo : {"tissV", "tissSimpleTypesV", "tissComplexTypesV", "tissGuiasV"}) {
      const std::string nome = prefixo + versao + ".xsd";
      EXPECT_EQ(ArquivoEsquemaTiss(v, nome), LeMensagemValidacaoTest(pasta / nome)) << nome;
    }
    // Versions below 3.03.00 take their signature schema from a folder of their own. Comparing the
    // texts orders them properly because each part has a fixed width with leading zeros.
    const auto assinatura = v.versao < "3.03.00" ? pasta / "legacy-3_02" / v.assinatura : pasta / v.assinatura;
    EXPECT_EQ(ArquivoEsquemaTiss(v, v.assinatura), LeMensagemValidacaoTest(assinatura)) << v.legenda;
    EXPECT_EQ(ArquivoEsquemaTiss(v, "xmldsig-core-schema.xsd"),
              LeMensagemValidacaoTest(pasta / "xmldsig-core-schema.xsd"));
  }
  EXPECT_TRUE(ArquivoEsquemaTiss(VMensagemValidacaoTest("4.01.00"), "tissV4_00_00.xsd").empty())
      << "only the ten versions";
}

// Every version compiles from memory and takes the minimal guide; the sessions share the compiled schema.
TEST(ValidacaoTiss, EveryVersionValidatesItsMessage) {
  // One thread per version prepares its schema at the same time as the others, which exercises the
  // preparation under concurrent calls. All are joined before the first validation.
  std::vector<std::thread> threads;
  for (const TVersaoTiss& v : VersoesTiss())
    threads.emplace_back([&v] { PreparaEsquemaTiss(v); });
  for (auto& t : threads) t.join();
  for (const TVersaoTiss& v : VersoesTiss()) {
    TMensagemTiss m(v, test::PassoConsultaTeste(), CabecalhoMensagemValidacaoTest(), "12");
    test::EscreveGuiaConsultaTeste(m, {});
    m.Fecha([](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); });
    const auto erros = ValidaMensagemTiss(v, m.Serializa());
    // Each refusal is reported as a failure of its own, so one run shows what is wrong in all the
    // versions.
    for (const auto& e : erros) ADD_FAILURE() << v.legenda << ": " << e.elemento << ": " << e.motivo;
  }
}

// Each case spoils one value of an otherwise acceptable guide and expects the first refusal to
// lead back to it.
TEST(ValidacaoTiss, RefusalsNameTheGuideTheElementAndWhy) {
  const TVersaoTiss& v = VMensagemValidacaoTest("3.05.00");
  // A null `motivo` means that the wording is not fixed by the test; the reason must still be
  // non-empty.
  struct Caso {
    test::GuiaTeste guia;
    const char* elemento;
    const char* motivo;
  };
  // Builds a guide from the defaults with account 2 and lets the case change one field, so that a
  // refusal can be traced to that field. The name case has 71 letters.
  auto com = [](auto muda) {
    test::GuiaTeste g;
    g.conta = 2;
    muda(g);
    return g;
  };
  const Caso casos[] = {
      {com([](test::GuiaTeste& g) { g.cbo = "123456"; }), "profissionalExecutante/CBOS",
       "código fora da tabela da versão 3.05.00"},
      {com([](test::GuiaTeste& g) { g.uf = "XX"; }), "profissionalExecutante/UF", nullptr},
      {com([](test::GuiaTeste& g) { g.nome = std::string(71, 'A'); }), "dadosBeneficiario/nomeBeneficiario",
       "valor longo demais"},
      {com([](test::GuiaTeste& g) { g.valor = "123456789.5"; }), "dadosAtendimento/procedimento/valorProcedimento",
       nullptr},
  };
  for (const Caso& c : casos) {
    TMensagemTiss m(v, test::PassoConsultaTeste(), CabecalhoMensagemValidacaoTest(), "12");
    // A good guide goes first, which puts the spoiled one in second place. The refusal must give
    // index 1, as guides are counted from 0.
    test::EscreveGuiaConsultaTeste(m, {});
    test::EscreveGuiaConsultaTeste(m, c.guia);
    m.Fecha([](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); });
    const auto erros = ValidaMensagemTiss(v, m.Serializa());
    ASSERT_FALSE(erros.empty()) << c.elemento;
    EXPECT_EQ(erros[0].guia, 1) << c.elemento;
    EXPECT_EQ(erros[0].elemento, c.elemento);
    if (c.motivo) {
      EXPECT_EQ(erros[0].motivo, c.motivo) << c.elemento;
    }
    EXPECT_FALSE(erros[0].motivo.empty());
  }
  // An element left out: the parent and the missing one are named.
  TMensagemTiss m(v, test::PassoConsultaTeste(), CabecalhoMensagemValidacaoTest(), "12");
  test::EscreveGuiaConsultaTeste(m, {});
  // The element is taken out of the finished tree before Fecha, so the hash covers the message as
  // sent and the missing element is the one thing to refuse. This guide is alone, hence index 0
  // below.
  m.Documento().child("ans:mensagemTISS").child("ans:prestadorParaOperadora").child("ans:loteGuias")
      .child("ans:guiasTISS").first_child().child("ans:profissionalExecutante").remove_child("ans:CBOS");
  m.Fecha([](const std::string& t) { return HashMensagemTiss(t, "UTF-8"); });
  const auto erros = ValidaMensagemTiss(v, m.Serializa());
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].guia, 0);
  EXPECT_EQ(erros[0].elemento, "profissionalExecutante/CBOS");
  EXPECT_EQ(erros[0].motivo, "elemento obrigatório ausente");
}

}  // namespace
}  // namespace orv
