// The history classes of a patient on data: addresses and territories (TPsf_historico), appointments
// (TAgenda) and referrals (TEncaminhamento), with rows inserted for this suite and removed after it.
#include <gtest/gtest.h>

#include "model/u_classe_agenda.h"
#include "model/u_classe_encaminhamento.h"
#include "model/u_classe_psf_historico.h"
#include "platform/base/datetime.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Tabela = std::vector<std::vector<std::string>>;
using Lista = std::vector<std::string>;

// Patient 3401 never changed address; 3402 changed three times on one date and lives with 3403 in
// household 01-0012-03-0007, where 3403 also changed once. 3404 has the appointments and referrals.
const char* const kFixtureHistoricosTest[] = {
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('34001', 'CENTRO')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('34002', 'VILA NOVA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATAMATRICULA, ENDERECO, NUMERO, CD_BAIRRO, SEGMENTO, AREA) VALUES "
    "(3401, 'ANA SEM HISTORICO', '2020-05-04', 'RUA A', '10', '34001', '01', '0012')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATAMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES "
    "(3402, 'BRUNO MUDOU', '2019-01-01', '01', '0012', '03', '0007')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATAMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES "
    "(3403, 'CARLA MUDOU', '2019-01-01', '01', '0012', '03', '0007')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (3404, 'DIANA AGENDA', '1990-01-01')",
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO) VALUES "
    "('01', '0012', '03', '0007', 'RUA DO DOMICILIO', '77', '34002')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, "
    "CD_BAIRRO, DATA_ALTERACAO, HORA_ALTERACAO) VALUES (34001, 3402, '01', '0012', '03', '0007', 'RUA B', '1', "
    "'34001', '2024-02-10', '08:00:00')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, "
    "DATA_ALTERACAO, HORA_ALTERACAO) VALUES (34002, 3402, '01', '0012', '03', '0007', 'RUA C', '2024-02-10', "
    "'15:30:00')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, DATA_ALTERACAO, HORA_ALTERACAO) "
    "VALUES (34003, 3402, '01', '0012', '2024-02-10', '11:00:00')",
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, DATA_ALTERACAO, "
    "HORA_ALTERACAO) VALUES (34004, 3403, '01', '0012', '03', '0007', '2023-06-01', '09:00:00')",
    // Appointments of 3404: missed, discharged, attended, unmarked.
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, VIGENCIA) VALUES ('341', 'CLINICA', 30)",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO) VALUES ('342', 'SEM VIGENCIA')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO, FLG_REALIZOU) "
    "VALUES (34001, 1, 3404, '2024-03-01', '08:00', '341', 'M34', 'N')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO, FLG_REALIZOU) "
    "VALUES (34002, 1, 3404, '2024-03-01', '09:00', '341', 'M34', 'A')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO, FLG_REALIZOU) "
    "VALUES (34003, 1, 3404, '2024-03-01', '10:00', '341', 'M34', 'S')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO) "
    "VALUES (34004, 1, 3404, '2024-03-01', '10:30', '341', 'M34')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO, FLG_REALIZOU) "
    "VALUES (34005, 1, 3404, '2024-02-20', '07:00', '342', 'M34', 'N')",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, HORA, CD_ESPEC, CD_MEDICO, FLG_REALIZOU) "
    "VALUES (34006, 1, 3404, '2024-02-19', '07:00', '342', 'M34', 'N')",
    // Referrals of 3404: 34001 with two procedures, 34002 (older) with one, 34003 scheduled (an AGENDA row).
    "INSERT INTO TIPOENCA (CD_ENCAM, DESCRICAO, FLG_TIPO) VALUES (341, 'CARDIOLOGIA', 'E')",
    "INSERT INTO TIPOENCA (CD_ENCAM, DESCRICAO, FLG_TIPO) VALUES (342, 'EXAMES', 'S')",
    "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO, CD_PROCED, QTD_PROCED_BPA) VALUES (34001, 'ELETROCARDIOGRAMA', "
    "'0211020036', NULL)",
    "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO, CD_PROCED, QTD_PROCED_BPA) VALUES (34002, 'HEMOGRAMA COMPLETO', "
    "'0202020380', 3)",
    "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO) VALUES (34003, 'SEM PROCEDIMENTO')",
    "INSERT INTO ENCA_PROCED_COMUM (ID_PROCED_COMUM, CD_SERVICO, REDUZIDO) VALUES (0, 34001, 'ECG')",
    "INSERT INTO SPN_GESTACAO (CD_GESTACAO, NMATRICULA, SPN_ULT_MENSTRUACAO) VALUES (34001, 3404, '2024-01-01')",
    "INSERT INTO ENCAMINHAMENTO (ID_GUIA_ENCA, DT_GUIA_ENCA, NMATRICULA, CD_ENCAM, CD_GESTACAO) VALUES "
    "(34001, '2024-01-21', 3404, 341, 34001)",
    "INSERT INTO ENCAMINHAMENTO (ID_GUIA_ENCA, DT_GUIA_ENCA, NMATRICULA, CD_ENCAM) VALUES "
    "(34002, '2024-01-05', 3404, 342)",
    "INSERT INTO ENCAMINHAMENTO (ID_GUIA_ENCA, DT_GUIA_ENCA, NMATRICULA, CD_ENCAM) VALUES "
    "(34003, '2024-01-30', 3404, 342)",
    "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (34001, 1, 34001)",
    "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (34001, 2, 34002)",
    "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (34001, 3, 34001)",
    "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (34001, 4, 34003)",
    "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (34002, 1, 34002)",
    "INSERT INTO ENCA_PROCED (ID_GUIA_ENCA, CD_ITEM, CD_SERVICO) VALUES (34003, 1, 34002)",
    "INSERT INTO AGENDA (CD_AGENDA, CD_UNIDADE, NMATRICULA, DATARETORNO, ID_GUIA_ENCA) "
    "VALUES (34009, 1, 3499, '2024-02-01', 34003)",
};

