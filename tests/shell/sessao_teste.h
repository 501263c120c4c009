// A test session of the administrator on `config`'s databases, without admission: what the test forms'
// session factories set up before making their form.
#pragma once

#include <memory>

#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv::test {

inline void PreparaSessaoAdministrador(web::Session& session, const Configuracao& config) {
  TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
  s.config = config;
  s.mm.US_CODIGO = "1";
  s.mm.US_LOGIN = "ADMIN";
  s.mm.CAM_SESSAO = session.CacheDir();
  s.dm = std::make_unique<Tdm>(s.mm, s.config);
}

}  // namespace orv::test
