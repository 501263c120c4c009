// The procedures report form over the session protocol on a fresh database: the three sources counted
// once per procedure (model 0), ages in whole years by birthday (models 5 and 7), the hidden boxes that
// still filter, the territory edits, the filter line, "Layout" on every model, the checks.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "reports/forms/f_rel_amb_procedimentos_geral.h"
#include "reports/forms/f_rel_padrao.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// March 2025 at unit 1: procedure 0301010072 (12,50) on a sheet line (patient 9902, 39 at the launch,
// 41 today), an SADT line of 3 (patient 9904, 39 at the launch, 40 today) and a production entry of 2
// (patient 9901, first birthday that day). Unit 2 has a sheet of its own. February/March 2021: two
// entries of a patient born on 29 February. June 2024: the age bands.
const char* const kFixtureFrmRelProcedimentosTest[] = {
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('0011', 'PEDRO CLINICO')",
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('225125', 'MEDICO CLINICO')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, VLR_TOTA) VALUES ('0301010072', 'CONSULTA MEDICA', 12.50, 12.50)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, VLR_TOTA) VALUES ('0214010015', 'GLICEMIA CAPILAR', 1.37, 1.37)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0214', 'EXAMES DE GLICEMIA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, SEGMENTO) VALUES (9901, 'BEBE UM ANO', '2024-03-10', "
    "'01')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9902, 'ANA TRINTA E NOVE', '1985-03-11')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9903, 'BISSEXTO', '2020-02-29')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9904, 'JOAO QUARENTA', '1986-01-15')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9905, 'DOZE ANOS', '2012-06-01')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9906, 'SEM NASCIMENTO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9907, 'QUASE UM', '2023-06-03')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 901, 9902, '2025-03-10', '0011', '001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 901, 1, '0301010072')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 931, 9904, '2025-03-10', '0011', '001')",
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (9, 1, 931, '0301010072', 3)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 911, '2025-03-10', 9901, '0301010072', '0011', '001', 2)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (2, 901, 9902, '2025-03-11', '0011', '001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (2, 901, 1, '0214010015')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 920, '2021-02-28', 9903, '0301010072', '0011', '001', 1)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 921, '2021-03-01', 9903, '0301010072', '0011', '001', 1)",
    // January 2025: a sheet whose professional is not registered.
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 905, 9902, '2025-01-15', '9999', '001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 905, 1, '0301010072')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 930, '2024-06-01', 9905, '0301010072', '0011', '001', 3)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 931, '2024-06-02', 9906, '0301010072', '0011', '001', 1)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 932, '2024-06-02', 9907, '0301010072', '0011', '001', 1)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 933, '2024-06-03', 9907, '0301010072', '0011', '001', 1)",
};

