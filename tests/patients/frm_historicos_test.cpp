// The patient histories over the session protocol on a real database: addresses of a patient and of a
// household, visits with the missed ones marked, drugs with their next date, appointments and referrals
// with the user's choices kept, and the two printouts read back from their PDFs.
#include <gtest/gtest.h>

#include <filesystem>

#include "patients/f_paciente_historico_agendamento.h"
#include "patients/f_paciente_historico_endereco.h"
#include "patients/f_paciente_historico_fichas.h"
#include "patients/f_paciente_historico_produtos.h"
#include "patients/f_pesquisa_paciente.h"
#include "patients/u_historico_paciente.h"
#include "patients/u_relatorios_pacientes.h"
#include "platform/web/session.h"
#include "shell/u_fonetica.h"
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

// Patient 9410 has the visits, drugs, appointments and referrals and three address changes on one date;
// 9411 never changed address and has nothing else; both live in household 02-0034-05-0006 with 9412.
const char* const kFixtureFrmHistoricosTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (9401, 'UBS CENTRAL')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (9402, 'POLICLINICA NORTE')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M941', 'DR JOAO CARDOSO')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO) VALUES ('941', 'CLINICA GERAL')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('94001', 'JARDIM')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, DATAMATRICULA, ENDERECO, NUMERO, SEGMENTO, AREA, "
    "MICROAREA, FAMILIA) VALUES (9410, 'PEDRO HISTORICO', '1980-02-03', '2010-01-01', 'RUA NOVA', '5', '02', "
    "'0034', '05', '0006')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATAMATRICULA, ENDERECO, NUMERO, CD_BAIRRO) VALUES (9411, "
    "'LUCIA SEM MUDANCA', '2015-07-08', 'RUA VELHA', '9', '94001')",
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) VALUES "
    "('02', '0034', '05', '0006', 'RUA DA FAMILIA', '12')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, "
    "DATA_ALTERACAO, HORA_ALTERACAO) VALUES (94001, 9410, '02', '0034', '05', '0006', 'RUA UM', '2024-05-02', "
    "'08:10:00')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, "
    "DATA_ALTERACAO, HORA_ALTERACAO) VALUES (94002, 9410, '02', '0034', '05', '0006', 'RUA DOIS', '2024-05-02', "
    "'17:45:00')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, "
    "DATA_ALTERACAO, HORA_ALTERACAO) VALUES (94003, 9410, '02', '0034', '05', '0006', 'RUA TRES', '2024-05-02', "
    "'12:00:00')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, "
    "DATA_ALTERACAO, HORA_ALTERACAO) VALUES (94004, 9412, '02', '0034', '05', '0006', 'RUA QUATRO', '2023-01-01', "
    "'09:00:00')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9412, 'RAUL DA FAMILIA')",
    // Visits: a missed sheet, an attended one, a SADT request and a production row without sheet.
    "INSERT INTO FICHAATENDIMENTO_MOTIVO_FALTA (CD_MOTIVO_FALTA, DE_MOTIVO_FALTA) VALUES (941, 'NAO COMPARECEU')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC, CD_MEDICO, CD_MOTIVO_FALTA) "
    "VALUES (9401, 1, 9410, '2024-03-10', '941', 'M941', 941)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC, CD_MEDICO) "
    "VALUES (9401, 2, 9410, '2024-03-08', '941', 'M941')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC, CD_MEDICO) "
    "VALUES (9402, 3, 9410, '2024-03-06', '941', 'M941')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NMATRICULA, DATA, CD_ESPEC, CD_MEDICO) "
    "VALUES (9402, 4, 9410, '2024-03-04', '941', 'M941')",
    // Drugs handed out on 01/03/2024, one product each so that the order is known.
    "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, DATAS, HORAS, NMATRICULA) VALUES "
    "(9401, '2024', '1', '2024-03-01', '10:00:00', 9410)",
};

