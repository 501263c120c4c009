/*
 * Supplies the function that sets up each new session: it fills the per-session state, asks for
 * admission, then builds the data module, the error handlers and the main form. A refused session
 * ends before any of the last three exist.
 */
#include "shell/u_sessao.h"

#include <cstdio>

#include "platform/web/form.h"
#include "shell/f_main.h"
#include "shell/u_admissao.h"
#include "shell/u_mensagens.h"

namespace orv {
TSessaoOrvalune& SessaoAtual() { return web::Session::Current().Single<TSessaoOrvalune>(); }

web::AppFactory FabricaSessoes(const Configuracao& config, std::shared_ptr<const TRegistroFormularios> formularios,
                               AoLerChaves ao_ler_chaves) {
  // The sessions' attachments, shared: a session holds one only while it serves an event.
  auto pool = std::make_shared<db::AttachmentPool>();
  // Captured by value, so the settings, the registry and the one pool outlive FabricaSessoes and
  // serve all sessions this factory makes.
  return [config, formularios, ao_ler_chaves, pool](web::Session& session,
                                                    const web::QueryParams& query) -> std::unique_ptr<web::Form> {
    TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
    s.config = config;
    s.formularios = formularios;
    s.ao_ler_chaves = ao_ler_chaves;
    s.mm.CAM_SESSAO = session.CacheDir();
    s.mm.CAM_URLSESSAO = session.CacheUrl();
    auto it = query.find("user");
    // An address without "user" is passed on as an empty text, leaving the decision to
    // AdmiteSessao.
    Admissao a = AdmiteSessao(it == query.end() ? "" : it->second, config, s.conexao, s.mm);
    if (!a.admitida) {
      // The reason goes to the server's error output; the session is given the separate
      // `mensagem`.
      std::fprintf(stderr, "orvalune: sessão recusada (%s)\n", a.motivo.c_str());
      session.Terminate(a.mensagem);
      return nullptr;
    }
    s.dm = std::make_unique<Tdm>(s.mm, s.config, pool);
    Tdm* dm = s.dm.get();
    // The callback holds a plain pointer: the module stays owned by `s.dm`, which must not be
    // replaced while this callback is set.
    session.SetOnIdle([dm] { dm->LiberaConexoes(); });
    // Translated errors reach the user in a message box with their icon.
    auto caixa = [](const std::string& texto, TipoMensagem tipo) {
      MostraMensagemIcone(texto, static_cast<int>(tipo));
    };
    s.dm->Mensagens = caixa;
    session.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
    return std::make_unique<TMainForm>();
  };
}

}  // namespace orv
