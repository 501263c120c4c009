// Time from the first request of a valid launch address to the main form shown, server side:
// the session's factory admits the record, connects, applies the rights and builds the main form,
// whose after-show settles the user's single unit. Median over 100 sessions on the embedded default.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/targets.h"
#include "shell/u_admissao.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

using namespace orv;

int main() {
  test::TestDatabase main_db(schema::DatabaseKind::Main, true);
  test::TestDatabase log_db(schema::DatabaseKind::Log);
  Configuracao config;
  config.banco = main_db.options().location;
  config.usuario = main_db.options().user;
  config.banco_log = log_db.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  web::QueryParams query{{"user", ParametroUsuario(config, 4)}};
  auto factory = FabricaSessoes(config, std::make_shared<TRegistroFormularios>());

  std::vector<double> ms;
  for (int i = 0; i < 100; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    web::test::TestClient client(factory, query);
    if (!client.WaitFor([&] { return client.Text("lblNomeUnidade") == "UBS JARDIM DAS FLORES"; },
                        std::chrono::milliseconds(10000))) {
      std::printf("the main form did not come up\n");
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  double median = ms[ms.size() / 2];
  std::printf("session start to main form shown, 100 sessions\n");
  std::printf("  median : %.1f ms\n", median);
  std::printf("  p95    : %.1f ms\n", ms[ms.size() * 95 / 100]);
  orv::bench::Targets targets;
  targets.AtMost("median ms, launch address to main form", median, 150);
  return targets.Finish();
}
