// The shell's query texts prepare against the schema (a missing column or table fails at once),
// and the demo data gives a first user what the session start reads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/u_classe_caduni.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
#include "model/u_classe_usuarios.h"
#include "platform/db/firebird.h"
#include "schema/schema.h"
#include "tests/model/entidades.h"
#include "tests/support/test_database.h"

namespace orv::schema {
namespace {

using orv::test::TestDatabase;

// Ends after the joins, with a trailing space and no WHERE, so each use appends its own condition.
// USUARIOS is joined twice, as U1 for the sender and U2 for the recipient, and the left joins keep
// a message whose user row is absent.
const std::string kRecado =
    "SELECT R.*, U1.NOMECOMPLETO AS USUARIO_ORIGEM, U2.NOMECOMPLETO AS USUARIO_DESTINO FROM RECADO R "
    "LEFT JOIN USUARIOS U1 ON U1.CODIGO = R.CD_USUARIO_ORIGEM LEFT JOIN USUARIOS U2 ON U2.CODIGO = R.CD_USUARIO_DESTINO ";

// The class description is matched on service and class together, because the class row is
// identified within its service. Joining on CD_CLASS alone could pair a class with the description
// of another service.
const std::string kServClass =
    "SELECT SC.*, S.DE_SERVICO, C.DE_CLASS  FROM CADUNI_SERV_CLASS SC  LEFT JOIN TU_SERVICO S ON S.CD_SERVICO = "
    "SC.CD_SERVICO  LEFT JOIN TU_SERV_CLASS C ON C.CD_SERVICO = SC.CD_SERVICO AND C.CD_CLASS = SC.CD_CLASS ";

// The shell's own texts, then every entity class's.
const std::vector<std::string>& MainTexts() {
  // The lambda runs once, on the first call, and the list lives until the program ends. That is
  // why the function can return a reference, which the embedded and the server test then share.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {
        "select BRASAO from DADOSMUNICIPIOS",
        "SELECT * FROM USUARIO_GRID WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA AND COMPONENTE = :COMPONENTE",
        "SELECT FIRST 1 1 FROM CEP",
        "SELECT * FROM CEP WHERE CD_CEP = :CEP ",
        "SELECT UP.*, U.NOMEFANTASIA, U.CNES FROM CADUNI_PSF UP LEFT JOIN CADUNI U ON U.CD_UNIDADE = UP.CD_UNIDADE "
        "WHERE UP.CD_UNIDADE = :CD_UNIDADE",
        kServClass + " WHERE SC.CD_UNIDADE = :CD_UNIDADE ",
        // Layouts, messages, calls and files.
        "SELECT NOME, DESCRICAO, ORIGEM, FLG_PADRAO, COALESCE(FLG_PADRAO,'N') AS FLG_IMP, LAYOUT FROM RELATORIO WHERE "
        "(ORIGEM = :ORIGEM) ",
        "SELECT FIRST 1 * FROM RELATORIO WHERE (ORIGEM = :ORIGEM) AND (FLG_PADRAO = 'S') ",
        "SELECT * FROM RELATORIO WHERE ID_RELATORIO = :ID_RELATORIO",
        "SELECT R.NOME, R.DESCRICAO, R.CD_UNIDADE_EXCLUSIVA, R.FLG_PADRAO, CASE WHEN R.CD_UNIDADE_EXCLUSIVA = "
        ":CD_UNIDADE THEN 'S' WHEN EXISTS (SELECT * FROM RELATORIO R2 WHERE R2.ORIGEM = R.ORIGEM AND "
        "R2.CD_UNIDADE_EXCLUSIVA = :CD_UNIDADE) THEN 'N' ELSE R.FLG_PADRAO END AS FLG_IMP FROM RELATORIO R "
        "WHERE R.ORIGEM = :ORIGEM",
        kRecado + " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO AND R.FLG_LIDO = 'N' AND R.FLG_EXCLUIDO_DESTINO <> "
                  "'S' ORDER BY R.DATA DESC, R.HORA DESC",
        "SELECT * FROM NOTIFICACAO WHERE CD_NOTIFICACAO = :CD_NOTIFICACAO",
        "SELECT O.*, M.MUNICIPIO, M.UF, U.NOMEFANTASIA FROM TELEFONES_UTEIS O LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = "
        "O.CD_MUNICIPIO LEFT JOIN CADUNI U ON U.CD_UNIDADE = O.CD_UNIDADE  WHERE O.CONT = :CONT",
        "SELECT * FROM CHAMADAS WHERE CD_UNIDADE = :CD_UNIDADE AND NFICHA = :NFICHA AND FLG_MOSTROU = 'N'",
        "SELECT * FROM SENHAS_TOTEM WHERE CD_GERADOR = :CD_GERADOR",
        "SELECT PDF_ARQUIVO, PDF_CERTIFICADO FROM ENCAMINHAMENTO_PDF WHERE (ID_GUIA_ENCA = :ID_GUIA_ENCA) AND "
        "(CD_UNIDADE = :CD_UNIDADE) AND ((DATA <= CURRENT_DATE - 1) OR (PDF_CERTIFICADO IS NOT NULL)) ",
        "SELECT PDF_ARQUIVO, PDF_CERTIFICADO FROM ENCAMINHAMENTO_PDF WHERE (CD_PROTOCOLO = :CD_PROTOCOLO) ",
        "SELECT * FROM ARQUIVOS_ANDROID WHERE ID = :ID",
        "SELECT O.CONT Codigo, O.LUGAR Descricao FROM TELEFONES_UTEIS O WHERE O.CONT IS NOT NULL ",
    };
    // Only the classes of the main database are taken here, since the tables of the others don't
    // exist in it. Each text passes through ParaPreparar with its class name and index first, so
    // what is prepared may differ from the raw text in the class.
    for (const auto& e : test::Entidades())
      if (e.banco == DatabaseKind::Main)
        for (const auto& [indice, sql] : e.definicao().sql) t.push_back(test::ParaPreparar(e.nome, indice, sql));
    return t;
  }();
  return texts;
}

