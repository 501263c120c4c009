// The registration sheet, the labels and the patient card over the session protocol on real main and
// photo databases, read back from their PDFs (pdftotext, pdfimages, zbarimg).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "patients/f_rel_paciente_ficha_cadastral.h"
#include "patients/f_rel_paciente_identificacao.h"
#include "patients/u_faixa_pacientes.h"
#include "patients/u_relatorios_pacientes.h"
#include "shell/u_criptografa.h"
#include "platform/web/session.h"
#include "tests/support/imagens.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/reporting/ferramenta_falsa.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;
using Lista = std::vector<std::string>;
using orv::test::JpegBytes;
using orv::test::PngBytes;

// 9601 has both photos, 9602 only FOTO1 (a PNG), 9603 none, 9604 a photo of junk bytes.
const char* const kFixtureFrmRelPacienteIdentificacaoTest[] = {
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, RG, NCARTAO, NR_ORDEM) VALUES "
    "(9601, 'ANTONIO PRIMEIRO', '1970-01-02', 'RG9601', '700000000009601', 2)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9602, 'BEATRIZ SEGUNDA', '1980-03-04')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9603, 'CELSO TERCEIRO', '1990-05-06')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9604, 'DORA QUARTA', '2000-07-08')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9605, 'EVA SEM ETIQUETA', '2001-08-09')",
};

// The images of the PDF as "page:widthxheight", from pdfimages -list.
Lista Imagens(const std::filesystem::path& pdf) {
  // Runs pdfimages and splits each row on blanks; the first five columns are page, number, type,
  // width and height. Only rows of type "image" count, so the "smask" row that pdfimages lists for
  // a transparency mask adds nothing. A row starting "1 0 image 11 13" becomes "1:11x13".
  Lista r;
  std::istringstream in(report::test::RunTool({"pdfimages", "-list", pdf.string()}).out);
  std::string linha;
  int n = 0;
  while (std::getline(in, linha)) {
    if (++n <= 2) continue;  // the two heading lines
    std::istringstream campos(linha);
    std::string pagina, num, tipo, largura, altura;
    campos >> pagina >> num >> tipo >> largura >> altura;
    if (tipo == "image") r.push_back(pagina + ":" + largura + "x" + altura);
  }
  return r;
}

// The names after "Nome: " in reading order: lines top to bottom, left to right.
Lista NomesEmOrdem(const std::string& texto) {
  Lista r;
  // The pattern takes exactly two words after the caption, which is why the patients compared
  // through it have two-word names; "EVA SEM ETIQUETA" would come back as "EVA SEM".
  const std::regex nome("Nome: (\\S+ \\S+)");
  for (std::sregex_iterator i(texto.begin(), texto.end(), nome), fim; i != fim; ++i) r.push_back((*i)[1]);
  return r;
}


