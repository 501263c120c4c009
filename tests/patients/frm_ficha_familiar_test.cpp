// The family sheet over the session protocol on a real database, read back from its PDF: a code with a
// household, one with members only, one with neither, and a stored layout both forms print with.
#include <gtest/gtest.h>

#include <filesystem>

#include "patients/f_domicilio.h"
#include "patients/f_rel_ficha_familiar.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using web::test::TestClient;

// The patient register's menu entry: a sheet for the patient typed, made for the call and freed after.
class TfrmHospedeiroFicha : public web::Form {
 public:
  // Both buttons read the edits at click time, so the test sends the field values together with
  // the click.
  TfrmHospedeiroFicha() : Form("frmHospedeiro") {
    SetCaption("Teste");
    edCodigo = Add<web::Edit>("edCodigo");
    edPaciente = Add<web::Edit>("edPaciente");
    Add<web::Button>("btnFicha", "Ficha Familiar")->OnClick = [this] {
      // Adopt takes over the unique_ptr, so f is only borrowed here, for filling the fields and
      // showing the sheet.
      auto* f = static_cast<TfrmRel_Ficha_Familiar*>(
          GetSession().Adopt(std::make_unique<TfrmRel_Ficha_Familiar>()));
      f->SetFreeOnClose(true);
      // The family code is cut at fixed positions: "010002180001" gives segment 01, area 0002,
      // microarea 18 and family 0001. A code shorter than eight characters would make substr
      // throw.
      const std::string c = edCodigo->Text();
      f->edSegmento->SetText(c.substr(0, 2));
      f->edArea->SetText(c.substr(2, 4));
      f->edMicroArea->SetText(c.substr(6, 2));
      f->edFamilia->SetText(c.substr(8, 4));
      // One patient fills both ends of the range. With a patient given both group boxes are
      // locked; with none they stay open, which the required-key test needs in order to type into
      // them.
      for (web::Edit* e : {f->edPaciente_De, f->edPaciente_Ate}) e->SetText(edPaciente->Text());
      f->gbDe->SetEnabled(edPaciente->Text().empty());
      f->gbAte->SetEnabled(edPaciente->Text().empty());
      f->ShowModal();
    };
    Add<web::Button>("btnFamilia", "Família")->OnClick = [this] {
      // The household form comes from its accessor as a reference, so unlike the sheet above it is
      // neither created nor released here.
      TfrmDomicilio& f = frmDomicilio();
      const std::string c = edCodigo->Text();
      f.edSegmento->SetText(c.substr(0, 2));
      f.edArea->SetText(c.substr(2, 4));
      f.edMicroArea->SetText(c.substr(6, 2));
      f.edFamilia->SetText(c.substr(8, 4));
      f.ShowModal();
    };
  }
  web::Edit* edCodigo;
  web::Edit* edPaciente;
};

// Three families matter to the tests: microarea 18 has a household and a member, 20 has two
// members and no household, and 21 has no rows at all. ZECA goes in before ALICE, so taking the
// first row inserted would give the wrong address. SOZINHO belongs to no family.
const char* const kFixtureFrmFichaFamiliarTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (9501, 'UBS FAMILIA')",
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('95001', 'CENTRO', '3550308')",
    // A household whose head lives elsewhere in the register.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_DOMICILIO, ENDERECO, NUMERO, CD_BAIRRO, "
    "CD_MUNICIPIO, TP_CONSTRUCAO, TP_ENERGIA, TP_LIXO, FLG_RISCO, QT_PAC_ACAMADO, FLG_DOM_SAN_RUIM) VALUES ('01', "
    "'0002', '18', '0001', 'D-77', 'RUA EVFAM', '18', '95001', '3550308', 'Madeira', 'Sim', 'Coletado', 'R01', 2, "
    "'S')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO, DATANASCIMENTO, SEGMENTO, AREA, MICROAREA, FAMILIA, "
    "ENDERECO) VALUES (9850, 'IARA EVFAM', '700000000000001', '1990-04-05', '01', '0002', '18', '0001', "
    "'RUA DA IARA')",
    // Members without household: the first by name gives the address.
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) VALUES "
    "(9901, 'ZECA SEM DOMICILIO', '01', '0002', '20', '0001', 'RUA DO ZECA', '9')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) VALUES "
    "(9900, 'ALICE SEM DOMICILIO', '01', '0002', '20', '0001', 'RUA DA ALICE', '7')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9999, 'SOZINHO')",
};