// Prepares each text in one attachment and one transaction without executing it, so an UPDATE in
// the list changes no row and empty tables are enough. The try sits inside the loop: a text that
// fails is reported with its SQL and the run goes on, so one run lists all the broken texts.
void ExpectPrepares(const db::ConnectOptions& options, const std::vector<std::string>& texts) {
  auto att = db::Attachment::Open(options);
  auto tx = att->Start();
  for (const auto& sql : texts) {
    try {
      att->PrepareOnce(*tx, sql);
    } catch (const db::Error& e) {
      ADD_FAILURE() << e.what() << "\nno texto:\n" << sql;
    }
  }
}

// The database is created once for the suite, while each test gets its own attachment and
// transaction. Tests therefore share the stored rows: one that changes data must not commit, or
// the tests after it would see other demo data.
class DemoDatabase : public ::testing::Test {
 protected:
  // The second argument asks for the demo data; the databases that are only prepared against leave
  // it out.
  static void SetUpTestSuite() { db_ = new TestDatabase(DatabaseKind::Main, true); }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  void SetUp() override {
    att_ = db_->Open();
    tx_ = att_->Start();
  }

  // Every row of `sql` with its named parameters bound, each value as text.
  std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                             const std::vector<std::pair<std::string, db::Value>>& params = {}) {
    // The statement is prepared in the test's own transaction, so it also sees changes the test
    // has made but not committed. Parameters are bound by name before Open, because the values
    // must be in place when the query runs.
    auto st = att_->PrepareOnce(*tx_, sql);
    for (const auto& [name, value] : params) st->Bind(name, value);
    st->Open(*tx_);
    std::vector<std::vector<std::string>> rows;
    while (st->Fetch()) {
      std::vector<std::string> row;
      // The null check comes first so that a null gives "<null>" and an empty string gives "",
      // which the expectations can then tell apart. Numbers come back as text too, hence expected
      // values such as "2" or "0".
      for (size_t i = 0; i < st->ColumnCount(); ++i) row.push_back(st->IsNull(i) ? "<null>" : st->GetText(i));
      rows.push_back(row);
    }
    return rows;
  }

  static TestDatabase* db_;
  TestDatabase::Conexao att_;
  // Declared after att_, so it is destroyed first and the transaction never outlives the
  // attachment it was started on.
  std::unique_ptr<db::Transaction> tx_;
};
TestDatabase* DemoDatabase::db_ = nullptr;