// Runs in this order, rows that point to others before the rows they name: ENCA_PROCED before
// ENCAMINHAMENTO and CADSERVICO, CADSOCIAL before REGIAO. A new fixture row must take an id inside
// these ranges, or get its own DELETE, else it outlives the suite. DOMICILIO goes by segment and
// area alone, so the household 01-0012 belongs to this suite.
const char* const kLimpezaHistoricosTest[] = {
    "DELETE FROM ENCA_PROCED WHERE ID_GUIA_ENCA BETWEEN 34000 AND 34999",
    "DELETE FROM ENCAMINHAMENTO WHERE ID_GUIA_ENCA BETWEEN 34000 AND 34999",
    "DELETE FROM SPN_GESTACAO WHERE CD_GESTACAO = 34001",
    "DELETE FROM ENCA_PROCED_COMUM WHERE CD_SERVICO BETWEEN 34000 AND 34999",
    "DELETE FROM CADSERVICO WHERE CD_SERVICO BETWEEN 34000 AND 34999",
    "DELETE FROM TIPOENCA WHERE CD_ENCAM IN (341, 342)",
    "DELETE FROM AGENDA WHERE CD_AGENDA BETWEEN 34000 AND 34999",
    "DELETE FROM ESPECIALIDADES WHERE CD_ESPEC IN ('341', '342')",
    "DELETE FROM PSF_HISTORICO WHERE ID_PSF_HISTORICO BETWEEN 34000 AND 34999",
    "DELETE FROM DOMICILIO WHERE SEGMENTO = '01' AND AREA = '0012'",
    "DELETE FROM CADSOCIAL WHERE NMATRICULA BETWEEN 3401 AND 3404",
    "DELETE FROM REGIAO WHERE CD_BAIRRO IN ('34001', '34002')",
};

// The rows are inserted once and shared, so a test of this fixture must only read: a change made
// in one would show in those that run after it. The index test has another suite name because
// googletest does not allow TEST and TEST_F under the same one.
class Historicos : public ::testing::Test {
 protected:
  // Static and run once before the first test of the suite, not before each; the statements go in
  // array order, so a row comes after those it refers to.
  static void SetUpTestSuite() {
    for (const char* sql : kFixtureHistoricosTest) Conexao().ExecuteDirect(sql);
  }
  // Runs after the last test of the suite, also when expectations in the tests failed.
  static void TearDownTestSuite() {
    for (const char* sql : kLimpezaHistoricosTest) Conexao().ExecuteDirect(sql);
  }
};

