// The patient list over the session protocol on a real database: every filter control alone and with
// others, read back from the printed list and its filter line; the ages by birthday; the duplicates;
// the advanced filter's lines; the layout key of each model.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "patients/f_filtro_avancado.h"
#include "patients/f_rel_pacientes.h"
#include "patients/u_rel_pacientes.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/web/session.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Today is 15/06/2025 for the session. ANA turns 18 tomorrow; BRUNO turned 18 today; CARLA was born on
// 29/02; DANIEL is 65. ELIAS and ELIZA share a phonetic key and a birth date, FABIO shares it with them
// born on another day; GIL and HUGO have blank keys.
const char* const kFixtureFrmRelPacientesTest[] = {
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('95001', 'CENTRO')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('95002', 'VILA NOVA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, ATIVO, OBITO, FLG_FLUTUANTE, DIABETICO, "
    "SEGMENTO, AREA, MICROAREA, FAMILIA, CD_BAIRRO, ENDERECO, NUMERO, FONE, NOME_FONETICO) VALUES (9501, 'ANA AMARAL', "
    "'F', '2007-06-16', 'T', 'F', 'F', 'T', '01', '0001', '01', '0001', '95001', 'RUA A', '10', '1133334444', 'ANA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, ATIVO, OBITO, FLG_FLUTUANTE, HIPERTENSO, "
    "SEGMENTO, AREA, MICROAREA, FAMILIA, CD_BAIRRO, ENDERECO, NUMERO, NOME_FONETICO) VALUES (9502, 'BRUNO BARROS', "
    "'M', '2007-06-15', 'F', 'T', 'F', 'T', '02', '0002', '02', '0002', '95002', 'RUA B', '20', 'BRUNO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, FLG_FLUTUANTE, GESTANTE, SMENTAL, CD_BAIRRO, "
    "ENDERECO, NUMERO, NOME_FONETICO) VALUES (9503, 'CARLA CUNHA', 'F', '2008-02-29', 'T', 'T', 'T', '95001', "
    "'RUA C', '30', 'CARLA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, ATIVO, INSULINA, CD_BAIRRO, NOME_FONETICO) "
    "VALUES (9504, 'DANIEL DIAS', 'M', '1960-01-01', 'T', 'T', '95002', 'DANIEL')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, NOME_FONETICO, CPF, MAE) VALUES "
    "(9505, 'ELIAS EVANGELISTA', 'M', '1990-03-03', 'ELIAS', '11122233344', 'MARIA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, NOME_FONETICO) VALUES "
    "(9506, 'ELIZA EVANJELISTA', 'F', '1990-03-03', 'ELIAS')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, NOME_FONETICO) VALUES "
    "(9507, 'FABIO ELIAS', 'M', '1991-04-04', 'ELIAS')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, NOME_FONETICO) VALUES "
    "(9508, 'GIL SEM CHAVE', '1990-03-03', '')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, NOME_FONETICO) VALUES "
    "(9509, 'HUGO SEM CHAVE', '1990-03-03', '  ')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9510, 'IARA NULA', '1990-03-03')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9511, 'JOAO NULO', '1990-03-03')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO, NOME_FONETICO) VALUES "
    "(9512, 'KATIA D''AVILA', 'F', '1985-05-05', 'KATIA')",
};

// Kept in registration number order, 9501 to 9512. Listados returns its hits in this order, so the
// expected lists of the cases must follow it too.
const Lista kTodos = {"ANA AMARAL",  "BRUNO BARROS",   "CARLA CUNHA", "DANIEL DIAS",   "ELIAS EVANGELISTA",
                      "ELIZA EVANJELISTA", "FABIO ELIAS", "GIL SEM CHAVE", "HUGO SEM CHAVE", "IARA NULA",
                      "JOAO NULO", "KATIA D'AVILA"};

// Runs of blanks as one, so that the filter line reads the same in the PDF's text.
std::string Espacos(const std::string& s) { return std::regex_replace(s, std::regex("[ \t]+"), " "); }

// The two databases live for the whole suite, while each test gets its own client and session.
// What a test commits to main_ is therefore still there for the tests that run after it.
class FormRelPacientes : public ::testing::Test {
 protected:
  // Runs once, before the first test. The fixture rows go in under one transaction and are
  // committed, because the sessions under test read them through connections of their own.
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    for (const char* sql : kFixtureFrmRelPacientesTest) att->Execute(*tx, sql);
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  // The order matters: the configuration must point at the test databases before the session
  // starts, btnAcao must be there before the main form is fetched, and the clock is set last
  // because it belongs to the running session.
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    // The cast is unchecked and holds only because SessaoBusca starts a session whose main form is
    // a TfrmTesteBusca. Session::Current() is asked inside Run, where the client's session is the
    // current one.
    c_->Run([&] { form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm()); });
    Hoje(Date::FromYMD(2025, 6, 15));
  }
  // Replaces the session's clock with a fixed 10:00 on the given day, so ages do not depend on the
  // real date. The day is captured by value in both lambdas, since the inner one outlives this
  // call.
  void Hoje(const Date& d) {
    c_->Run([d] { dm().Relogio = [d] { return DateTime{d, Time::FromHMS(10, 0, 0)}; }; });
  }
  // Opens a new patient form, so no control keeps a value from an earlier case. ShowModal holds
  // the action until the form closes; only then does "fechado" come back, which Fecha waits for.
  void Abre() {
    c_->Run([&] {
      form_->Acao = [] {
        TfrmRel_Pacientes f;
        f.ShowModal();
        return std::string("fechado");
      };
    });
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("cmbMODELO"); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Closes the form opened by Abre and waits for the action to return. The label is cleared
  // afterwards, otherwise the next Fecha would find the old "fechado" and go on before its own
  // form had closed.
  void Fecha() {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "fechado"; }));
    c_->Run([&] { form_->lblResultado->SetCaption(""); });
  }
  // The caption is copied into a local through a reference, which relies on Run having finished
  // the lambda when it returns.
  std::string Resultado() {
    std::string r;
    c_->Run([&] { r = form_->lblResultado->Caption(); });
    return r;
  }
  std::string Ultima() { return test::UltimaMensagem(*c_); }
  size_t NumMensagens() { return test::Mensagens(*c_).size(); }
  // "Imprimir", every confirmation answered Yes; the text of the PDF shown, or "" when none was.
  std::string Imprime() {
    // Counted before the click, so that a refusal message raised by this print is told apart from
    // older ones.
    const size_t antes = NumMensagens();
    c_->Click("btnImprimir");
    // Three passes cover two questions and the result: with both questions asked, passes 0 and 1
    // answer Yes and pass 2 finds btnSair. A print without questions leaves the loop on the first
    // pass.
    for (int i = 0; i < 3; ++i) {
      if (!c_->WaitFor([&] { return c_->Has("btnSim") || c_->Has("btnSair") || NumMensagens() > antes; }))
        return "";
      if (!c_->Has("btnSim")) break;
      c_->Click("btnSim");
      // Waits for the answered question to go away, so the next pass does not take the same btnSim
      // for a new question.
      c_->WaitFor([&] { return !c_->Has("btnSim") || c_->Has("btnSair"); });
      c_->WaitIdle();
    }
    // Without btnSair no PDF is on show: the print was refused or had nothing to list. The caller
    // reads the reason from the messages.
    if (!c_->Has("btnSair")) {
      c_->WaitIdle();
      return "";
    }
    const std::string texto = report::test::PdfText(UltimoPdf());
    c_->Click("btnSair");
    // The preview must be gone before returning. A btnSair left over would make the next Imprime
    // believe that its own PDF had already arrived.
    c_->WaitFor([&] { return !c_->Has("btnSair"); });
    c_->WaitIdle();
    return texto;
  }
  // Picks the PDF with the latest write time in the session's cache, as one test can print several
  // times. Starting from the smallest time lets the first PDF qualify; with equal times the one
  // visited later wins, and with no PDF the path is empty.
  std::filesystem::path UltimoPdf() {
    std::filesystem::path pdf;
    auto t = std::filesystem::file_time_type::min();
    for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
      if (e.path().extension() == ".pdf" && e.last_write_time() >= t) pdf = e.path(), t = e.last_write_time();
    return pdf;
  }
  // Sets a check box and waits until the session has dealt with it, so the next change meets the
  // form in its new state. A failed ASSERT leaves only this helper: the test is marked as failed
  // but its body goes on.
  void Marca(const std::string& caixa, bool on = true) {
    c_->Change(caixa, on ? "true" : "false");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // The same for combo boxes and edits, with the value given as the text shown to the user.
  void Escolhe(const std::string& controle, const std::string& valor) {
    c_->Change(controle, valor);
    ASSERT_TRUE(c_->WaitIdle());
  }
  // The patients of `todos` found in the text, in the order given.
  static Lista Listados(const std::string& texto) {
    // The result follows kTodos and not the position in the PDF, so comparing it checks who is
    // listed, never the sorting. Tests of order or grouping compare positions in the text instead.
    Lista r;
    for (const std::string& n : kTodos)
      if (texto.find(n) != std::string::npos) r.push_back(n);
    return r;
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  // Belongs to the session behind c_ and is touched only inside Run; it must not be deleted here.
  TfrmTesteBusca* form_ = nullptr;
};
test::TestDatabase* FormRelPacientes::main_ = nullptr;
test::TestDatabase* FormRelPacientes::log_ = nullptr;

// One change to the form. The value "true" is what sends it to Marca instead of Escolhe, so a text
// control cannot be given that word through these tables.
struct Controle {
  const char* nome;
  const char* valor;  // "true" for a check box
};
// One print and what it must show. The patients have to be in kTodos order, because they are
// compared with the result of Listados.
struct CasoFiltro {
  const char* nome;
  std::vector<Controle> controles;
  Lista pacientes;
  const char* filtro;  // the filter line, blanks collapsed
};

// The range 9501 to 9504 in many cases keeps the result to the four patients with distinct data.
// Those cases also show how a second condition is joined on the filter line. CARLA is inserted
// without ATIVO or OBITO and DANIEL without OBITO or FLG_FLUTUANTE, yet they are expected among
// the active, living or resident ones.
TEST_F(FormRelPacientes, EachFilterControlAloneAndTogetherOnTheRowsAndTheFilterLine) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // For ages 18 to 60, ANA and CARLA are 17, BRUNO is 18 and DANIEL 65, which leaves BRUNO. Health
  // boxes widen each other: ANA is only diabetic and BRUNO only hypertensive, and both are listed.
  // They still narrow the other filters: in "together", ANA is female and born in June but not
  // pregnant, so only CARLA remains. A territory range without its lower end is ignored and gives
  // the complete list.
  const std::vector<CasoFiltro> casos = {
      {"sexo M", {{"cmbSEXO", "M"}, {"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9501"}, {"edNMATRICULA_ATE", "9504"}},
       {"BRUNO BARROS", "DANIEL DIAS"}, "Filtro: Pacientes do Sexo Masculino , Matrícula entre 9501 e 9504"},
      {"sexo F", {{"cmbSEXO", "F"}}, {"ANA AMARAL", "CARLA CUNHA", "ELIZA EVANJELISTA", "KATIA D'AVILA"},
       "Filtro: Pacientes do Sexo Feminino"},
      {"ativos", {{"cmbSITUACAO", "Ativos"}, {"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9501"},
                  {"edNMATRICULA_ATE", "9504"}},
       {"ANA AMARAL", "CARLA CUNHA", "DANIEL DIAS"}, "Filtro: Pacientes ativos , Matrícula entre 9501 e 9504"},
      {"inativos", {{"cmbSITUACAO", "Inativos"}}, {"BRUNO BARROS"}, "Filtro: Pacientes inativos"},
      {"vivos", {{"cmbOBITO", "Vivos"}, {"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9501"},
                 {"edNMATRICULA_ATE", "9504"}},
       {"ANA AMARAL", "CARLA CUNHA", "DANIEL DIAS"}, "Filtro: Pacientes vivos , Matrícula entre 9501 e 9504"},
      {"mortos", {{"cmbOBITO", "Mortos"}}, {"BRUNO BARROS"}, "Filtro: Pacientes mortos"},
      {"residentes", {{"cmbTIPO", "Residente"}, {"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9501"},
                      {"edNMATRICULA_ATE", "9504"}},
       {"ANA AMARAL", "BRUNO BARROS", "DANIEL DIAS"}, "Filtro: Pacientes residentes , Matrícula entre 9501 e 9504"},
      {"flutuantes", {{"cmbTIPO", "Flutuante"}}, {"CARLA CUNHA"}, "Filtro: Pacientes flutuantes"},
      {"one number", {{"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9504"}, {"edNMATRICULA_ATE", "9504"}},
       {"DANIEL DIAS"}, "Filtro: Matrícula entre 9504 e 9504"},
      {"age by birthday", {{"cbIDADE", "true"}, {"cmbIDADE_DE", "18"}, {"cmbIDADE_ATE", "60"},
                           {"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9501"}, {"edNMATRICULA_ATE", "9504"}},
       {"BRUNO BARROS"}, "Filtro: Matrícula entre 9501 e 9504, Idade entre 18 e 60"},
      {"birth month", {{"cbMES", "true"}, {"cmbMES_DE", "6"}, {"cmbMES_ATE", "6"}}, {"ANA AMARAL", "BRUNO BARROS"},
       "Filtro: Mês de Nascimento entre 6 e 6"},
      {"one letter", {{"cbLETRA", "true"}, {"cmbLETRA_DE", "C"}, {"cmbLETRA_ATE", "C"}}, {"CARLA CUNHA"},
       "Filtro: Nome començando com C"},
      {"two letters", {{"cbLETRA", "true"}, {"cmbLETRA_DE", "A"}, {"cmbLETRA_ATE", "B"}},
       {"ANA AMARAL", "BRUNO BARROS"}, "Filtro: Nome començando entre A e B"},
      {"segment", {{"cbSETOR", "true"}, {"edSEGMENTO_DE", "01"}, {"edSEGMENTO_ATE", "01"}}, {"ANA AMARAL"},
       "Filtro: Segmento entre 01 e 01"},
      {"territory all parts", {{"cbSETOR", "true"}, {"edSEGMENTO_DE", "01"}, {"edSEGMENTO_ATE", "02"},
                               {"edAREA_DE", "0002"}, {"edAREA_ATE", "0002"}, {"edMICRO_DE", "02"},
                               {"edMICRO_ATE", "02"}},
       {"BRUNO BARROS"}, "Filtro: Segmento entre 01 e 02, Área entre 0002 e 0002, Micro Área entre 02 e 02"},
      {"territory without De", {{"cbSETOR", "true"}, {"edSEGMENTO_ATE", "01"}}, kTodos, "Listagem completa"},
      {"health boxes", {{"cbDIABETICO", "true"}, {"cbHIPERTENSO", "true"}}, {"ANA AMARAL", "BRUNO BARROS"},
       "Filtro: Diabéticos (Oral), Hipertensos"},
      {"every health box", {{"cbMENTAL", "true"}, {"cbGESTANTE", "true"}, {"cbINSULINA", "true"}},
       {"CARLA CUNHA", "DANIEL DIAS"},
       "Filtro: Diabéticos (Insulina), Participantes do Programa de Saúde Mental, Gestantes"},
      {"together", {{"cmbSEXO", "F"}, {"cbMES", "true"}, {"cmbMES_DE", "2"}, {"cmbMES_ATE", "6"},
                    {"cbGESTANTE", "true"}},
       {"CARLA CUNHA"}, "Filtro: Pacientes do Sexo Feminino , Mês de Nascimento entre 2 e 6, Gestantes"},
      {"nothing", {}, kTodos, "Listagem completa"},
  };
  for (const CasoFiltro& k : casos) {
    Abre();
    // Applied in table order, so a check box stands before the edits it governs, as it would be
    // used on screen.
    for (const Controle& ctl : k.controles) {
      if (std::string(ctl.valor) == "true") {
        Marca(ctl.nome);
      } else {
        Escolhe(ctl.nome, ctl.valor);
      }
    }
    const std::string texto = Imprime();
    EXPECT_EQ(Listados(texto), k.pacientes) << k.nome << "\n" << texto;
    // Espacos joins blanks and tabs but not line breaks, so the expected filter text has to come
    // out on a single line of the PDF.
    EXPECT_NE(Espacos(texto).find(k.filtro), std::string::npos) << k.nome << "\n" << texto;
    for (const char* parte : {"Relação de Pacientes", "Emitido em", "Total:", "PREFEITURA"})
      EXPECT_NE(texto.find(parte), std::string::npos) << k.nome << ": " << parte;
    // Each case closes its form, because the action behind btnAcao is still inside ShowModal until
    // then.
    Fecha();
  }
}