// Drives the three patient print forms through a client session. The four databases are shared by
// the whole suite, so label counters and stored layouts written by one test are seen by the next;
// the session, its configuration and the tools folder are new for each test. A test normally goes
// Abre, then Faixa or Escreve, then Imprime, then Fecha.
class FormIdentificacao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    fotos_ = new test::TestDatabase(schema::DatabaseKind::Photo);
    rep_ = new test::TestDatabase(schema::DatabaseKind::Report);
    {
      auto att = rep_->Open();
      auto tx = att->Start();
      // The job row agrees with what the report server test uses: it signs in as 'joao', expects
      // the report 'dmr_ficha_cadastral' and looks for "ficha" in the address of the frame shown.
      att->Execute(*tx, "INSERT INTO REPORTS (ID_RPT, CHAVE_RPT, LOGIN_RPT, ARQUIVO_RPT, RELATORIO_RPT) VALUES "
                        "(1, 'dmr_ficha_cadastral', 'joao', 'ficha.pdf', 'pdf da ficha')");
      tx->Commit();
    }
    {
      auto att = main_->Open();
      auto tx = att->Start();
      for (const char* sql : kFixtureFrmRelPacienteIdentificacaoTest) att->Execute(*tx, sql);
      tx->Commit();
    }
    auto att = fotos_->Open();
    auto tx = att->Start();
    // Each photo has its own pixel size, so the size alone tells which one reached a PDF: 11x13 is
    // FOTO1 of 9601, 17x19 its FOTO2 and 23x29 the single photo of 9602. Changing a size here
    // means changing the expected lists in the photo tests.
    att->Execute(*tx, "INSERT INTO FOTOS (NMATRICULA, FOTO1, FOTO2) VALUES (9601, ?, ?)",
                 {PngBytes(11, 13), JpegBytes(17, 19)});
    att->Execute(*tx, "INSERT INTO FOTOS (NMATRICULA, FOTO1) VALUES (9602, ?)", {PngBytes(23, 29)});
    att->Execute(*tx, "INSERT INTO FOTOS (NMATRICULA, FOTO1, FOTO2) VALUES (9604, ?, ?)",
                 {std::string("isto nao e uma foto"), std::string("nem isto")});
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete fotos_;
    delete rep_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = fotos_->options().location;
    config_.banco_relatorios = rep_->options().location;
    config_.usuario_relatorios = rep_->options().user;
    config_.chave_relatorios = "CHAVERELATO";
    config_.pasta = ferramentas_.path();
    c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    // The form and the data module belong to the session, so they are touched only inside Run,
    // where Session::Current() is this client's session. The wait for "btnAcao" comes first so
    // that the main form exists by then.
    c_->Run([&] {
      form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm());
      // With "N" the forms print in the process itself; the report server test switches to "S"
      // once its form is open.
      dm().UniMainModule.ZAV_REPORTS = "N";
    });
  }
  // Opens the form F from the main form's button and returns while it is still showing. F lives on
  // the stack of the action, and ShowModal comes back only at closing, so "fechado" reaches the
  // result label just when the form ends. The name in espera must be a control that appears with
  // F, otherwise the wait proves nothing.
  template <class F>
  void Abre(const std::string& espera) {
    c_->Run([&] {
      form_->Acao = [] {
        F f;
        f.ShowModal();
        return std::string("fechado");
      };
    });
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(espera); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  void Fecha() {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "fechado"; }));
    // Emptied so that a second Abre and Fecha in the same test waits for its own "fechado" instead
    // of finding the one left by the first.
    c_->Run([&] { form_->lblResultado->SetCaption(""); });
  }
  std::string Resultado() {
    std::string r;
    c_->Run([&] { r = form_->lblResultado->Caption(); });
    return r;
  }
  void Escreve(const std::string& controle, const std::string& valor) {
    c_->Change(controle, valor);
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Sends the exit event by itself. Escreve and Faixa only change the text, so a test that expects
  // the patient's name or the label notice has to call this afterwards.
  void Sai(const std::string& controle) {
    c_->Send(c_->Id(controle), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  }
  void Faixa(const std::string& de, const std::string& ate) {
    Escreve("edPacienteDe", de);
    Escreve("edPacienteAte", ate);
  }
  size_t NumMensagens() { return test::Mensagens(*c_).size(); }
  // "Imprimir": the PDF shown, or an empty path when none was.
  std::filesystem::path Imprime() {
    // The count of messages, not their text, shows that the click was answered, because the same
    // message may come twice in a row. The wait ends on the preview's "btnSair" or on a new
    // message; a message or a timeout gives the empty path, and callers expecting a refusal then
    // check the text. ASSERT macros can't be used here, since they need a void function.
    const size_t antes = NumMensagens();
    c_->Click("btnImprimir");
    if (!c_->WaitFor([&] { return c_->Has("btnSair") || NumMensagens() > antes; })) return {};
    if (!c_->Has("btnSair")) {
      c_->WaitIdle();
      return {};
    }
    const std::filesystem::path pdf = UltimoPdf();
    c_->Click("btnSair");
    // The preview must be gone before returning: a "btnSair" still on screen would satisfy the
    // wait of the next Imprime at once and hand back the older PDF.
    c_->WaitFor([&] { return !c_->Has("btnSair"); });
    c_->WaitIdle();
    return pdf;
  }
  std::filesystem::path UltimoPdf() {
    std::filesystem::path pdf;
    // Starting from the lowest time lets any PDF in the session's cache folder win the first
    // comparison. With equal times the one iterated later is kept, and a folder without PDFs gives
    // an empty path.
    auto t = std::filesystem::file_time_type::min();
    for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
      if (e.path().extension() == ".pdf" && e.last_write_time() >= t) pdf = e.path(), t = e.last_write_time();
    return pdf;
  }
  // Reads the label counter through a connection of its own, so it sees what the form has
  // committed. A null counter reads "0" and an unknown patient gives an empty text; the text form
  // goes straight into the notice expected by the counter test.
  std::string Contador(int nmatricula) {
    auto att = main_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT COALESCE(NR_ORDEM, 0) FROM CADSOCIAL WHERE NMATRICULA = " +
                                    std::to_string(nmatricula));
    st->Open(*tx);
    return st->Fetch() ? st->GetText(0) : "";
  }
  // Makes the design the only stored layout of its origin, marked as default: origin "FICPAC" gets
  // one row named "FICPAC_1". The delete and the insert share a transaction, so a repeated call
  // replaces the row instead of adding a second default.
  void GravaLayout(const std::string& origem, const std::string& desenho) {
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "DELETE FROM RELATORIO WHERE ORIGEM = ?", {origem});
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, 'Teste', ?, 'S', ?)",
                 {origem + "_1", origem, desenho});
    tx->Commit();
  }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  static test::TestDatabase* fotos_;
  static test::TestDatabase* rep_;
  // Declared before c_ so that it is destroyed after it: the session's configuration points at
  // this folder for as long as the client lives.
  test::TempDir ferramentas_{"orv-ferramentas"};
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  TfrmTesteBusca* form_ = nullptr;
};
test::TestDatabase* FormIdentificacao::main_ = nullptr;
test::TestDatabase* FormIdentificacao::log_ = nullptr;
test::TestDatabase* FormIdentificacao::fotos_ = nullptr;
test::TestDatabase* FormIdentificacao::rep_ = nullptr;