// The rows are loaded once for the suite and stay as they are, since the tests here work through
// the form. The fixture keeps its subjects apart by month: March 2025 for the sources, early 2021
// for the leap-day birthday, June 2024 for the age bands and January 2025 for the unregistered
// professional. A new row in one of these months changes the totals expected there.
class FormRelProcedimentos : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelProcedimentosTest); }
  // Opens the form and sets the period and the model by the text shown in the combo. The final
  // wait lets the model's change be handled before a test touches the boxes that depend on it. An
  // empty date is allowed and is used to provoke the period check.
  void AbreForm(const char* de, const char* ate, const char* modelo) {
    Abre("TfrmRel_Amb_Procedimentos_Geral", "edDataDe");
    c_->Change("edDataDe", de);
    c_->Change("edDataAte", ate);
    c_->Change("cbModelo", modelo);
    ASSERT_TRUE(c_->WaitIdle());
  }
  void Fecha() {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edDataDe"); }));
  }
  // Changing a field and leaving it are two events. Padding, validation and the lookup of a
  // description are tested through this helper because they answer the exit, so a bare Change
  // would not be enough for them.
  void Sai(const char* edit, const std::string& texto) {
    c_->Change(edit, texto);
    c_->Send(c_->Id(edit), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Reads the text that the form itself holds, through Run, instead of what the client last sent.
  // That is how a padded or emptied value becomes visible to the test.
  std::string Texto(const char* edit) {
    std::string t;
    c_->Run([&] { t = aberto_->Edit(edit)->Text(); });
    return t;
  }
};

struct CasoModelo {
  const char* nome;
  const char* de;
  const char* ate;
  const char* modelo;
  // Applied in the written order, which matters for the chosen units: "Escolher" is set in
  // cbUnidade before the list is typed.
  std::vector<std::pair<const char*, const char*>> controles;
  std::vector<const char*> linhas;
  // Texts that must not be printed, such as a procedure that another unit performed or a date in a
  // synthetic listing.
  std::vector<const char*> ausentes;
};

// In March 2025 unit 1 has 1 from the sheet, 3 from SADT and 2 from production: 6 x 12,50 = 75,00.
// Unit 2 adds 1 x 1,37, giving 7 and 76,37. By age, patients 9902 and 9904 are both 39 on
// 10/03/2025, so their 1 + 3 share a line of 4, and the baby's 2 stand at age 001. For the birth
// on 29/02/2020, 28/02/2021 still counts as age 0 and 01/03/2021 as age 1.
TEST_F(FormRelProcedimentos, ModelsPrintTheirLinesAndTotals) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::vector<CasoModelo> casos = {
      {"sheet line, SADT line of 3 and production of 2 on one line", "01/03/2025", "31/03/2025", "Geral", {},
       {"Relação de Procedimentos Realizados - Período: 01/03/2025 à 31/03/2025", "Unidade Atual",
        "0301010072 CONSULTA MEDICA 12,50 6 75,00", "Total Geral: 6 75,00"},
       {"GLICEMIA"}},
      {"every unit", "01/03/2025", "31/03/2025", "Geral", {{"cbUnidade", "Todas"}},
       {"Todas as Unidades", "0214010015 GLICEMIA CAPILAR 1,37 1 1,37", "Total Geral: 7 76,37"}, {}},
      {"two units chosen", "01/03/2025", "31/03/2025", "Geral", {{"cbUnidade", "Escolher"}, {"edUnidades", "1,2"}},
       {"Unidades: 1,2", "Total Geral: 7 76,37"}, {}},
      {"ages at the launch, one line per printed age", "01/03/2025", "31/03/2025", "Procedimentos por CBO e Idade", {},
       {"0301010072 CONSULTA MEDICA 225125 039 4 50,00", "0301010072 CONSULTA MEDICA 225125 001 2 25,00",
        "Total Geral: 6 75,00"},
       {}},
      {"born on 29 February", "01/02/2021", "31/03/2021", "Procedimentos por CBO e Idade", {},
       {"225125 000 1 12,50", "225125 001 1 12,50", "Total Geral: 2 25,00"}, {}},
      {"a 10-character code by equality", "01/03/2025", "31/03/2025", "Procedimentos por Unidade e Profissional",
       {{"edProcedimento", "0301010072"}},
       {"Relação de Procedimentos por Unidade e Profissional - Período: 01/03/2025 à 31/03/2025",
        "Unidade Atual | Procedimento: 0301010072-CONSULTA MEDICA", "Total Geral: 6 75,00"},
       {}},
      {"a shorter code by prefix", "01/03/2025", "31/03/2025", "Procedimentos por Unidade e Profissional",
       {{"cbUnidade", "Todas"}, {"edProcedimento", "0214"}},
       {"Todas as Unidades | Procedimentos começados com 0214", "Total Geral: 1 1,37"}, {"CONSULTA"}},
      {"per patient, synthetic", "01/03/2025", "31/03/2025", "Procedimentos por Paciente", {{"cbTipo", "Sintético"}},
       {"Relação de Procedimentos por Paciente - Período: 01/03/2025 à 31/03/2025 - Sintético",
        "9902 ANA TRINTA E NOVE Soma 1 12,50", "Total Geral: 6 75,00"},
       {"10/03/2025"}},
      {"an unregistered professional's sheet in model 4", "01/01/2025",
       "31/01/2025", "Procedimentos por Profissional e Especialidade", {}, {"Total Geral: 1 12,50"}, {}},
      {"per professional", "01/03/2025", "31/03/2025", "Procedimentos por Profissional", {},
       {"0011 PEDRO CLINICO Soma 6 75,00", "0301010072 CONSULTA MEDICA 12,50 6 75,00", "Total Geral: 6 75,00"}, {}},
  };
  for (const CasoModelo& c : casos) {
    AbreForm(c.de, c.ate, c.modelo);
    for (const auto& [controle, valor] : c.controles) {
      c_->Change(controle, valor);
      // The exit follows each change as in Sai, so that a code field is treated as one the user
      // has left. The combos receive it too, which keeps the table free of a distinction between
      // kinds of control.
      c_->Send(c_->Id(controle), "exit");
    }
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    // The whole printed text goes into the failure message, since a missing line is hard to
    // explain without seeing what was printed instead.
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    for (const char* l : c.ausentes) EXPECT_EQ(t.find(l), std::string::npos) << c.nome << ": " << l;
    Fecha();
  }
}