TEST_F(FormRelPacientes, AgesAreWholeYearsReachedByBirthday) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    Date hoje;
    const char* idade;  // age range, one value
    Lista pacientes;
  };
  // CARLA, born 29/02/2008, shows the leap day rule: on 28/02/2025 her birthday has not come, so
  // 2025 - 2008 = 17 drops to 16, and on 01/03/2025 she is 17. ANA and BRUNO, born in June 2007,
  // are both 17 on those days.
  const std::vector<Caso> casos = {
      {Date::FromYMD(2025, 6, 15), "17", {"ANA AMARAL", "CARLA CUNHA"}},  // ANA the day before her 18th
      {Date::FromYMD(2025, 6, 16), "18", {"ANA AMARAL", "BRUNO BARROS"}},
      {Date::FromYMD(2025, 2, 28), "16", {"CARLA CUNHA"}},  // born 29/02: still 16 on 28/02
      {Date::FromYMD(2025, 2, 28), "17", {"ANA AMARAL", "BRUNO BARROS"}},
      {Date::FromYMD(2025, 3, 1), "17", {"ANA AMARAL", "BRUNO BARROS", "CARLA CUNHA"}},  // one year older on 01/03
  };
  for (const Caso& k : casos) {
    // The clock is moved while no patient form is open, so the form and its print both work with
    // the same day.
    Hoje(k.hoje);
    Abre();
    Marca("cbIDADE");
    Escolhe("cmbIDADE_DE", k.idade);
    Escolhe("cmbIDADE_ATE", k.idade);
    const std::string texto = Imprime();
    EXPECT_EQ(Listados(texto), k.pacientes) << k.hoje.FormatBR() << " " << k.idade << "\n" << texto;
    Fecha();
  }
  // The age column of the list shows the same whole years.
  Hoje(Date::FromYMD(2025, 6, 15));
  Abre();
  Marca("cbNMATRICULA");
  Escolhe("edNMATRICULA_DE", "9501");
  Escolhe("edNMATRICULA_ATE", "9501");
  const std::string texto = Imprime();
  // The difference in years is 18, but the birthday on 16/06 is still a day away on 15/06/2025, so
  // the column must show 17.
  EXPECT_NE(Espacos(texto).find("9501 ANA AMARAL 17 16/06/2007"), std::string::npos) << texto;
  Fecha();
}

