// A death recorded by billing (the declaration typed on an admission, or on an insurer account) is a
// death to every reader of the register: the patient search's mark, the patient list's "Mortos" and the
// billing checks. A row an earlier version marked 'S' reads as one too.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_Internacao.h"
#include "patients/f_pesquisa_paciente.h"
#include "patients/u_rel_pacientes.h"
#include "platform/web/session.h"
#include "shell/u_fonetica.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Saves two deaths through the billing datasets, then asks each reader in turn over the same
// database: the register row, the billing check, the list's SQL and the search grid. The order
// matters, since 9801 and 9802 start as 'F' and can be read as dead only after those saves. 9803
// and 9805 cover the old 'S' and the null mark.
TEST(ObitoFaturamento, ADeathRecordedOnAnAdmissionOrAnAccountIsSeenByTheRegistersReaders) {
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  {
    auto att = principal.Open();
    auto tx = att->Start();
    // 9805 was never marked either way: a living patient too.
    const std::tuple<int, const char*, db::Value> pacientes[] = {{9801, "OBITADO AIH", db::Value("F")},
                                                                 {9802, "OBITADO CONTA", db::Value("F")},
                                                                 {9803, "OBITADO ANTIGO", db::Value("S")},
                                                                 {9804, "OBITADO VIVO", db::Value("F")},
                                                                 {9805, "OBITADO NUNCA MARCADO", db::Value()}};
    // OBITO is bound as a parameter so that 9805 can hold a null beside the others' letters.
    // NOME_FONETICO is generated from the same name, keeping the two columns in step.
    for (const auto& [matricula, nome, obito] : pacientes)
      att->Execute(*tx,
                   "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, OBITO, GESTANTE) "
                   "VALUES (?, ?, ?, 'T', ?, 'F')",
                   {db::Value(int64_t{matricula}), db::Value(nome), db::Value(GeraFonetica(nome, false)), obito});
    att->Execute(*tx, "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA) VALUES (1, 1, 1, 9801)");
    att->Execute(*tx, "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA) VALUES (2, 1, 2, 9802)");
    // The account belongs to admission 2, so the two routes touch different patients: admission 1
    // leads to 9801 and account 50 to 9802.
    att->Execute(*tx, "INSERT INTO CONTAS (CD_CONTA, ID_INTERNACAO, NMATRICULA) VALUES (50, 2, 9802)");
    // The session reads through its own connection and sees only committed rows.
    tx->Commit();
  }
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  TestClient c(test::SessaoBusca(config));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnAcao"); }));

  // The declarations typed and saved as the admission and account forms save them.
  c.Run([&] {
    TdmOvlu& o = dmOvlu();
    // Loads one row by its key into a billing dataset, going through the shared cdsGet_Data. Its
    // Params are cleared afterwards so that the key of one load does not linger into the next,
    // which uses another.
    auto abre = [](data::TClientDataSet& cds, const TClasse_Base& classe, const char* chave, int64_t valor) {
      dm().cdsGet_Data.CommandText = classe.Get_SQL(kSGBD, 2);
      dm().cdsGet_Data.Params = {{chave, data::Variant(valor)}};
      dm().OpenSetDataTo(dm().cdsGet_Data, cds);
      dm().cdsGet_Data.Params.clear();
    };
    abre(o.cdsInterna, TInternacao::Classe(), "ID_INTERNACAO", 1);
    o.cdsInterna.Edit();
    o.cdsInterna.FieldByName("NRO_DECL_OBITO").SetAsString("1111");
    o.cdsInterna.Post();
    // Post only ends the edit in the dataset; GravaDados is what sends it to the database, and 0
    // is taken as success.
    EXPECT_EQ(dm().GravaDados({&o.cdsInterna}), 0);
    abre(o.cdsConta, TContas::Classe(), "CD_CONTA", 50);
    o.cdsConta.Edit();
    o.cdsConta.FieldByName("NR_DEC_OBTIO").SetAsString("2222");
    o.cdsConta.Post();
    EXPECT_EQ(dm().GravaDados({&o.cdsConta}), 0);
  });
  c.Run([&] {
    // Reads the table itself, so a wrong mark shows here before the readers are blamed. Each
    // patient must carry T and the number typed on his own document.
    dm().AbreLeitor(dm().cdsAux, "SELECT OBITO, CERTOBITO FROM CADSOCIAL WHERE NMATRICULA IN (9801, 9802) ORDER BY NMATRICULA");
    Lista lidos;
    for (dm().cdsAux.First(); !dm().cdsAux.Eof(); dm().cdsAux.Next())
      lidos.push_back(dm().cdsAux.FieldByName("OBITO").AsString() + "|" + dm().cdsAux.FieldByName("CERTOBITO").AsString());
    Tdm::FechaLeitor(dm().cdsAux);
    EXPECT_EQ(lidos, (Lista{"T|1111", "T|2222"})) << "the register's own mark";
  });

  // The billing checks refuse the dead.
  c.Run([&] {
    Lista mensagens;
    // The handler is swapped to collect the texts and put back at the end, because the lambda
    // refers to the local list, which is gone once this block returns.
    auto antes = dm().Mensagens;
    dm().Mensagens = [&](const std::string& texto, TipoMensagem) { mensagens.push_back(texto); };
    for (const char* m : {"9801", "9802", "9803"}) {
      mensagens.clear();
      EXPECT_FALSE(dm().Validar_Paciente_Ativo(m)) << m;
      EXPECT_EQ(mensagens, Lista{"Paciente FALECIDO! A operação será cancelada!"}) << m;
    }
    // Both a mark of 'F' and a null must pass, without a message.
    for (const char* m : {"9804", "9805"}) {
      mensagens.clear();
      EXPECT_TRUE(dm().Validar_Paciente_Ativo(m)) << m;
      EXPECT_TRUE(mensagens.empty()) << m;
    }
    dm().Mensagens = antes;
  });

  // The patient list's "Mortos" and "Vivos".
  c.Run([&] {
    for (auto [escolha, esperados] : {std::pair{"Mortos", Lista{"9801", "9802", "9803"}}, std::pair{"Vivos", Lista{"9804", "9805"}}}) {
      TEscolhasRelPacientes e;
      e.obito = escolha;
      // A fixed day, given again as HOJE below, keeps the result independent of when the test
      // runs.
      TFiltroRelPacientes f = MontaFiltroRelPacientes(e, Date::FromYMD(2026, 1, 10));
      std::string sql = MontaSQLRelPacientes(f, {}, 0, 0);
      // The generated SQL takes the unit and the day as named parameters besides the filter's own,
      // so they are added to a copy.
      std::vector<data::TParam> params = f.params;
      params.push_back({"CD_UNIDADE", data::Variant(int64_t{1})});
      params.push_back({"HOJE", data::Variant(Date::FromYMD(2026, 1, 10))});
      // The outer query keeps only the names seeded here and sorts by number, so the list can be
      // compared whole.
      dm().AbreLeitor(dm().cdsAux, "SELECT NMATRICULA FROM (" + sql + ") WHERE NOME STARTING WITH 'OBITADO' ORDER BY 1",
                      params);
      Lista lidos;
      for (dm().cdsAux.First(); !dm().cdsAux.Eof(); dm().cdsAux.Next())
        lidos.push_back(dm().cdsAux.FieldByName("NMATRICULA").AsString());
      Tdm::FechaLeitor(dm().cdsAux);
      EXPECT_EQ(lidos, esperados) << escolha;
    }
  });

  // The search marks the dead red, with the death icon.
  c.Run([&] {
    // Only sets the action; the click below runs it. ShowModal does not return while the search is
    // open, so calling it here would hold up this block.
    auto* form = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm());
    form->Acao = [] {
      frmPesq_Paciente().ShowModal();
      return std::string("fechado");
    };
  });
  c.Click("btnAcao");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("edConteudo"); }));
  c.Change("cmbCampo", "Nome");
  c.Change("cmbOpcao", "Começando");
  c.Change("edConteudo", "OBITADO");
  c.Click("btnPesquisa");
  ASSERT_TRUE(c.WaitIdle());
  auto linhas = c.Prop("dbgFixo", "rows");
  // All five names begin with OBITADO, so the living must be listed too, only unmarked.
  ASSERT_EQ(linhas.size(), 5u);
  std::map<std::string, bool> vermelho;
  for (const auto& l : linhas) {
    std::string nome;
    // Finds the name by its prefix instead of by column position, so moving grid columns does not
    // break the test.
    for (const auto& celula : l["c"])
      if (celula.is_string() && celula.get<std::string>().rfind("OBITADO", 0) == 0) nome = celula;
    vermelho[nome] = l["bg"] == "#ff0000";
    // Ties the two marks together: the icon must be in the first cell exactly when the row is red.
    EXPECT_EQ(l["c"][0] == "imgs/pacientes/obito.svg", vermelho[nome]) << nome;
  }
  // Keyed by name, so the grid's order does not matter; a repeated or unnamed row would leave a
  // seeded name out and fail.
  EXPECT_EQ(vermelho, (std::map<std::string, bool>{
                          {"OBITADO AIH", true},
                          {"OBITADO ANTIGO", true},
                          {"OBITADO CONTA", true},
                          {"OBITADO NUNCA MARCADO", false},
                          {"OBITADO VIVO", false}}));
}

}  // namespace
}  // namespace orv