// One drug handed out, used both to insert the rows and to check the grid. The fields are pasted
// into SQL as text, so the names may not contain quotes.
struct Droga {
  const char* cadpro;
  const char* nome;
  const char* quan2;
  // Pasted unquoted, so "NULL" becomes a real SQL NULL and "0.5" a number.
  const char* dose;
  // Expected next date, counted from 01/03/2024 by the whole days the quantity lasts: 30 at 2 a
  // day is 15 days, hence 16/03; 3 at 4 a day is less than one day, hence the same date.
  const char* proxima;
};
// Ordered by name, as the history lists them on one date and time.
const Droga kDrogas[] = {
    {"P9401", "A 30 A 2 POR DIA", "30", "2", "16/03/2024"},   {"P9402", "B 10 A 3 POR DIA", "10", "3", "04/03/2024"},
    {"P9403", "C 10 A MEIO POR DIA", "10", "0.5", "21/03/2024"}, {"P9404", "D 3 A 4 POR DIA", "3", "4", "01/03/2024"},
    {"P9405", "E DOSE ZERO", "5", "0", "???"},                 {"P9406", "F SEM DOSE", "5", "NULL", "???"},
    {"P9407", "G DOSE NEGATIVA", "5", "-1", "???"},
};

// The databases are shared by the suite, while a session lasts one test or less: NovaSessao can
// replace it midway, which shows what was really stored and what lived only in the session.
class FormHistoricos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    for (const char* sql : kFixtureFrmHistoricosTest) att->Execute(*tx, sql);
    int item = 0;
    for (const Droga& d : kDrogas) {
      // The counter gives item numbers 1 to 7 and, from them, lots L1 to L7; the print test looks
      // for L7.
      const std::string n = std::to_string(++item);
      att->Execute(*tx, std::string("INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES ('") + d.cadpro + "', '" +
                            d.nome + "', 'CP')");
      // Quantity and dose go in without quotes, the other values with them.
      att->Execute(*tx, "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, DOSE_DIARIA, LOTE) VALUES "
                        "(9401, '2024', '1', " +
                            n + ", '" + d.cadpro + "', " + d.quan2 + ", " + d.dose + ", 'L" + n + "')");
    }
    // Appointments: today, yesterday, and one each day of the week of 03/03/2024 (a Sunday).
    att->Execute(*tx, "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO) "
                      "VALUES (94001, 9401, 9410, CURRENT_DATE, '08:00', '941', 'M941')");
    // Dated relative to the current day, so it is yesterday's whenever the suite runs and can test
    // the future-only filter from just outside its limit.
    att->Execute(*tx, "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO) "
                      "VALUES (94002, 9401, 9410, CURRENT_DATE - 1, '08:00', '941', 'M941')");
    // Gives codes 94010 to 94016 on 03/03 to 09/03/2024, one for each weekday. With the two above,
    // the patient has nine appointments.
    for (int i = 0; i < 7; ++i)
      att->Execute(*tx, "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA) VALUES (" +
                            std::to_string(94010 + i) + ", 9401, 9410, DATE '2024-03-03' + " + std::to_string(i) +
                            ", '09:00')");
    // A referral with two procedures, dated long ago.
    att->Execute(*tx, "INSERT INTO TIPOENCA (CD_ENCAM, DESCRICAO, FLG_TIPO) VALUES (941, 'ORTOPEDIA', 'E')");
    att->Execute(*tx, "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO) VALUES (94001, 'RAIO X JOELHO')");
    att->Execute(*tx, "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO) VALUES (94002, 'CONSULTA ORTOPEDICA')");
    // The 2020 date lies far outside the future-only filter, so the referral staying in its grid
    // shows that the filter leaves referrals alone.
    att->Execute(*tx, "INSERT INTO ENCAMINHAMENTO (ID_GUIA_ENCA, DT_GUIA_ENCA, NMATRICULA, CD_ENCAM, CD_UNIDADE) "
                      "VALUES (94001, '2020-06-01', 9410, 941, 9401)");
    // Two procedures on one guide; the grid is expected to give each its own row, in item order.
    att->Execute(*tx, "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (94001, 1, 94001)");
    att->Execute(*tx, "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (94001, 2, 94002)");
    // Everything is committed in one go, before the first session connects.
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override { NovaSessao(); }
  // Starts a fresh session on the same databases. Tests call it again midway to check that a
  // choice survives the end of a session.
  void NovaSessao() {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    // The new client is built before the assignment destroys the old one, so for a moment both
    // exist.
    c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    // The host form belongs to the session just made, so the pointer is fetched anew each time;
    // the one from the earlier session is no longer valid.
    c_->Run([&] { form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm()); });
  }
  // Shows a form through the host's button; `abre` runs on the session's worker.
  void Abre(std::function<void()> abre, const std::string& espera) {
    // Only stores the action; the button click below runs it. The text "fechado" is returned after
    // abre comes back, that is, once the modal form has closed, and Fecha waits for it. The inner
    // lambda copies abre because it is kept after this call returns.
    c_->Run([&] {
      form_->Acao = [abre] {
        abre();
        return std::string("fechado");
      };
    });
    c_->Click("btnAcao");
    // Each caller names a control of the form it opens. This assertion leaves only the helper, so
    // the test goes on to its own checks.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(espera); })) << espera;
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Closes the form with its own button and waits until the host's action has finished, so
  // anything done on close is complete when this returns.
  void Fecha(const std::string& botao) {
    c_->Click(botao);
    ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "fechado"; }));
    // The label is blanked for the next round; otherwise the old "fechado" would satisfy the next
    // Fecha before its form had closed.
    c_->Run([&] { form_->lblResultado->SetCaption(""); });
  }
  // Reads the caption inside Run, as the form belongs to the session, and returns a copy.
  std::string Resultado() {
    std::string r;
    c_->Run([&] { r = form_->lblResultado->Caption(); });
    return r;
  }
  // The latest message, or an empty text when none was shown, so a comparison fails instead of
  // reading past the end.
  std::string Ultima() {
    auto m = test::Mensagens(*c_);
    return m.empty() ? "" : m.back();
  }
  // Column `coluna` (visible ones, from 0) of the grid's rows as sent.
  Lista Coluna(const std::string& grade, size_t coluna) {
    Lista r;
    for (const auto& linha : c_->Prop(grade, "rows")) {
      const auto& v = linha["c"][coluna];
      // A cell is sent either as plain text or, when it carries more than text such as a colour,
      // as an object with the text under "v". Both are reduced to the text.
      r.push_back(v.is_object() ? v.value("v", "") : v.get<std::string>());
    }
    return r;
  }
  Lista Titulos(const std::string& grade) {
    Lista r;
    for (const auto& col : c_->Prop(grade, "cols")) r.push_back(col.value("title", col.value("t", "")));
    return r;
  }
  std::filesystem::path UltimoPdf() {
    std::filesystem::path pdf;
    // Starts from the earliest possible time so that any PDF beats it. With >=, equal times go to
    // the file visited later; with no PDF the path stays empty.
    auto t = std::filesystem::file_time_type::min();
    for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
      if (e.path().extension() == ".pdf" && e.last_write_time() >= t) pdf = e.path(), t = e.last_write_time();
    return pdf;
  }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  // Borrowed from the current session, which owns the form; NovaSessao sets it again.
  TfrmTesteBusca* form_ = nullptr;
};
test::TestDatabase* FormHistoricos::main_ = nullptr;
test::TestDatabase* FormHistoricos::log_ = nullptr;