// Needs no pdftotext check: every case is refused before a PDF exists, so Imprime never reaches
// the text extraction.
TEST_F(FormRelPacientes, BadBoundsStopThePrintWithTheirMessage) {
  struct Caso {
    std::vector<Controle> controles;
    const char* mensagem;
  };
  // The first four are stopped by the bounds themselves: a value that is not a number, or a range
  // with only one end filled in. The last has valid bounds, but no patient is numbered between
  // 9600 and 9700, so it is the empty result that stops it.
  const std::vector<Caso> casos = {
      {{{"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "95x"}, {"edNMATRICULA_ATE", "9509"}},
       "Informe somente números de matrícula!"},
      {{{"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9501"}}, "Informe o intervalo completo do filtro Matrícula!"},
      {{{"cbIDADE", "true"}, {"cmbIDADE_DE", "10"}}, "Informe o intervalo completo do filtro Pacientes com idade!"},
      {{{"cbLETRA", "true"}, {"cmbLETRA_ATE", "B"}},
       "Informe o intervalo completo do filtro Pacientes com nome da letra!"},
      {{{"cbNMATRICULA", "true"}, {"edNMATRICULA_DE", "9600"}, {"edNMATRICULA_ATE", "9700"}}, "Nada a imprimir"},
  };
  for (const Caso& k : casos) {
    Abre();
    for (const Controle& ctl : k.controles)
      std::string(ctl.valor) == "true" ? Marca(ctl.nome) : Escolhe(ctl.nome, ctl.valor);
    EXPECT_EQ(Imprime(), "") << k.mensagem;
    // Imprime also returns an empty text when its wait runs out, so the message is what proves
    // that the print was refused for the expected reason.
    ASSERT_TRUE(c_->WaitFor([&] { return Ultima() == k.mensagem; })) << Ultima();
    Fecha();
  }
}

// Clicks through the questions by hand, because Imprime would answer Yes to both and never reach
// the No.
TEST_F(FormRelPacientes, AllPatientsAsksBothQuestionsAndNoEndsIt) {
  Abre();
  // Checked first so that the next step can show cbTODOS clearing it as well as disabling it.
  Marca("cbNMATRICULA");
  Marca("cbTODOS");
  EXPECT_EQ(c_->Prop("cbNMATRICULA", "checked"), false);
  EXPECT_EQ(c_->Prop("cbNMATRICULA", "disabled"), true);
  EXPECT_EQ(c_->Prop("cmbSEXO", "disabled"), true);
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSim"); }));
  c_->Click("btnSim");
  // Counting the questions tells the second from the first; waiting for a button alone could catch
  // the dialog that was just answered.
  ASSERT_TRUE(c_->WaitFor([&] { return test::Mensagens(*c_, "MessageDlg").size() == 2; }));
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnNão"); }));
  c_->Click("btnNão");
  ASSERT_TRUE(c_->WaitIdle());
  const Lista perguntas = test::Mensagens(*c_, "MessageDlg");
  ASSERT_EQ(perguntas.size(), 2u);
  EXPECT_NE(perguntas[0].find("TODOS os pacientes cadastrados"), std::string::npos) << perguntas[0];
  EXPECT_NE(perguntas[1].find("Você não escolheu nenhum filtro importante!"), std::string::npos) << perguntas[1];
  // After the No there must be no PDF on show.
  EXPECT_FALSE(c_->Has("btnSair"));
  Marca("cbTODOS", false);
  // Passes for false and for a property that is not set, as an enabled control need not carry the
  // value.
  EXPECT_NE(c_->Prop("cbNMATRICULA", "disabled"), true);
  Fecha();
}

// Model 3 pairs by phonetic key alone: ELIAS, ELIZA and FABIO all have 'ELIAS'. Model 4 also wants
// the same birth date, which drops FABIO, born in 1991. GIL, HUGO, IARA and JOAO share the date
// 03/03/1990 and have empty, blank or null keys, so they would show up in both lists if such keys
// were paired.
TEST_F(FormRelPacientes, DuplicateModelsPairTheSameKeyAndNeverABlankOne) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    // Index into ModelosRelPacientes(), counted from 0.
    int modelo;
    Lista pacientes;
  };
  for (const Caso& k : {Caso{3, {"ELIAS EVANGELISTA", "ELIZA EVANJELISTA", "FABIO ELIAS"}},
                        Caso{4, {"ELIAS EVANGELISTA", "ELIZA EVANJELISTA"}}}) {
    Abre();
    Escolhe("cmbSEXO", "F");  // kept, but the duplicates take no filter
    Escolhe("cmbMODELO", ModelosRelPacientes()[k.modelo].texto);
    // Choosing a duplicates model sets these by itself: all patients, no advanced filter, and
    // order by registration number.
    EXPECT_EQ(c_->Prop("cbTODOS", "checked"), true);
    EXPECT_EQ(c_->Prop("cbFILTRO_AVANCADO", "disabled"), true);
    EXPECT_EQ(c_->Text("cmbORDEM"), "Matrícula do Paciente");
    const std::string texto = Imprime();
    EXPECT_EQ(Listados(texto), k.pacientes) << k.modelo << "\n" << texto;
    for (const char* parte : {"Relação de Pacientes Duplicados", "Página 1 de 1", "Total:", "Emitido em"})
      EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    // The sex chosen above leaves no trace: there is no filter line, and ELIAS and FABIO, both
    // male, are among the expected patients.
    EXPECT_EQ(texto.find("Filtro"), std::string::npos);
    Fecha();
  }
}