// The bands add quantities and not entries: the patient who turns 12 on 01/06/2024 has a single
// entry of 3, and the band shows 3. Patient 9907, born on 03/06/2023, falls under 1 on 02/06/2024
// and into the next band on 03/06/2024. With the entry that has no birth date this makes 2 + 1 + 3
// = 6.
TEST_F(FormRelProcedimentos, AgeBandsCountQuantitiesByBirthday) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  AbreForm("01/06/2024", "30/06/2024", "Procedimentos por Faixa Etária");
  const std::string t = test::Espacos(Imprime());
  // Under 1: no birth date and the day before the first birthday; 1 to 2: the birthday; 10 to 14: 3.
  const std::string linha = "0301010072 2 1 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 6";
  EXPECT_NE(t.find(linha), std::string::npos) << t;
  // A single procedure was performed in this month, so the totals row has to repeat the numbers of
  // its line.
  EXPECT_NE(t.find("Totais 2 1 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 6"), std::string::npos) << t;
  EXPECT_NE(t.find("Procedimentos por Faixa Etária - Período: 01/06/2024 à 30/06/2024"), std::string::npos) << t;
  Fecha();
}

// The patient is typed under a model that shows the box, and then the model is changed to one that
// hides it. Hiding must not clear the value: the report still counts the one sheet line of patient
// 9902, 1 and 12,50, instead of the unit's 6 and 75,00, and its filter line names the patient so
// that the reader can see why.
TEST_F(FormRelProcedimentos, HiddenPatientBoxStillFiltersAndIsNamed) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  AbreForm("01/03/2025", "31/03/2025", "Procedimentos por Paciente");
  Sai("edPaciente", "9902");
  EXPECT_EQ(Texto("edPaciente_Descricao"), "ANA TRINTA E NOVE");
  c_->Change("cbModelo", "Procedimentos por Município e Unidade");
  ASSERT_TRUE(c_->WaitIdle());
  bool visivel = true;
  // The visibility is read from the field's parent, the box that the model shows or hides as a
  // whole.
  c_->Run([&] { visivel = aberto_->Edit("edPaciente")->Parent()->Visible(); });
  EXPECT_FALSE(visivel);
  const std::string t = test::Espacos(Imprime());
  EXPECT_NE(t.find("Unidade Atual | Paciente: 9902-ANA TRINTA E NOVE"), std::string::npos) << t;
  EXPECT_NE(t.find("Total Geral: 1 12,50"), std::string::npos) << t;
  Fecha();
}

// Each row leaves a field and looks at what remains in it. A number is filled with zeros on the
// left to the width of its field, two places for the micro-area and four for the area, while "FA"
// is accepted as it stands. A refused text leaves the field empty. Nothing is printed, so
// pdftotext is not needed.
TEST_F(FormRelProcedimentos, TerritoryEditsArePadded) {
  AbreForm("01/03/2025", "31/03/2025", "Procedimentos por Paciente");
  const struct {
    const char* edit;
    const char* digitado;
    const char* fica;
    // Null means that no message may appear. The two messages differ in their exclamation mark,
    // which the comparison takes exactly.
    const char* mensagem;
  } casos[] = {
      {"edMicroArea", "FA", "FA", nullptr}, {"edMicroArea", "7", "07", nullptr}, {"edArea", "12", "0012", nullptr},
      {"edSegmento", "A1", "", "Código inválido!"}, {"edArea", "1x", "", "Código inválido"},
  };
  for (const auto& c : casos) {
    // Counted anew for each row, because the messages of earlier rows stay in the count.
    const size_t antes = NumMensagens();
    Sai(c.edit, c.digitado);
    EXPECT_EQ(Texto(c.edit), c.fica) << c.edit << " " << c.digitado;
    if (c.mensagem) {
      EXPECT_EQ(Ultima(), c.mensagem);
    } else {
      EXPECT_EQ(NumMensagens(), antes) << c.digitado;
    }
  }
  Fecha();
}