TEST(ProximaLiberacao, WholeDaysTheQuantityLastsOrUnknown) {
  struct Caso {
    const char* quan2;
    const char* dose;
    const char* esperado;
  };
  const Date datas = Date::FromYMD(2024, 3, 1);
  for (const Caso& k : {Caso{"30", "2", "16/03/2024"}, Caso{"10", "3", "04/03/2024"}, Caso{"10", "0.5", "21/03/2024"},
                        Caso{"3", "4", "01/03/2024"}, Caso{"10", "0", "???"}, Caso{"10", "0.00", "???"},
                        Caso{"10", "", "???"}, Caso{"10", "-2", "???"}, Caso{"", "2", "???"},
                        Caso{"1", "0.3", "04/03/2024"}})
    EXPECT_EQ(ProximaLiberacao(datas, Decimal::Parse(k.quan2), Decimal::Parse(k.dose)), k.esperado)
        << k.quan2 << " / " << k.dose;
  // Without a starting date there is nothing to count from, even with a valid quantity and dose.
  EXPECT_EQ(ProximaLiberacao(std::nullopt, Decimal::Parse("1"), Decimal::Parse("1")), "???");
}

TEST(DiaSemana, TheSevenAbbreviationsOfAKnownWeek) {
  const Lista esperados = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"};
  // 03/03/2024 is a Sunday, so the offset from it is also the index in the list: 0 is DOM and 6,
  // the 9th, is SAB.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(DiaSemana(Date::FromYMD(2024, 3, 3).AddDays(i)), esperados[i]) << i;
}