TEST_F(FormRelPacientes, NeighbourhoodModelGroupsAndAddressModelShowsThePhone) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre();
  Escolhe("cmbMODELO", ModelosRelPacientes()[2].texto);
  EXPECT_EQ(c_->Text("cmbORDEM"), "Endereço do Paciente");
  // This model brings its own order, and the user cannot change it.
  EXPECT_EQ(c_->Prop("cmbORDEM", "disabled"), true);
  Marca("cbNMATRICULA");
  Escolhe("edNMATRICULA_DE", "9501");
  Escolhe("edNMATRICULA_ATE", "9504");
  std::string texto = Espacos(Imprime());
  // CENTRO before VILA NOVA, each with its patients.
  const size_t centro = texto.find("95001 CENTRO"), vila = texto.find("95002 VILA NOVA");
  // Both headings must exist before positions are compared, since npos is the largest size_t and
  // would turn the comparisons below into nonsense.
  ASSERT_NE(centro, std::string::npos) << texto;
  ASSERT_NE(vila, std::string::npos) << texto;
  EXPECT_LT(centro, texto.find("ANA AMARAL"));
  // ANA and CARLA live in 95001 and BRUNO in 95002, so CARLA has to come before the second heading
  // although her number is higher than BRUNO's.
  EXPECT_LT(texto.find("CARLA CUNHA"), vila);
  EXPECT_LT(vila, texto.find("BRUNO BARROS"));
  EXPECT_NE(texto.find("Relação de Pacientes Agrupada por Bairro"), std::string::npos);
  EXPECT_NE(texto.find("RUA A, 10"), std::string::npos) << texto;
  Fecha();

  // The address model, on a new form. Only ANA has a phone in the fixture, so the range is
  // narrowed to her number.
  Abre();
  Escolhe("cmbMODELO", ModelosRelPacientes()[1].texto);
  Marca("cbNMATRICULA");
  Escolhe("edNMATRICULA_DE", "9501");
  Escolhe("edNMATRICULA_ATE", "9501");
  texto = Imprime();
  EXPECT_NE(texto.find("1133334444"), std::string::npos) << texto;
  EXPECT_NE(texto.find("CENTRO"), std::string::npos) << texto;
  Fecha();
}