// Wraps the text of the index as a derived table, so a test picks columns by name and can build
// expressions on them. `params` fill the placeholders of the inner text; `resto` lands after the
// closing parenthesis, so its ORDER BY sees the selected columns. Where a test compares several
// rows and passes no `resto`, it relies on the order the class's own text gives.
Tabela De(const TClasseDefinida& classe, int indice, const std::string& colunas,
          const std::vector<data::TParam>& params, const std::string& resto = "") {
  return Linhas("SELECT " + colunas + " FROM (" + classe.Get_SQL("FB", indice) + ")" + resto, params);
}

// Takes one column by position in the select list, from 0. No rows give an empty list, which
// equals an expected `{}`; a position past the row's end throws from `at` instead of reading
// beyond it.
Lista ColunaHistoricosTest(const Tabela& linhas, size_t i) {
  Lista r;
  for (const auto& l : linhas) r.push_back(l.at(i));
  return r;
}

// Binds a typed date, so a comparison with DATARETORNO does not hang on how a text date is read.
data::Variant Dia(int a, int m, int d) { return data::Variant(Date::FromYMD(a, m, d)); }

// Compares the whole set of indexes each class defines, so both a lost and an added one fail here.
// It looks at definitions only and needs none of the fixture's rows.
TEST(HistoricosIndices, EveryIndexOfTheThreeClasses) {
  struct Caso {
    const char* classe;
    std::set<int> indices;
  };
  // Indexes 0 to 31 without a gap, 32 in all; the loop's bound is inclusive.
  std::set<int> encaminhamento;
  for (int i = 0; i <= 31; ++i) encaminhamento.insert(i);
  const Caso casos[] = {
      {"TPsf_historico", {0, 1, 2, 3, 4, 9}},
      {"TAgenda", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"TEncaminhamento", encaminhamento},
  };
  for (const auto& c : casos) EXPECT_EQ(Indices(Entidade(c.classe).definicao()), c.indices) << c.classe;
}

TEST_F(Historicos, AddressHistoryOfAPatientAndOfAHousehold) {
  const auto& h = TPsf_historico::Classe();
  // The expectations below address these columns by position: 0 is the history id, 4 the name, 5
  // to 8 the current values. A column put in the middle shifts them.
  const std::string colunas =
      "ID_PSF_HISTORICO, SETOR, ENDERECO_DATA, BAIRRO, NOME, SETOR_ATUAL, ENDERECO_ATUAL, DESDE_ATUAL, BAIRRO_ATUAL";
  // Without history: one row, its history columns empty, the address dated by the registration.
  const Tabela sem = De(h, 3, colunas, {{"NMATRICULA", 3401}});
  // ASSERT rather than EXPECT: with no row, `sem[0]` on the next line would read past the end of
  // the vector.
  ASSERT_EQ(sem.size(), 1u);
  // The territory keeps its separators when microarea and family are null, hence "01-0012--". The
  // registration of 2020-05-04 comes out day first, as 04/05/2020.
  EXPECT_EQ(sem[0], (Lista{"", "", "", "", "ANA SEM HISTORICO", "01-0012--", "RUA A, 10", "04/05/2020", "CENTRO"}));
  // The three changes of one date, by time newest first as the form orders them; missing parts stay empty.
  const Tabela tres =
      De(h, 3, colunas, {{"NMATRICULA", 3402}}, " ORDER BY DATA_ALTERACAO DESC, HORA_ALTERACAO DESC, NOME DESC");
  // The times are 15:30, 11:00 and 08:00 for ids 34002, 34003 and 34001; the ids do not follow the
  // times, so an order by id would fail here.
  EXPECT_EQ(ColunaHistoricosTest(tres, 0), (Lista{"34002", "34003", "34001"}));
  EXPECT_EQ(ColunaHistoricosTest(tres, 1), (Lista{"01-0012-03-0007", "01-0012--", "01-0012-03-0007"}));
  // A street without number keeps the comma and space, "RUA C, ", while a row with neither is
  // fully empty.
  EXPECT_EQ(ColunaHistoricosTest(tres, 2), (Lista{"RUA C, ", "", "RUA B, 1"}));
  // Row 2 is change 34001, the only one of the three with a district.
  EXPECT_EQ(tres[2][3], "CENTRO");
  // The household: the history rows of its territory, each with its patient, the current address the household's.
  const Tabela familia = De(h, 4, colunas,
                            {{"SEGMENTO", "01"}, {"AREA", "0012"}, {"MICROAREA", "03"}, {"FAMILIA", "0007"}},
                            " ORDER BY ID_PSF_HISTORICO");
  // Change 34003 is of the same patient but has no microarea or family, so it does not match the
  // four parameters.
  EXPECT_EQ(ColunaHistoricosTest(familia, 0), (Lista{"34001", "34002", "34004"}));
  EXPECT_EQ(ColunaHistoricosTest(familia, 4), (Lista{"BRUNO MUDOU", "BRUNO MUDOU", "CARLA MUDOU"}));
  EXPECT_EQ(familia[0][5], "01-0012-03-0007");
  // This can only come from DOMICILIO: the CADSOCIAL row of 3402 has no address, and its changes
  // name RUA B and RUA C.
  EXPECT_EQ(familia[0][6], "RUA DO DOMICILIO, 77");
  EXPECT_EQ(familia[0][8], "VILA NOVA");
}