TEST_F(DemoDatabase, ShellQueriesPrepare) { ExpectPrepares(db_->options(), MainTexts()); }

TEST_F(DemoDatabase, InstitutionRowIsThereWithItsSwitchesOff) {
  // The text comes from the entity class instead of a copy, so a change made there is run here
  // against real rows and not just prepared.
  auto rows = Rows(TDadosMunicipios::Classe().Get_SQL("FB", 1));
  ASSERT_EQ(rows.size(), 1u);
  auto switches = Rows(
      "SELECT CLIENTE, MUNICIPIO, ESTADO, FLG_BLOQUEIO_COMPETENCIA, FLG_VALIDAR_LOTACAO, FLG_CNS_BPI, "
      "CD_UNIDADE_ESTOQUE FROM DADOSMUNICIPIOS WHERE CONT = 1");
  // The stock unit must be null, not blank or zero; "<null>" is what Rows returns for that.
  EXPECT_EQ(switches[0], (std::vector<std::string>{"PREFEITURA MUNICIPAL DE SANTA AURORA DO VALE",
                                                   "SANTA AURORA DO VALE", "MG", "N", "N", "N", "<null>"}));
  // No institution certificate: the certificate query finds nothing.
  EXPECT_TRUE(Rows(TDadosMunicipios::Classe().Get_SQL("FB", 6)).empty());
}

TEST_F(DemoDatabase, AdministratorHasProfileRoleAndBothUnits) {
  // A profile is itself a row of USUARIOS, reached through CD_PERFIL, so the table is joined to
  // itself. The password is reduced to 'S' or 'N' because the test only needs to know whether one
  // is set.
  auto user = Rows("SELECT U.NOME, U.NOMECOMPLETO, U.DE_CARGO, PF.NOME, PF.FLG_PERFIL, "
                   "CASE WHEN U.SENHA IS NULL THEN 'N' ELSE 'S' END FROM USUARIOS U "
                   "LEFT JOIN USUARIOS PF ON PF.CODIGO = U.CD_PERFIL WHERE U.CODIGO = :CODIGO",
                   {{"CODIGO", 1}});
  // Must be an ASSERT: with no row, user[0] below would read past the end of the vector.
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0], (std::vector<std::string>{"ADMIN", "Administrador do Sistema", "Administrador",
                                               "ADMINISTRADOR", "S", "S"}));
  auto units = Rows(TCaduni::Classe().Get_SQL("FB", 8), {{"CODIGO", 1}});
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0][1], "HOSPITAL MUNICIPAL SÃO JOSÉ");  // name order, accents intact
  EXPECT_EQ(units[1][1], "UBS JARDIM DAS FLORES");
}

