/*
 * Describes the stored BPA billing lines to the entity base and builds the queries that read them
 * back by competence. DaCompetencia writes the filter common to the reports, and Consolidado wraps
 * it in a summed query whose age column and extra join the caller chooses. The constructor uses
 * them for two consolidated texts and one individual text, next to the plain reads by key. The
 * filter expects the aliases F for the lines and U for the units.
 */
#include "model/u_classe_fatura_bpa_tu.h"

namespace orv {
namespace {

// Has no trailing space, so each condition added to it starts with one.
const std::string kBaseFaturaBpaTu = "SELECT * FROM FATURA_BPA_TU";
// Used for the attendance and birth dates; the slashes stay in the edited text.
const char* const kMascaraDataFaturaBpaTu = "!99/99/9999;1;_";

// The lines of a CNES (0: every unit) and competence; `tipo` 'C' or 'I'.
std::string DaCompetencia(char tipo) {
  // CNES is tested twice: passing 0 makes the second test true for every line, so all units are
  // taken. The type is written into the text itself, not bound, so it must be one of the two fixed
  // letters.
  return std::string("WHERE ((U.CNES = :CNES) OR (0 = :CNES)) AND (F.ANO = :ANO) AND (F.MES = :MES) AND "
                     "(F.TIPO_BPA = '") +
         tipo + "') ";
}

// Consolidated lines summed; `idade` is the age column.
std::string Consolidado(const std::string& idade, const std::string& juncao) {
  // The age must stay the sixth column, since the grouping is by position. Take a procedure
  // without attribute 012 that has quantity 2 at age 30 and 1 at age 45: text 4 gives two lines,
  // while text 7 gives one line with age 0 and quantity 3. Text 7 tests the attribute in the
  // join's ON; in a WHERE it would drop such procedures.
  return "SELECT U.CNES, F.ANO, F.MES, F.CD_CBO, F.CD_PROCED, " + idade +
         ", SUM(F.QTD) AS QTD FROM FATURA_BPA_TU F INNER JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE " + juncao +
         DaCompetencia('C') + "GROUP BY 1,2,3,4,5,6 ";
}

}  // namespace

// Text 3 counts both ends of the period as inside it. In text 5 EXIGE_CID is a count of CID rows,
// so any value above 0 means yes. Text 6 returns a null CODIGO when the table is empty.
TFatura_bpa_tu::TFatura_bpa_tu()
    : TEntidade({
          .tabela = "FATURA_BPA_TU",
          .chaves = {"ID_FATURA_BPA_TU"},
          .campos = {{"ID_FATURA_BPA_TU", "ID_FATURA_BPA_TU"},
                     {"TIPO_BPA", "TIPO_BPA"},
                     {"CD_UNIDADE", "CD_UNIDADE"},
                     {"ANO", "ANO", 4},
                     {"MES", "MES", 2},
                     {"CD_PROCED", "CD_PROCED", 11},
                     {"QTD", "QTD"},
                     {"IDADE", "IDADE", 3},
                     {"CD_CBO", "CD_CBO", 6},
                     {"CNS_MEDICO", "CNS_MEDICO", 15},
                     {"DATA_ATEND", "DATA_ATEND", 0, kMascaraDataFaturaBpaTu},
                     {"CD_CID", "CD_CID", 5},
                     {"CD_CARATER_ATEND", "CD_CARATER_ATEND", 2},
                     {"NAUT", "NAUT", 13},
                     {"PACIENTE", "PACIENTE", 30},
                     {"CNS_PACIENTE", "CNS_PACIENTE", 15},
                     {"SEXO", "SEXO", 1},
                     {"DTNASCTO", "DTNASCTO", 0, kMascaraDataFaturaBpaTu},
                     {"CD_RACA", "CD_RACA", 2},
                     {"CD_MUNICIPIO", "CD_MUNICIPIO", 7},
                     {"CD_NACIONALIDADE", "CD_NACIONALIDADE", 3},
                     {"CD_ETNIA", "CD_ETNIA", 4},
                     {"PRD_SERVICO", "PRD_SERVICO", 3},
                     {"PRD_CLASS", "PRD_CLASS", 3},
                     {"PRD_EQUIPE", "PRD_EQUIPE", 12},
                     {"PRD_LOGRAD_PCNTE", "PRD_LOGRAD_PCNTE", 3},
                     {"PRD_CEP_PCNTE", "PRD_CEP_PCNTE", 8},
                     {"PRD_END_PCNTE", "PRD_END_PCNTE", 30},
                     {"PRD_COMPL_PCNTE", "PRD_COMPL_PCNTE", 10},
                     {"PRD_NUM_PCNTE", "PRD_NUM_PCNTE", 5},
                     {"PRD_BAIRRO_PCNTE", "PRD_BAIRRO_PCNTE", 30},
                     {"PRD_DDTEL_PCNTE", "PRD_DDTEL_PCNTE", 2},
                     {"PRD_TEL_PCNTE", "PRD_TEL_PCNTE", 9},
                     {"PRD_EMAIL_PCNTE", "PRD_EMAIL_PCNTE", 40},
                     {"MEDICO", "MEDICO", 50}},
          .sgbds = Sgbds::Qualquer,
          .sql = {{0, kBaseFaturaBpaTu},
                  {9, kBaseFaturaBpaTu},
                  {1, kBaseFaturaBpaTu + " WHERE ID_FATURA_BPA_TU IS NULL"},
                  {2, kBaseFaturaBpaTu + " WHERE ID_FATURA_BPA_TU = :ID_FATURA_BPA_TU"},
                  // Some stored line of the unit in the competence whose period holds the date.
                  {3,
                   "SELECT FIRST 1 * FROM FATURA_BPA_TU F INNER JOIN CBPA C ON C.ANO = F.ANO AND C.MES = F.MES "
                   "WHERE F.CD_UNIDADE = :CD_UNIDADE AND :DATA BETWEEN C.DT_INI AND C.DT_FIM "},
                  {4, Consolidado("F.IDADE", "")},
                  // Only procedures with attribute '012' report their age; the others sum as age 0.
                  {7, Consolidado("CASE WHEN A.CD_ATRIBUTO IS NULL THEN 0 ELSE F.IDADE END AS IDADE",
                                  "LEFT JOIN PAT A ON A.CD_PROCED = F.CD_PROCED AND A.CD_ATRIBUTO = '012' ")},
                  {5,
                   "SELECT F.*, U.CNES, (SELECT COUNT(*) FROM PC WHERE CD_PROCED=F.CD_PROCED) AS EXIGE_CID "
                   "FROM FATURA_BPA_TU F INNER JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE " +
                       DaCompetencia('I') + "ORDER BY F.ID_FATURA_BPA_TU "},
                  {6, "SELECT MAX(ID_FATURA_BPA_TU) AS CODIGO FROM FATURA_BPA_TU "}},
      }) {}

}  // namespace orv