TEST_F(FormHistoricos, AddressHistoryOfAPatientThenOfHisFamily) {
  Abre([] {
    auto& f = frmPaciente_Historico_Endereco();
    // A patient number other than zero selects the patient's own history.
    f.vNmatricula = 9410;
    f.ShowModal();
  }, "grdHistorico");
  EXPECT_EQ(c_->Prop("frmPaciente_Historico_Endereco", "caption"), " .: Histórico de Endereços do Paciente");
  // Three changes of one date by time, newest first; no patient column.
  EXPECT_EQ(Coluna("grdHistorico", 1), (Lista{"17:45:00", "12:00:00", "08:10:00"}));
  // The rows were inserted as UM, DOIS, TRES with times 08:10, 17:45 and 12:00, so neither
  // insertion nor key order could pass. The street and number are joined by a comma, which stays
  // when the number is missing, as here.
  EXPECT_EQ(Coluna("grdHistorico", 3), (Lista{"RUA DOIS, ", "RUA TRES, ", "RUA UM, "}));
  // This cell carries its own background, which is why it arrives as an object.
  EXPECT_EQ(c_->Prop("grdHistorico", "rows")[0]["c"][2]["bg"], "#f0f0f0");  // "Família na Data"
  EXPECT_EQ(c_->Prop("pnFamilia", "hidden"), true);
  EXPECT_EQ(c_->Text("dbNome"), "PEDRO HISTORICO");
  // The four family fields of the patient's register entry, joined by hyphens.
  EXPECT_EQ(c_->Text("dbSetorAtual"), "02-0034-05-0006");
  Fecha("btnOK");

  // The household right after, in the same session.
  Abre([] {
    auto& f = frmPaciente_Historico_Endereco();
    // Zero switches the form to the household, which the four keys then identify.
    f.vNmatricula = 0;
    f.vSegmento = "02", f.vArea = "0034", f.vMicroArea = "05", f.vFamilia = "0006";
    f.ShowModal();
  }, "grdHistorico");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Prop("frmPaciente_Historico_Endereco", "caption"), " .: Histórico de Endereços da Família");
  // In this mode column 2 is the patient's name. PEDRO's three changes are from 2024 and come
  // before RAUL's from 2023. RAUL's register entry has no family; he is listed through his history
  // row.
  EXPECT_EQ(Coluna("grdHistorico", 2), (Lista{"PEDRO HISTORICO", "PEDRO HISTORICO", "PEDRO HISTORICO", "RAUL DA FAMILIA"}));
  EXPECT_EQ(c_->Text("dbEnderecoFamilia"), "RUA DA FAMILIA, 12");
  // A visible panel may have the property unsent, which reads as null, or sent as false; both
  // count.
  EXPECT_TRUE(c_->Prop("pnFamilia", "hidden").is_null() || c_->Prop("pnFamilia", "hidden") == false);
  Fecha("btnOK");

  // A patient who never moved: one row, dated by his registration.
  Abre([] {
    auto& f = frmPaciente_Historico_Endereco();
    // This patient has no row in PSF_HISTORICO.
    f.vNmatricula = 9411;
    f.ShowModal();
  }, "grdHistorico");
  EXPECT_EQ(c_->Prop("grdHistorico", "rows").size(), 1u);
  // The date is DATAMATRICULA, 2015-07-08, since there is no change to take one from.
  EXPECT_EQ(c_->Text("dbDesdeAtual"), "08/07/2015");
  EXPECT_EQ(c_->Text("dbEnderecoAtual"), "RUA VELHA, 9");
  Fecha("btnOK");
}

