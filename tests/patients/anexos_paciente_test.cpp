// A patient's documents driven through the session protocol: the list by patient, each row's file page,
// uploads checked by name and content, saves and deletes over the main and photo databases as one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "billing/u_dm_listas.h"
#include "patients/f_anexos_paciente.h"
#include "platform/web/controls.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::UltimaMensagem;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// Drives the patient documents form through a host form and a scripted web client, with newly made
// main, log and photo databases for each fixture test. SetUp writes document rows to the main
// database and their bytes to the photo database under the same ID_ANEXO; Abre then starts a
// session for a user and opens the form. Clica, Escolhe and Envia act as the user would, each
// waiting until the session is idle. Results are read both from what the form shows and from what
// the two databases hold afterwards.
const std::string kPngAnexosPacienteTest = std::string("\x89PNG\r\n\x1a\n", 8) + "png-corpo";
// The opening bytes alone mark this as a JPEG; the body is plain text, so no real picture is
// needed for the content check.
const std::string kJpegAnexosPacienteTest = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg-corpo";
const std::string kPdf = "%PDF-1.4\nprimeiro";
// Differs from kPdf in its body, so a page still showing the previous row's PDF fails the
// comparison.
const std::string kPdf2 = "%PDF-1.4\nsegundo";

// The host opens the form for the patient typed in edPaciente.
class TfrmHospedeiroAnexos : public web::Form {
 public:
  TfrmHospedeiroAnexos() : Form("frmHospedeiro") {
    SetCaption("Teste");
    lblResultado = Add<web::Label>("lblResultado");
    edMatricula = Add<web::Edit>("edMatricula");
    // The number is passed on exactly as typed, blank or unknown included, which is how the tests
    // reach those cases. It has to be set before ShowModal, because the list opened is that of the
    // patient in edPaciente.
    Add<web::Button>("btnAnexos", "Anexos")->OnClick = [this] {
      TfrmAnexos_Paciente& f = frmAnexos_Paciente();
      f.edPaciente->SetText(edMatricula->Text());
      f.edNome->SetText("PACIENTE");
      f.ShowModal();
    };
  }
  web::Label* lblResultado;
  web::Edit* edMatricula;
};


// Runs one statement in a connection and transaction of its own and commits it, so a session open
// at that moment sees the change in its next transaction.
void Executa(const test::TestDatabase& banco, const std::string& sql) {
  auto att = banco.Open();
  auto tx = att->Start();
  att->Execute(*tx, sql);
  tx->Commit();
}