TEST(NumerosPacientes, ListItemsTrimmedOrderedAndChecked) {
  struct Caso {
    const char* lista;
    std::vector<int> numeros;
    const char* erro;
  };
  // Empty items are dropped, repeats kept once and the rest sorted, so "15,12," gives 12 and 15
  // and "7,,7" gives only 7. One bad item refuses the whole list: "12,x" does not yield 12. A list
  // of nothing but commas and blanks counts as empty and has its own message.
  const Caso casos[] = {
      {"15,12,", {12, 15}, ""},
      {" 12 , 15 ", {12, 15}, ""},
      {"7,,7", {7}, ""},
      {"12,x", {}, "Informe somente números de matrícula!"},
      {"1.5", {}, "Informe somente números de matrícula!"},
      {" , ", {}, "Informe ao menos 1 paciente!"},
      {"", {}, "Informe ao menos 1 paciente!"},
  };
  for (const Caso& k : casos) {
    std::string erro;
    const auto n = NumerosPacientes(k.lista, erro);
    // A refused list comes back without a value, which value_or turns into the empty vector
    // written in the table; the message then tells the two kinds of refusal apart.
    EXPECT_EQ(n.value_or(std::vector<int>{}), k.numeros) << k.lista;
    EXPECT_EQ(erro, k.erro) << k.lista;
  }
}