TEST_F(FormHistoricos, VisitHistoryMarksTheMissedVisitsAndPrints) {
  Abre([] {
    // The caller hands over both number and name before showing the form, as the test does here.
    auto& f = frmPaciente_Historico_Fichas();
    f.edPaciente->SetText("9410");
    f.edNome->SetText("PEDRO HISTORICO");
    f.ShowModal();
  }, "grdHistorico");
  EXPECT_EQ(c_->Prop("frmPaciente_Historico_Fichas", "caption"), ".: Histórico de Fichas por Paciente");
  // A patient given by the caller cannot be changed; the blank-patient test covers the open field.
  EXPECT_EQ(c_->Prop("edPaciente", "disabled"), true);
  const auto linhas = c_->Prop("grdHistorico", "rows");
  ASSERT_EQ(linhas.size(), 4u);
  // Four tables feed one list, newest first: the two sheets of 10/03 and 08/03 as FA, the SADT
  // request of 06/03 as SERV and the production row of 04/03 as PROD.
  EXPECT_EQ(Coluna("grdHistorico", 0), (Lista{"FA", "FA", "SERV", "PROD"}));
  // Only the sheet of 10/03 has a reason for absence, and that is what colours its row.
  EXPECT_EQ(linhas[0]["fg"], "#008080");  // the missed visit, teal on white
  EXPECT_EQ(linhas[0]["bg"], "#ffffff");
  // Other rows must carry no text colour at all, not merely a different one.
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(linhas[i].contains("fg")) << i;

  // Skipped only here, so the grid checks above still count on a machine without the tool.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  c_->Click("btnImprimir");
  // The viewer is waited for before the newest PDF is looked up; otherwise the file might not be
  // written yet.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSair"); }));
  const std::string texto = report::test::PdfText(UltimoPdf());
  for (const char* parte : {"Histórico de Atendimentos", "PEDRO HISTORICO", "10/03/2024", "08/03/2024", "06/03/2024",
                            "UBS CENTRAL", "POLICLINICA NORTE", "DR JOAO CARDOSO", "CLINICA GERAL", "Emitido em"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitIdle());
  bool lista_fechada = false;
  // The list is shared through the session's data module, so rows left in it could be picked up by
  // another form.
  c_->Run([&] { lista_fechada = !dm().cdsLista.Active(); });
  EXPECT_TRUE(lista_fechada) << "the list holder is cleared after the print";
  Fecha("btnCancelar");
}

TEST_F(FormHistoricos, AStoredDefaultLayoutPrintsItsTitleAndLayoutOpensTheManager) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  {
    std::string desenho(LayoutPacientes("historico_fichas.json"));
    // Only the title changes, so finding the new one in the PDF proves that the stored layout was
    // used. The length is in bytes, which covers the accented letter. A missing title would make
    // replace throw.
    desenho.replace(desenho.find("Histórico de Atendimentos"), std::string("Histórico de Atendimentos").size(),
                    "Atendimentos Alterados");
    auto att = main_->Open();
    auto tx = att->Start();
    // The origin ties the row to this printout, and the manager below must list it under the same
    // key. The layout is bound, so its quotes do not disturb the statement.
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) "
                      "VALUES ('LISFAPAC_1', 'Alterado', 'LISFAPAC', 'S', ?)",
                 {desenho});
    tx->Commit();
  }
  Abre([] {
    auto& f = frmPaciente_Historico_Fichas();
    f.edPaciente->SetText("9410");
    f.ShowModal();
  }, "grdHistorico");
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSair"); }));
  const std::string texto = report::test::PdfText(UltimoPdf());
  EXPECT_NE(texto.find("Atendimentos Alterados"), std::string::npos) << texto;
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitIdle());

  // "Layout": the manager of the key, with the rows in the list holder and layout mode on meanwhile.
  c_->Click("btnLayout");
  // btnPadrao is on the manager and tells it apart from the viewer, which also has a btnSair.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnPadrao"); }));
  ASSERT_TRUE(c_->WaitIdle());
  bool modo = false;
  // Minus one stands for a closed list, so it cannot be confused with an open list of no rows.
  int linhas = -1;
  std::string origem;
  // The three values are read in a single Run while the manager is still open, since layout mode
  // must be off again once it is left.
  c_->Run([&] {
    modo = frmPaciente_Historico_Fichas().Relatorio.ModoLayout;
    linhas = dm().cdsLista.Active() ? dm().cdsLista.RecordCount() : -1;
    if (dm().cdsRelatorio.Active() && !dm().cdsRelatorio.IsEmpty())
      origem = dm().cdsRelatorio.FieldByName("ORIGEM").AsString();
  });
  EXPECT_TRUE(modo);
  // The manager works on the patient's real rows, the same four visits the grid shows.
  EXPECT_EQ(linhas, 4);
  EXPECT_EQ(origem, "LISFAPAC");
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitIdle());
  // Leaving the manager must switch layout mode off, or a later print would still run in it.
  c_->Run([&] { modo = frmPaciente_Historico_Fichas().Relatorio.ModoLayout; });
  EXPECT_FALSE(modo);
  {
    auto att = main_->Open();
    auto tx = att->Start();
    // The suite shares the database, and the visit test expects the built-in title, so the row is
    // removed.
    att->Execute(*tx, "DELETE FROM RELATORIO WHERE NOME = 'LISFAPAC_1'");
    tx->Commit();
  }
  Fecha("btnCancelar");
}