// CARLA (29/02/2008), ANA (16/06/2007), BRUNO (15/06/2007), DANIEL (1960). CARLA and ANA are both
// 17 on the session's day and neither name nor number would put CARLA first, so the sorting has to
// follow the birth date and not the whole years.
TEST_F(FormRelPacientes, OrderByAgeListsTheYoungestFirst) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre();
  Escolhe("cmbORDEM", "Idade do Paciente");
  Marca("cbNMATRICULA");
  Escolhe("edNMATRICULA_DE", "9501");
  Escolhe("edNMATRICULA_ATE", "9504");
  const std::string texto = Imprime();
  const size_t carla = texto.find("CARLA"), ana = texto.find("ANA AMARAL"), bruno = texto.find("BRUNO"),
               daniel = texto.find("DANIEL");
  EXPECT_LT(carla, ana);
  EXPECT_LT(ana, bruno);
  EXPECT_LT(bruno, daniel);
  Fecha();
}

// --- Advanced filter ---

TEST(CondicaoAvancada, LineTextsAndValues) {
  // One line of the advanced filter as the user enters it, and the SQL it must become. No session
  // or database is involved.
  struct Caso {
    bool primeira;
    const char* conjuncao;
    const char* campo;
    const char* operador;
    const char* valor;
    const char* linha;  // "" when refused
  };
  // The bracketed letter decides how the value is written. Text is quoted and inner quotes are
  // doubled, so D'AV becomes 'D''AV'. Numbers lose outer blanks and must be whole. Dates turn from
  // day/month to month/day, and 31/02 is refused. In 1.234,567 the point groups thousands and the
  // comma is the decimal mark, giving 1234.57 after rounding to two places. "Em branco" ignores
  // the value, and null is written without quotes.
  const Caso casos[] = {
      {true, "E", "[C]-NOME", "=", "ANA", "  (P.NOME = 'ANA')"},
      {false, "E", "[C]-NOME", "Começando com", "AN", " AND (P.NOME STARTING WITH  'AN')"},
      {false, "OU", "[C]-NOME", "Contendo", "D'AV", " OR (P.NOME CONTAINING  'D''AV')"},
      {false, "E", "[C]-MAE", "Em branco", "qualquer", " AND (P.MAE IS NULL )"},
      {false, "E", "[C]-MAE", "<>", "null", " AND (P.MAE <> NULL)"},
      {false, "E", "[N]-NMATRICULA", ">=", " 9501 ", " AND (P.NMATRICULA >= 9501)"},
      {false, "E", "[N]-NMATRICULA", ">=", "95.1", ""},
      {false, "E", "[D]-DATANASCIMENTO", "<", "16/06/2007", " AND (P.DATANASCIMENTO < '06/16/2007')"},
      {false, "E", "[D]-DATANASCIMENTO", "<", "31/02/2007", ""},
      {false, "E", "[T]-DT_ALTEROU", "=", "01/02/2024", " AND (P.DT_ALTEROU = '02/01/2024')"},
      {false, "E", "[$]-VALOR", ">", "1.234,567", " AND (P.VALOR > 1234.57)"},
  };
  for (const Caso& k : casos) {
    std::string erro;
    const auto c = MontaCondicaoAvancada(k.primeira, k.conjuncao, k.campo, k.operador, k.valor, erro);
    EXPECT_EQ(c ? c->Texto() : "", k.linha) << k.campo << " " << k.valor;
    if (!c) {
      // A refused line must come with a message for the user.
      EXPECT_FALSE(erro.empty());
    }
  }
  std::string erro;
  EXPECT_FALSE(MontaCondicaoAvancada(false, "E", "[N]-NR_ORDEM", "=", "x", erro));
  EXPECT_EQ(erro, "Valor inválido para o campo!");
}