TEST_F(FormIdentificacao, SheetPrintsOnePagePerPatientAndChecksItsBounds) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre<TfrmRel_Paciente_Ficha_Cadastral>("edPacienteDe");
  EXPECT_EQ(c_->Prop("frmRel_Paciente_Ficha_Cadastral", "caption"), ".: Emissão de Ficha Cadastral");
  // Leaving an edit: the name, or both emptied for an unknown number.
  Escreve("edPacienteDe", "9601");
  Sai("edPacienteDe");
  EXPECT_EQ(c_->Text("dePacienteDe"), "ANTONIO PRIMEIRO");
  Escreve("edPacienteAte", "9999");
  Sai("edPacienteAte");
  EXPECT_EQ(c_->Text("edPacienteAte"), "");
  EXPECT_EQ(test::UltimaMensagem(*c_), "Paciente não encontrado");

  struct Caso {
    const char* de;
    const char* ate;
    const char* mensagem;
  };
  // Reversed bounds are not an input error: 9603 to 9601 simply selects nobody. Neighbouring cases
  // expect different messages, so the wait below can't be met by the message of the case before.
  // Each refusal leaves the form open for the next one.
  for (const Caso& k : {Caso{"", "9603", "Informe o código inicial!"}, Caso{"9601", "", "Informe o código final!"},
                        Caso{"9603", "9601", "Não há dados para imprimir."},
                        Caso{"96x", "9603", "Informe somente números de matrícula!"}}) {
    Faixa(k.de, k.ate);
    EXPECT_EQ(Imprime(), std::filesystem::path()) << k.mensagem;
    ASSERT_TRUE(c_->WaitFor([&] { return test::UltimaMensagem(*c_) == k.mensagem; })) << test::UltimaMensagem(*c_);
  }
  // Both bounds belong to the range, so 9601 to 9603 gives three pages, and equal bounds further
  // down give one.
  Faixa("9601", "9603");
  const auto pdf = Imprime();
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(report::test::PdfInfo(pdf, "Pages"), "3");
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"FICHA CADASTRAL DE PACIENTE", "Informações Pessoais", "ANTONIO PRIMEIRO", "BEATRIZ SEGUNDA",
                            "CELSO TERCEIRO", "RG9601", "Documentação", "Emitido em", "PREFEITURA"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  Faixa("9602", "9602");
  EXPECT_EQ(report::test::PdfInfo(Imprime(), "Pages"), "1");
  Fecha();
}

TEST_F(FormIdentificacao, TheSheetsSearchButtonsFillTheirSideAndFreeTheSearchEachTime) {
  Abre<TfrmRel_Paciente_Ficha_Cadastral>("edPacienteDe");
  std::vector<const web::Form*> pesquisas;  // the search form each button showed
  // Walks all the operations received so far and keeps the last focus, since earlier ones stay in
  // the log. With no focus at all it returns an empty id, which matches no control.
  auto foco = [&] {
    std::string id;
    for (const auto& op : c_->Ops())
      if (op["op"] == "focus") id = op["id"];
    return id;
  };
  struct Lado {
    const char* botao;
    const char* numero;
    const char* nome;
    const char* matricula;
    const char* paciente;
    const char* proximo;  // where the focus goes after
  };
  std::optional<std::string> lista_nova;  // the position line of a search that has listed nothing
  for (const Lado& l : {Lado{"btnBusca_Paciente_De", "edPacienteDe", "dePacienteDe", "9602", "BEATRIZ SEGUNDA",
                             "edPacienteAte"},
                        Lado{"btnBusca_Paciente_Ate", "edPacienteAte", "dePacienteAte", "9603", "CELSO TERCEIRO",
                             "btnImprimir"}}) {
    c_->Click(l.botao);
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); })) << l.botao;
    ASSERT_TRUE(c_->WaitIdle());
    // The search opens on top of the sheet, so it is the last of the modal forms.
    c_->Run([&] { pesquisas.push_back(web::Session::Current().ModalForms().back()); });
    // Every search opens afresh: no list of the one before.
    if (!lista_nova) lista_nova = c_->Text("pnRecNo");
    // In the first round this compares the text with itself; the second round is the real check,
    // where a list kept from the first search would show "1/1".
    EXPECT_EQ(c_->Text("pnRecNo"), *lista_nova) << l.botao;
    EXPECT_FALSE(c_->Prop("btnNovo", "hidden").is_null()) << l.botao;
    // The criterion is set before the content because choosing another criterion empties the box.
    c_->Change("cmbCampo", "Matrícula");
    c_->Change("edConteudo", l.matricula);
    c_->Click("btnPesquisa");
    ASSERT_TRUE(c_->WaitIdle());
    // The number must select exactly one patient before Ok, as Ok hands over the current row of
    // the list.
    ASSERT_EQ(c_->Text("pnRecNo"), "1/1") << l.botao;
    c_->Click("btnOk");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edConteudo"); })) << l.botao;
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(c_->Text(l.numero), l.matricula);
    EXPECT_EQ(c_->Text(l.nome), l.paciente);
    EXPECT_EQ(foco(), c_->Id(l.proximo)) << l.botao;
  }
  ASSERT_EQ(pesquisas.size(), 2u);
  EXPECT_NE(pesquisas[0], pesquisas[1]) << "the second search is a new instance";
  Fecha();
  // Starts as true so that the check fails unless the lookup in the session really ran and found
  // no search form.
  bool viva = true;
  c_->Run([&] { viva = web::Session::Current().FindForm("frmPesq_Paciente") != nullptr; });
  EXPECT_FALSE(viva) << "the search's session instance is freed";
}