// Follows the rights of a user to the row that holds them. For user 4 the query must name code 3
// as holder, with 4 rows, and the unit list must have one entry; for user 1 the holder is code 2
// with 0 rows, and there are two units.
TEST_F(DemoDatabase, RightsHolderAndRowCountPerUser) {
  struct Case {
    int user;
    const char* holder;
    const char* rows;
    size_t units;
  };
  // The administrator's profile holds no rows (every action shown); the billing user's holds four.
  const Case cases[] = {{1, "2", "0", 2}, {4, "3", "4", 1}};
  for (const auto& c : cases) {
    // One row is expected even when the holder has no permission rows: the count then reads "0"
    // and the result is not empty. Column 1 is the holder and column 2 the count.
    auto r = Rows(TUsuario::Classe().Get_SQL("FB", 22), {{"MODULO", "OVLU"}, {"CODIGO", c.user}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][1], c.holder) << c.user;
    EXPECT_EQ(r[0][2], c.rows) << c.user;
    EXPECT_EQ(Rows(TCaduni::Classe().Get_SQL("FB", 8), {{"CODIGO", c.user}}).size(), c.units) << c.user;
  }
  // The class text ends where an ORDER BY can be added, and sorting makes the comparison
  // independent of storage order. SQL counts columns from one, so "ORDER BY 3" sorts by what is
  // row[2] below. Code 3 is the holder found for user 4, and these four names are the "4" counted
  // above.
  auto options = Rows(TPermissao::Classe().Get_SQL("FB", 3) + "ORDER BY 3",
                      {{"CODIGO", 3}, {"MODULO", "OVLU"}});
  std::vector<std::string> upper;
  for (const auto& row : options) upper.push_back(row[2]);
  EXPECT_EQ(upper, (std::vector<std::string>{"F_COMPETENCIA", "F_CONVENIOS", "F_PROCEDIMENTOS", "F_RESUMO_BPA"}));
}

TEST_F(DemoDatabase, ActiveUsersAndProfilesAreToldApart) {
  // A user is active when a password is set. The profile rows 2 and 3 have none, so they stay out
  // of this list although they are in the same table.
  auto active = Rows("SELECT CODIGO FROM USUARIOS WHERE SENHA IS NOT NULL ORDER BY CODIGO");
  EXPECT_EQ(active, (std::vector<std::vector<std::string>>{{"1"}, {"4"}}));
  auto profiles = Rows("SELECT NOME FROM USUARIOS WHERE FLG_PERFIL = 'S' ORDER BY NOME");
  EXPECT_EQ(profiles, (std::vector<std::vector<std::string>>{{"ADMINISTRADOR"}, {"FATURAMENTO"}}));
}

// A seeded counter must hold the highest key in use, so the next number is free.
TEST_F(DemoDatabase, KeyCountersContinueAfterTheDemoRows) {
  const std::pair<const char*, const char*> counters[] = {{"USUARIOS", "CODIGO"}, {"CADUNI", "CD_UNIDADE"}};
  for (const auto& [table, key] : counters) {
    auto counter = Rows(TPk::Classe().Get_SQL("FB", 3), {{"TABELA", table}});
    ASSERT_EQ(counter.size(), 1u) << table;
    // Table and column names can't be bound as parameters, so they are joined into the text; both
    // come from the constants above. The comparison is for equality, so a counter that runs ahead
    // of the highest key fails as well as one that lags behind it.
    auto max = Rows(std::string("SELECT MAX(") + key + ") FROM " + table);
    EXPECT_EQ(counter[0][0], max[0][0]) << table;
  }
}

TEST_F(DemoDatabase, CertificateExpiryKeptAsTextIsComparedAsADate) {
  // A date in the year 2999 stays in the future; 01/01/2000 is past.
  struct Case {
    const char* vencimento;
    size_t rows;
  };
  const Case cases[] = {{"31/12/2999", 1}, {"01/01/2000", 0}};
  for (const auto& c : cases) {
    // The update stays uncommitted, and Rows sees it because it reads through the same
    // transaction. The second pass overwrites the date of the first.
    att_->Execute(*tx_, "UPDATE DADOSMUNICIPIOS SET CR_ID = 'X', CR_VENCIMENTO = ? WHERE CONT = 1", {c.vencimento});
    EXPECT_EQ(Rows(TDadosMunicipios::Classe().Get_SQL("FB", 6)).size(), c.rows) << c.vencimento;
  }
  // Puts the row back for the other tests on this shared database;
  // InstitutionRowIsThereWithItsSwitchesOff expects the same query 6 to find nothing.
  tx_->Rollback();
}

