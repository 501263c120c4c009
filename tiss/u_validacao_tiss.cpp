/*
 * Validates a serialised TISS message against its version's schema with libxml2 and turns the
 * refusals into short Portuguese reasons tied to a guide and an element path. ValidaMensagemTiss
 * first has PreparaEsquemaTiss compile the schema, once per version and process, from files served
 * out of memory by a replacement entity loader. During validation ColetaErro receives the libxml2
 * errors, places them with Situa and words them with Motivo. The compiled schemas sit in a map
 * shared by the threads, while the version being compiled is known to its own thread only.
 */
#include "tiss/u_validacao_tiss.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "tiss/u_versao_tiss.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& esquemas_tiss_files();
const std::vector<std::pair<std::string_view, std::string_view>>& esquemas_tiss_302_files();
}  // namespace orv::embedded

namespace orv {
namespace {

using Arquivos = std::vector<std::pair<std::string_view, std::string_view>>;

// Plain text order is enough while the parts of a version keep their fixed widths: "3.02.02" sorts
// before "3.03.00" and "4.01.00" after it.
bool Usa302(const TVersaoTiss& v) { return v.versao < "3.03.00"; }

// The files being compiled on this thread; any other loading goes to libxml2's own loader.
thread_local const TVersaoTiss* servindo = nullptr;
thread_local std::string* falha_carga = nullptr;
xmlExternalEntityLoader carregador_anterior = nullptr;

xmlParserInputPtr CarregaDaMemoria(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (!servindo) return carregador_anterior ? carregador_anterior(url, id, ctxt) : nullptr;
  std::string_view nome = url ? url : "";
  // A reference may carry a path, so only the part after the last "/" picks the embedded file:
  // "dir/a.xsd" looks for "a.xsd".
  const size_t barra = nome.find_last_of('/');
  if (barra != std::string_view::npos) nome = nome.substr(barra + 1);
  const std::string_view conteudo = ArquivoEsquemaTiss(*servindo, nome);
  // Nothing else is read: no network, no file of the machine (the signature schema's DTD among them).
  if (conteudo.empty()) return nullptr;
  xmlParserInputBufferPtr buf =
      xmlParserInputBufferCreateMem(conteudo.data(), static_cast<int>(conteudo.size()), XML_CHAR_ENCODING_NONE);
  if (!buf) return nullptr;
  xmlParserInputPtr in = xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE);
  if (!in) {
    xmlFreeParserInputBuffer(buf);
    return nullptr;
  }
  // libxml2 frees the file name together with the input, so it gets a copy of its own from
  // xmlStrdup.
  in->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(std::string(nome).c_str())));
  return in;
}

void GuardaErro(void* ctx, const xmlError* erro) {
  auto* texto = static_cast<std::string*>(ctx);
  if (!erro || erro->level < XML_ERR_ERROR || !texto->empty()) return;
  std::string m = erro->message ? erro->message : "erro desconhecido";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  *texto = m;
}

// A std::once_flag can be neither copied nor moved, hence the unique_ptr in the map; the entry's
// address also stays put while other versions are added.
struct Esquema {
  std::once_flag uma_vez;
  xmlSchemaPtr schema = nullptr;
  std::string erro;
};

Esquema& EsquemaDa(const TVersaoTiss& v) {
  static std::map<int, std::unique_ptr<Esquema>> esquemas;
  static std::mutex m;
  // The lock covers the lookup alone; compiling runs later under the entry's own once_flag, so one
  // version does not hold up another.
  std::lock_guard<std::mutex> lock(m);
  auto& e = esquemas[v.indice];
  if (!e) e = std::make_unique<Esquema>();
  return *e;
}