TEST_F(FormIdentificacao, TheSheetThroughTheReportServerSendsItsParametersAndShowsTheJob) {
  test::Instala(ferramentas_.path());
  c_->Run([] {
    TuMM& mm = dm().UniMainModule;
    mm.US_CODIGO = "7";
    // The apostrophe, double quotes and backslash are the characters that quoting or JSON escaping
    // could spoil; the name has to come out of the decoded parameters unchanged.
    mm.US_NOME = "JOSE D'AVILA \"ZE\" \\ FILHO";
    mm.US_LOGIN = "joao";
  });
  Abre<TfrmRel_Paciente_Ficha_Cadastral>("edPacienteDe");
  // Printed here while the switch reads "N": no tool starts.
  Faixa("9601", "9601");
  ASSERT_FALSE(Imprime().empty());
  EXPECT_TRUE(test::Chamadas(ferramentas_.path()).empty());

  // Changed while the form is open: the same form that has just printed locally must now go to the
  // report server, so the switch has to be read at each print.
  c_->Run([] { dm().UniMainModule.ZAV_REPORTS = "S"; });
  // The blanks around both numbers must be trimmed before sending; the parameters are compared
  // with "9601" and "9603" below.
  Faixa(" 9601", "9603 ");
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("UniURLFrame1"); }));
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_NE(c_->Prop("UniURLFrame1", "src").dump().find("ficha"), std::string::npos);
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("UniURLFrame1"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // The wait text is gone by the time the job is shown, so it is looked for in the whole log of
  // operations and not in the current state of the screen.
  bool mascara = false;
  for (const auto& op : c_->Ops()) mascara = mascara || op.dump().find("Gerando relatório") != std::string::npos;
  EXPECT_TRUE(mascara);

  const auto chamadas = test::Chamadas(ferramentas_.path());
  ASSERT_EQ(chamadas.size(), 1u);
  ASSERT_EQ(chamadas[0].size(), 2u);
  // The parameters travel as encrypted hexadecimal text and are read back with the same key that
  // SetUp put in chave_relatorios. An ordered_json is needed because plain nlohmann::json sorts
  // its keys, and the order of the keys is compared below.
  const nlohmann::ordered_json lista =
      nlohmann::ordered_json::parse(TEvCriptografa("CHAVERELATO").CriptoHexToText(chamadas[0][1]));
  ASSERT_TRUE(lista.is_array() && lista.size() == 1) << lista;
  const nlohmann::ordered_json& p = lista[0];
  std::vector<std::string> chaves;
  for (const auto& [chave, valor] : p.items()) {
    chaves.push_back(chave);
    // Every value travels as a JSON string, numbers included: the layout is "-1" and the user code
    // "7", never bare numbers.
    EXPECT_TRUE(valor.is_string()) << chave;
  }
  EXPECT_EQ(chaves, (Lista{"ProtocoloImpressao", "caminho", "RELATORIO", "LAYOUT", "CODUSR", "USUARIO", "LOGIN",
                           "IDCERT", "CACHE", "Unidade", "Municipio", "Chave", "Titulo", "PacienteDe",
                           "PacienteAte"}));
  EXPECT_EQ(p.value("USUARIO", ""), "JOSE D'AVILA \"ZE\" \\ FILHO");
  EXPECT_EQ(p.value("RELATORIO", ""), "dmr_ficha_cadastral");
  EXPECT_EQ(p.value("LAYOUT", ""), "-1");
  EXPECT_EQ(p.value("CODUSR", ""), "7");
  EXPECT_EQ(p.value("Municipio", ""), "1");
  EXPECT_EQ(p.value("Titulo", ""), ".: Emissão de Ficha Cadastral");
  EXPECT_EQ(p.value("PacienteDe", ""), "9601");
  EXPECT_EQ(p.value("PacienteAte", ""), "9603");
  EXPECT_EQ(p.value("caminho", ""), ferramentas_.path().string());
  Fecha();
}