TEST(CondicaoAvancada, ColumnKindsByDatabaseType) {
  // The letter is the one shown in brackets before the column name, as in [C]-NOME; 0 stands for a
  // type that gets no letter.
  const std::pair<int, char> casos[] = {{7, 'C'}, {14, 'C'}, {37, 'C'}, {8, 'N'},  {27, '$'}, {12, 'D'},
                                        {35, 'T'}, {16, 0},  {10, 0},  {13, 0}, {261, 0}};
  for (const auto& [tipo, letra] : casos) EXPECT_EQ(TipoCampoAvancado(tipo), letra) << tipo;
}

TEST_F(FormRelPacientes, AdvancedFilterLinesFindAQuotedNameAndSurviveDeletingTheFirst) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre();
  // Checking the box opens the filter form by itself, hence the wait for its list.
  Marca("cbFILTRO_AVANCADO");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("lbFiltros"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // The offered columns: kinds from the metadata, by name; BLOB columns left out.
  Lista campos;
  for (const auto& i : c_->Prop("cbCampo", "items")) campos.push_back(i.is_string() ? i.get<std::string>() : "");
  EXPECT_NE(std::find(campos.begin(), campos.end(), "[C]-NOME"), campos.end());
  EXPECT_NE(std::find(campos.begin(), campos.end(), "[N]-NMATRICULA"), campos.end());
  EXPECT_NE(std::find(campos.begin(), campos.end(), "[D]-DATANASCIMENTO"), campos.end());
  // Compares from the fifth character on, past a prefix such as "[C]-", so columns of different
  // kinds are sorted together by name.
  EXPECT_TRUE(std::is_sorted(campos.begin(), campos.end(), [](const std::string& a, const std::string& b) {
    return a.substr(4) < b.substr(4);
  }));
  // "Contendo" on a number column is refused.
  Escolhe("cbCampo", "[N]-NMATRICULA");
  Escolhe("cbOperador", "Contendo");
  EXPECT_EQ(Ultima(), "Operador inválido para o tipo de campo !!!");
  // The refused operator is not kept: the combo goes back to "=".
  EXPECT_EQ(c_->Text("cbOperador"), "=");
  // An unreadable date adds no line.
  Escolhe("cbCampo", "[D]-DATANASCIMENTO");
  Escolhe("edValor", "99/99/2000");
  c_->Click("btnAdicionar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Prop("lbFiltros", "rows").size(), 0u);
  // Two lines: the first number column, then a name with a quote.
  Escolhe("cbCampo", "[N]-NMATRICULA");
  Escolhe("cbOperador", ">=");
  Escolhe("edValor", "9501");
  c_->Click("btnAdicionar");
  ASSERT_TRUE(c_->WaitIdle());
  Escolhe("cbCampo", "[C]-NOME");
  Escolhe("cbOperador", "=");
  Escolhe("edValor", "KATIA D'AVILA");
  c_->Click("btnAdicionar");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Prop("lbFiltros", "rows").size() == 2u; }));
  c_->Click("btnConfirmar");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("lbFiltros"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // The first line has two blanks where the others have their conjunction, and the quote in the
  // name is doubled for SQL.
  EXPECT_EQ(c_->Text("lbFiltro_Avancado"), "  (P.NMATRICULA >= 9501) AND (P.NOME = 'KATIA D''AVILA')");
  EXPECT_EQ(Listados(Imprime()), Lista{"KATIA D'AVILA"});

  // Deleting the first line: the name alone still runs, with other conditions in their own group.
  Marca("cbFILTRO_AVANCADO", false);
  // Unchecking takes the condition off the patient form, but the lines themselves stay in the
  // filter form, as the next opening shows.
  EXPECT_EQ(c_->Text("lbFiltro_Avancado"), "[...]");
  Marca("cbFILTRO_AVANCADO");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("lbFiltros"); }));
  ASSERT_TRUE(c_->WaitIdle());
  ASSERT_EQ(c_->Prop("lbFiltros", "rows").size(), 2u) << "the lines stay for the session";
  // The key goes straight to the handler inside the session. The dataset is first moved to the
  // line to delete, because the handler works on the current record.
  c_->Run([] {
    TfrmFiltro_Avancado& f = frmFiltro_Avancado();
    f.cdsFiltros.First();
    f.lbFiltrosKeyDown(web::kKeyDelete);
  });
  // The client sees the list once the push after the key arrives.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Prop("lbFiltros", "rows").size() == 1u; }))
      << c_->Prop("lbFiltros", "rows").dump();
  c_->Click("btnConfirmar");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("lbFiltros"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // The remaining line keeps the " AND " it got as the second one. The print below shows that the
  // query still runs with a condition that starts this way, also beside the filter by sex.
  EXPECT_EQ(c_->Text("lbFiltro_Avancado"), " AND (P.NOME = 'KATIA D''AVILA')");
  Escolhe("cmbSEXO", "F");
  const std::string texto = Imprime();
  EXPECT_EQ(Listados(texto), Lista{"KATIA D'AVILA"}) << texto;
  EXPECT_NE(Espacos(texto).find("Filtro: Pacientes do Sexo Feminino"), std::string::npos) << texto;
  Fecha();
}

