// The TISS message hash against the published vectors, in both encodings the setting allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <thread>

#include "billing/u_hash_tiss.h"
#include "tests/billing/ovlu_teste.h"

namespace orv::test {
namespace {

// The message content as the generators hand it over: the texts of the leaf elements in document
// order, the hash element's left out, blank-only texts kept.
std::string Conteudo(const std::filesystem::path& arquivo) {
  pugi::xml_document doc;
  // By default pugixml drops text nodes that hold only blanks; parse_ws_pcdata keeps them, so a
  // leaf holding one space still adds it. Comments are left out of the tree.
  const pugi::xml_parse_result r = doc.load_file(arquivo.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!r) throw std::runtime_error(arquivo.string() + ": " + r.description());
  std::string texto;
  struct Folhas : pugi::xml_tree_walker {
    std::string* out;
    bool for_each(pugi::xml_node& no) override {
      // An element with element children is no leaf, so the indentation kept between those
      // children stays out of the text. Returning true goes on with the walk; false would end it.
      if (no.type() != pugi::node_element || no.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; }))
        return true;
      const std::string nome = no.name();
      // The colon lets a prefixed name such as ans:hash match while meuhash does not.
      if (nome == "hash" || nome.ends_with(":hash")) return true;
      for (pugi::xml_node c : no.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) *out += c.value();
      return true;
    }
  } folhas;
  folhas.out = &texto;
  doc.traverse(folhas);
  return texto;
}

bool SoAscii(const std::string& s) {
  // The unsigned type matters: where char is signed, a byte such as 0xC3 would be negative and
  // pass as ASCII.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

TEST(HashTiss, KnownDigests) {
  for (const char* codificacao : {"UTF-8", "ISO-8859-1"}) {
    EXPECT_EQ(HashMensagemTiss("", codificacao), "d41d8cd98f00b204e9800998ecf8427e") << codificacao;
    EXPECT_EQ(HashMensagemTiss("abc", codificacao), "900150983cd24fb0d6963f7d28e17f72") << codificacao;
  }
}

TEST(HashTiss, PublishedVectorsInBothEncodings) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "no fixtures folder (ORVALUNE_FIXTURES)";
  const auto pasta = *fixtures / "tiss-hash-vectors";
  std::ifstream in(pasta / "vectors.json");
  const nlohmann::json vetores = nlohmann::json::parse(in);
  // The hashes of the ISO-8859-1 bytes, for the vectors whose content is not plain ASCII.
  const std::map<std::string, std::string> kLatin1 = {{"syn_acento.xml", "8e435ccb4d14e631ee9c9a66f42bb1d4"},
                                                      {"syn_iso8859_simbolos.xml", "02d4183aefa93f6db7c5db6cd800d1f6"}};
  int positivos = 0;
  for (const auto& v : vetores["vectors"]) {
    const std::string id = v["id"];
    // A vector without an "expect" entry counts as one with a digest to check.
    if (v.value("expect", "hash") == "error") continue;
    // A comment is no element text: that vector's digest takes comments in.
    if (id == "syn_comentario.xml") continue;
    ++positivos;
    const std::string conteudo = Conteudo(pasta / v["input"].get<std::string>());
    EXPECT_EQ(HashMensagemTiss(conteudo, "UTF-8"), v["expected_md5"].get<std::string>()) << id;
    // ASCII text has the same bytes in both encodings, so one digest serves for both. Other text
    // needs its own entry in kLatin1; without one, only its UTF-8 digest is checked.
    if (SoAscii(conteudo)) {
      EXPECT_EQ(HashMensagemTiss(conteudo, "ISO-8859-1"), v["expected_md5"].get<std::string>()) << id;
    } else if (kLatin1.count(id)) {
      EXPECT_EQ(HashMensagemTiss(conteudo, "ISO-8859-1"), kLatin1.at(id)) << id;
    }
  }
  // Without this count, a list that is empty or skipped whole would pass.
  EXPECT_GT(positivos, 0) << "no positive vector read";
}

TEST(HashTiss, ACharacterTheEncodingCannotHoldStopsTheMessage) {
  const std::string texto = "Valor 10€";
  try {
    // ISO-8859-1 has no euro sign. The position expected below counts from one: eight characters,
    // "Valor 10", come before it.
    HashMensagemTiss(texto, "ISO-8859-1");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("Não foi possível calcular o hash da mensagem TISS: ", 0), 0u) << m;
    EXPECT_NE(m.find("€"), std::string::npos) << m;
    EXPECT_NE(m.find("posição 9"), std::string::npos) << m;
  }
  EXPECT_EQ(HashMensagemTiss(texto, "UTF-8").size(), 32u);
}

TEST(HashTiss, ThreadsHashingAtOnceAgree) {
  const std::string texto(100000, 'x');
  const std::string esperado = HashMensagemTiss(texto, "UTF-8");
  // The vector gets its full size before the threads start, so the references they hold stay valid
  // and each thread writes its own element.
  std::vector<std::string> resultados(8);
  std::vector<std::thread> threads;
  for (auto& r : resultados)
    threads.emplace_back([&r, &texto] {
      for (int i = 0; i < 50; ++i) r = HashMensagemTiss(texto, "UTF-8");
    });
  // Joining comes before the comparison, so no slot is read while a thread still writes it.
  for (auto& t : threads) t.join();
  for (const auto& r : resultados) EXPECT_EQ(r, esperado);
}

// The module hashes in the encoding of its setting; the settings file refuses any other.
TEST(HashTiss, TheModuleFollowsTheSetting) {
  auto t = OvluTeste::Cria(false);
  EXPECT_EQ(t->ovlu().CalcHASH("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(t->ovlu().CalcHASH("ação"), HashMensagemTiss("ação", "UTF-8"));
  TdmOvlu latin1(t->dm(), "ISO-8859-1");
  // The four raw bytes go in under "UTF-8", which is expected to hash them as they stand; in UTF-8
  // the same word takes six bytes.
  EXPECT_EQ(latin1.CalcHASH("ação"), HashMensagemTiss("a\xe7\xe3o", "UTF-8")) << "the ISO-8859-1 bytes";
  EXPECT_THROW(latin1.CalcHASH("€"), std::runtime_error);

  TempDir pasta;
  struct Caso {
    const char* linha;
    const char* esperado;  // nullptr: refused
  };
  const Caso casos[] = {{"", "UTF-8"}, {"codificacao_hash = ISO-8859-1", "ISO-8859-1"}, {"codificacao_hash = latin1", nullptr}};
  for (const Caso& c : casos) {
    const auto arquivo = pasta.path() / "orvalune.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded, and each case replaces the previous one's content.
    std::ofstream(arquivo) << "[tiss]\n" << c.linha << "\n";
    if (c.esperado)
      EXPECT_EQ(Configuracao::Carregar(arquivo).tiss_codificacao_hash, c.esperado) << c.linha;
    else
      EXPECT_THROW(Configuracao::Carregar(arquivo), std::runtime_error) << c.linha;
  }
}

}  // namespace
}  // namespace orv::test