TEST_F(FormIdentificacao, ASheetLayoutBindingThePhotoShowsEachPatientsOwn) {
  if (!report::test::HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages is missing";
  // Takes the built-in sheet and adds to its Detail band an image bound to FOTO1 of the "Foto"
  // pipeline, so the test depends on that pipeline following the patient being printed.
  nlohmann::json desenho = nlohmann::json::parse(LayoutPacientes("ficpac.json"));
  for (auto& banda : desenho["report"]["bands"])
    if (banda["kind"] == "Detail")
      banda["components"].push_back({{"kind", "DBImage"}, {"name", "imgFoto"}, {"pipeline", "Foto"},
                                     {"field", "FOTO1"}, {"left", 173}, {"top", 2}, {"width", 30}, {"height", 40}});
  GravaLayout("FICPAC", desenho.dump());
  Abre<TfrmRel_Paciente_Ficha_Cadastral>("edPacienteDe");
  Faixa("9601", "9603");
  const auto pdf = Imprime();
  ASSERT_FALSE(pdf.empty());
  // 9601 shows its 11x13 FOTO1 although it also has a FOTO2, because the layout names the field.
  // 9602 has its own on page 2, and 9603, without a photo, must not repeat the picture of the
  // patient before.
  EXPECT_EQ(Imagens(pdf), (Lista{"1:11x13", "2:23x29"}))
      << report::test::RunTool({"pdfimages", "-list", pdf.string()}).out;
  Fecha();
  // The main database outlives this test, so the stored layout is removed; otherwise later sheets
  // would print with it instead of the built-in design.
  auto att = main_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "DELETE FROM RELATORIO WHERE ORIGEM = 'FICPAC'");
  tx->Commit();
}

TEST_F(FormIdentificacao, LabelsStartAtThePositionGivenWithTheCopiesInNumberOrder) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre<TfrmRel_Paciente_Etiqueta>("seCopias");
  Faixa("9601", "9603");
  Escreve("seCopias", "2");
  Escreve("seInicio", "4");
  const auto pdf = Imprime();
  ASSERT_FALSE(pdf.empty());
  // Ten positions, two a row, read row by row: three fillers showing only ".", then each patient twice.
  const std::string texto = report::test::PdfText(pdf);
  EXPECT_EQ(NomesEmOrdem(texto), (Lista{"ANTONIO PRIMEIRO", "ANTONIO PRIMEIRO", "BEATRIZ SEGUNDA", "BEATRIZ SEGUNDA",
                                        "CELSO TERCEIRO", "CELSO TERCEIRO"}))
      << texto;
  // Position 4 leaves positions 1 to 3 as fillers, one dot each. With three patients twice that
  // makes 3 + 6 = 9 labels, which fit the ten positions of one page. The count relies on no
  // patient label printing a dot of its own.
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '.'), 3) << texto;
  const size_t primeira = texto.find("ANTONIO PRIMEIRO");
  ASSERT_NE(primeira, std::string::npos);
  // When the name is on the first line, rfind returns npos and adding 1 wraps to 0, which is the
  // start of the text.
  const size_t inicio_linha = texto.rfind('\n', primeira) + 1;
  EXPECT_GT(primeira - inicio_linha, 50u) << "the first patient takes the fourth position, on the right\n" << texto;
  EXPECT_EQ(report::test::PdfInfo(pdf, "Pages"), "1");

  // First position 1 adds no filler; the list prints in number order.
  c_->Run([] {
    // The form is a local variable of the action started by Abre, so it is found by name in the
    // session and cast back to reach its pages.
    auto* f = dynamic_cast<TfrmRel_Paciente_Etiqueta*>(web::Session::Current().FindForm("frmRel_Paciente_Etiqueta"));
    f->pcPacientes->SetActivePage(f->tsEscolher);
  });
  Escreve("seCopias", "1");
  Escreve("seInicio", "1");
  // Given out of order and with a trailing comma, both of which the form must put right: 9601
  // prints first.
  Escreve("edPacientes", "9603,9601,");
  const std::string lista = report::test::PdfText(Imprime());
  EXPECT_EQ(NomesEmOrdem(lista), (Lista{"ANTONIO PRIMEIRO", "CELSO TERCEIRO"})) << lista;
  EXPECT_EQ(lista.find('.'), std::string::npos) << lista;
  Escreve("edPacientes", "9601,x");
  EXPECT_EQ(Imprime(), std::filesystem::path());
  EXPECT_EQ(test::UltimaMensagem(*c_), "Informe somente números de matrícula!");
  Fecha();
}

