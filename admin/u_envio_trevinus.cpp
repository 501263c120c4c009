/*
 * Sends a document to the Trevinus service for the signed-in user, changes passwords there, and
 * registers the sending with the forms registry. Both operations first call GaranteLoginTrevinus,
 * which logs in with the user's stored password, unscrambled for that call, unless a token is
 * already held. EnviaTrevinus then creates a record, a folder in it and the file in that folder,
 * each step needing the id of the one before, and opens the portal at that folder. It shows its
 * failures as messages, while AlteraSenhaTrevinus throws them.
 */
#include "admin/u_envio_trevinus.h"

#include <openssl/rand.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "platform/base/secret.h"
#include "platform/web/http_client.h"
#include "platform/web/session.h"
#include "shell/u_criptografa.h"
#include "shell/u_dm_principal.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

constexpr const char* kSistema = "ZAV";

// The stored password in the clear; empty without one or without the scrambler's key.
std::string DecifraSenha(const std::string& gravada) {
  const std::string& chave = SessaoAtual().config.chave_senha_usuarios;
  if (chave.empty()) {
    // Warns once per process, as this runs at each login attempt. The callers take the empty
    // result as a failure.
    static std::once_flag aviso;
    std::call_once(aviso, [] {
      std::fprintf(stderr, "orvalune: [chaves] senha_usuarios não configurada; senhas do Trevinus não decifradas\n");
    });
    return "";
  }
  if (gravada.empty()) return "";
  return TEvCriptografa(chave).CriptoBinToText(gravada);
}

std::string SenhaGravada(const std::string& codigo) {
  data::TClientDataSet gravado("cdsSenhaTrevinus");
  dm().AbreConsulta(gravado, "SELECT SENHA FROM USUARIOS WHERE CODIGO = :CODIGO", {{"CODIGO", data::Variant(codigo)}});
  std::string senha = gravado.IsEmpty() ? "" : gravado.FieldByName("SENHA").AsString();
  gravado.Close();
  return senha;
}

// Stops the send at a step the service refused or could not answer.
struct EtapaRecusada : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

std::string ChaveOrigemTrevinus() {
  unsigned char bytes[8];
  // The bytes are usable only when RAND_bytes returns 1, so the result is tested first. Eight
  // bytes give sixteen digits, the high half of each byte first: 0x3F becomes "3F".
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("gerador aleatório indisponível");
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

void GaranteLoginTrevinus(TTrevinusConfig& config) {
  // Does nothing when the configuration has no token holder or an access token is already there,
  // so it can be called before every operation.
  if (!config.Tokens || !config.Tokens->AccessToken.empty()) return;
  TuMM& mm = UniMainModule();
  const std::string recusa = "Não foi possível entrar no Trevinus com o usuário " + mm.US_LOGIN + ".";
  std::string gravada = SenhaGravada(mm.US_CODIGO);
  std::string senha = DecifraSenha(gravada);
  WipeSecret(gravada);
  if (senha.empty()) throw EtapaRecusada(recusa);
  std::optional<TTrevinusToken> token;
  try {
    token = TTrevinus(config).Login(mm.US_LOGIN, senha, kSistema);
  } catch (...) {
    // The clear password is overwritten on the failure path as well, before the exception goes on.
    WipeSecret(senha);
    throw;
  }
  WipeSecret(senha);
  if (!token) throw EtapaRecusada(recusa);
}

void EnviaTrevinus(const std::string& arquivo) {
  TTrevinusConfig config = TTrevinusConfig::GetInstance();
  if (!config.Integrado()) return;
  web::Session& sessao = web::Session::Current();
  const std::string prefixo = "Não foi possível enviar o documento ao Trevinus: ";
  int64_t pasta = 0;
  try {
    GaranteLoginTrevinus(config);
    TTrevinus trevinus(config);
    TTrevinusFilesCadastro cadastro;
    cadastro.Tabela = "doc_fluxo";
    cadastro.Origem = ChaveOrigemTrevinus();
    const int64_t id_cadastro = trevinus.Files().NovoCadastro(cadastro);
    // An id of 0 means that the service did not carry out the step; the later steps must not run
    // with it.
    if (id_cadastro == 0) throw EtapaRecusada(prefixo + "criar o cadastro.");
    TTrevinusFilesPasta nova;
    nova.Cadastro = id_cadastro;
    pasta = trevinus.Files().PastaRaiz(nova);
    if (pasta == 0) throw EtapaRecusada(prefixo + "criar a pasta.");
    TTrevinusFilesArquivo envio;
    envio.Arquivo = arquivo;
    envio.Pasta = pasta;
    envio.Descricao = std::filesystem::path(arquivo).filename().string();
    if (trevinus.Files().Enviar(envio) == 0) throw EtapaRecusada(prefixo + "enviar o arquivo.");
  } catch (const EtapaRecusada& e) {
    // This handler has to stand before the general one, since EtapaRecusada is a std::exception
    // too. Its text is already a full sentence, while other errors still need the prefix.
    MostraMensagem(e.what(), 1);
    return;
  } catch (const std::exception& e) {
    MostraMensagem(prefixo + e.what() + ".", 1);
    return;
  }
  // Encoded below as a whole, so that its own ? and = stay inside continueTo and are not read as
  // part of the login address.
  const std::string destino = "/inbox/send?folderId=" + std::to_string(pasta);
  std::string portal = config.Portal;
  while (!portal.empty() && portal.back() == '/') portal.pop_back();
  sessao.OpenUrl(portal + "/credentials/login?user=" + CodificaParametro(UniMainModule().US_LOGIN) + "&sys=" + kSistema +
                 "&continueTo=" + CodificaParametro(destino));
}

// Logs in as the signed-in user but changes the password of id_trevinus. senha_gravada is the
// scrambled form; false means that the service did not accept the change.
bool AlteraSenhaTrevinus(int64_t id_trevinus, const std::string& senha_gravada) {
  TTrevinusConfig config = TTrevinusConfig::GetInstance();
  if (config.BaseURL.empty()) throw std::runtime_error("o serviço de fluxo de documentos não está configurado");
  std::string senha = DecifraSenha(senha_gravada);
  if (senha.empty()) throw std::runtime_error("a senha gravada não pôde ser decifrada");
  bool ok = false;
  try {
    GaranteLoginTrevinus(config);
    ok = TTrevinus(config).AlterarSenha(senha, id_trevinus);
  } catch (...) {
    WipeSecret(senha);
    throw;
  }
  WipeSecret(senha);
  return ok;
}

void RegistraTrevinus(TRegistroFormularios& registro) {
  // Both functions fetch the configuration when called, not at registration.
  registro.RegistraEnvioDocumento(
      {[] { return TTrevinusConfig::GetInstance().Integrado(); }, [](const std::string& arquivo) { EnviaTrevinus(arquivo); }});
}

}  // namespace orv
