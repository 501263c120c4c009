// The attendance sheet, sheet line, SP/SADT order, patient and questionnaire classes on data: a small
// fixture of patients, sheets, orders, production, bookings and questionnaires, inserted for this
// suite and removed after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/u_classe_cadsocial.h"
#include "model/u_classe_campo_customizado.h"
#include "model/u_classe_desenho_campo_customizado.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_questionario.h"
#include "model/u_classe_sadt.h"
#include "platform/base/datetime.h"
#include "platform/data/sql_provider.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Params = std::vector<data::TParam>;
using Valores = std::vector<std::string>;

// Patients: 2001 without nickname (an empty one), 2002 with one; 2003 the observation sheets;
// 2004 the history (a sheet, an absence, an order, production with and without sheet, a missed
// booking); 2005 two consultations of specialties 001 and 002, only 001 allowed to 001; 2006 the
// dental chart; 2011-2013 a family whose 2012 left it; 2021-2023 a family with two heads and a rural
// household of its own; 2031 born today, 2032 without birth date, pregnant and diabetic.
const char* const kFixtureFichasTest[] = {
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (2, '01', '0001')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, ESUS_APELIDO, NOME_FONETICO, SEGMENTO, AREA, SEXO) VALUES (2001, "
    "'ANA SOUZA', '', 'ANA SOUZA', '01', '0001', 'F')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, ESUS_APELIDO, NOME_FONETICO) VALUES (2002, 'BRUNO LIMA', 'BEBE', "
    "'BRUNU LIMA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (2003, 'CAIO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (2004, 'DORA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (2005, 'ELIS')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (2006, 'FABIO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES (2011, 'GIL', '01', '0001', "
    "'01', '0001')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_SITUACAO) VALUES (2012, "
    "'HELIO', '01', '0001', '01', '0001', 'N')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_SITUACAO) VALUES (2013, "
    "'IARA', '01', '0001', '01', '0001', 'S')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_RESP_FAMILIA) VALUES (2021, "
    "'JOAO', '01', '0001', '01', '0002', 'S')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_RESP_FAMILIA) VALUES (2022, "
    "'JULIA', '01', '0001', '01', '0002', 'S')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES (2023, 'LEO', '01', '0001', "
    "'01', '0002')",
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, TP_LOCALIZACAO, ST_MORADIA) VALUES ('01', '0001', "
    "'01', '0002', 84, 75)",
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, TP_LOCALIZACAO, ST_MORADIA) VALUES ('01', '0001', "
    "'01', '0001', 83, 99)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (2031, 'MARA', CURRENT_DATE)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, GESTANTE, DIABETICO, HIPERTENSO) VALUES (2032, 'NINA', 'T', 'T', 'F')",
    "INSERT INTO FICHAATENDIMENTO_MOTIVO_FALTA (CD_MOTIVO_FALTA, DE_MOTIVO_FALTA) VALUES (1, 'FALTOU')",
    "INSERT INTO ESPECIALIDADES_CONSULTORIO (CD_ESPEC, CD_ESPEC_PERMITIDA) VALUES ('001', '001')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('9900000001', 'ACOLHIMENTO')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('9900000002', 'CONSULTA')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('9900000003', 'RASPAGEM')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('9900000001', 'AA')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('9900000002', '02')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA) VALUES (1, 701, 2001, CURRENT_DATE, "
    "'08:00')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA) VALUES (2, 702, 2001, CURRENT_DATE, "
    "'09:00')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA) VALUES (1, 703, 2002, CURRENT_DATE, "
    "'10:00')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 701, 1, '9900000001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 701, 2, '9900000002')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA) VALUES (1, 711, 2003, CURRENT_DATE)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, FLG_OBSERVACAO) VALUES (1, 712, 2003, "
    "CURRENT_DATE - 5, 'S')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, FLG_OBSERVACAO, DT_ALTA) VALUES (1, 713, "
    "2003, CURRENT_DATE - 4, 'S', CURRENT_DATE - 1)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA) VALUES (1, 714, 2003, CURRENT_DATE - 3)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_ESPEC, CD_MEDICO) VALUES (2, 715, "
    "2003, CURRENT_DATE, '11:00', '001', 'M1')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC, CD_MEDICO) VALUES (1, 721, 2004, "
    "CURRENT_DATE - 1, '001', 'M1')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC, CD_MOTIVO_FALTA, CONDUTA) VALUES "
    "(1, 722, 2004, CURRENT_DATE - 3, '002', 1, 'REMARCAR')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC, CD_MEDICO) VALUES (1, 731, 2004, "
    "CURRENT_DATE - 2, '001', 'M2')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NMATRICULA, DATA, CD_PROCED) VALUES (1, 741, 2004, CURRENT_DATE - "
    "4, '9900000002')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NMATRICULA, DATA, NFICHA) VALUES (1, 742, 2004, CURRENT_DATE - 1, "
    "721)",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, CD_ESPEC, FLG_REALIZOU) VALUES (751, 1, "
    "2004, CURRENT_DATE - 6, '001', 'N')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, FLG_REALIZOU) VALUES (752, 1, 2004, "
    "CURRENT_DATE - 7, 'S')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_ESPEC, POSCONSULTA, PESO, PRESSAO1, "
    "PRESSAO2) VALUES (1, 761, 2005, CURRENT_DATE - 1, '08:00', '001', 'S', 70.5, 120, 80)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_ESPEC, POSCONSULTA, PRESSAO1) "
    "VALUES (1, 762, 2005, CURRENT_DATE - 2, '08:00', '002', 'S', 130)",
    "INSERT INTO CADSEXTANTE (CD_SEXTANTE, CD_ARCADA) VALUES ('S1', 'S')",
    "INSERT INTO CADSEXTANTE (CD_SEXTANTE, CD_ARCADA) VALUES ('S2', 'S')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('13', 'CANINO', 'S1')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('11', 'INCISIVO CENTRAL', 'S1')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('16', 'PRIMEIRO MOLAR', 'S1')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('12', 'INCISIVO LATERAL', 'S1')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('15', 'SEGUNDO PRE-MOLAR', 'S1')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('14', 'PRIMEIRO PRE-MOLAR', 'S1')",
    "INSERT INTO CADDENTE (CD_DENTE, DE_DENTE, CD_SEXTANTE) VALUES ('21', 'INCISIVO CENTRAL', 'S2')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO) VALUES (1, 771, 2006, "
    "CURRENT_DATE, 'M1')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_SEXTANTE) VALUES (1, 771, 1, '9900000003', "
    "'S1')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_DENTE) VALUES (1, 771, 2, '9900000003', "
    "'21')",
    // Questionnaires 901 (no link condition) and 902 (women of 18 to 60) of specialty 001, 902
    // answered on sheet 701; scale 901 of the same code; custom fields and their layout.
    "INSERT INTO QUESTIONARIO (CD_QUESTIONARIO, DE_QUESTIONARIO, FLG_MODULO, FLG_FA) VALUES (901, 'DOR', 'A', 'S')",
    "INSERT INTO QUESTIONARIO (CD_QUESTIONARIO, DE_QUESTIONARIO, FLG_MODULO, FLG_FA) VALUES (902, 'GESTACAO', 'A', "
    "'S')",
    "INSERT INTO ESPECIALIDADES_QUESTIONARIO (CD_ESPEC, CD_QUESTIONARIO) VALUES ('001', 901)",
    "INSERT INTO ESPECIALIDADES_QUESTIONARIO (CD_ESPEC, CD_QUESTIONARIO, SEXO, IDADE_DE, IDADE_ATE) VALUES ('001', "
    "902, 'F', 18, 60)",
    "INSERT INTO FICHAATENDIMENTO_QUESTIONARIO (CD_UNIDADE, NFICHA, CD_QUESTIONARIO, QTD_RESPOSTAS) VALUES (1, 701, "
    "902, 3)",
    "INSERT INTO ESCALA (CD_ESCALA, DE_ESCALA, FLG_CONSULTA) VALUES (901, 'ESCALA DE DOR', 'S')",
    "INSERT INTO ESPECIALIDADES_ESCALA (CD_ESPEC, CD_ESCALA) VALUES ('001', 901)",
    "INSERT INTO CAMPO_CUSTOMIZADO (ID_CAMPO, ORIGEM, FLAG_APRESENTACAO) VALUES (1, 'TRIAGEM', 'B')",
    "INSERT INTO CAMPO_CUSTOMIZADO (ID_CAMPO, ORIGEM, FLAG_APRESENTACAO) VALUES (2, 'TRIAGEM', 'E')",
    "INSERT INTO CAMPO_CUSTOMIZADO (ID_CAMPO, ORIGEM, FLAG_APRESENTACAO) VALUES (3, 'TRIAGEM', 'L')",
    "INSERT INTO CAMPO_CUSTOMIZADO (ID_CAMPO, ORIGEM, FLAG_APRESENTACAO) VALUES (4, 'OUTRA', 'E')",
    "INSERT INTO DESENHO_CAMPO_CUSTOMIZADO (ORIGEM, CAMPO, TAB_ORDER) VALUES ('TRIAGEM', 'PESO', 5)",
    "INSERT INTO DESENHO_CAMPO_CUSTOMIZADO (ORIGEM, CAMPO) VALUES ('TRIAGEM', 'BRACO')",
    "INSERT INTO DESENHO_CAMPO_CUSTOMIZADO (ORIGEM, CAMPO) VALUES ('TRIAGEM', 'ALTURA')",
    "INSERT INTO DESENHO_CAMPO_CUSTOMIZADO (ORIGEM, CAMPO, TAB_ORDER) VALUES ('TRIAGEM', 'ZETA', 2)",
    "INSERT INTO DESENHO_CAMPO_CUSTOMIZADO (ORIGEM, CAMPO, TAB_ORDER) VALUES ('OUTRA', 'ABC', 1)",
};