TEST_F(FormIdentificacao, TheLabelCounterCountsThePatientsPrintedOncePerRun) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // Read from the database instead of taken from the fixture's 2, because other tests print labels
  // for the same patients and raise these counters.
  const std::string antes1 = Contador(9601), antes2 = Contador(9602), antes3 = Contador(9603);
  Abre<TfrmRel_Paciente_Etiqueta>("seCopias");
  // The notice for one patient, none for a range.
  Faixa("9601", "9601");
  Sai("edPacienteAte");
  EXPECT_EQ(c_->Text("lblAviso"), "Já foram impressas " + antes1 + " etiqueta(s) para este paciente!");
  // 9605 is kept out of the ranges and lists printed by the tests, so its counter stays empty and
  // the notice for a patient without labels can be seen.
  Faixa("9605", "9605");
  Sai("edPacienteAte");
  EXPECT_EQ(c_->Text("lblAviso"), "Ainda não foram impressas etiquetas para este paciente!");
  Faixa("9601", "9603");
  Sai("edPacienteAte");
  EXPECT_EQ(c_->Text("lblAviso"), "");
  // A run of three copies counts one for each patient.
  Escreve("seCopias", "3");
  Escreve("seInicio", "2");
  ASSERT_FALSE(Imprime().empty());
  // The counter records runs, not labels: three copies of 9601 raise it by 1. The filler for
  // position 2 counts for nobody.
  EXPECT_EQ(Contador(9601), std::to_string(std::stoi(antes1) + 1));
  EXPECT_EQ(Contador(9603), std::to_string(std::stoi(antes3) + 1));
  // The list page counts its own patients, not the range's bounds.
  c_->Run([] {
    auto* f = dynamic_cast<TfrmRel_Paciente_Etiqueta*>(web::Session::Current().FindForm("frmRel_Paciente_Etiqueta"));
    f->pcPacientes->SetActivePage(f->tsEscolher);
  });
  // The range page still holds 9601 to 9603 while the list page is active. Only 9602 may go up,
  // reaching +2 with the earlier range run, and the other two stay at +1.
  Escreve("edPacientes", "9602");
  ASSERT_FALSE(Imprime().empty());
  EXPECT_EQ(Contador(9601), std::to_string(std::stoi(antes1) + 1));
  EXPECT_EQ(Contador(9602), std::to_string(std::stoi(antes2) + 2));
  EXPECT_EQ(Contador(9603), std::to_string(std::stoi(antes3) + 1));
  // More labels than the limit are refused before any row is built.
  c_->Run([] {
    dynamic_cast<TfrmRel_Paciente_Etiqueta*>(web::Session::Current().FindForm("frmRel_Paciente_Etiqueta"))
        ->LimiteEtiquetas = 20000;
  });
  Escreve("seCopias", "1000000");
  EXPECT_EQ(Imprime(), std::filesystem::path());
  // One patient in 1000000 copies plus one filler, as the first position is still 2, makes
  // 1000001: fillers count towards the limit. The refused run must also leave the counter where it
  // was.
  EXPECT_EQ(test::UltimaMensagem(*c_), "A impressão teria 1000001 etiquetas, acima do limite de 20000 por impressão!");
  EXPECT_EQ(Contador(9602), std::to_string(std::stoi(antes2) + 2));
  Fecha();
}

