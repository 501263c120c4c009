/*
 * Holds one TISS message as an XML tree, from header to hash. The constructor writes the header,
 * NovaGuia adds a guide element, and Escreve fills it by path while Lista collects the problems
 * against the guide they belong to. Once the guides are in, Fecha hashes the leaf values and
 * appends the epilogue, and Serializa gives the bytes. Numera changes values that enter the hash,
 * so it has to run before Fecha.
 */
#include "tiss/u_mensagem_tiss.h"

#include <pugixml.hpp>

#include <sstream>
#include <stdexcept>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "tiss/u_regras_guias.h"
#include "tiss/u_valores_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

std::string Ans(std::string_view nome) { return "ans:" + std::string(nome); }

// Printable ASCII, which the value rules below leave as it is.
bool SoAsciiVisivel(std::string_view valor) {
  // Accented bytes fail whether char is signed or not: they are negative, thus below 0x20, or else
  // above 0x7E.
  for (char c : valor)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

bool EhElemento(const pugi::xml_node& no) { return no.type() == pugi::node_element; }

std::string_view SemPrefixo(std::string_view nome) {
  const size_t p = nome.find(':');
  return p == std::string_view::npos ? nome : nome.substr(p + 1);
}

// The element child named `nome` that is `pai`'s last element, or a new one.
pugi::xml_node Grupo(pugi::xml_node pai, const std::string& nome) {
  // Looking at the last element alone keeps the writing order. Paths a/x, b/y, a/z therefore give
  // two `a` groups, so a caller must finish one group before starting the next.
  pugi::xml_node ultimo = pai.last_child();
  while (ultimo && !EhElemento(ultimo)) ultimo = ultimo.previous_sibling();
  if (ultimo && nome == ultimo.name()) return ultimo;
  return pai.append_child(nome.c_str());
}

}  // namespace

TMensagemTiss::TMensagemTiss(const TVersaoTiss& versao, const TPassoTiss& passo, const TCabecalhoTiss& c,
                             std::string numero_lote)
    : versao_(versao), passo_(passo), doc_(std::make_unique<pugi::xml_document>()),
      numero_lote_(std::move(numero_lote)) {
  pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  // Must agree with the Latin-1 encoding that Serializa saves in.
  decl.append_attribute("encoding") = "ISO-8859-1";
  pugi::xml_node raiz = doc_->append_child("ans:mensagemTISS");
  const std::string ns(kNamespaceTiss);
  raiz.append_attribute("xmlns:ans") = ns.c_str();
  raiz.append_attribute("xmlns:xsi") = std::string(kNamespaceXsi).c_str();
  raiz.append_attribute("xsi:schemaLocation") = (ns + " " + ns + "/" + versao.esquema).c_str();

  pugi::xml_node cab = raiz.append_child("ans:cabecalho");
  Escreve(cab, "identificacaoTransacao/tipoTransacao", "ENVIO_LOTE_GUIAS");
  Escreve(cab, "identificacaoTransacao/sequencialTransacao", std::to_string(c.transacao));
  Escreve(cab, "identificacaoTransacao/dataRegistroTransacao", DataTiss(c.momento.date));
  Escreve(cab, "identificacaoTransacao/horaRegistroTransacao", HoraTiss(c.momento.time));
  // The provider as every guide of the message names it.
  const auto prestador = IdentificaContratado(c.cd_convenio_tiss, c.cd_hosp_convenio, c.cgc);
  if (prestador && prestador->elemento == "codigoPrestadorNaOperadora")
    Escreve(cab, "origem/identificacaoPrestador/codigoPrestadorNaOperadora", prestador->valor);
  else
    Escreve(cab, "origem/identificacaoPrestador/CNPJ", DigitsOnly(c.cgc));
  Escreve(cab, "destino/registroANS", Trim(c.registro_ans));
  Escreve(cab, versao.elemento_versao, versao.versao);
}

TMensagemTiss::~TMensagemTiss() = default;

pugi::xml_node TMensagemTiss::NovaGuia(int conta, std::string guia) {
  pugi::xml_node raiz = doc_->child("ans:mensagemTISS");
  pugi::xml_node ppo = raiz.child("ans:prestadorParaOperadora");
  // Created with the first guide and placed right after the header, so it comes before an epilogue
  // that may already be there.
  if (!ppo) ppo = raiz.insert_child_after("ans:prestadorParaOperadora", raiz.child("ans:cabecalho"));
  pugi::xml_node lote = ppo.child("ans:loteGuias");
  if (!lote) {
    lote = ppo.append_child("ans:loteGuias");
    lote.append_child("ans:numeroLote");
    lote.append_child("ans:guiasTISS");
  }
  lote.child("ans:numeroLote").text().set(numero_lote_.c_str());
  // Pushed in the same order as the elements are appended: IndiceGuia counts elements and Lista
  // uses that count as an index here.
  guias_.push_back({conta, std::move(guia)});
  return lote.child("ans:guiasTISS").append_child(Ans(passo_.elemento_guia).c_str());
}

