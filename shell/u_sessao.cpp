#include "shell/u_sessao.h"

#include <cstdio>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/u_admissao.h"

namespace orv {
namespace {

// The session's first form: who is signed in. The menu and the working unit come with the main form.
class TfrmPrincipal : public web::Form {
 public:
  TfrmPrincipal() : web::Form("frmPrincipal") {
    SetCaption("Orvalune");
    lblUsuario_ = Add<web::Label>("lblUsuario");
    lblCargo_ = Add<web::Label>("lblCargo");
  }
  void MostraUsuario(const TuMM& mm) {
    lblUsuario_->SetCaption("Usuário: " + mm.US_NOME);
    lblCargo_->SetCaption(mm.US_CARGO);
  }

 private:
  web::Label* lblUsuario_;
  web::Label* lblCargo_;
};

}  // namespace

TSessaoOrvalune& SessaoAtual() { return web::Session::Current().Single<TSessaoOrvalune>(); }

web::AppFactory FabricaSessoes(const Configuracao& config) {
  return [config](web::Session& session, const web::QueryParams& query) -> std::unique_ptr<web::Form> {
    TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
    s.config = config;
    s.mm.CAM_SESSAO = session.CacheDir();
    s.mm.CAM_URLSESSAO = session.CacheUrl();
    auto it = query.find("user");
    Admissao a = AdmiteSessao(it == query.end() ? "" : it->second, config, s.conexao, s.mm);
    if (!a.admitida) {
      std::fprintf(stderr, "orvalune: sessão recusada (%s)\n", a.motivo.c_str());
      session.Terminate(a.mensagem);
      return nullptr;
    }
    s.dm = std::make_unique<Tdm>(s.mm, s.config);
    // Until the message boxes take them, translated errors reach the browser as notices.
    auto notice = [&session](const std::string& texto, TipoMensagem) { session.ShowNotice(texto); };
    s.dm->Mensagens = notice;
    session.SetExceptionHandler([notice](const std::exception& e) { TrataErros(e, notice); });
    auto form = std::make_unique<TfrmPrincipal>();
    form->MostraUsuario(s.mm);
    return form;
  };
}

}  // namespace orv