// Details go before what they refer to, for example sheet lines before teeth and teeth before
// sextants. Most of the deletes empty their table. Those on PR, CADPROCED, CADSOCIAL and
// CADUNI_PSF have a condition and spare the other rows, so a new fixture patient must be numbered
// from 2001 to 2099 and a new procedure code must begin with 99000000, or it will outlive the
// suite.
const char* const kLimpezaFichasTest[] = {
    "DELETE FROM DESENHO_CAMPO_CUSTOMIZADO",
    "DELETE FROM CAMPO_CUSTOMIZADO",
    "DELETE FROM ESPECIALIDADES_ESCALA",
    "DELETE FROM ESCALA",
    "DELETE FROM FICHAATENDIMENTO_QUESTIONARIO",
    "DELETE FROM ESPECIALIDADES_QUESTIONARIO",
    "DELETE FROM QUESTIONARIO",
    "DELETE FROM PROCEDFICHA",
    "DELETE FROM CADDENTE",
    "DELETE FROM CADSEXTANTE",
    "DELETE FROM AGENDA",
    "DELETE FROM PRODUCAO",
    "DELETE FROM SADT",
    "DELETE FROM FICHAATENDIMENTO",
    "DELETE FROM PR WHERE CD_PROCED STARTING WITH '99000000'",
    "DELETE FROM CADPROCED WHERE CD_PROCED STARTING WITH '99000000'",
    "DELETE FROM ESPECIALIDADES_CONSULTORIO",
    "DELETE FROM FICHAATENDIMENTO_MOTIVO_FALTA",
    "DELETE FROM DOMICILIO",
    "DELETE FROM CADSOCIAL WHERE NMATRICULA BETWEEN 2001 AND 2099",
    "DELETE FROM CADUNI_PSF WHERE CD_UNIDADE = 2",
};

// One set of rows serves all the tests here. Two tests write to the database: SpecialtyPermission
// takes its extra row out again, and PatientSavedThroughTheProvider leaves patient 2005 renamed
// until teardown, so no other test should rely on that name.
class Fichas : public ::testing::Test {
 protected:
  // CURRENT_DATE is evaluated as each row goes in, so a date such as CURRENT_DATE - 3 is fixed
  // from then on and does not move during the run.
  static void SetUpTestSuite() {
    for (const char* sql : kFixtureFichasTest) Conexao().ExecuteDirect(sql);
  }
  static void TearDownTestSuite() {
    for (const char* sql : kLimpezaFichasTest) Conexao().ExecuteDirect(sql);
  }
};

