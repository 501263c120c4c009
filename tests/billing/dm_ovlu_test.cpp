// The billing data module of a real session takes the institution's switches the main form reads.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "shell/u_admissao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

TEST(DmOvlu, TakesTheInstitutionsSwitchesAndTheStockUnit) {
  test::TestDatabase main(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  Configuracao config;
  config.banco = main.options().location;
  config.usuario = main.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  struct Caso {
    const char* dados;  // the institution row
    bool bloquear, validar, cns;
    int estoque;
  };
  const Caso casos[] = {
      {"FLG_BLOQUEIO_COMPETENCIA = 'N', FLG_VALIDAR_LOTACAO = 'N', FLG_CNS_BPI = 'N', CD_UNIDADE_ESTOQUE = NULL", false,
       false, false, 2},  // no stock unit configured: the working unit
      {"FLG_BLOQUEIO_COMPETENCIA = 'S', FLG_VALIDAR_LOTACAO = '', FLG_CNS_BPI = 'S', CD_UNIDADE_ESTOQUE = 1", true,
       false, true, 1},
      {"FLG_BLOQUEIO_COMPETENCIA = NULL, FLG_VALIDAR_LOTACAO = 'S', FLG_CNS_BPI = 'N', CD_UNIDADE_ESTOQUE = 1", false,
       true, false, 1},
  };
  for (const auto& c : casos) {
    {
      auto att = main.Open();
      auto tx = att->Start();
      att->Execute(*tx, std::string("UPDATE DADOSMUNICIPIOS SET ") + c.dados + " WHERE CONT = 1");
      tx->Commit();
    }
    web::test::TestClient cliente(FabricaSessoes(config, std::make_shared<TRegistroFormularios>(), CopiaChavesInstituicao),
                                  {{"user", ParametroUsuario(config, 4)}});
    // A whole session start (admission, main form, unit): on a loaded machine it takes seconds.
    ASSERT_TRUE(cliente.WaitFor([&] { return cliente.Text("lblNomeUnidade") == "UBS JARDIM DAS FLORES"; },
                                std::chrono::milliseconds(30000)));
    ChavesInstituicao ovlu;
    cliente.Run([&] {
      const TdmOvlu& d = dmOvlu();
      ovlu = {d.vBloquearCompFechada, d.vValidarLotacao, d.vVerificarCnsBpi, d.Unidade_Estoque};
    });
    EXPECT_EQ(ovlu.vBloquearCompFechada, c.bloquear) << c.dados;
    EXPECT_EQ(ovlu.vValidarLotacao, c.validar) << c.dados;
    EXPECT_EQ(ovlu.vVerificarCnsBpi, c.cns) << c.dados;
    EXPECT_EQ(ovlu.Unidade_Estoque, c.estoque) << c.dados;
  }
}

}  // namespace
}  // namespace orv