// Reads in binary, so that line ends are not translated and the bytes compare exactly. A missing
// file gives an empty string, which matches none of the samples.
std::string ConteudoAnexosPacienteTest(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AnexosPaciente : public ::testing::Test {
 protected:
  void SetUp() override {
    // Patient 100 owns documents 7, 8 and 10, and patient 200 owns 9. The type names sort as
    // EXAME, LAUDO, RG, unlike their numbers 2, 3, 1, so the order of the list tells which of the
    // two it follows. PK starts at 40, which makes 41 the first key a test can receive.
    for (const char* sql : {
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (100, 'ANA')",
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (200, 'BETO')",
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (1, 'RG')",
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (2, 'EXAME')",
             "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (3, 'LAUDO')",
             "INSERT INTO PK (TABELA, ID) VALUES ('DOCUMENTO_ANEXO', 40)",
             "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, FLAG_DIGITAL) VALUES (7, 100, 1, 'I')",
             "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, FLAG_DIGITAL) VALUES (8, 100, 2, 'P')",
             "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, FLAG_DIGITAL) VALUES (10, 100, 3, 'P')",
             "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, FLAG_DIGITAL) VALUES (9, 200, 1, 'I')",
         })
      Executa(principal_, sql);
    // The contents live in another database and are tied to their documents by ID_ANEXO alone, so
    // these numbers must match the rows above. AJUSTAR 'S' and CENTRALIZAR 'N' are what the
    // picture test later reads as Stretch and Center.
    auto att = foto_.Open();
    auto tx = att->Start();
    const std::pair<int, std::string> conteudos[] = {
        {7, kPngAnexosPacienteTest}, {8, kPdf}, {10, kPdf2}, {9, kJpegAnexosPacienteTest}};
    for (const auto& [id, bytes] : conteudos) {
      auto st = att->Prepare(*tx, "INSERT INTO ANEXOS (ID_ANEXO, ANEXO, AJUSTAR, CENTRALIZAR) VALUES (?, ?, 'S', 'N')");
      st->Bind(0, static_cast<int64_t>(id));
      // Bound as a parameter, since the picture samples hold bytes that cannot be written inside
      // SQL text.
      st->Bind(1, db::Bytes{bytes});
      st->Execute(*tx);
    }
    tx->Commit();
  }

  // Starts a new session over the fixture's databases and returns once the documents form is up
  // and idle. Calls in the same test share the data but not the form or its state. `usuario`
  // decides the rights; the default 0 is used by the tests that are not about rights.
  std::unique_ptr<TestClient> Abre(const std::string& paciente, int usuario = 0) {
    Configuracao config;
    config.banco = principal_.options().location;
    config.usuario = principal_.options().user;
    config.banco_log = log_.options().location;
    config.banco_fotos = foto_.options().location;
    // The lambda copies `config` and `usuario`, because both locals are gone once Abre returns
    // while the client lives on.
    auto c = std::make_unique<TestClient>([config, usuario](web::Session& session, const web::QueryParams&) {
      TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
      s.config = config;
      s.mm.US_CODIGO = std::to_string(usuario);
      s.mm.CodigoUsuario = usuario;
      s.mm.US_LOGIN = "TESTE";
      s.mm.CAM_SESSAO = session.CacheDir();
      // Tdm is built from mm and config, so both are filled in before this line.
      s.dm = std::make_unique<Tdm>(s.mm, s.config);
      // One box serves the data module's messages and the exceptions that reach the session, so
      // UltimaMensagem finds either kind.
      auto caixa = [](const std::string& texto, TipoMensagem tipo) { MostraMensagemIcone(texto, static_cast<int>(tipo)); };
      s.dm->Mensagens = caixa;
      session.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
      return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroAnexos>());
    });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAnexos"); }));
    // The patient number travels in the same message as the click, so the edit holds it when the
    // host's OnClick reads it.
    c->Send(c->Id("btnAnexos"), "click", "", {{c->Id("edMatricula"), paciente}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbgLista"); }));
    c->WaitIdle();
    return c;
  }
  // Walks the form's own dataset inside the session and returns the ID_ANEXO values in list order.
  // An inactive dataset gives an empty list.
  static Linhas Lista(TestClient& c) {
    Linhas out;
    c.Run([&] {
      data::TClientDataSet& l = frmAnexos_Paciente().cdsLista;
      if (!l.Active()) return;
      const int rec = l.RecNo();
      // With the controls disabled the walk does not drag the grid along; the row is put back
      // before they are enabled, so the form looks untouched.
      l.DisableControls();
      for (l.First(); !l.Eof(); l.Next()) out.push_back(l.FieldByName("ID_ANEXO").AsString());
      // RecNo is not positive when there is no current row, and then there is no row to go back
      // to.
      if (rec > 0) l.SetRecNo(rec);
      l.EnableControls();
    });
    return out;
  }
  static void Clica(TestClient& c, const std::string& botao) {
    c.Click(botao);
    c.WaitIdle();
  }
  // The file the PDF viewer shows, read from the session folder.
  static std::string PdfMostrado(TestClient& c) {
    std::string url;
    c.Run([&] { url = frmAnexos_Paciente().fmeAnexo->Url(); });
    // Keeps what follows the last slash. Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, so the whole text is taken as the name.
    const std::string nome = url.substr(url.rfind('/') + 1);
    return ConteudoAnexosPacienteTest(c.session().CacheDir() / nome);
  }
  // Puts `bytes` in the session folder as the upload of `nome` leaves it and hands it to the form.
  static void Envia(TestClient& c, const std::string& nome, const std::string& bytes) {
    const std::filesystem::path salvo = c.session().CacheDir() / ".envio-teste";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the form is told of the upload.
    std::ofstream(salvo, std::ios::binary) << bytes;
    // Calls the completion handler directly, with no HTTP upload; `nome` is the name the user's
    // browser would give, while the bytes sit under an unrelated name.
    c.Run([&] { frmAnexos_Paciente().uplAnexoCompleted(nome, salvo); });
    c.WaitIdle();
  }
  // Takes the type's description, not its number: choosing "EXAME" stores 2.
  void Escolhe(TestClient& c, const std::string& tipo) {
    c.Change("dblID_TIPO_ANEXO", tipo);
    c.WaitIdle();
  }

  test::TestDatabase principal_{schema::DatabaseKind::Main};
  test::TestDatabase log_{schema::DatabaseKind::Log};
  test::TestDatabase foto_{schema::DatabaseKind::Photo};
};

// Rows 8 and 10 are PDFs and row 7 is a picture, so moving through them covers both pages of the
// form and the change from one to the other.
TEST_F(AnexosPaciente, TheListIsThePatientsAndEachRowShowsItsOwnFile) {
  auto c = Abre("100");
  EXPECT_EQ(Lista(*c), (Linhas{"8", "10", "7"})) << "ordered by the type";
  EXPECT_EQ(c->Text("lblRegistro"), "1/3");
  EXPECT_EQ(PdfMostrado(*c), kPdf);
  // Two PDF rows visited within a second each show their own bytes.
  Clica(*c, "btnProximo");
  EXPECT_EQ(PdfMostrado(*c), kPdf2);
  Clica(*c, "btnAnterior");
  EXPECT_EQ(PdfMostrado(*c), kPdf);
  Clica(*c, "btnUltimo");
  // Both start as the opposite of what is expected, so the checks fail if the form's values are
  // never read.
  bool esticada = false, centrada = true;
  std::string imagem;
  c->Run([&] {
    TfrmAnexos_Paciente& f = frmAnexos_Paciente();
    esticada = f.imgAnexo->Stretch();
    centrada = f.imgAnexo->Center();
    imagem = f.pgcArquivo->ActivePage()->Name();
  });
  EXPECT_EQ(imagem, "tsImagem");
  EXPECT_TRUE(esticada);
  EXPECT_FALSE(centrada);
  const std::string src = c->Prop("imgAnexo", "src").get<std::string>();
  EXPECT_EQ(ConteudoAnexosPacienteTest(c->session().CacheDir() / src.substr(src.rfind('/') + 1)),
            kPngAnexosPacienteTest);

  // These two sessions are opened in addition to the first, one for a blank patient and one for a
  // number that has no CADSOCIAL row.
  auto todos = Abre("");
  EXPECT_EQ(Lista(*todos).size(), 4u) << "a blank patient lists every document";
  auto outro = Abre("999");
  EXPECT_EQ(UltimaMensagem(*outro), "Número de matrícula inválido!");
  EXPECT_TRUE(Lista(*outro).empty());
  Clica(*outro, "btnIncluir");
  EXPECT_EQ(UltimaMensagem(*outro), "Número de matrícula inválido!") << "no document of no patient";
  // Still the four seeded rows, so the refused btnIncluir wrote nothing.
  EXPECT_EQ(test::LinhasDe(principal_, "SELECT COUNT(*) FROM DOCUMENTO_ANEXO"), Linhas{"4"});
}

// Each case adds a document, uploads a file and saves. A refused file does not stop the save: the
// document is stored with an empty flag and no content row.
TEST_F(AnexosPaciente, UploadsAreTakenByNameAndContentAndSavedUnderOneKey) {
  struct Caso {
    std::string nome, bytes, flag;  // flag "" : refused
  };
  // Covers a mixed-case extension, a path in front of the name, an unsupported extension, and
  // names whose extension disagrees with the bytes.
  const Caso casos[] = {
      {"Foto.JpEg", kJpegAnexosPacienteTest, "I"},
      {"scan.png", kPngAnexosPacienteTest, "I"},
      {"laudo.pdf", kPdf, "P"},
      {"../x.pdf", kPdf2, "P"},
      {"imagem.tif", kPngAnexosPacienteTest, ""},
      {"renomeado.pdf", kPngAnexosPacienteTest, ""},
      {"falso.jpg", kPdf, ""},
  };
  auto c = Abre("200");
  // The seed left PK at 40. Every case saves a document, refused file or not, so the key rises by
  // one each time: 41 for Foto.JpEg up to 47 for falso.jpg.
  int chave = 41;
  for (const Caso& k : casos) {
    Clica(*c, "btnIncluir");
    Escolhe(*c, "EXAME");
    // Counted before the upload, so that the wait below needs a new message and is not met by one
    // from an earlier case.
    const size_t antes = test::Mensagens(*c).size();
    Envia(*c, k.nome, k.bytes);
    if (k.flag.empty()) {
      EXPECT_TRUE(c->WaitFor([&] { return test::Mensagens(*c).size() > antes; })) << k.nome;
      EXPECT_EQ(UltimaMensagem(*c),
                "O formato do arquivo escolhido não é suportado! <br>Escolha arquivos JPG, JPEG, PNG ou PDF.")
          << k.nome;
    }
    Clica(*c, "btnSalvar");
    EXPECT_EQ(UltimaMensagem(*c), "Registro salvo com sucesso!") << k.nome;
    const std::string id = std::to_string(chave++);
    // LinhasDe joins the columns with a bar, so an accepted picture reads "200|2|I" and a refused
    // file "200|2|".
    EXPECT_EQ(test::LinhasDe(principal_, "SELECT NMATRICULA, ID_TIPO_ANEXO, FLAG_DIGITAL FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = " + id),
              Linhas{"200|2|" + k.flag})
        << k.nome;
    EXPECT_EQ(test::LinhasDe(foto_, "SELECT COUNT(*) FROM ANEXOS WHERE ID_ANEXO = " + id), Linhas{k.flag.empty() ? "0" : "1"})
        << k.nome << ": the content takes the document's new key, a refused file leaves none";
  }
  EXPECT_EQ(ConteudoAnexosPacienteTest(c->session().CacheDir() / "x.pdf"), kPdf2) << "the name part only";
  // The sample was sent as "../x.pdf"; nothing may appear in the folder above the session's.
  EXPECT_FALSE(std::filesystem::exists(c->session().CacheDir() / ".." / "x.pdf"));

  // Saving without a type is refused.
  Clica(*c, "btnIncluir");
  // Neither a type nor a file was chosen; the type is what the message asks for.
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagem(*c), "Informe o tipo do documento anexo!");
  // The refused save leaves the form editing, so the edit is cancelled before the session ends.
  Clica(*c, "btnCancelar");
}

// Clearing a file and deleting a document are different steps: the first removes only the row in
// ANEXOS, the second removes the rows in both databases.
TEST_F(AnexosPaciente, RemovingTheFileDeletesTheContentAndDeleteTakesBoth) {
  auto c = Abre("100");
  Clica(*c, "btnUltimo");  // document 7, a picture
  Clica(*c, "btnAlterar");
  Clica(*c, "btnLimpar");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagem(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(test::LinhasDe(foto_, "SELECT COUNT(*) FROM ANEXOS WHERE ID_ANEXO = 7"), Linhas{"0"});
  // The document outlives its file.
  EXPECT_EQ(test::LinhasDe(principal_, "SELECT COUNT(*) FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = 7"), Linhas{"1"});

  Clica(*c, "btnPrimeiro");  // document 8, a PDF
  Clica(*c, "btnExcluir");
  EXPECT_EQ(test::UltimaMensagem(*c, "MessageDlg"), "Deseja excluir o documento anexado 8 ?");
  Clica(*c, "btnSim");
  EXPECT_EQ(test::LinhasDe(principal_, "SELECT COUNT(*) FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = 8"), Linhas{"0"});
  EXPECT_EQ(test::LinhasDe(foto_, "SELECT COUNT(*) FROM ANEXOS WHERE ID_ANEXO = 8"), Linhas{"0"});
  EXPECT_EQ(Lista(*c), (Linhas{"10", "7"}));
  // A document without a file is deleted too.
  Clica(*c, "btnUltimo");
  // The last row is document 7, whose content was removed above, so this delete finds nothing in
  // the photo database.
  Clica(*c, "btnExcluir");
  Clica(*c, "btnSim");
  EXPECT_EQ(Lista(*c), (Linhas{"10"}));
}

TEST_F(AnexosPaciente, ARefusedMainCommitLeavesBothDatabasesAsTheyWere) {
  // Makes the commit fail rather than the statement. An insert or delete on DOCUMENTO_ANEXO sets a
  // variable that lasts for its transaction, and the commit trigger raises the exception when it
  // finds it. Other transactions on the main database still commit. Executa commits each
  // statement, so the exception exists before the trigger that names it.
  for (const char* ddl : {
           "CREATE EXCEPTION E_RECUSA_ANEXO 'commit recusado'",
           "CREATE TRIGGER DOCUMENTO_ANEXO_MARCA FOR DOCUMENTO_ANEXO AFTER INSERT OR DELETE AS "
           "DECLARE X INTEGER; BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'ANEXO', '1'); END",
           "CREATE TRIGGER RECUSA_ANEXO ON TRANSACTION COMMIT AS BEGIN "
           "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ANEXO') = '1') THEN EXCEPTION E_RECUSA_ANEXO; END",
       })
    Executa(principal_, ddl);
  auto c = Abre("100");
  Clica(*c, "btnIncluir");
  Escolhe(*c, "RG");
  Envia(*c, "novo.png", kPngAnexosPacienteTest);
  Clica(*c, "btnSalvar");
  EXPECT_NE(UltimaMensagem(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(test::LinhasDe(foto_, "SELECT COUNT(*) FROM ANEXOS"), Linhas{"4"}) << "no orphan content";
  // The key taken for the new document went back with the rest of the refused transaction, so 41
  // is still free.
  EXPECT_EQ(test::LinhasDe(principal_, "SELECT ID FROM PK WHERE TABELA = 'DOCUMENTO_ANEXO'"), Linhas{"40"});
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true) << "the form stays in the editing state";
  int pendentes = 0;
  // The two counts are added: the new document in cdsAnexo and its content in cdsImagem.
  c->Run([&] { pendentes = dm().cdsAnexo.ChangeCount() + dm().cdsImagem.ChangeCount(); });
  EXPECT_EQ(pendentes, 2) << "the screen's changes are still pending";
  Clica(*c, "btnCancelar");

  // The first row is document 8. Its delete fires the same marking trigger, so this commit is
  // refused as well.
  Clica(*c, "btnPrimeiro");
  Clica(*c, "btnExcluir");
  Clica(*c, "btnSim");
  EXPECT_EQ(test::LinhasDe(principal_, "SELECT COUNT(*) FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = 8"), Linhas{"1"});
  EXPECT_EQ(test::LinhasDe(foto_, "SELECT COUNT(*) FROM ANEXOS WHERE ID_ANEXO = 8"), Linhas{"1"}) << "a refused delete keeps the file";
}

// Calls the check directly, without a session or a database. "I" is a picture, "P" a PDF, and an
// empty result a refusal.
TEST(TipoArquivoAnexo, TheNameAndTheContentMustAgree) {
  struct Caso {
    std::string nome, bytes, tipo;
  };
  // The header may come after other bytes, within a limit. After 1000 spaces it is still found;
  // after 1024 it is not.
  const std::string pdf_adiante = std::string(1000, ' ') + "%PDF-1.7";
  const std::string pdf_longe = std::string(1024, ' ') + "%PDF-1.7";
  const Caso casos[] = {
      {"a.JPG", kJpegAnexosPacienteTest, "I"},
      {"a.jpeg", kJpegAnexosPacienteTest, "I"},
      {"a.PnG", kPngAnexosPacienteTest, "I"},
      {"a.pdf", kPdf, "P"},
      {"a.pdf", pdf_adiante, "P"},
      {"a.pdf", pdf_longe, ""},
      {"a.png", kJpegAnexosPacienteTest, ""},
      {"a.jpg", kPngAnexosPacienteTest, ""},
      {"a.pdf", kPngAnexosPacienteTest, ""},
      {"a.tif", kPngAnexosPacienteTest, ""},
      {"semextensao", kPdf, ""},
      {"a.png", "", ""},
  };
  for (const Caso& k : casos) EXPECT_EQ(TipoArquivoAnexo(k.nome, k.bytes), k.tipo) << k.nome;
}

// The documents follow their own right, which the profile's grid offers: a user whose profile holds rights
// of the module but no row of the documents has no Inserir, Alterar or Excluir; one whose right is taken
// away after Alterar saves nothing.
TEST_F(AnexosPaciente, TheDocumentsFollowTheirOwnRight) {
  // User 3 is a profile and user 4 takes its rights through CD_PERFIL. The profile may do
  // everything in another option, so a check on the module alone would wrongly show the buttons.
  for (const char* sql : {
           "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FLG_PERFIL) VALUES (3, 'FATURAMENTO', 'P', 'S')",
           "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FLG_PERFIL, CD_PERFIL) VALUES (4, 'FATURISTA', 'F', 'N', 3)",
           "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'F_Resumo_BPA', 'OVLU', 'S', 'S', 'S')",
       })
    Executa(principal_, sql);
  // Sums up the three buttons in one string, in the order Inserir, Alterar, Excluir: "-A-" means
  // only btnAlterar is visible.
  const auto mostrados = [](TestClient& c) {
    std::string m;
    c.Run([&] {
      TfrmAnexos_Paciente& f = frmAnexos_Paciente();
      m = std::string(f.btnIncluir->Visible() ? "I" : "-") + (f.btnAlterar->Visible() ? "A" : "-") +
          (f.btnExcluir->Visible() ? "E" : "-");
    });
    return m;
  };
  EXPECT_EQ(mostrados(*Abre("100", 4)), "---");
  Executa(principal_, "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) "
                      "VALUES (3, 'Cad_Anexos_Paciente', 'OVLU', 'N', 'S', 'N')");
  // A new session, opened after the row was added, for the same user.
  auto c = Abre("100", 4);
  EXPECT_EQ(mostrados(*c), "-A-");
  const auto documentos = [this] {
    return test::LinhasDe(principal_, "SELECT ID_ANEXO, ID_TIPO_ANEXO FROM DOCUMENTO_ANEXO ORDER BY 1");
  };
  const Linhas antes = documentos();
  Clica(*c, "btnUltimo");  // document 7
  Clica(*c, "btnAlterar");
  // Puts a real change in the dataset, type 1 to 3, so the unchanged rows at the end come from the
  // refusal and not from having nothing to save.
  c->Run([] { dm().cdsAnexo.FieldByName("ID_TIPO_ANEXO").SetAsInteger(3); });
  // Withdrawn through another connection while the form is already editing, so only a check made
  // at saving time can catch it.
  Executa(principal_, "UPDATE PERMISSAO SET ALT = 'N' WHERE CODIGO = 3 AND OPCAO = 'Cad_Anexos_Paciente'");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagem(*c), "Você não tem permissão para acessar esta opção.");
  EXPECT_EQ(documentos(), antes);
}

}  // namespace
}  // namespace orv