TEST_F(Historicos, AppointmentTexts) {
  const auto& a = TAgenda::Classe();
  // 5: the attendance mark as text, exactly; EXCLUIR always 'N'.
  const Tabela hist = De(a, 5, "CD_AGENDA, '[' || OK || ']', '[' || EXCLUIR || ']'", {{"NMATRICULA", 3404}},
                         " ORDER BY CD_AGENDA");
  // In id order the marks are N, A, S, null, N, N; a null mark reads as attended. The brackets
  // make padding or trailing blanks visible in the comparison.
  EXPECT_EQ(ColunaHistoricosTest(hist, 1), (Lista{"[NÃO]", "[Alta]", "[Sim]", "[Sim]", "[NÃO]", "[NÃO]"}));
  EXPECT_EQ(hist[0][2], "[N]");
  // 7: the day's appointments of the specialty, the missed one left out.
  const Tabela dia = De(a, 7, "HORA, VIGENCIA",
                        {{"NMATRICULA", 3404}, {"CD_UNIDADE", 1}, {"DATARETORNO", Dia(2024, 3, 1)}, {"CD_ESPEC", "341"}},
                        " ORDER BY HORA");
  // The 10:30 row has a null mark and must stay: a bare `<> 'N'` would drop it, since a comparison
  // with null is not true.
  EXPECT_EQ(ColunaHistoricosTest(dia, 0), (Lista{"09:00", "10:00", "10:30"}));
  // 10: missed ones within the validity before the date; a null validity counts from the date itself.
  struct Caso {
    const char* espec;
    data::Variant data;
    Lista horas;
  };
  // Specialty 341 has a validity of 30 days: 2024-03-01 plus 30 is 2024-03-31, still inside, and
  // April 1 is one day too late. For 342 the null counts as 0 days, so the miss of 02-20 shows on
  // that day only, and the one of 02-19 in neither case.
  for (const Caso& k : {Caso{"341", Dia(2024, 3, 31), {"08:00"}}, Caso{"341", Dia(2024, 4, 1), {}},
                        Caso{"342", Dia(2024, 2, 20), {"07:00"}}, Caso{"342", Dia(2024, 2, 21), {}}})
    EXPECT_EQ(ColunaHistoricosTest(
                  De(a, 10, "HORA, DATARETORNO", {{"NMATRICULA", 3404}, {"CD_ESPEC", k.espec}, {"DATARETORNO", k.data}},
                     " ORDER BY 2 DESC"),
                  0),
              k.horas)
        << k.espec;
  // 4: the latest time booked, both bounds inclusive.
  struct Faixa {
    const char* ini;
    const char* fim;
    // Empty when no appointment falls in the range; the query must still return one row then, or
    // `at(0)` throws.
    const char* hora;
  };
  // The end 10:00 takes in the 10:00 appointment and 09:59 falls back to 09:00; the start 10:30
  // takes in the one at 10:30.
  for (const Faixa& f : {Faixa{"08:00", "10:00", "10:00"}, Faixa{"08:00", "09:59", "09:00"},
                         Faixa{"10:30", "12:00", "10:30"}, Faixa{"11:00", "12:00", ""}})
    EXPECT_EQ(De(a, 4, "HORA",
                 {{"CD_UNIDADE", 1}, {"CD_MEDICO", "M34"}, {"CD_ESPEC", "341"}, {"DATA", Dia(2024, 3, 1)},
                  {"HR_INI", f.ini}, {"HR_FIM", f.fim}})
                  .at(0)
                  .at(0),
              f.hora)
        << f.ini << "-" << f.fim;
}

