/*
 * Checks which design a report uses inside an admitted session, and that it can be printed there.
 * A client enters over fresh test databases and asks for the default layout twice, before and
 * after one is stored; the caption of the title label tells which design is in force. The report
 * then goes to the preview with the stored design.
 */
#include "reporting/u_relatorio_sessao.h"

#include <gtest/gtest.h>

#include "platform/report/layout_file.h"
#include "platform/report/value.h"
#include "shell/u_admissao.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using report::BandKind;
using report::ComponentKind;

// Builds a design of a single title label, whose caption marks where it came from: "Embutido" for
// the built-in one, "Armazenado" for the stored one.
report::Layout Lista(const std::string& titulo) {
  report::Layout l;
  l.pipeline = "Rel";
  report::Component label;
  label.kind = ComponentKind::Label;
  label.name = "lblTitulo";
  label.caption = titulo;
  report::Band b;
  b.kind = BandKind::Title;
  b.components = {label};
  l.bands = {b};
  return l;
}

// A report printed from an admitted session: its built-in design, then the default stored in RELATORIO.
TEST(RelatorioSessao, PrintsInTheSessionAndTakesTheStoredDefault) {
  test::TestDatabase main(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  Configuracao config;
  config.banco = main.options().location;
  config.usuario = main.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  web::test::TestClient c(FabricaSessoes(config, std::make_shared<TRegistroFormularios>()), {{"user", ParametroUsuario(config, 4)}});
  // The unit's name on the screen shows that admission is over; the calls below need a ready
  // session.
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblNomeUnidade") == "UBS JARDIM DAS FLORES"; },
                        std::chrono::milliseconds(5000)));

  // Starts as true so that the false expected below must come from the call.
  bool carregou = true;
  std::string titulo;
  c.Run([&] {
    report::Report r;
    r.SetLayout(Lista("Embutido"));
    carregou = CarregarLayoutPadrao(r, "REL_TESTE");
    titulo = r.layout().bands[0].components[0].caption;
  });
  EXPECT_FALSE(carregou) << "nothing stored: the built-in design stays";
  EXPECT_EQ(titulo, "Embutido");

  {
    auto att = main.Open();
    auto tx = att->Start();
    auto ins = att->Prepare(*tx,
                            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) "
                            "VALUES ('Padrao', 'Padrão', 'REL_TESTE', 'S', :L)");
    ins->Bind("L", db::Value(report::WriteLayout(Lista("Armazenado"))));
    ins->Execute(*tx);
    // Without the commit the session's own connection would not see the new row.
    tx->Commit();
  }
  // Shared ownership, because the posted work outlives this statement: its captures keep both the
  // report and the rows it points to alive.
  auto r = std::make_shared<report::Report>();
  auto linhas = std::make_shared<report::MemoryPipeline>(std::vector<std::string>{"NOME"});
  linhas->AddRow({"MARIA"});
  r->SetPipeline("Rel", linhas.get());
  c.Run([&] {
    r->SetLayout(Lista("Embutido"));
    carregou = CarregarLayoutPadrao(*r, "REL_TESTE");
    titulo = r->layout().bands[0].components[0].caption;
  });
  EXPECT_TRUE(carregou);
  EXPECT_EQ(titulo, "Armazenado");
  // The preview is modal: it is shown from work of its own, as a menu action's click would.
  c.session().Post([r, linhas] { GerarImpressao("Relação: Teste", *r); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("fmeRelatorio"); }, std::chrono::milliseconds(5000)));
  // The title "Relação: Teste" loses accents and colon and its blank becomes "_", hence
  // "Relacao_Teste_" before the time.
  EXPECT_NE(c.Prop("fmeRelatorio", "src").get<std::string>().find("Relacao_Teste_"), std::string::npos);
}

}  // namespace
}  // namespace orv