// The two databases live for the whole suite while each test gets its own session, so a test that
// writes rows must take them out again.
class FichaFamiliar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    for (const char* sql : kFixtureFrmFichaFamiliarTest) att->Execute(*tx, sql);
    // The sessions read through connections of their own and see these rows only once they are
    // committed.
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    Configuracao config;
    config.banco = main_->options().location;
    config.usuario = main_->options().user;
    config.banco_log = log_->options().location;
    config.banco_fotos = "/srv/fotos.fdb";
    // The lambda keeps its own copy of config, because the client that holds it outlives this
    // function's local.
    c_ = std::make_unique<TestClient>([config](web::Session& session, const web::QueryParams&) {
      TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
      s.config = config;
      s.mm.US_CODIGO = "1";
      s.mm.US_LOGIN = "TESTE";
      s.mm.CAM_SESSAO = session.CacheDir();
      // Tdm is built from mm and config, so both are filled before this line.
      s.dm = std::make_unique<Tdm>(s.mm, s.config);
      // One message function serves the data module and the exception handler, so failures inside
      // the session also show up as messages the tests can read.
      auto caixa = [](const std::string& texto, TipoMensagem tipo) {
        MostraMensagemIcone(texto, static_cast<int>(tipo));
      };
      s.dm->Mensagens = caixa;
      // Opens the unit whose name, UBS FAMILIA, the printed sheet must show.
      s.dm->AbreUnidadeAtual(9501);
      session.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
      return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroFicha>());
    });
    // A fatal failure in SetUp keeps the test body from running against a session without its host
    // form.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnFicha"); }));
  }
  // Opens the sheet and waits until it is on screen and the session is idle. The assertions here
  // leave only this helper, not the calling test.
  void Abre(const std::string& codigo, const std::string& paciente) {
    c_->Send(c_->Id("btnFicha"), "click", "", {{c_->Id("edCodigo"), codigo}, {c_->Id("edPaciente"), paciente}});
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edPaciente_De"); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Counts the PDFs in the session's cache directory; Imprime compares the count before and after
  // to know that a new one has arrived.
  size_t Pdfs() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
      if (e.path().extension() == ".pdf") ++n;
    return n;
  }
  // Picks the PDF with the latest write time, or an empty path when there is none. On equal times
  // the one visited later wins.
  std::filesystem::path UltimoPdf() {
    std::filesystem::path pdf;
    auto t = std::filesystem::file_time_type::min();
    for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
      if (e.path().extension() == ".pdf" && e.last_write_time() >= t) pdf = e.path(), t = e.last_write_time();
    return pdf;
  }
  // Prints with `botao` and gives the text of the new PDF, the viewer closed again.
  std::string Imprime(const std::string& botao) {
    // Counted before the click; taken afterwards, a quick print would already be included and the
    // wait would never end well.
    const size_t antes = Pdfs();
    c_->Click(botao);
    EXPECT_TRUE(c_->WaitFor([&] { return Pdfs() > antes; })) << botao;
    // The viewer must be up before it can be closed below. These checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(c_->WaitFor([&] { return c_->Has("frmImpressao"); }));
    EXPECT_TRUE(c_->WaitIdle());
    const std::string texto = report::test::PdfText(UltimoPdf());
    c_->Send(c_->Id("frmImpressao"), "close");
    EXPECT_TRUE(c_->WaitIdle());
    return texto;
  }
  bool FamiliaFechada() {
    bool fechada = false;
    // The data module belongs to the session, so its state is read inside Run and carried out in a
    // local.
    c_->Run([&] { fechada = !dm().cdsFamilia.Active(); });
    return fechada;
  }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  std::unique_ptr<TestClient> c_;
};
test::TestDatabase* FichaFamiliar::main_ = nullptr;
test::TestDatabase* FichaFamiliar::log_ = nullptr;

TEST_F(FichaFamiliar, BothPatientKeysAreRequired) {
  // No patient, so both range boxes stay enabled.
  Abre("010002180001", "");
  EXPECT_EQ(c_->Prop("frmRel_Ficha_Familiar", "caption"), ".: Emissão de Ficha Familiar");
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(test::UltimaMensagem(*c_), "Informe o código inicial!");
  c_->Change("edPaciente_De", "9850");
  // Changing the text is not enough: the name is looked up when the field is left, hence the
  // explicit exit event.
  c_->Send(c_->Id("edPaciente_De"), "exit");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Text("edNomePaciente_De"), "IARA EVFAM");
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitIdle());
  // With the first key filled, the same button now stops at the second one.
  EXPECT_EQ(test::UltimaMensagem(*c_), "Informe o código final!");
  // No fixture row has this number.
  c_->Change("edPaciente_Ate", "123456");
  c_->Send(c_->Id("edPaciente_Ate"), "exit");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(test::UltimaMensagem(*c_), "Paciente não encontrado!");
}