TEST_F(FormHistoricos, DrugHistoryGivesTheNextDateAndPrints) {
  Abre([] {
    auto& f = frmPaciente_Historico_Produtos();
    f.edPaciente->SetText("9410");
    f.ShowModal();
  }, "grdHistorico");
  EXPECT_EQ(c_->Prop("frmPaciente_Historico_Produtos", "caption"),
            ".: Histórico dos Medicamentos Retirados por Paciente");
  Lista nomes, proximas;
  // The expected columns come from the same table that filled the database. This works because its
  // order, by name, is the order of the grid.
  for (const Droga& d : kDrogas) nomes.push_back(d.nome), proximas.push_back(d.proxima);
  EXPECT_EQ(Coluna("grdHistorico", 1), nomes);
  EXPECT_EQ(Coluna("grdHistorico", 6), proximas);

  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSair"); }));
  const std::string texto = report::test::PdfText(UltimoPdf());
  // The last drug and its lot L7 are among the texts, so a print cut short after the first rows
  // would fail.
  for (const char* parte : {"Histórico de Medicamentos Retirados", "PEDRO HISTORICO", "A 30 A 2 POR DIA", "P9401",
                            "G DOSE NEGATIVA", "UBS CENTRAL", "L7", "Emitido em"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitIdle());
  Fecha("btnCancelar");
}

TEST_F(FormHistoricos, BlankUnknownAndNonNumericPatientsAndAnEmptyHistory) {
  Abre([] {
    auto& f = frmPaciente_Historico_Produtos();
    f.edPaciente->SetText("");
    f.ShowModal();
  }, "grdHistorico");
  // With no patient given the field stays open; the property is then not sent at all, which reads
  // as null, not false.
  EXPECT_TRUE(c_->Prop("edPaciente", "disabled").is_null());
  c_->Click("btnPesquisa");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Ultima(), "Primeiro informe o Paciente!");
  // Not a whole number, or no such patient: unknown, then the patient search.
  for (const char* numero : {"12a", "99999"}) {
    c_->Change("edPaciente", numero);
    // The lookup runs when the field is left, not while its text changes.
    c_->Send(c_->Id("edPaciente"), "exit");
    // The search opens by itself after the message; edConteudo is one of its fields and shows that
    // it is there.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); })) << numero;
    EXPECT_EQ(Ultima(), "Paciente não encontrado!") << numero;
    // Closed from inside the session, without choosing anyone. It has to be gone before the next
    // round, whose wait for edConteudo would otherwise succeed at once.
    c_->Run([] { web::Session::Current().Single<TfrmPesq_Paciente>().Close(); });
    ASSERT_TRUE(c_->WaitIdle());
  }
  // A patient with no drugs: printing has nothing.
  c_->Change("edPaciente", "9411");
  c_->Send(c_->Id("edPaciente"), "exit");
  ASSERT_TRUE(c_->WaitIdle());
  // The same field recovers from the failed lookups: a valid number fills in the name again.
  EXPECT_EQ(c_->Text("edNome"), "LUCIA SEM MUDANCA");
  EXPECT_EQ(c_->Prop("grdHistorico", "rows").size(), 0u);
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitIdle());
  // An empty history stops at a message, so no viewer has to be closed before the form.
  EXPECT_EQ(Ultima(), "Não há dados para impressão!");
  Fecha("btnCancelar");
}