// The layouts stored here stay in the suite's shared database as defaults of their models. Tests
// that expect the built-in titles therefore have to run earlier, which the declaration order gives
// by default.
TEST_F(FormRelPacientes, AStoredDefaultReplacesEachBuiltInDesignAndLayoutOpensTheManager) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    int modelo;
    const char* titulo;
  };
  const Caso casos[] = {{0, "Relação de Pacientes"}, {1, "Relação de Pacientes"},
                        {2, "Relação de Pacientes Agrupada por Bairro"}, {3, "Relação de Pacientes Duplicados"}};
  for (const Caso& k : casos) {
    const TModeloRelPacientes& m = ModelosRelPacientes()[k.modelo];
    // A copy of the built-in design, in which only the title is changed. The new title contains
    // the model's key, so finding it in the PDF proves that the stored layout of this very model
    // was used.
    std::string desenho(LayoutPacientes(m.desenho));
    const std::string novo = std::string("Alterado ") + m.chave;
    // The title must occur in the design: with npos as its position, replace throws
    // std::out_of_range and the test ends there.
    desenho.replace(desenho.find(k.titulo), std::string(k.titulo).size(), novo);
    {
      auto att = main_->Open();
      auto tx = att->Start();
      // ORIGEM ties the layout to the model's key and FLG_PADRAO 'S' marks it as the default. The
      // design is passed as a parameter, so its quotes need no escaping.
      att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, 'Alterado', ?, "
                        "'S', ?)",
                   {std::string(m.chave) + "_1", std::string(m.chave), desenho});
      tx->Commit();
    }
    Abre();
    Escolhe("cmbMODELO", m.texto);
    // Duplicates models take no filter; the others get a range that covers all twelve fixture
    // patients.
    if (!m.duplicados) {
      Marca("cbNMATRICULA");
      Escolhe("edNMATRICULA_DE", "9501");
      Escolhe("edNMATRICULA_ATE", "9512");
    }
    const std::string texto = Imprime();
    EXPECT_NE(texto.find(novo), std::string::npos) << novo << "\n" << texto;

    // "Layout": the manager of the model's key, with cdsRel open in layout mode meanwhile.
    c_->Click("btnLayout");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnPadrao"); }));
    ASSERT_TRUE(c_->WaitIdle());
    // Starts at a value the check below rejects, so a form that is not found fails the test
    // instead of passing unnoticed.
    int tag = -1;
    bool aberto = false;
    std::string origem;
    // Forms and datasets belong to the session, so they are read inside Run and only plain copies
    // are compared outside.
    c_->Run([&] {
      auto* f = dynamic_cast<TfrmRel_Pacientes*>(web::Session::Current().FindForm("frmRel_Pacientes"));
      if (f) tag = f->cdsRel.Tag, aberto = f->cdsRel.Active();
      if (dm().cdsRelatorio.Active() && !dm().cdsRelatorio.IsEmpty())
        origem = dm().cdsRelatorio.FieldByName("ORIGEM").AsString();
    });
    EXPECT_EQ(tag, 1);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(origem, m.chave);
    // This btnSair is the layout manager's; the one of the preview was already gone when Imprime
    // returned. The manager has to close before Fecha can reach the patient form.
    c_->Click("btnSair");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnPadrao"); }));
    ASSERT_TRUE(c_->WaitIdle());
    Fecha();
  }
}

}  // namespace
}  // namespace orv