TEST_F(FichaFamiliar, PrintsTheHouseholdTheMembersOnlyOrNothing) {
  // Without the tool the PDF text cannot be read, so the test is skipped before it opens anything.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    const char* codigo;
    std::vector<const char*> presentes;
    std::vector<const char*> ausentes;
  };
  const Caso casos[] = {
      // The household's own address and figures, whatever the patient's.
      {"010002180001",
       {"PRONTUÁRIO DA FAMÍLIA", "UBS FAMILIA", "RUA EVFAM", "D-77", "CENTRO", "SAO PAULO", "IARA EVFAM",
        "700000000000001", "05/04/1990", "Madeira", "Sim", "Coletado", "R01", "Emitido em"},
       {"RUA DA IARA"}},
      // No household: the first member by name gives the address; no housing or risk figures.
      {"010002200001", {"RUA DA ALICE", "ALICE SEM DOMICILIO", "ZECA SEM DOMICILIO"}, {"RUA DO ZECA", "R01"}},
      // Neither: an empty sheet without member lines.
      {"010002210001", {"PRONTUÁRIO DA FAMÍLIA", "COMPOSIÇÃO"}, {"SEM DOMICILIO", "IARA"}},
  };
  for (const Caso& k : casos) {
    // Patient 9999 has no family, so whatever family data is printed can only come from the code
    // typed.
    Abre(k.codigo, "9999");
    const std::string texto = Imprime("btnImprimir");
    for (const char* p : k.presentes) EXPECT_NE(texto.find(p), std::string::npos) << k.codigo << " " << p << "\n" << texto;
    // The absent texts catch the wrong source: RUA DA IARA would mean the member's address was
    // used in place of the household's.
    for (const char* a : k.ausentes) EXPECT_EQ(texto.find(a), std::string::npos) << k.codigo << " " << a;
    EXPECT_TRUE(FamiliaFechada()) << k.codigo << ": the shared household row is not left behind";
    // The sheet has to be gone before the next round, since Abre waits for one of its fields and
    // would be satisfied at once by the old one.
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // The empty and members-only families must print without any message box, not just produce a
  // PDF.
  EXPECT_EQ(test::Mensagens(*c_).size(), 0u) << test::UltimaMensagem(*c_);
}

TEST_F(FichaFamiliar, AStoredLayoutServesTheSheetAndTheHouseholdPrint) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  {
    // Starts from the built-in layout and changes only its title, which makes the title proof of
    // which layout was printed. The length is in bytes, as find and replace count them, so the
    // accented letters are covered. If the title were missing, replace would throw.
    std::string desenho(LayoutFichaFamiliar());
    desenho.replace(desenho.find("PRONTUÁRIO DA FAMÍLIA"), std::string("PRONTUÁRIO DA FAMÍLIA").size(),
                    "PRONTUARIO ALTERADO");
    auto att = main_->Open();
    auto tx = att->Start();
    // The layout is bound as a parameter, so quotes inside it cannot break the statement.
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES "
                      "('PRONT_FAMILIA_1', 'Alterado', 'PRONT_FAMILIA', 'S', ?)",
                 {desenho});
    tx->Commit();
  }
  Abre("010002180001", "9850");
  EXPECT_NE(Imprime("btnImprimir").find("PRONTUARIO ALTERADO"), std::string::npos);
  // Both forms have a btnImprimir, so the sheet is closed before the household form is opened and
  // printed.
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitIdle());

  c_->Send(c_->Id("btnFamilia"), "click", "", {{c_->Id("edCodigo"), "010002180001"}});
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgMembros"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // The same stored row must serve this second form, and the member's name shows that the layout
  // was filled with data.
  const std::string texto = Imprime("btnImprimir");
  EXPECT_NE(texto.find("PRONTUARIO ALTERADO"), std::string::npos) << texto;
  EXPECT_NE(texto.find("IARA EVFAM"), std::string::npos) << texto;
  {
    auto att = main_->Open();
    auto tx = att->Start();
    // The database is shared by the suite, and the printing test expects the built-in title, so
    // the stored layout must not stay.
    att->Execute(*tx, "DELETE FROM RELATORIO WHERE NOME = 'PRONT_FAMILIA_1'");
    tx->Commit();
  }
}

}  // namespace
}  // namespace orv