void Compila(const TVersaoTiss& v, Esquema& e) {
  static std::once_flag instala;
  std::call_once(instala, [] {
    xmlInitParser();
    // The earlier loader has to be saved before it is replaced, since CarregaDaMemoria hands it
    // the loads of threads that are not compiling.
    carregador_anterior = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(CarregaDaMemoria);
  });
  if (ArquivoEsquemaTiss(v, v.esquema).empty()) {
    e.erro = "arquivo " + v.esquema + " não embutido";
    return;
  }
  std::string erro;
  // Until this is cleared, the thread's loads come from the version's embedded set; left in place,
  // it would also refuse unrelated libxml2 loads on this thread.
  servindo = &v;
  falha_carga = &erro;
  xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(v.esquema.c_str());
  if (ctxt) {
    xmlSchemaSetParserStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(GuardaErro), &erro);
    e.schema = xmlSchemaParse(ctxt);
    xmlSchemaFreeParserCtxt(ctxt);
  }
  servindo = nullptr;
  falha_carga = nullptr;
  // A failure is stored, not thrown, so the once_flag counts as done and later calls raise the
  // same cause without compiling again.
  if (!e.schema) e.erro = erro.empty() ? "o esquema não compilou" : erro;
}

namespace validacao_tiss {
std::string SemPrefixo(const xmlChar* nome) {
  std::string n = nome ? reinterpret_cast<const char*>(nome) : "";
  const size_t p = n.find(':');
  return p == std::string::npos ? n : n.substr(p + 1);
}
}  // namespace validacao_tiss

// Guide index and path below it of a node of the validated document.
void Situa(xmlNodePtr no, TErroValidacaoTiss& e) {
  // Climbs until the parent is guiasTISS, putting each name in front of the path. A numeroCarteira
  // inside dadosBeneficiario of the third guide gives guide 2 and
  // "dadosBeneficiario/numeroCarteira", without the guide's own name. Outside a guide the path
  // stops short of the root element and guia stays -1.
  std::string caminho;
  while (no && no->type == XML_ELEMENT_NODE && no->parent && no->parent->type == XML_ELEMENT_NODE &&
         validacao_tiss::SemPrefixo(no->parent->name) != "guiasTISS") {
    const std::string n = validacao_tiss::SemPrefixo(no->name);
    caminho = caminho.empty() ? n : n + "/" + caminho;
    no = no->parent;
  }
  if (no && no->type == XML_ELEMENT_NODE && no->parent && no->parent->type == XML_ELEMENT_NODE &&
      validacao_tiss::SemPrefixo(no->parent->name) == "guiasTISS") {
    int i = 0;
    for (xmlNodePtr s = no->prev; s; s = s->prev)
      if (s->type == XML_ELEMENT_NODE) ++i;
    e.guia = i;
  }
  e.elemento = caminho;
}

// The names libxml2 quotes after "Expected is ( " or "Missing child element(s). Expected is ( ".
std::string Esperados(const std::string& m) {
  // The list is read between the first parentheses after the phrase, and each name loses its
  // namespace or prefix: "( {ns}a, {ns}b )" gives "a, b".
  const size_t a = m.find("Expected is");
  if (a == std::string::npos) return "";
  const size_t abre = m.find('(', a), fecha = m.find(')', a);
  if (abre == std::string::npos || fecha == std::string::npos) return "";
  std::string lista = m.substr(abre + 1, fecha - abre - 1);
  std::string out;
  size_t i = 0;
  while (i < lista.size()) {
    size_t fim = lista.find(',', i);
    if (fim == std::string::npos) fim = lista.size();
    std::string nome = lista.substr(i, fim - i);
    while (!nome.empty() && nome.front() == ' ') nome.erase(0, 1);
    while (!nome.empty() && nome.back() == ' ') nome.pop_back();
    const size_t ch = nome.find('}');
    if (ch != std::string::npos) nome = nome.substr(ch + 1);
    const size_t p = nome.find(':');
    if (p != std::string::npos) nome = nome.substr(p + 1);
    if (!nome.empty()) out += (out.empty() ? "" : ", ") + nome;
    i = fim + 1;
  }
  return out;
}