// As written: models 0 and 2 need the sheet's professional in the register.
TEST_F(FormRelProcedimentos, SheetsOfAnUnregisteredProfessionalLeftOutOfModelsZeroAndTwo) {
  for (const char* modelo : {"Geral", "Procedimentos por Profissional"}) {
    AbreForm("01/01/2025", "31/01/2025", modelo);
    EXPECT_EQ(Imprime(), "") << modelo;
    EXPECT_EQ(Ultima(), "Nada a imprimir") << modelo;
    Fecha();
  }
}

// One form is carried through the checks, and each step starts from what the one before it left in
// the fields. The end date stays 31/03/2025 throughout.
TEST_F(FormRelProcedimentos, ChecksAndEmptyMessages) {
  AbreForm("", "31/03/2025", "Geral");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe um período para a impressão!");
  // A date that does not exist gets the same answer as an empty one: the period counts as not
  // given.
  c_->Change("edDataDe", "99/99/2025");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe um período para a impressão!");
  // A start after the end finds nothing.
  c_->Change("edDataDe", "01/04/2025");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nada a imprimir");
  // The period is still reversed here. This model ends its message with an exclamation mark and
  // the general one does not, so the two texts have to stay distinct.
  c_->Change("cbModelo", "Procedimentos por Paciente");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nada a imprimir!");
  // The start goes back before the end, so that the unit list is the remaining fault. The message
  // names the piece that failed, "x", and not the whole list, although the 1 before it is valid.
  c_->Change("edDataDe", "01/03/2025");
  c_->Change("cbUnidade", "Escolher");
  c_->Change("edUnidades", "1,x");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Código inválido: x");
  Fecha();
}

// The period in 2030 has no rows, so printing would end in the empty message. The layout needs the
// fields of the dataset and not its rows: for each model the dataset must be open and no message
// may be added.
TEST_F(FormRelProcedimentos, LayoutReadsEveryModelWithoutPrinting) {
  AbreForm("01/04/2030", "30/04/2030", "Geral");
  for (int modelo = 0; modelo < 11; ++modelo) {
    // The model is chosen by its index inside the session, which reaches all eleven without
    // listing their captions. A model added to the combo needs this bound raised to be covered.
    c_->Run([&] { aberto_->Combo("cbModelo")->SetItemIndex(modelo); });
    const size_t antes = NumMensagens();
    c_->Click("btnLayout");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmRelatorios"); })) << modelo;
    bool aberto = false;
    c_->Run([&] { aberto = aberto_->cdsRel.Active(); });
    EXPECT_TRUE(aberto) << modelo;
    c_->Run([&] {
      for (web::Form* f : web::Session::Current().Forms())
        if (f->Name() == "frmRelatorios") f->SetModalResult(web::mrCancel);
    });
    // The layout form has to be gone before the next turn, or the wait for it there would be met
    // by the old one.
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmRelatorios"); }));
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(NumMensagens(), antes) << modelo;
    EXPECT_FALSE(c_->Has("btnSair")) << modelo;
  }
  Fecha();
}

// Calls the padding function directly, without a form or a database. It changes the text in place
// and reports by its result whether the text was accepted. "-3" is refused although it fills both
// places, so the test is for digits and not for length, and "123" in a width of 2 stays whole: the
// width is a minimum and nothing is cut.
TEST(TerritorioProcedimentos, Pads) {
  const struct {
    const char* texto;
    int digitos;
    // Whether "FA" is accepted besides digits. The same text is tried with both settings and
    // passes with the first alone.
    bool fa;
    const char* fica;
  } casos[] = {{"7", 2, true, "07"}, {"FA", 2, true, "FA"}, {"FA", 2, false, nullptr}, {"12", 4, false, "0012"},
               {"A1", 2, false, nullptr}, {"-3", 2, false, nullptr}, {"123", 2, false, "123"}};
  for (const auto& c : casos) {
    std::string t = c.texto;
    const bool ok = PreencheTerritorio(t, c.digitos, c.fa);
    EXPECT_EQ(ok, c.fica != nullptr) << c.texto;
    // After a refusal the text itself is not compared, so callers should not rely on what it then
    // holds.
    if (c.fica) {
      EXPECT_EQ(t, c.fica) << c.texto;
    }
  }
}

}  // namespace
}  // namespace orv