// Groups along the path are reused, but the leaf is always new, so writing the same path twice
// yields two elements. The leaf is returned even when its value was refused.
pugi::xml_node TMensagemTiss::Escreve(pugi::xml_node pai, std::string_view caminho, std::string_view valor) {
  pugi::xml_node no = pai;
  size_t inicio = 0;
  std::string nome;
  nome.reserve(4 + caminho.size());
  while (true) {
    const size_t barra = caminho.find('/', inicio);
    nome.assign("ans:").append(caminho.substr(inicio, barra == std::string_view::npos ? barra : barra - inicio));
    if (barra == std::string_view::npos) {
      no = no.append_child(nome.c_str());
      break;
    }
    no = Grupo(no, nome);
    inicio = barra + 1;
  }
  if (SoAsciiVisivel(valor)) {
    no.text().set(valor.data(), valor.size());
    return no;
  }
  // Plain letters in every value, so that the file is ASCII and its hash the same in either encoding.
  const std::string texto = SemAcentosTiss(TextoTiss(valor));
  if (!EmAsciiTiss(texto)) {
    // The element stays in the tree without text, and the problem carries the path worked out from
    // the node.
    Lista(no, CaminhoNaGuia(no), "caractere especial não aceito em \"" + texto + "\"");
    return no;
  }
  no.text().set(texto.c_str());
  return no;
}

void TMensagemTiss::Lista(pugi::xml_node no, std::string_view elemento, std::string motivo) {
  TProblemaTiss p;
  const int i = IndiceGuia(no);
  // A node outside the guides, such as one in the header, gives -1, and the problem is then kept
  // without an account or guide.
  if (i >= 0 && i < Guias()) {
    p.conta = guias_[i].conta;
    p.guia = guias_[i].guia;
  }
  p.elemento = std::string(elemento);
  p.motivo = std::move(motivo);
  problemas_.push_back(std::move(p));
}

// Climbs to the child of guiasTISS that contains the node and counts the elements before it: a
// node inside the third guide gives 2.
int TMensagemTiss::IndiceGuia(pugi::xml_node no) const {
  pugi::xml_node guia = no;
  while (guia && guia.parent() && std::string_view(guia.parent().name()) != "ans:guiasTISS") guia = guia.parent();
  if (!guia || !guia.parent()) return -1;
  int i = 0;
  for (pugi::xml_node s = guia.previous_sibling(); s; s = s.previous_sibling())
    if (EhElemento(s)) ++i;
  return i;
}

void TMensagemTiss::Fecha(const std::function<std::string(const std::string&)>& calcula_hash) {
  pugi::xml_node raiz = doc_->child("ans:mensagemTISS");
  // Dropping the old epilogue lets a message be closed again without ending up with two.
  raiz.remove_child("ans:epilogo");
  hash_ = calcula_hash(LimpaXML(raiz));
  if (hash_.empty()) throw std::runtime_error("O hash da mensagem TISS não foi calculado; a mensagem não foi gravada.");
  raiz.append_child("ans:epilogo").append_child("ans:hash").text().set(hash_.c_str());
}

// Puts 32 zeros in the hash's place without calculating anything; a later Fecha replaces them.
void TMensagemTiss::FechaProvisoria() {
  pugi::xml_node raiz = doc_->child("ans:mensagemTISS");
  raiz.remove_child("ans:epilogo");
  hash_ = std::string(32, '0');
  raiz.append_child("ans:epilogo").append_child("ans:hash").text().set(hash_.c_str());
}

void TMensagemTiss::Numera(int64_t transacao, std::string numero_lote) {
  pugi::xml_node raiz = doc_->child("ans:mensagemTISS");
  raiz.child("ans:cabecalho").child("ans:identificacaoTransacao").child("ans:sequencialTransacao").text().set(
      std::to_string(transacao).c_str());
  // Kept as well as written, since NovaGuia sets the lot number again from it with each guide.
  numero_lote_ = std::move(numero_lote);
  if (pugi::xml_node lote = raiz.child("ans:prestadorParaOperadora").child("ans:loteGuias"))
    lote.child("ans:numeroLote").text().set(numero_lote_.c_str());
}

std::string TMensagemTiss::Serializa() const {
  std::ostringstream out;
  doc_->save(out, "  ", pugi::format_indent, pugi::encoding_latin1);
  return out.str();
}

// Joins the text of the leaf elements in document order, without names or separators: leaves
// holding "1" and "23" give "123". Elements named hash are skipped, so a hash never enters its own
// calculation.
std::string LimpaXML(const pugi::xml_node& raiz) {
  std::string texto;
  struct Folhas : pugi::xml_tree_walker {
    std::string* out;
    bool for_each(pugi::xml_node& no) override {
      if (!EhElemento(no) || SemPrefixo(no.name()) == "hash") return true;
      bool folha = true;
      for (pugi::xml_node c : no.children())
        if (EhElemento(c)) folha = false;
      // Text lying directly in an element that has child elements is ignored, yet the walk still
      // goes down into those children.
      if (!folha) return true;
      for (pugi::xml_node c : no.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) *out += c.value();
      return true;
    }
  } folhas;
  folhas.out = &texto;
  // The walker visits descendants only: a root without children is a leaf of its own.
  pugi::xml_node r = raiz;
  if (EhElemento(r) && !r.find_child([](pugi::xml_node c) { return EhElemento(c); })) {
    pugi::xml_node copia = r;
    folhas.for_each(copia);
    return texto;
  }
  r.traverse(folhas);
  return texto;
}

// Stops at the guide's own element, which is not part of the path, so a header field reads
// "cabecalhoGuia/registroANS". For a node outside the guides the path starts at mensagemTISS.
std::string CaminhoNaGuia(pugi::xml_node no) {
  std::string caminho;
  while (no && no.parent() && std::string_view(no.parent().name()) != "ans:guiasTISS") {
    const std::string nome(SemPrefixo(no.name()));
    caminho = caminho.empty() ? nome : nome + "/" + caminho;
    no = no.parent();
  }
  return caminho;
}

}  // namespace orv