std::string Motivo(const xmlError& erro, const TVersaoTiss& v, std::string& elemento) {
  const std::string m = erro.message ? erro.message : "";
  switch (erro.code) {
    case XML_SCHEMAV_ELEMENT_CONTENT: {
      const std::string esperado = Esperados(m);
      if (m.find("Missing child element") != std::string::npos) {
        // A missing child has no node of its own, so its name is joined to the path of the parent
        // that lacks it.
        elemento += (elemento.empty() ? "" : "/") + esperado;
        return "elemento obrigatório ausente";
      }
      return esperado.empty() ? "elemento fora de ordem ou não previsto"
                              : "elemento fora de ordem ou não previsto (esperado: " + esperado + ")";
    }
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
      return "código fora da tabela da versão " + v.versao;
    case XML_SCHEMAV_CVC_LENGTH_VALID:
      return "tamanho inválido";
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
      return "valor longo demais";
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
      return "valor vazio ou curto demais";
    case XML_SCHEMAV_CVC_PATTERN_VALID:
      return "formato inválido";
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
      // The type name is matched with its closing quote: 'xs:date' is a date, while 'xs:dateTime'
      // meets neither test and counts as a format error.
      if (m.find("date'") != std::string::npos) return "data inválida";
      if (m.find("time'") != std::string::npos) return "hora inválida";
      return "formato inválido";
    default:
      return "não aceito pelo esquema da versão " + v.versao;
  }
}

struct Coleta {
  const TVersaoTiss* versao;
  std::vector<TErroValidacaoTiss>* erros;
};

void ColetaErro(void* ctx, const xmlError* erro) {
  auto* c = static_cast<Coleta*>(ctx);
  if (!erro || erro->level < XML_ERR_ERROR) return;
  TErroValidacaoTiss e;
  // Situa comes first because Motivo may add a missing child to the path it fills.
  Situa(static_cast<xmlNodePtr>(erro->node), e);
  e.motivo = Motivo(*erro, *c->versao, e.elemento);
  c->erros->push_back(std::move(e));
}

}  // namespace

std::string_view ArquivoEsquemaTiss(const TVersaoTiss& versao, std::string_view nome) {
  // For 3.02.x its own set is searched first, so a file there takes the place of one with the same
  // name in the common set, which supplies the rest.
  if (Usa302(versao))
    for (const auto& [n, conteudo] : embedded::esquemas_tiss_302_files())
      if (n == nome) return conteudo;
  for (const auto& [n, conteudo] : embedded::esquemas_tiss_files())
    if (n == nome) return conteudo;
  return {};
}

void PreparaEsquemaTiss(const TVersaoTiss& versao) {
  Esquema& e = EsquemaDa(versao);
  std::call_once(e.uma_vez, [&] { Compila(versao, e); });
  if (!e.schema) throw std::runtime_error("Esquema TISS da versão " + versao.versao + " indisponível: " + e.erro);
}

std::vector<TErroValidacaoTiss> ValidaMensagemTiss(const TVersaoTiss& versao, std::string_view bytes) {
  PreparaEsquemaTiss(versao);
  std::vector<TErroValidacaoTiss> erros;
  Coleta coleta{&versao, &erros};
  // The message is read with no network and no entity of its own.
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "mensagem.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) {
    erros.push_back({-1, "", "mensagem mal formada"});
    return erros;
  }
  xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(EsquemaDa(versao).schema);
  if (!vctxt) {
    xmlFreeDoc(doc);
    throw std::runtime_error("Não foi possível validar a mensagem TISS da versão " + versao.versao);
  }
  xmlSchemaSetValidStructuredErrors(vctxt, reinterpret_cast<xmlStructuredErrorFunc>(ColetaErro), &coleta);
  const int r = xmlSchemaValidateDoc(vctxt, doc);
  xmlSchemaFreeValidCtxt(vctxt);
  xmlFreeDoc(doc);
  // A non-zero result may come with no error reported, as when libxml2 fails internally; a general
  // refusal is then added so that an empty list means accepted.
  if (r != 0 && erros.empty()) erros.push_back({-1, "", "não aceito pelo esquema da versão " + versao.versao});
  return erros;
}

}  // namespace orv