// The values of `coluna` in the rows of `sql`, in their order.
Valores ColunaFichasTest(const std::string& sql, const Params& params, const std::string& coluna) {
  // Each call opens a dataset of its own, so calls do not disturb one another's cursor. A null
  // comes back as "", which means a row with a null gives {""} while no row at all gives {}; the
  // expected values depend on that difference.
  data::TClientDataSet cds("cdsColuna");
  Abre(cds, sql, params);
  Valores r;
  for (cds.First(); !cds.Eof(); cds.Next()) r.push_back(cds.FieldByName(coluna).AsString());
  return r;
}

// Used where the test makes no claim about row order; comparisons without it do check the order.
// The sort is by text, so "10" would come before "9", which does no harm as long as both sides are
// written in text order. Duplicates are kept, so a row returned twice still fails.
Valores OrdenadosFichasTest(Valores v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Both ends are included, and extra values are merged through the third argument, taken by copy.
// Faixa(0, 7, {9}) gives 0 to 7 and 9, leaving 8 out; a range whose end is below its start adds
// nothing.
std::set<int> Faixa(int de, int ate, std::set<int> mais = {}) {
  for (int i = de; i <= ate; ++i) mais.insert(i);
  return mais;
}

// Read once when the program starts, and compared with rows dated by the database's CURRENT_DATE,
// so both must name the same day for the date tests to hold.
const Date kHoje = Date::Today();

// The indices each class answers.
TEST_F(Fichas, IndicesOfEachClass) {
  // 0 to 51 is 52 indices and 101 to 105 adds five; without 5 and 43, which have no text, 55
  // remain.
  std::set<int> ficha = Faixa(0, 51, Faixa(101, 105));
  ficha.erase(5);
  ficha.erase(43);
  const struct {
    const char* classe;
    std::set<int> indices;
  } casos[] = {
      {"TFichaatendimento", ficha},
      {"TProcedficha", Faixa(0, 28)},
      {"TSadt", Faixa(0, 16)},
      {"TProcedsadt", Faixa(0, 15)},
      {"TCadsocial", Faixa(0, 28)},
      {"TQuestionario", Faixa(0, 20)},
      {"TCampo_customizado", Faixa(0, 14)},
      {"TDesenho_campo_customizado", Faixa(0, 7, {9})},
  };
  // The sets must be equal, so adding or removing a query in one of these classes means changing
  // its range above.
  for (const auto& c : casos) EXPECT_EQ(Indices(Entidade(c.classe).definicao()), c.indices) << c.classe;
  // rfind with position 0 can match only at the start, so this asks whether the text begins with "
  // WHERE ". ParaPreparar depends on that leading space when it puts a select in front.
  EXPECT_EQ(TFichaatendimento::Classe().Get_SQL("FB", 6).rfind(" WHERE ", 0), 0u) << "only a clause";
  // A dialect without a text gives an empty string and not an exception.
  EXPECT_EQ(TFichaatendimento::Classe().Get_SQL("MSSQL", 0), "");
}

TEST_F(Fichas, SheetSearchByUnit) {
  // The class's text ends inside its WHERE clause and calls the sheet table F, which is what lets
  // a caller add a further AND condition.
  const std::string sql = TFichaatendimento::Classe().Get_SQL("FB", 8) + " AND (F.NMATRICULA = :NMATRICULA)";
  const struct {
    int unidade;
    Valores fichas;
  } casos[] = {{0, {"701", "702"}}, {1, {"701"}}, {2, {"702"}}, {9, {}}};
  // Unit 0 stands for all units: patient 2001 has sheet 701 in unit 1 and 702 in unit 2, and 0
  // returns both. Unit 9 has no sheets, and an unknown unit is not treated like 0.
  for (const auto& c : casos)
    EXPECT_EQ(OrdenadosFichasTest(ColunaFichasTest(sql, {{"CD_UNIDADE", c.unidade}, {"NMATRICULA", 2001}}, "NFICHA")),
              c.fichas)
        << c.unidade;
}

// The day's sheet, and an older one still in observation without discharge.
TEST_F(Fichas, SheetValidOnADate) {
  const std::string sql = TFichaatendimento::Classe().Get_SQL("FB", 21);
  // Of patient 2003's sheets, 713 is in observation but discharged, 714 is old and was never in
  // observation, and 715 belongs to unit 2, so 711 and 712 remain. In the second check 713 stays
  // out although its discharge came two days after the date asked for: having a discharge date is
  // enough to exclude it.
  EXPECT_EQ(
      OrdenadosFichasTest(ColunaFichasTest(sql, {{"CD_UNIDADE", 1}, {"NMATRICULA", 2003}, {"DATA", kHoje}}, "NFICHA")),
      (Valores{"711", "712"}));
  // Three days ago: that day's sheet and the one in observation since before; not the discharged one.
  EXPECT_EQ(OrdenadosFichasTest(ColunaFichasTest(
                sql, {{"CD_UNIDADE", 1}, {"NMATRICULA", 2003}, {"DATA", kHoje.AddDays(-3)}}, "NFICHA")),
            (Valores{"712", "714"}));
}

// Sheets (absences with their reason), orders and production not tied to a sheet, newest first.
TEST_F(Fichas, PatientHistoryOfSheetsOrdersAndProduction) {
  data::TClientDataSet cds("cdsHistorico");
  // The rows are one, two, three and four days old in the order expected. Production 742 belongs
  // to sheet 721 and is left out, so one attendance does not appear twice.
  Abre(cds, TFichaatendimento::Classe().Get_SQL("FB", 27), {{"NMATRICULA", 2004}});
  Valores linhas;
  // The three values are joined with spaces, so a row without an absence reason ends in a blank,
  // as in "FA 721 ".
  for (cds.First(); !cds.Eof(); cds.Next())
    linhas.push_back(cds.FieldByName("TIPO").AsString() + " " + cds.FieldByName("NFICHA").AsString() + " " +
                     cds.FieldByName("MOTIVO_FALTA").AsString());
  EXPECT_EQ(linhas, (Valores{"FA 721 ", "SERV 731 ", "FA 722 FALTOU", "PROD 741 "}));
  // The same without absences, of open specialties, with the cache columns.
  EXPECT_EQ(ColunaFichasTest(TFichaatendimento::Classe().Get_SQL("FB", 14), {{"NMATRICULA", 2004}}, "NFICHA"),
            (Valores{"721", "731", "741"}));
}

// The specialty permission: '000' sees every sheet; the strict form needs a row for the specialty.
TEST_F(Fichas, SpecialtyPermission) {
  const auto& f = TFichaatendimento::Classe();
  // The one fixture permission lets specialty 001 see 001. Specialty 002 has no row and so sees
  // nothing, not even its own sheet 762. The two forms differ for '000': index 39 lets it through
  // without a row, index 25 does not.
  const struct {
    int indice;  // 39 the permission, 25 the strict one
    const char* especialidade;
    Valores fichas;
  } casos[] = {
      {39, "000", {"761", "762"}}, {39, "001", {"761"}}, {39, "002", {}},
      {25, "000", {}},             {25, "001", {"761"}}, {25, "002", {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(OrdenadosFichasTest(ColunaFichasTest(f.Get_SQL("FB", c.indice),
                                                   {{"NMATRICULA", 2005}, {"CD_ESPEC", c.especialidade}}, "NFICHA")),
              c.fichas)
        << c.indice << " " << c.especialidade;
  auto& con = Conexao();
  // With a row of its own '000' passes the strict form too, but just for the specialty that row
  // names, so 762 appears and 761 does not.
  con.ExecuteDirect("INSERT INTO ESPECIALIDADES_CONSULTORIO (CD_ESPEC, CD_ESPEC_PERMITIDA) VALUES ('000', '002')");
  EXPECT_EQ(ColunaFichasTest(f.Get_SQL("FB", 25), {{"NMATRICULA", 2005}, {"CD_ESPEC", "000"}}, "NFICHA"),
            Valores{"762"});
  // The check before this is an EXPECT, which lets the test go on after a failure, so the extra
  // permission is removed in either case and later tests find the fixture as it was.
  con.ExecuteDirect("DELETE FROM ESPECIALIDADES_CONSULTORIO WHERE CD_ESPEC = '000'");
}

// Systolic " X " diastolic as whole numbers; null when either is missing.
TEST_F(Fichas, BloodPressureText) {
  // Three queries build the same text, so they are held to the same result. Sheet 761 has 120 and
  // 80 and gives "120 X 80"; sheet 762 has 130 alone and must give null, not a half-filled text
  // such as "130 X ".
  for (int indice : {49, 105, 50}) {
    data::TClientDataSet cds("cdsSinais");
    Abre(cds, TFichaatendimento::Classe().Get_SQL("FB", indice), {{"NMATRICULA", 2005}, {"CD_ESPEC", "000"}});
    // An ASSERT, because the steps below move through exactly two rows; with fewer, the later
    // checks would read a row that is not there.
    ASSERT_EQ(cds.RecordCount(), 2) << indice;
    cds.First();
    EXPECT_EQ(cds.FieldByName("NFICHA").AsString(), "761") << "newest first";
    EXPECT_EQ(cds.FieldByName("PRESSAO_ART").AsString(), "120 X 80") << indice;
    cds.Next();
    EXPECT_TRUE(cds.FieldByName("PRESSAO_ART").IsNull()) << indice;
  }
}

// An absence with its conduct, and a missed booking without one.
TEST_F(Fichas, AbsencesWithConduct) {
  data::TClientDataSet cds("cdsFaltas");
  Abre(cds, TFichaatendimento::Classe().Get_SQL("FB", 32), {{"NMATRICULA", 2004}});
  // The two are absence sheet 722, three days old, and booking 751, six days old. Booking 752 has
  // FLG_REALIZOU 'S' and is not an absence.
  ASSERT_EQ(cds.RecordCount(), 2);
  cds.First();
  EXPECT_EQ(cds.FieldByName("TIPO").AsString(), "FA");
  EXPECT_EQ(cds.FieldByName("CONDUTA").AsString(), "REMARCAR");
  cds.Next();
  EXPECT_EQ(cds.FieldByName("TIPO").AsString(), "AC");
  EXPECT_EQ(cds.FieldByName("NFICHA").AsString(), "751");
  // A booking stores no reason, so the query supplies a fixed text. Index 17 words the missing
  // reason differently, which is why the two expected texts are not the same.
  EXPECT_EQ(cds.FieldByName("DE_MOTIVO_FALTA").AsString(), "NÃO COMPARECEU PARA CONSULTA AGENDADA");
  EXPECT_TRUE(cds.FieldByName("CONDUTA").IsNull());
  EXPECT_EQ(ColunaFichasTest(TFichaatendimento::Classe().Get_SQL("FB", 17), {{"NMATRICULA", 2004}}, "MOTIVO_FALTA"),
            (Valores{"FALTOU", "NÃO INFORMADO"}));
}

TEST_F(Fichas, PatientNameOfTheSheet) {
  const struct {
    int nficha;
    const char* paciente;
  } casos[] = {{701, "ANA SOUZA"}, {703, "\"BEBE\" - BRUNO LIMA"}};
  // Patient 2001's nickname is an empty string and not null, and it must count as no nickname, or
  // the name would come out with empty quotes in front. Patient 2002 has BEBE, so index 2 puts it
  // in quotes before the name while index 46 leaves it out.
  for (const auto& c : casos) {
    EXPECT_EQ(ColunaFichasTest(TFichaatendimento::Classe().Get_SQL("FB", 2), {{"CD_UNIDADE", 1}, {"NFICHA", c.nficha}},
                               "PACIENTE"),
              Valores{c.paciente});
    EXPECT_EQ(ColunaFichasTest(TFichaatendimento::Classe().Get_SQL("FB", 46), {{"CD_UNIDADE", 1}, {"NFICHA", c.nficha}},
                               "PACIENTE"),
              Valores{c.nficha == 701 ? "ANA SOUZA" : "BRUNO LIMA"})
        << "the plain name";
  }
}

// Of two sheets on the patient's latest day, the higher number.
TEST_F(Fichas, LatestSheetOfThePatient) {
  // Today's sheets of patient 2003 are 711 in unit 1 and 715 in unit 2. The query takes no unit,
  // so the choice is made across units and 715 wins.
  EXPECT_EQ(ColunaFichasTest(TFichaatendimento::Classe().Get_SQL("FB", 12), {{"NMATRICULA", 2003}}, "NFICHA"),
            Valores{"715"});
}

TEST_F(Fichas, SheetLines) {
  const auto& p = TProcedficha::Classe();
  // A sheet without lines still gives its row.
  data::TClientDataSet cds("cdsLinhas");
  Abre(cds, p.Get_SQL("FB", 8), {{"CD_UNIDADE", 2}, {"NFICHA", 702}});
  // Sheet 702 has no lines and still gives one record, so a record count cannot tell an empty
  // sheet from one with a single line. The null CODIGO below is what marks it.
  ASSERT_EQ(cds.RecordCount(), 1);
  EXPECT_EQ(cds.FieldByName("NMATRICULA").AsString(), "2001");
  EXPECT_TRUE(cds.FieldByName("CODIGO").IsNull());
  EXPECT_EQ(ColunaFichasTest(p.Get_SQL("FB", 8), {{"CD_UNIDADE", 1}, {"NFICHA", 701}}, "CODIGO"), (Valores{"1", "2"}));
  // A psychosocial-record code only for register 'AA'.
  for (const auto& [codigo, raas] : {std::pair{1, "S"}, std::pair{2, "N"}})
    EXPECT_EQ(
        ColunaFichasTest(p.Get_SQL("FB", 18), {{"CD_UNIDADE", 1}, {"NFICHA", 701}, {"CODIGO", codigo}}, "FLG_RAAS"),
        Valores{raas})
        << codigo;
  // The lines of the individual BPA register.
  EXPECT_EQ(ColunaFichasTest(p.Get_SQL("FB", 16), {{"CD_UNIDADE", 1}, {"NFICHA", 701}}, "CODIGO"), Valores{"2"});
}

// A sextant line shows on each of its six teeth, in tooth order; a tooth line on its tooth.
TEST_F(Fichas, DentalChart) {
  // Two lines become seven rows: the one on sextant S1 is repeated for teeth 11 to 16 with ORDEM
  // 1, and the one on tooth 21 stays single with ORDEM 0. The fixture inserts the teeth out of
  // order, so the sequence checked here has to come from the query.
  data::TClientDataSet cds("cdsOdontograma");
  Abre(cds, TProcedficha::Classe().Get_SQL("FB", 13), {{"NMATRICULA", 2006}});
  Valores linhas;
  for (cds.First(); !cds.Eof(); cds.Next())
    linhas.push_back(cds.FieldByName("CD_DENTE").AsString() + "/" + cds.FieldByName("ORDEM").AsString());
  EXPECT_EQ(linhas, (Valores{"11/1", "12/1", "13/1", "14/1", "15/1", "16/1", "21/0"}));
  // The sextant line stores no tooth, so asking for tooth 13 has to find it through the tooth's
  // sextant.
  EXPECT_EQ(
      ColunaFichasTest(TProcedficha::Classe().Get_SQL("FB", 14), {{"NMATRICULA", 2006}, {"CD_DENTE", "13"}}, "ORDEM"),
      Valores{"1"});
}

TEST_F(Fichas, OrderOpensEmptyAndItsFlagsNeedTheLaunchText) {
  const auto& s = TSadt::Classe();
  // Index 1 supplies the columns without rows. A form can then be opened on an empty dataset whose
  // fields already exist, joined columns such as PACIENTE included.
  data::TClientDataSet vazio("cdsSadt");
  Abre(vazio, s.Get_SQL("FB", 1));
  EXPECT_EQ(vazio.RecordCount(), 0);
  for (const char* coluna : {"CD_UNIDADE", "NFICHA", "PACIENTE", "FLG_FLUTUANTE", "DT_ALTEROU", "DE_CARATER_ATEND"})
    EXPECT_NE(vazio.FindField(coluna), nullptr) << coluna;

  data::TClientDataSet pedido("cdsSadt");
  Abre(pedido, s.Get_SQL("FB", 2), {{"CD_UNIDADE", 1}, {"NFICHA", 731}});
  ASSERT_EQ(pedido.RecordCount(), 1);
  // SetProviderFlags addresses FLG_GENERICO by name, and the text of index 2 does not select it,
  // so the call throws. The message must contain the column's name, which shows that this column
  // and not some other failure is the cause.
  try {
    s.SetProviderFlags(pedido);
    ADD_FAILURE() << "flags set without FLG_GENERICO";
  } catch (const data::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("FLG_GENERICO"), std::string::npos) << e.what();
  }
  data::TClientDataSet lancamento("cdsSadt");
  Abre(lancamento, s.Get_SQL("FB", 14), {{"CD_UNIDADE", 1}, {"NFICHA", 731}});
  ASSERT_EQ(lancamento.RecordCount(), 1);
  // Index 14 selects the column, so the same call succeeds. The column's flags end at 0, which
  // keeps it out of the statements that write the order.
  EXPECT_NO_THROW(s.SetProviderFlags(lancamento));
  EXPECT_EQ(lancamento.FieldByName("FLG_GENERICO").ProviderFlags, 0);
  // The patient's orders and production entries.
  EXPECT_EQ(ColunaFichasTest(s.Get_SQL("FB", 3), {{"NMATRICULA", 2004}}, "NFICHA"), (Valores{"742", "731", "741"}));
  // Compared with index 3 above, production 742 is missing here: it is tied to sheet 721, and this
  // query keeps to production that stands alone.
  EXPECT_EQ(ColunaFichasTest(s.Get_SQL("FB", 15), {{"NMATRICULA", 2004}}, "NFICHA"), (Valores{"731", "741"}));
}

TEST_F(Fichas, PatientAge) {
  // The text ends after its joins with no WHERE, and the condition is added without a leading
  // space, so the text has to end in white space. The patient table goes by the alias C.
  const std::string sql = TCadsocial::Classe().Get_SQL("FB", 9) + "WHERE C.NMATRICULA = :NMATRICULA";
  EXPECT_EQ(ColunaFichasTest(sql, {{"NMATRICULA", 2031}}, "IDADE"), Valores{"0"});
  // Without a birth date the age is null and not 0, which would make the patient look like the
  // newborn of the previous check.
  EXPECT_EQ(ColunaFichasTest(sql, {{"NMATRICULA", 2032}}, "IDADE"), Valores{""});
}

TEST_F(Fichas, FamilyMembersAndHead) {
  const auto& c = TCadsocial::Classe();
  // A family is identified by these four values together; the number 0001 alone would repeat from
  // one micro-area to the next.
  const Params familia = {{"SEGMENTO", "01"}, {"AREA", "0001"}, {"MICROAREA", "01"}, {"FAMILIA", "0001"}};
  // Patient 2012 has ESUS_SITUACAO 'N' and is left out. Patient 2011 was inserted without a value
  // there and still counts as a member, so a plain comparison with 'S' would wrongly drop that
  // row.
  EXPECT_EQ(ColunaFichasTest(c.Get_SQL("FB", 16), familia, "NMATRICULA"), (Valores{"2011", "2013"}));
  // Without a head the RESP_ columns are null; of two heads the lower number.
  data::TClientDataSet cds("cdsCadastro");
  // The two numbers bound a range, so this one result holds both families, and Locate picks the
  // patient to check.
  Abre(cds, c.Get_SQL("FB", 10), {{"NMATRICULA1", 2011}, {"NMATRICULA2", 2023}, {"CD_UNIDADE", 1}});
  const struct {
    int nmatricula;
    const char* responsavel;
    const char* nome;
  } casos[] = {{2011, "", ""}, {2023, "2021", "JOAO"}, {2022, "2021", "JOAO"}};
  // Patient 2022 is marked as a head too, yet gets 2021, so the lower number also applies to the
  // other head of the family. Family 0001 has nobody marked and leaves both columns empty.
  for (const auto& k : casos) {
    ASSERT_TRUE(cds.Locate("NMATRICULA", k.nmatricula)) << k.nmatricula;
    EXPECT_EQ(cds.FieldByName("RESP_NMATRICULA").AsString(), k.responsavel) << k.nmatricula;
    EXPECT_EQ(cds.FieldByName("RESP_NOME").AsString(), k.nome) << k.nmatricula;
  }
}

// The household texts come back exactly, not padded to the longest branch.
TEST_F(Fichas, HouseholdTexts) {
  // Code 84 reads "Rural" and 83 "Urbana". Code 75 reads "Próprio", while 99 has no text and gives
  // "". Patient 2004 has no household at all and still comes out as "Urbana", so that value does
  // not prove that a household is on file.
  const struct {
    int nmatricula;
    const char* localizacao;
    const char* situacao;
  } casos[] = {{2023, "Rural", "Próprio"}, {2011, "Urbana", ""}, {2004, "Urbana", ""}};
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsDomicilio");
    Abre(cds, TCadsocial::Classe().Get_SQL("FB", 15), {{"NMATRICULA", c.nmatricula}});
    // The patient must come back even when no household matches, as happens for 2004.
    ASSERT_EQ(cds.RecordCount(), 1) << c.nmatricula;
    EXPECT_EQ(cds.FieldByName("DE_LOC_DOMICILIO").AsString(), c.localizacao) << c.nmatricula;
    EXPECT_EQ(cds.FieldByName("DE_SIT_DOMICILIO").AsString(), c.situacao) << c.nmatricula;
  }
  // The family-health unit of the territory: the lowest of the two units serving it.
  EXPECT_EQ(ColunaFichasTest(TCadsocial::Classe().Get_SQL("FB", 2), {{"NMATRICULA", 2001}}, "UNIDADE_PSF"),
            Valores{"ALFA"});
}

TEST_F(Fichas, PatientConditions) {
  // Each condition is a column on the patient, and the query turns those that are set into rows.
  // Patient 2032 has two at 'T' and one at 'F', hence two rows; a condition left null, as for
  // 2031, gives none.
  const std::string sql = TCadsocial::Classe().Get_SQL("FB", 25);
  EXPECT_EQ(ColunaFichasTest(sql, {{"NMATRICULA", 2031}}, "PROBLEMA"), Valores{});
  EXPECT_EQ(OrdenadosFichasTest(ColunaFichasTest(sql, {{"NMATRICULA", 2032}}, "PROBLEMA")),
            (Valores{"DIABETES", "GRAVIDEZ"}));
}

TEST_F(Fichas, PatientsByBoundPatterns) {
  const auto& c = TCadsocial::Classe();
  // The pattern goes in as a parameter with its percent signs already in place, so the caller
  // decides between a match at the start and one at the end. "BRUNU%" finds patient 2002 through
  // the phonetic column alone, because the name itself is spelt BRUNO. Index 20 takes the number
  // as text.
  const struct {
    int indice;
    const char* parametro;
    const char* padrao;
    Valores pacientes;
  } casos[] = {{3, "NOME", "ANA%", {"2001"}},
               {3, "NOME", "%LIMA", {"2002"}},
               {13, "NOME_FONETICO", "BRUNU%", {"2002"}},
               {13, "NOME_FONETICO", "X%", {}},
               {20, "NMATRICULA", "2023", {"2023"}}};
  for (const auto& k : casos)
    EXPECT_EQ(ColunaFichasTest(c.Get_SQL("FB", k.indice), {{k.parametro, k.padrao}}, "NMATRICULA"), k.pacientes)
        << k.indice << " " << k.padrao;
}

// A patient changed through the provider with the class's flags: only CADSOCIAL's own columns.
TEST_F(Fichas, PatientSavedThroughTheProvider) {
  auto& con = Conexao();
  data::TSQLProvider dsp("dspCadsocial", &con);
  std::string comando;
  // The provider calls this for a changed record before writing it. The flags go first because
  // BuildCommand uses them to choose the columns to write and those for the WHERE clause. The
  // command is built here so that its text can be checked, and the last argument is left
  // untouched, so the provider still carries out the update itself.
  dsp.BeforeUpdateRecord = [&](data::TSQLProvider& p, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    TCadsocial::Classe().SetProviderFlags(d);
    comando = p.BuildCommand(d, "CADSOCIAL").sql;
  };
  data::TClientDataSet cds("cdsCadsocial");
  cds.Provider = &dsp;
  // Index 2 joins other tables for display, which gives the test columns that can be edited in the
  // dataset but do not belong to CADSOCIAL.
  Abre(cds, TCadsocial::Classe().Get_SQL("FB", 2), {{"NMATRICULA", 2005}});
  cds.Edit();
  cds.FieldByName("NOME").SetAsString("ELISA");
  cds.FieldByName("UNIDADE_PSF").SetAsString("não é gravado");
  cds.FieldByName("MUNICIPIO").SetAsString("nem este");
  cds.Post();
  // The argument is the number of errors tolerated and the result is the number that occurred, so
  // 0 and 0 mean the update went through.
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  // Three fields were edited and one is written. The WHERE clause holds just the key, so a change
  // made meanwhile to another column of the same row would not stop this update.
  EXPECT_EQ(comando, "UPDATE CADSOCIAL SET NOME = ? WHERE NMATRICULA = ?");
  // Reads the row back from the database, because the dataset would show the new name even if
  // nothing had been written.
  EXPECT_EQ(Linhas("SELECT NOME FROM CADSOCIAL WHERE NMATRICULA = 2005"), (std::vector<Valores>{{"ELISA"}}));
}

TEST_F(Fichas, QuestionnairesOfASheet) {
  const auto& q = TQuestionario::Classe();
  const Params ficha = {{"CD_UNIDADE", 1}, {"NFICHA", 701}, {"CD_ESPEC", "001"}};
  data::TClientDataSet cds("cdsQuestionario");
  // The list comes from the questionnaires linked to the specialty, so 901 is present although
  // nobody answered it, and its count is 0 and not null. 902 takes its 3 from the sheet's own
  // record.
  Abre(cds, q.Get_SQL("FB", 5), ficha);
  ASSERT_TRUE(cds.Locate("CD_QUESTIONARIO", 901));
  EXPECT_EQ(cds.FieldByName("QT_RESPOSTAS").AsString(), "0") << "not answered";
  ASSERT_TRUE(cds.Locate("CD_QUESTIONARIO", 902));
  EXPECT_EQ(cds.FieldByName("QT_RESPOSTAS").AsString(), "3");
  // A scale and a questionnaire of one code are two rows.
  data::TClientDataSet uniao("cdsUniao");
  // TIPO goes in front of the code because code 901 exists both as a scale and as a questionnaire.
  // The code alone would not tell the rows apart, nor show that the union had merged them.
  Abre(uniao, q.Get_SQL("FB", 19), ficha);
  Valores linhas;
  for (uniao.First(); !uniao.Eof(); uniao.Next())
    linhas.push_back(uniao.FieldByName("TIPO").AsString() + uniao.FieldByName("CD_QUESTIONARIO").AsString());
  EXPECT_EQ(OrdenadosFichasTest(linhas), (Valores{"E901", "Q901", "Q902"}));
}

// A link without sex serves both sexes; one for women of 18 to 60 only them at those ages.
TEST_F(Fichas, QuestionnairesBySexAndAge) {
  const struct {
    const char* sexo;
    int idade;
    // Both age limits are included: 18 and 60 bring 902, while 17 and 61 do not. For a man of 30
    // it stays out although sheet 701 already has answers to it, so an earlier answer does not
    // override the conditions of the link.
    Valores questionarios;
  } casos[] = {{"M", 30, {"901"}}, {"F", 30, {"901", "902"}}, {"F", 17, {"901"}},
               {"F", 18, {"901", "902"}}, {"F", 60, {"901", "902"}}, {"F", 61, {"901"}}};
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsQuestionario");
    Abre(cds, TQuestionario::Classe().Get_SQL("FB", 18),
         {{"CD_UNIDADE", 1}, {"NFICHA", 701}, {"CD_ESPEC", "001"}, {"SEXO", c.sexo}, {"IDADE", c.idade}});
    // Scales are filtered out by TIPO, as scale 901 would otherwise look like a second
    // questionnaire 901.
    Valores q;
    for (cds.First(); !cds.Eof(); cds.Next())
      if (cds.FieldByName("TIPO").AsString() == "Q") q.push_back(cds.FieldByName("CD_QUESTIONARIO").AsString());
    EXPECT_EQ(OrdenadosFichasTest(q), c.questionarios) << c.sexo << c.idade;
  }
}

TEST_F(Fichas, CustomFieldsOfAnOrigin) {
  // Fields 1, 2 and 3 are marked B, E and L, and field 4 belongs to another origin. Index 0 takes
  // all three, index 8 just B, and indices 11 and 14 take B and E. In the layout ZETA has order 2
  // and PESO 5; ALTURA then precedes BRACO by name, although BRACO was inserted first.
  const auto& c = TCampo_customizado::Classe();
  const struct {
    int indice;
    Valores campos;
  } casos[] = {{0, {"1", "2", "3"}}, {8, {"1"}}, {11, {"1", "2"}}, {14, {"1", "2"}}};
  for (const auto& k : casos)
    EXPECT_EQ(OrdenadosFichasTest(ColunaFichasTest(c.Get_SQL("FB", k.indice), {{"ORIGEM", "TRIAGEM"}}, "ID_CAMPO")),
              k.campos)
        << k.indice;
  // Fields with a tab order first, then those without by name.
  EXPECT_EQ(ColunaFichasTest(TDesenho_campo_customizado::Classe().Get_SQL("FB", 3), {{"ORIGEM", "TRIAGEM"}}, "CAMPO"),
            (Valores{"ZETA", "PESO", "ALTURA", "BRACO"}));
}

// Presentation of some columns, as each class gives it.
TEST_F(Fichas, Presentation) {
  // The doubled backslashes are C++ escapes; the mask itself holds single ones, which make the
  // brackets literal characters.
  const char* const kFone = "!\\(99\\)#9999-9999;1;_";
  const struct {
    const char* classe;
    const char* coluna;
    const char* rotulo;
    const char* mascara;
    bool obrigatorio;
  } casos[] = {
      {"TCadsocial", "CELULAR", "Fone", kFone, false},
      {"TCadsocial", "FONE2", "Fone Comercial", kFone, false},
      {"TCadsocial", "CPF", "CPF", "!999.999.999-99;1;_", false},
      {"TCadsocial", "NMATRICULA", "Matrícula", "", true},
      {"TCadsocial", "NOME", "Nome", "", false},
      {"TFichaatendimento", "HORA", "HORA", "!99:99;1;_", true},
      {"TFichaatendimento", "DATA", "DATA", "!99/99/9999;1;_", false},
      {"TFichaatendimento", "FLG_TRIAGEM", "TRIAGEM", "", false},
      {"TFichaatendimento", "APAC_DT_INICIO_VALIDADE", "DATA", "!99/99/9999;1;_", false},
      {"TProcedficha", "ID_PROCED", "Cód.Proced.", "", false},
      {"TProcedficha", "CD_PROCED", "CD_PROCED", "", true},
      {"TSadt", "CD_MEDICO", "CD_MEDICO", "", true},
      {"TDesenho_campo_customizado", "ORIGEM", "ORIGEM", "", true},
      {"TQuestionario", "CD_QUESTIONARIO", "CD_QUESTIONARIO", "", true},
  };
  for (const auto& c : casos) {
    const auto& classe = Entidade(c.classe).classe;
    data::TClientDataSet cds("cdsCampos");
    Abre(cds, classe.Get_SQL("FB", 1));
    // Each field starts with the opposite of the value expected, so the check passes only if the
    // class really sets the flag. CELULAR starts as required and must be cleared, while NMATRICULA
    // starts as optional and must be set. Without this step a class that never touched the flag
    // could pass by luck.
    for (size_t i = 0; i < cds.FieldCount(); ++i) cds.Fields(i).Required = !c.obrigatorio;
    classe.SetFieldsProperties(cds);
    const auto& f = cds.FieldByName(c.coluna);
    EXPECT_EQ(f.DisplayLabel, c.rotulo) << c.classe << "." << c.coluna;
    EXPECT_EQ(f.EditMask, c.mascara) << c.classe << "." << c.coluna;
    EXPECT_EQ(f.Required, c.obrigatorio) << c.classe << "." << c.coluna;
  }
  // TAB_ORDER keeps the required flag the dataset gave it.
  for (bool obrigatorio : {true, false}) {
    data::TClientDataSet cds("cdsDesenho");
    Abre(cds, TDesenho_campo_customizado::Classe().Get_SQL("FB", 1));
    cds.FieldByName("TAB_ORDER").Required = obrigatorio;
    TDesenho_campo_customizado::Classe().SetFieldsProperties(cds);
    EXPECT_EQ(cds.FieldByName("TAB_ORDER").Required, obrigatorio);
    EXPECT_EQ(cds.FieldByName("TAB_ORDER").DisplayLabel, "TAB_ORDER");
  }
}

// A sheet may be posted without its date, not without its hour.
TEST_F(Fichas, SheetNeedsItsHourNotItsDate) {
  data::TClientDataSet cds("cdsFicha");
  Abre(cds, TFichaatendimento::Classe().Get_SQL("FB", 1));
  // This comes after the opening because it works on the dataset's fields, and it is what marks
  // the hour as required for the Post below.
  TFichaatendimento::Classe().SetFieldsProperties(cds);
  cds.Append();
  // The other fields of the sheet are filled in so that the missing hour is what makes the first
  // Post fail.
  const struct {
    const char* coluna;
    data::Variant valor;
  } valores[] = {{"CD_UNIDADE", 1},        {"NFICHA", 799},       {"NMATRICULA", 2001},
                 {"CD_TIPOFICHA", "001"}, {"CD_ESPEC", "001"},   {"CD_MEDICO", "M1"}};
  for (const auto& v : valores) cds.FieldByName(v.coluna).SetValue(v.valor);
  // The refused record stays open for editing, so filling in the hour and posting again is enough.
  // ApplyUpdates is not called, so sheet 799 never reaches the shared database.
  EXPECT_THROW(cds.Post(), data::EDatabaseError);
  cds.FieldByName("HORA").SetValue(Time::FromHMS(8, 30, 0));
  EXPECT_NO_THROW(cds.Post());
  EXPECT_TRUE(cds.FieldByName("DATA").IsNull());
}

TEST_F(Fichas, ProviderFlags) {
  using data::pfInKey;
  using data::pfInUpdate;
  using data::pfInWhere;
  // The flags are bits, and a key column has all three: it can be written, it appears in the WHERE
  // clause and it identifies the row. The comparisons below are exact, so a column with one bit
  // more or less fails.
  const data::TProviderFlags chave = pfInUpdate | pfInWhere | pfInKey;
  // Which columns form the key differs by class. A TProcedsadt line is identified by CODIGO alone,
  // so its unit and sheet are ordinary columns, while NFICHA is part of the key in TProcedficha.
  // Columns expected at 0, such as PACIENTE, are neither written nor used to find the row.
  const struct {
    const char* classe;
    const char* coluna;
    data::TProviderFlags flags;
  } casos[] = {
      {"TProcedsadt", "CODIGO", chave},      {"TProcedsadt", "CD_UNIDADE", pfInUpdate},
      {"TProcedsadt", "NFICHA", pfInUpdate}, {"TProcedsadt", "VALOR", 0},
      {"TProcedficha", "NFICHA", chave},     {"TProcedficha", "FLG_RAAS", 0},
      {"TProcedficha", "VALOR", pfInUpdate}, {"TFichaatendimento", "NFICHA", chave},
      {"TFichaatendimento", "PACIENTE", 0},  {"TFichaatendimento", "AGENDAEX", 0},
      {"TFichaatendimento", "HORA", pfInUpdate}, {"TCadsocial", "UNIDADE_PSF", 0},
      {"TCadsocial", "NOME_UNIFICOU", 0},    {"TDesenho_campo_customizado", "CAMPO", chave},
      {"TDesenho_campo_customizado", "ORIGEM", chave}, {"TCampo_customizado", "ORIGEM", pfInUpdate},
  };
  for (const auto& c : casos) {
    const auto& classe = Entidade(c.classe).classe;
    data::TClientDataSet cds("cdsFlags");
    Abre(cds, classe.Get_SQL("FB", 1));
    // The flags belong to the fields of one dataset, so they have to be set again on each dataset
    // after it is opened.
    classe.SetProviderFlags(cds);
    EXPECT_EQ(cds.FieldByName(c.coluna).ProviderFlags, c.flags) << c.classe << "." << c.coluna;
  }
  // The table above samples a few columns of the sheet; this total shows when an entry joins or
  // leaves the list elsewhere, and it has to be updated along with the list.
  EXPECT_EQ(Entidade("TFichaatendimento").definicao().nao_gravados.size(), 102u);
}

}  // namespace
}  // namespace orv::test
