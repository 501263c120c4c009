/*
 * Turns a JSON request into one scrambled hexadecimal argument and starts an external tool with
 * it. Both entry points check the tool's key first, wrap the request in an array, scramble it with
 * that key, normalise the folder and hand over to Executa, which starts a copy named after the
 * tool's version. The overloads without keys take them from the current session's settings. Report
 * requests drop the tool's output, while conversion requests reduce it to "OK" or the answer
 * itself.
 */
#include "reporting/clSrvReports.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/base/charset.h"
#include "platform/base/processo.h"
#include "platform/base/text.h"
#include "shell/u_arquivos.h"
#include "shell/u_criptografa.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"
#include "platform/web/session.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFerramentaRelatorios = "zavreports.exe";
constexpr const char* kFerramentaConversor = "DOCPRN.exe";

// An unset key: the tool is not started, as if it could not start, and the server log says why.
bool ChaveConfigurada(const std::string& chave, const char* nome) {
  if (!chave.empty()) return true;
  std::fprintf(stderr, "orvalune: ferramenta não iniciada: configure %s em [chaves]\n", nome);
  return false;
}

// The request as the tools take it: a JSON array holding the parameter object.
std::string Lista(const std::string& Parametros) {
  // Ordered: the tools read the keys in the order the caller wrote them.
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  lista.push_back(nlohmann::ordered_json::parse(Parametros));
  return lista.dump();
}

}  // namespace

std::string TclRep::getTipo(int Tipo) {
  static const char* const kTipos[] = {"DOC", "XLS", "TXT", "HTML", "PDF", "MERGE", "COMPRESS"};
  return Tipo >= 0 && Tipo < 7 ? kTipos[Tipo] : "";
}

TChavesFerramentas TclRep::Chaves() {
  // SessaoAtual is asked only when a session exists; outside one both keys stay empty, so the
  // overloads that read their keys here start no tool.
  if (!web::Session::CurrentOrNull()) return {};
  const Configuracao& c = SessaoAtual().config;
  return {c.chave_relatorios, c.chave_conversor};
}

std::string TclRep::CriptoHexConversor(std::string_view Texto, std::string_view Chave) {
  const std::u16string texto = ToUnits(Texto), chave = ToUnits(Chave);
  std::string out;
  // Without a key there is no length to take the modulo by, so the result is empty.
  if (chave.empty()) return out;
  for (size_t i = 0; i < texto.size(); ++i) {
    char hex[8];
    // Units above 255 print more than two digits, at most four, which fit the buffer with the
    // terminator. 'A' (41) with the key unit 'k' (6B) gives "2A".
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(texto[i] ^ chave[i % chave.size()]));
    out += hex;
  }
  return out;
}

std::string TclRep::PastaFerramentas(std::string Caminho) {
  if (Caminho.size() >= 2 && Caminho.front() == '"' && Caminho.back() == '"') Caminho = Caminho.substr(1, Caminho.size() - 2);
  // Tries the prefix with doubled backslashes, then the plain one. This has to run before the loop
  // below, which would cut the plain prefix to one leading backslash and hide it from this test.
  for (const char* prefixo : {"\\\\\\\\?\\\\", "\\\\?\\"})
    if (Caminho.rfind(prefixo, 0) == 0) Caminho.erase(0, std::string_view(prefixo).size());
  std::string out;
  for (size_t i = 0; i < Caminho.size(); ++i) {
    out.push_back(Caminho[i]);
    if (Caminho[i] == '\\' && i + 1 < Caminho.size() && Caminho[i + 1] == '\\') ++i;
  }
  return out;
}

fs::path TclRep::CopiaVersionada(const fs::path& Pasta, const std::string& Ferramenta) {
  const fs::path original = Pasta / Ferramenta;
  const std::string base = fs::path(Ferramenta).stem().string();
  const std::string nome = Trim(base + SomenteNumeros(VersaoArquivo(original)) + ".exe");
  const fs::path copia = Pasta / nome;
  std::error_code ec;
  // A copy already made for this version is used as it is; a new tool version changes the digits
  // and so the name.
  if (fs::exists(copia, ec)) return copia;
  // Copied under a name of its own and renamed: a second session never starts a half-written copy.
  const fs::path temporaria = Pasta / ("." + nome + "." + std::to_string(::getpid()) + "." + web::NewSessionId());
  if (fs::copy_file(original, temporaria, fs::copy_options::overwrite_existing, ec)) {
    fs::permissions(temporaria, fs::status(original, ec).permissions(), ec);
    fs::rename(temporaria, copia, ec);
  }
  // After a successful rename nothing is left to remove; this clears the temporary file of a
  // failed copy or rename. Failures go to ec, and the path is returned either way.
  fs::remove(temporaria, ec);
  return copia;
}

std::string TclRep::Executa(const fs::path& Pasta, const std::string& Ferramenta, const std::string& Argumento,
                            bool Esperar) {
  const fs::path programa = CopiaVersionada(Pasta, Ferramenta);
  OpcoesProcesso opcoes;
  opcoes.pasta = Pasta;
  opcoes.esperar = Esperar;
  ResultadoProcesso r = ExecutaPrograma({programa.string(), Argumento}, opcoes);
  return Win1252ToUtf8(r.saida);
}

void TclRep::getSrvReports(const std::string& Parametros, bool Esperar) { getSrvReports(Chaves(), Parametros, Esperar); }

void TclRep::getSrvReports(const TChavesFerramentas& Chaves, const std::string& Parametros, bool Esperar) {
  if (!ChaveConfigurada(Chaves.relatorios, "relatorios")) return;
  const nlohmann::json objeto = nlohmann::json::parse(Parametros);
  std::string caminho;
  // A caminho that is not text is taken as its JSON spelling (5 gives "5"), and a missing one
  // leaves the folder empty.
  if (auto it = objeto.find("caminho"); it != objeto.end()) caminho = it->is_string() ? it->get<std::string>() : it->dump();
  TEvCriptografa cripto(Chaves.relatorios);
  Executa(PastaFerramentas(caminho), kFerramentaRelatorios, cripto.TextToCriptoHex(Lista(Parametros)), Esperar);
}

void TclRep::getDOCPRN(const std::string& Caminho, const std::string& Parametros, std::string& Resultado,
                       bool Esperar) {
  getDOCPRN(Chaves(), Caminho, Parametros, Resultado, Esperar);
}

void TclRep::getDOCPRN(const TChavesFerramentas& Chaves, const std::string& Caminho, const std::string& Parametros,
                       std::string& Resultado, bool Esperar) {
  Resultado.clear();
  if (!ChaveConfigurada(Chaves.conversor, "conversor")) return;
  const std::string argumento = CriptoHexConversor(Lista(Parametros), Chaves.conversor);
  const std::string resposta = Trim(Executa(PastaFerramentas(Caminho), kFerramentaConversor, argumento, Esperar));
  // Only the comparison is upper-cased: "Ok 3" gives "OK", while another answer is passed on with
  // its own letter case.
  Resultado = UpperAscii(resposta).rfind("OK", 0) == 0 ? "OK" : resposta;
}

}  // namespace orv
