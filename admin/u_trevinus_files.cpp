/*
 * Writes registers, folders and files to the service's file store. Each step's id feeds the next:
 * the one from NovoCadastro goes into a folder's Cadastro, and the one from PastaRaiz into a
 * file's Pasta before Enviar. Registers and folders travel as JSON through TTrevinusRequest, with
 * its token renewal. The upload builds its own multipart request and sends it once, with the
 * access token the session holds at that moment.
 */
#include "admin/u_trevinus_files.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/web/files.h"
#include "platform/web/http_client.h"

namespace orv {
namespace {

// Reads 12 or "12" as 12 and raises with the member's name for anything else. "12x" is refused
// because the conversion stops at 2 of 3 characters.
int64_t Inteiro(const nlohmann::json& j, const char* membro) {
  if (!j.is_object() || !j.contains(membro)) throw std::runtime_error(std::string("Membro \"") + membro + "\" ausente na resposta.");
  const nlohmann::json& v = j[membro];
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_string()) {
    const std::string t = v.get<std::string>();
    size_t fim = 0;
    int64_t n = 0;
    try {
      n = std::stoll(t, &fim);
    } catch (const std::exception&) {
      fim = 0;
    }
    // The empty text needs its own test: its size is 0, which equals the `fim` left by a failed
    // conversion.
    if (fim == t.size() && !t.empty()) return n;
  }
  throw std::runtime_error(std::string("Membro \"") + membro + "\" não é um número.");
}

// Chooses the content type of the upload's file part by extension; an extension not listed goes as
// plain bytes.
std::string TipoDoArquivo(const std::string& nome) {
  const std::string ext = std::filesystem::path(nome).extension().string();
  if (ext == ".pdf" || ext == ".PDF") return "application/pdf";
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  if (ext == ".docx") return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

}  // namespace

// ContentType is sent as the caller set it, independently of the type Enviar derives from the
// file's extension.
std::string TTrevinusFilesArquivo::Json() const {
  return nlohmann::json{{"download_arq", Download},   {"alterar_arq", Alterar},       {"excluir_arq", Excluir},
                        {"status_arq", Status},       {"content_type_arq", ContentType}, {"cod_pas_arq", Pasta},
                        {"descricao_arq", Descricao}, {"ocerizar_arq", Ocerizar},      {"assinar_arq", Assinar}}
      .dump();
}

TTrevinusFilesPasta::TTrevinusFilesPasta(const DateTime& agora)
    : Descricao(agora.date.FormatBR() + " - " + agora.time.Format()) {}

std::string TTrevinusFilesPasta::Json() const {
  return nlohmann::json{{"descr_pas", Descricao}, {"cod_cad_pas", Cadastro}, {"raiz_pas", Raiz},
                        {"alterar_pas", Alterar}, {"excluir_pas", Excluir},  {"abrir_pas", Abrir},
                        {"criar_pas", Criar},     {"upload_pas", Upload}}
      .dump();
}

std::string TTrevinusFilesCadastro::Json() const {
  return nlohmann::json{{"tabela_cad", Tabela}, {"sistema_cad", Sistema}, {"origem_cad", Origem}}.dump();
}

int64_t TTrevinusFiles::Enviar(TTrevinusFilesArquivo arquivo) {
  // Only a file the session itself wrote goes out.
  const std::filesystem::path local(arquivo.Arquivo);
  std::optional<std::filesystem::path> dentro;
  // With no session folder configured `dentro` stays empty, so every upload is refused.
  if (!config_.PastaEnvios.empty()) {
    std::error_code ec;
    const std::filesystem::path raiz = std::filesystem::weakly_canonical(config_.PastaEnvios, ec);
    const std::filesystem::path alvo = std::filesystem::weakly_canonical(local, ec);
    // Both paths are resolved first, so links and ".." cannot hide the real place. With the folder
    // /c/s1, /c/s1/r.pdf becomes "r.pdf" and goes on, while /c/s2/r.pdf becomes "../s2/r.pdf" and
    // is refused.
    const std::filesystem::path relativo = alvo.lexically_relative(raiz);
    if (!ec && !relativo.empty() && *relativo.begin() != "..") dentro = web::ResolveInside(raiz, relativo.string());
  }
  if (!dentro || !std::filesystem::is_regular_file(*dentro))
    throw std::runtime_error("Arquivo fora da pasta da sessão: " + local.filename().string());
  std::ifstream f(*dentro, std::ios::binary);
  std::stringstream conteudo;
  conteudo << f.rdbuf();

  // TTrevinusRequest carries only a JSON body, so the two parts, the file and its description, are
  // sent directly.
  web::HttpRequest r;
  std::string base = config_.BaseURL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  r.url = base + "/api/files/arquivos";
  if (config_.Tokens && !config_.Tokens->AccessToken.empty())
    r.headers.emplace_back("Authorization", config_.Tokens->AccessToken);
  r.parts.push_back({"file", conteudo.str(), dentro->filename().string(), TipoDoArquivo(dentro->filename().string())});
  r.parts.push_back({"json", arquivo.Json(), "", "application/json; charset=utf-8", "8bit"});
  r.timeout = config_.TempoLimite;
  r.connect_timeout = std::min(config_.TempoLimite, std::chrono::milliseconds(10000));
  r.ca_file = config_.Autoridades;
  const web::HttpResponse a = web::HttpSend("POST", r);
  if (a.status != 200 && a.status != 201 && a.status != 204) return 0;
  return Inteiro(nlohmann::json::parse(a.body), "cod_pas_arq");
}

// Asks for the register's root folder, then posts the new folder under it: with root 31 the POST
// goes to api/files/pastas/31. A register without a root raises.
int64_t TTrevinusFiles::PastaRaiz(TTrevinusFilesPasta pasta) {
  int64_t raiz = 0;
  {
    // A request of its own, in its own scope, keeps the root filter out of the POST below.
    TTrevinusRequest r(config_);
    r.Resource("api/files/cadastros/" + std::to_string(pasta.Cadastro) + "/pastas").AddParam("fields", "raiz_pas,eq,S");
    if (r.Get()) {
      const nlohmann::json j = r.JSONValue();
      if (!j.is_array()) throw std::runtime_error("Resposta da lista de pastas não é uma lista.");
      if (j.empty()) throw std::runtime_error("O cadastro não tem pasta raiz.");
      raiz = Inteiro(j.front(), "cod_pas");
    }
  }
  TTrevinusRequest r(config_);
  // Body serialises what it is given, so the text from Json() is parsed back first; passed as a
  // string it would arrive quoted.
  r.Resource("api/files/pastas").ResourceSuffix(std::to_string(raiz)).Body(nlohmann::json::parse(pasta.Json()));
  if (!r.Post()) return 0;
  return Inteiro(r.JSONValue(), "cod_pas");
}

int64_t TTrevinusFiles::NovoCadastro(TTrevinusFilesCadastro cadastro) {
  TTrevinusRequest r(config_);
  r.Resource("api/files/cadastros").Body(nlohmann::json::parse(cadastro.Json()));
  if (!r.Post()) return 0;
  return Inteiro(r.JSONValue(), "cod_cad");
}

// The register's id goes only in the address, so `Id` must hold the one NovoCadastro returned.
bool TTrevinusFiles::AlterarCadastro(TTrevinusFilesCadastro cadastro) {
  TTrevinusRequest r(config_);
  r.Resource("api/files/cadastros").ResourceSuffix(std::to_string(cadastro.Id)).Body(nlohmann::json::parse(cadastro.Json()));
  return r.Put();
}

}  // namespace orv