// Removing a unit or a profile still in use is refused by a constraint the translator recognises.
TEST_F(DemoDatabase, RowsInUseCannotBeRemoved) {
  // The deletes hit a parent that still has children: profile 3, for instance, is the one user 4
  // takes rights from. The inserts come from the other side and name a parent that doesn't exist,
  // unit 99 and user 99.
  const char* statements[] = {
      "DELETE FROM CADUNI WHERE CD_UNIDADE = 2",
      "DELETE FROM USUARIOS WHERE CODIGO = 3",
      "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (1, 99)",
      "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (99, 'F_Tiss', 'OVLU')",
  };
  for (const char* sql : statements) {
    // Each statement gets a fresh transaction, so a refused one can't influence the next, and one
    // wrongly accepted is not committed.
    auto tx = att_->Start();
    try {
      att_->Execute(*tx, sql);
      ADD_FAILURE() << "aceito: " << sql;
    } catch (const db::Error& e) {
      // Both the error code and the "FK_" name in the message are checked, since the name is what
      // tells one refused constraint from another.
      EXPECT_TRUE(e.Has(db::gds::kForeignKey)) << sql << "\n" << e.what();
      EXPECT_NE(std::string(e.what()).find("FK_"), std::string::npos) << e.what();
    }
  }
}

// The multi-user engine takes the same scripts and demo data.
TEST(ServerDatabase, DemoDatabaseIsCreatedAndQueriesPrepare) {
  // OnServer gives a null result when no server is configured, and the test is then skipped, not
  // failed, so the suite also runs on a machine with only the embedded engine.
  auto database = TestDatabase::OnServer(DatabaseKind::Main, true);
  if (!database) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
  ExpectPrepares(database->options(), MainTexts());
}

TEST(OtherDatabases, QueriesPrepare) {
  TestDatabase report(DatabaseKind::Report), photo(DatabaseKind::Photo);
  ExpectPrepares(report.options(),
                 {
                     "SELECT ID_RPT COD FROM REPORTS WHERE CHAVE_RPT = :CHAVE",
                     "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE CHAVE_RPT = :CHAVE AND LOGIN_RPT = :LOGIN AND "
                     "PROTOCOLO_RPT = :PROTOCOLO",
                     "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE LOGIN_RPT = :LOGIN",
                     "SELECT RELATORIO_RPT, ARQUIVO_RPT, ERRO_RPT, ALERTA_RPT FROM REPORTS WHERE ID_RPT = :ID",
                     "UPDATE REPORTS SET NOTIFICOU_RPT = 'S', VISUALIZOU_RPT = 'S' WHERE COD_EMP_RPT = 1 AND "
                     "ID_RPT = :ID",
                     "SELECT COD_EMP_RLT, COD_RLT, APLICACAO_RLT, ARQUIVO_RLT, DESCR_RLT, PADRAO_RLT, IMP_PADRAO_RLT, "
                     "LOGIN_INC_RLT, LOGIN_ALT_RLT, DTA_INC_RLT, DTA_ALT_RLT, IMPORTADO_RLT, WEB_RLT, LAYOUT_RLT, "
                     "LAYOUTRB_RLT FROM GR_RELATORIOS WHERE APLICACAO_RLT = :FORM",
                 });
  std::vector<std::string> fotos = {
      "SELECT * FROM FOTOS WHERE NMATRICULA IS NULL",
      "SELECT * FROM FOTOS WHERE NMATRICULA = :NMATRICULA",
      "SELECT NMATRICULA, FOTO1, FOTO2, CENTER1, CENTER2, AJUSTAR1, AJUSTAR2 FROM FOTOS",
  };
  // Photo texts are added as they stand, without the ParaPreparar step that the main database's
  // texts go through.
  for (const auto& e : test::Entidades())
    if (e.banco == DatabaseKind::Photo)
      for (const auto& [indice, sql] : e.definicao().sql) fotos.push_back(sql);
  ExpectPrepares(photo.options(), fotos);
}

}  // namespace
}  // namespace orv::schema
