// The lookup lists: every list closed with its settings, filled by copying the shared reader's rows,
// the printout's pipelines by their user names and the attendance sheet's text against the schema.
#include <gtest/gtest.h>

#include <set>

#include "billing/u_dm_listas.h"
#include "model/u_classe_usuarios.h"
#include "platform/data/sql_connection.h"
#include "platform/web/form.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// The definitions returned by ListasDoModulo drive the test, so a new list is checked as soon as
// it is defined there.
TEST(DmLista, EveryListIsClosedWithItsSettings) {
  TdmLista d;
  std::set<std::string> nomes;
  for (const DefinicaoLista& l : ListasDoModulo()) {
    data::TClientDataSet& cds = d.Lista(l.nome);
    nomes.insert(l.nome);
    EXPECT_FALSE(cds.Active()) << l.nome;
    EXPECT_EQ(cds.ReadOnly, l.somente_leitura) << l.nome;
    EXPECT_EQ(cds.AggregatesActive(), l.agregados) << l.nome;
    EXPECT_EQ(cds.IndexFieldNames(), l.indice) << l.nome;
    // The source's name is the list's without its first letter: cdsLisEsp gives dsLisEsp. A source
    // must exist exactly when the definition asks for one, and must then point at this very
    // dataset.
    const TDataSource* fonte = d.FindDataSource("ds" + std::string(l.nome).substr(3));
    EXPECT_EQ(fonte != nullptr, l.fonte) << l.nome;
    if (fonte) { EXPECT_EQ(fonte->DataSet, &cds) << l.nome; }
  }
  EXPECT_EQ(nomes.size(), ListasDoModulo().size()) << "each list once";
  // Lists without a data source, and data sources without a list.
  for (const char* sem : {"dsLisFer", "dsLisAus", "dsPRC"}) EXPECT_EQ(d.FindDataSource(sem), nullptr) << sem;
  for (const char* vazia : {"dsProFic", "dsCidFic"}) {
    ASSERT_NE(d.FindDataSource(vazia), nullptr) << vazia;
    EXPECT_EQ(d.FindDataSource(vazia)->DataSet, nullptr) << vazia;
  }
  EXPECT_EQ(d.Lista("cdsPRC").ProviderName, "dspPRC");
  EXPECT_EQ(d.Lista("cdsLisServ").FilterOptions() & data::foCaseInsensitive, data::foCaseInsensitive);
  data::TClientDataSet& aus = d.Lista("cdsLisAus");
  ASSERT_NE(aus.FindField("DATA"), nullptr);
  EXPECT_EQ(aus.FieldByName("DATA").Size, 18);
  EXPECT_NE(aus.FindField("MOTIVO"), nullptr);
  // An unknown list name throws, whereas FindDataSource and Pipeline answer an unknown name with a
  // null pointer.
  EXPECT_THROW(d.Lista("cdsNaoExiste"), std::out_of_range);
}

// A report finds a pipeline by its user name. Moving to the first row of one whose dataset is
// closed ends at once and opens nothing, so whoever prints must fill the dataset beforehand.
TEST(DmLista, PipelinesAnswerToTheirUserNames) {
  TdmLista d;
  for (const char* nome : {"FichaAtendimento", "Procedimentos", "CIDs", "Receitas", "Prescricoes", "Atestados",
                           "SADTs", "Guias", "LMEs"}) {
    report::DataPipeline* p = d.Pipeline(nome);
    ASSERT_NE(p, nullptr) << nome;
    p->First();
    EXPECT_TRUE(p->Eof()) << nome << ": nothing is opened by the pipeline";
  }
  EXPECT_EQ(d.Pipeline("ppFicha"), nullptr) << "the component name is no user name";
  EXPECT_FALSE(d.Lista("cdsFicAte").Active());
}

// The database is created once for the suite, while each test has its own connection, pointed at
// it in SetUp.
class DmListaBanco : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { main_ = new test::TestDatabase(schema::DatabaseKind::Main, true); }
  static void TearDownTestSuite() { delete main_; }
  void SetUp() override { cnx_.Params = main_->options(); }
  static test::TestDatabase* main_;
  data::TSQLConnection cnx_{"Conexao"};
};
test::TestDatabase* DmListaBanco::main_ = nullptr;

TEST_F(DmListaBanco, FilledListsTakeTheFetchedColumnsAndTheirOrder) {
  TdmLista d;
  data::TClientDataSet& perfis = d.Lista("cdsLisPerf");
  // The fetched rows bring their own columns, which replace the stored field definitions: NOME
  // appears and RazaoSocial is gone.
  perfis.SetData(cnx_.Query(TUsuario::Classe().Get_SQL(kSGBD, 6)));
  ASSERT_TRUE(perfis.Active());
  EXPECT_EQ(perfis.RecordCount(), 2);
  EXPECT_NE(perfis.FindField("NOME"), nullptr) << "the fetched columns";
  EXPECT_EQ(perfis.FindField("RazaoSocial"), nullptr) << "not the stored definitions";

  data::TClientDataSet& cbo = d.Lista("cdsLisCBO");
  // The rows arrive as 2, then 1. Finding AUXILIAR first shows that the index set on the closed
  // list is still in force after SetData.
  cbo.SetData(cnx_.Query("SELECT CAST('2' AS VARCHAR(6)) AS CD_CBO, CAST('TECNICO' AS VARCHAR(20)) AS DE_CBO "
                         "FROM RDB$DATABASE UNION ALL SELECT '1', 'AUXILIAR' FROM RDB$DATABASE"));
  cbo.First();
  EXPECT_EQ(cbo.FieldByName("DE_CBO").AsString(), "AUXILIAR") << "sorted by its index field";

  data::TClientDataSet& racas = d.Lista("cdsLisRaca");
  racas.SetData(cnx_.Query("SELECT CD_RACA, RACA FROM RACA"));
  // Being read-only blocks edits, not SetData, which filled this same list one line earlier.
  EXPECT_THROW(racas.Append(), data::EDatabaseError) << "a read-only list takes no edits";
}

TEST_F(DmListaBanco, TheAttendanceSheetTextPreparesAgainstTheSchema) {
  TdmLista d;
  // The condition is appended to the stored text, so that text must not end in a WHERE or ORDER BY
  // of its own. Only the columns of the result are checked, not its rows.
  const std::string sql = d.Lista("cdsFicAte").CommandText + " WHERE F.NFICHA IS NULL";
  data::TClientDataSet ficha;
  ASSERT_NO_THROW(ficha.SetData(cnx_.Query(sql)));
  for (const char* campo : {"EMPRESA", "NFICHA", "NOMEFANTASIA", "PACIENTE", "CD_MUNICIPIO_P", "MUNICIPIO_P", "UF_P",
                            "BAIRRO", "RACA", "ESPECIFICACAO", "MEDICO", "CNS_MEDICO", "CPF_MEDICO", "CR_MEDICO",
                            "CONVENIO"})
    EXPECT_NE(ficha.FindField(campo), nullptr) << campo;
}

// Two calls within one session must give the same module: the Tag written through the first
// pointer is read back through the second.
TEST(DmListaSessao, OneModulePerSession) {
  web::test::TestClient c([](web::Session&, const web::QueryParams&) { return std::make_unique<web::Form>("frm"); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("frm"); }));
  TdmLista* a = nullptr;
  TdmLista* b = nullptr;
  c.Run([&] {
    a = &dmLista();
    a->Lista("cdsLisEsp").Tag = 7;
    b = &dmLista();
  });
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->Lista("cdsLisEsp").Tag, 7);
}

}  // namespace
}  // namespace orv