TEST_F(Historicos, ReferralTexts) {
  const auto& e = TEncaminhamento::Classe();
  // 3: one row per procedure, newest first, the scheduled referral left out; short name or else the service.
  const Tabela novos = De(e, 3, "DT_GUIA_ENCA, CD_SERVICO, PROCED, DESCRICAO", {{"NMATRICULA", 3404}});
  // Four rows for the items of 34001, then one for 34002; 34003, of 30/01/2024, is absent because
  // AGENDA row 34009 points to it.
  EXPECT_EQ(ColunaHistoricosTest(novos, 0),
            (Lista{"21/01/2024", "21/01/2024", "21/01/2024", "21/01/2024", "05/01/2024"}));
  // Only service 34001 has a short name, ECG. It is requested as items 1 and 3 and stays as two
  // rows, not merged.
  EXPECT_EQ(ColunaHistoricosTest(novos, 2),
            (Lista{"ECG", "HEMOGRAMA COMPLETO", "ECG", "SEM PROCEDIMENTO", "HEMOGRAMA COMPLETO"}));
  // 4: oldest first, the service's own name.
  const Tabela antigos = De(e, 4, "DT_GUIA_ENCA, PROCED", {{"NMATRICULA", 3404}});
  EXPECT_EQ(ColunaHistoricosTest(antigos, 0),
            (Lista{"05/01/2024", "21/01/2024", "21/01/2024", "21/01/2024", "21/01/2024"}));
  // Row 1 is the first item of referral 34001, the same service that index 3 shows as ECG.
  EXPECT_EQ(antigos[1][1], "ELETROCARDIOGRAMA");
  // 14, 15, 21: the latest dates, overall, of a type, of type E.
  EXPECT_EQ(De(e, 14, "DT_GUIA_ENCA", {{"NMATRICULA", 3404}})[0][0], "30/01/2024");
  // Type 342 has referrals of 05/01 and 30/01; the later one is scheduled and still counts here,
  // unlike in index 3.
  EXPECT_EQ(De(e, 15, "DT_GUIA_ENCA", {{"NMATRICULA", 3404}, {"CD_ENCAM", 342}})[0][0], "30/01/2024");
  // Only type 341 is marked E, so the later date of type 342 does not win.
  EXPECT_EQ(De(e, 21, "DT_GUIA_ENCA", {{"NMATRICULA", 3404}})[0][0], "21/01/2024");
  // 18: per procedure code, the services' BPA quantities, 1 for a null one; no code, no row.
  EXPECT_EQ(De(e, 18, "CD_PROCED, QTD", {{"ID_GUIA_ENCA", 34001}}, " ORDER BY 1"),
            (Tabela{{"0202020380", "3"}, {"0211020036", "2"}}));
  // Index 23 counts the items instead of adding quantities: HEMOGRAMA COMPLETO, with quantity 3,
  // gives 1 here and 3 in index 18. The electrocardiogram gives 2 in both, as its null quantity
  // counts 1 for each of its two items.
  EXPECT_EQ(De(e, 23, "CD_PROCED, QTD", {{"ID_GUIA_ENCA", 34001}}, " ORDER BY 1"),
            (Tabela{{"0202020380", "1"}, {"0211020036", "2"}}));
  // Whole weeks of pregnancy at the referral: 20 days are 2.
  EXPECT_EQ(De(e, 2, "SPN_SEMANAS", {{"ID_GUIA_ENCA", 34001}})[0][0], "2");
}

}  // namespace
}  // namespace orv::test