TEST_F(FormHistoricos, AppointmentsWithTheUsersChoicesKept) {
  // Opened three times, each in a different session, always in the same way, so any difference on
  // screen comes from the stored preferences.
  auto abre = [this] {
    Abre([] {
      auto& f = frmPaciente_Historico_Agendamento();
      f.edPaciente->SetText("9410");
      f.edNome->SetText("PEDRO HISTORICO");
      f.ShowModal();
    }, "grdConsulta");
  };
  abre();
  EXPECT_EQ(c_->Prop("frmPaciente_Historico_Agendamento", "caption"), ".: Histórico de Agendamentos do Paciente");
  // No stored preference: every appointment, newest first; the referral's two procedures.
  EXPECT_EQ(c_->Text("cbOrdem"), "Ordenado por Data decrescente");
  EXPECT_EQ(c_->Prop("cbFuturos", "checked"), false);
  // Taken once and used for all comparisons; the fixture dated its first two appointments from the
  // database's current day.
  const Date hoje = Date::Today();
  Lista datas = Coluna("grdConsulta", 1);
  // Today's, yesterday's and the seven of the March week.
  ASSERT_EQ(datas.size(), 9u);
  EXPECT_EQ(datas[0], hoje.FormatBR());
  EXPECT_EQ(datas[1], hoje.AddDays(-1).FormatBR());
  // The week of 03/03/2024, newest first.
  const Lista dias = Coluna("grdConsulta", 0);
  // The first two rows are left out because their weekday depends on the day the test runs.
  EXPECT_EQ(Lista(dias.begin() + 2, dias.end()), (Lista{"SAB", "SEX", "QUI", "QUA", "TER", "SEG", "DOM"}));
  EXPECT_EQ(Coluna("grdEncaminhamento", 6), (Lista{"RAIO X JOELHO", "CONSULTA ORTOPEDICA"}));
  EXPECT_EQ(Coluna("grdConsulta", 3)[0], "Sim");

  // Future-only and ascending: today's appointment, not yesterday's; referrals regardless.
  c_->Change("cbFuturos", "true");
  c_->Change("cbOrdem", "Ordenado por Data crescente");
  // The choices take effect with the search; the grid is checked only after it.
  c_->Click("btnPesquisar");
  ASSERT_TRUE(c_->WaitIdle());
  // Today counts as future. Yesterday's and the whole March week drop out, leaving one row of the
  // nine.
  EXPECT_EQ(Coluna("grdConsulta", 1), (Lista{hoje.FormatBR()}));
  // The 2020 referral stays even though it is older than every appointment filtered out.
  EXPECT_EQ(Coluna("grdEncaminhamento", 6), (Lista{"RAIO X JOELHO", "CONSULTA ORTOPEDICA"}));
  // Closing is what stores the choices, and Fecha waits for it to finish, so the next session
  // finds them.
  Fecha("btnCancelar");

  // Saved on close and read back in a new session of the user.
  NovaSessao();
  abre();
  EXPECT_EQ(c_->Prop("cbFuturos", "checked"), true);
  EXPECT_EQ(c_->Text("cbOrdem"), "Ordenado por Data crescente");
  // No search was clicked this time: the stored filter already applies when the form opens.
  EXPECT_EQ(Coluna("grdConsulta", 1), (Lista{hoje.FormatBR()}));
  Fecha("btnCancelar");

  // A stored order that is neither 0 nor 1 counts as the default.
  {
    auto att = main_->Open();
    auto tx = att->Start();
    // Changes the row the form stored on closing; without one the UPDATE would change nothing. A
    // text that is no number stands for any unusable value.
    att->Execute(*tx, "UPDATE USUARIO_PREFERENCIA SET VALOR = 'X' WHERE TELA = 'PACIENTE_AGENDA' AND OPCAO = 'ORDEM'");
    // Committed before the new session starts, as that is when the form will read it.
    tx->Commit();
  }
  NovaSessao();
  abre();
  // The ascending choice stored before is lost to the bad value and the descending default
  // returns, without an error.
  EXPECT_EQ(c_->Text("cbOrdem"), "Ordenado por Data decrescente");
  Fecha("btnCancelar");
}

// Works under whatever preferences the shared database holds by now, so it checks only messages
// and never the order or the filter.
TEST_F(FormHistoricos, AppointmentsOfABlankPatient) {
  Abre([] {
    auto& f = frmPaciente_Historico_Agendamento();
    f.edPaciente->SetText("");
    f.ShowModal();
  }, "grdConsulta");
  c_->Click("btnPesquisar");
  ASSERT_TRUE(c_->WaitIdle());
  // The search button refuses a blank patient before any lookup is tried.
  EXPECT_EQ(Ultima(), "Primeiro informe o Paciente!");
  c_->Change("edPaciente", "12a");
  // As in the drug history, leaving the field with text that is no whole number gives the message
  // and then opens the patient search.
  c_->Send(c_->Id("edPaciente"), "exit");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
  EXPECT_EQ(Ultima(), "Paciente não encontrado!");
  // The search sits on top of the history form, so it is closed first; btnCancelar can then end
  // the form beneath it.
  c_->Run([] { web::Session::Current().Single<TfrmPesq_Paciente>().Close(); });
  ASSERT_TRUE(c_->WaitIdle());
  Fecha("btnCancelar");
}

}  // namespace
}  // namespace orv