TEST_F(FormIdentificacao, CardsCarryEachPatientsBarCodeAndPhoto) {
  for (const char* t : {"pdfimages", "zbarimg", "pdftoppm"})
    if (!report::test::HaveTool(t)) GTEST_SKIP() << t << " is missing";
  Abre<TfrmRel_Paciente_Carteirinha>("edPacienteDe");
  Faixa("9601", "9604");
  const auto pdf = Imprime();
  ASSERT_FALSE(pdf.empty());
  // FOTO2 over FOTO1, FOTO1 alone, no photo, junk: an empty frame and the card printed.
  Lista fotos;
  // Only the fixture's photo sizes are kept, so other pictures on the cards don't disturb the
  // comparison. 11x13 is among them on purpose: if 9601 were printed with FOTO1 instead of FOTO2,
  // it would show up here and fail the test.
  for (const std::string& i : Imagens(pdf))
    if (i.find("17x19") != std::string::npos || i.find("23x29") != std::string::npos ||
        i.find("11x13") != std::string::npos)
      fotos.push_back(i.substr(i.find(':') + 1));
  EXPECT_EQ(fotos, (Lista{"17x19", "23x29"}));
  const std::string texto = report::test::PdfText(pdf);
  for (const char* n : {"ANTONIO PRIMEIRO", "BEATRIZ SEGUNDA", "CELSO TERCEIRO", "DORA QUARTA"})
    EXPECT_NE(texto.find(n), std::string::npos) << n;
  test::TempDir dir("orv-carteirinha");
  // With -singlefile, pdftoppm writes just the first page and adds no page number, so the file is
  // cartao.png. The four cards therefore have to share the first page for their codes to be found.
  ASSERT_EQ(report::test::RunTool({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf.string(),
                                   (dir.path() / "cartao").string()})
                .status,
            0);
  // All symbologies are switched off first and Code 39 alone is switched on again, so a bar code
  // printed in another symbology is not read.
  const std::string lidos = report::test::RunTool({"zbarimg", "--quiet", "-Sdisable", "-Scode39.enable",
                                                   (dir.path() / "cartao.png").string()})
                                .out;
  for (const char* n : {"CODE-39:9601", "CODE-39:9602", "CODE-39:9603", "CODE-39:9604"})
    EXPECT_NE(lidos.find(n), std::string::npos) << n << "\n" << lidos;
  Fecha();
}

TEST_F(FormIdentificacao, AStoredDefaultReplacesTheBuiltInDesignsAndLayoutOpensTheManager) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    const char* chave;
    const char* desenho;
    const char* antigo;
    bool etiqueta;
  };
  const Caso casos[] = {{"ETQPAC", "etqpac.json", "Nascimento: ", true},
                        {"CARPAC", "carpac.json", "Dt. Nascimento:", false}};
  for (const Caso& k : casos) {
    std::string desenho(LayoutPacientes(k.desenho));
    // The changed caption marks the stored design, so finding "Nascido em" in the PDF proves that
    // it was used. If the built-in design no longer holds the old caption, find returns npos and
    // replace throws, which fails the test instead of storing an unchanged design.
    desenho.replace(desenho.find(k.antigo), std::string(k.antigo).size(), "Nascido em ");
    GravaLayout(k.chave, desenho);
    if (k.etiqueta) {
      Abre<TfrmRel_Paciente_Etiqueta>("seCopias");
    } else {
      Abre<TfrmRel_Paciente_Carteirinha>("edPacientes");
    }
    Faixa("9601", "9601");
    const std::string texto = report::test::PdfText(Imprime());
    EXPECT_NE(texto.find("Nascido em"), std::string::npos) << k.chave << "\n" << texto;
    c_->Click("btnLayout");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnPadrao"); }));
    ASSERT_TRUE(c_->WaitIdle());
    std::string origem;
    bool aberto = false;
    c_->Run([&] {
      // Both forms derive from TfrmRel_Paciente_Identificacao, so one cast finds whichever is
      // open. Its cdsRel must still be active with Tag 1 while the layout manager is on top.
      for (web::Form* f : web::Session::Current().Forms())
        if (auto* i = dynamic_cast<TfrmRel_Paciente_Identificacao*>(f)) aberto = i->cdsRel.Active() && i->cdsRel.Tag == 1;
      // The manager has to stand on a layout of this form's own origin, ETQPAC for labels or
      // CARPAC for cards. An inactive or empty dataset leaves origem empty and fails the
      // comparison.
      if (dm().cdsRelatorio.Active() && !dm().cdsRelatorio.IsEmpty())
        origem = dm().cdsRelatorio.FieldByName("ORIGEM").AsString();
    });
    EXPECT_TRUE(aberto) << k.chave;
    EXPECT_EQ(origem, k.chave);
    c_->Click("btnSair");
    // The manager has to be gone before Fecha, which clicks "btnCancelar" on the form underneath.
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnPadrao"); }));
    ASSERT_TRUE(c_->WaitIdle());
    Fecha();
  }
}

}  // namespace
}  // namespace orv
