/*
 * Builds the statements that list questionnaires, alone or together with scales. Resumo serves the
 * maintenance lists, with counts of links and questions. Respostas and ComEscalas serve the care
 * screens and take a Destino, which names the answer tables, link tables and conditions for a
 * sheet, an admission or an evolution. The texts are joined from fragments that rely on fixed
 * aliases: A for the questionnaire or scale and B for its answer header.
 */
#include "model/u_classe_questionario.h"

namespace orv {
namespace {

const std::string kBaseQuestionario = "SELECT * FROM QUESTIONARIO";

// Counts per row of the outer query, which must call QUESTIONARIO A. A questionnaire without links
// shows 0, not null.
const std::string kQtdEspecialidades =
    "(SELECT COUNT(*) FROM ESPECIALIDADES_QUESTIONARIO E WHERE E.CD_QUESTIONARIO = A.CD_QUESTIONARIO) AS "
    "QTD_ESPECIALIDADES";
const std::string kQtdClinicas =
    "(SELECT COUNT(*) FROM CLINICA_QUESTIONARIO C WHERE C.CD_QUESTIONARIO = A.CD_QUESTIONARIO) AS QTD_CLINICAS";
const std::string kQtdQuestoes =
    "(SELECT COUNT(*) FROM CAMPO_CUSTOMIZADO Q WHERE Q.CD_QUESTIONARIO = A.CD_QUESTIONARIO) AS QTD_QUESTOES";

// Where the answers of a questionnaire (or the filling of a scale) are kept, and what it is linked to.
struct Destino {
  const char* respostas;  // answer header of the questionnaire
  // Uses alias B and is applied to both `respostas` and `escalas`, so both tables must have the
  // columns it names.
  const char* chave;      // the header's condition on the sheet or admission
  const char* escalas;    // the scale's header
  // A filled scale shows this key where a questionnaire shows its count: with B.NFICHA, sheet 120
  // gives 120, and an unfilled scale gives 0.
  const char* numero;     // what a scale shows in QT_RESPOSTAS
  const char* ligacao;    // link table of the questionnaire
  // Read with the same `filtro` as `ligacao`, so the two link tables must share that column name.
  const char* ligacao_escala;
  const char* filtro;     // the link's parameter
};

const Destino kFichaQuestionario = {
    "FICHAATENDIMENTO_QUESTIONARIO", "B.CD_UNIDADE = :CD_UNIDADE AND B.NFICHA = :NFICHA",
    "FICHAATENDIMENTO_ESCALA",       "B.NFICHA",
    "ESPECIALIDADES_QUESTIONARIO",   "ESPECIALIDADES_ESCALA",
    "CD_ESPEC = :CD_ESPEC"};
const Destino kInternacaoQuestionario = {
    "INTER_QUESTIONARIO", "B.ID_INTERNACAO = :ID_INTERNACAO", "INTER_ESCALA", "B.ID_INTERNACAO", "CLINICA_QUESTIONARIO",
    "CLINICA_ESCALA",     "CD_CLINICA = :CD_CLINICA"};
// Differs from the admission by ID_ITEM, which limits the answers to one evolution; the links are
// still those of the clinic.
const Destino kEvolucaoQuestionario = {
    "INTER_EVOLUCAO_QUESTIONARIO", "B.ID_INTERNACAO = :ID_INTERNACAO AND B.ID_ITEM = :ID_ITEM",
    "INTER_EVOLUCAO_ESCALA",       "B.ID_INTERNACAO",
    "CLINICA_QUESTIONARIO",        "CLINICA_ESCALA",
    "CD_CLINICA = :CD_CLINICA"};

// A specialty link for the patient's sex and age; a link without sex serves both, open bounds any age.
const std::string kSexoIdade =
    " AND ((COALESCE(SEXO, 'A') = 'A') OR (COALESCE(SEXO, 'A') = :SEXO)) AND (:IDADE BETWEEN COALESCE(IDADE_DE, 0) "
    "AND COALESCE(IDADE_ATE, 999))";

// The questionnaires offered under `flag` with their answer count on the sheet or admission.
std::string Respostas(const Destino& d, const char* flag, bool layout, const std::string& tipo = "",
                      const std::string& filtro = "", const std::string& coluna_layout = "A.LAYOUT, ") {
  // `chave` stands in the ON clause so that a questionnaire not yet answered stays in the list
  // with 0; in the WHERE it would vanish. The link is tested with IN, so two matching links don't
  // list the questionnaire twice. `filtro` goes inside that subselect and must begin with AND,
  // while `tipo` and `coluna_layout` must end with a comma and a space.
  return "SELECT " + tipo + "A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, " + (layout ? coluna_layout : "") +
         "COALESCE(B.QTD_RESPOSTAS,0) AS QT_RESPOSTAS FROM QUESTIONARIO A LEFT JOIN " + d.respostas +
         " B ON B.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND " + d.chave + " WHERE A." + flag +
         " = 'S' AND A.CD_QUESTIONARIO IN (SELECT CD_QUESTIONARIO FROM " + d.ligacao + " WHERE " + d.filtro + filtro +
         ")";
}

// Questionnaires and scales together, told apart by TIPO.
std::string ComEscalas(const Destino& d, const char* flag, const char* flag_escala, bool sexo_idade,
                       bool layout_vazio = false) {
  // The same filter enters both halves, so with `sexo_idade` both link tables need SEXO, IDADE_DE
  // and IDADE_ATE, and the query needs :SEXO and :IDADE.
  const std::string filtro = sexo_idade ? kSexoIdade : "";
  // A constant column takes the place of LAYOUT rather than being dropped, which keeps the number
  // and order of columns.
  const std::string layout = layout_vazio ? "CAST('' AS VARCHAR(20)) AS LAYOUT, " : "A.LAYOUT, ";
  // UNION matches columns by position and takes the names from the first SELECT, so a scale's code
  // arrives as CD_QUESTIONARIO and its text as DE_QUESTIONARIO. Codes may coincide: questionnaire
  // 5 and scale 5 are told apart by TIPO, which also stops UNION from merging them as duplicates.
  // A column added to Respostas must be added here in the same place.
  return Respostas(d, flag, true, "CAST('Q' AS CHAR(1)) AS TIPO, ", filtro, layout) +
         " UNION SELECT CAST('E' AS CHAR(1)) AS TIPO, A.CD_ESCALA, A.DE_ESCALA, " + layout + "COALESCE(" + d.numero +
         ", 0) AS QT_RESPOSTAS FROM ESCALA A LEFT JOIN " + d.escalas + " B ON B.CD_ESCALA = A.CD_ESCALA AND " +
         d.chave + " WHERE A." + flag_escala + " = 'S' AND A.CD_ESCALA IN (SELECT CD_ESCALA FROM " +
         d.ligacao_escala + " WHERE " + d.filtro + filtro + ")";
}

// Supplies the alias A that the counting subselects refer to; `filtro` must not be empty.
std::string Resumo(const std::string& colunas, const std::string& filtro) {
  return "SELECT " + colunas + " FROM QUESTIONARIO A WHERE " + filtro;
}

}  // namespace

// Statements 4, 5, 6, 8, 12 and 15 list questionnaires alone, and 16 to 20 add the scales. In 18
// the two halves look at different flags, FLG_FA for questionnaires and FLG_CONSULTA for scales.
// Statement 19 repeats 18 without the sex and age filter, so it takes neither parameter, and with
// the constant layout column.
TQuestionario::TQuestionario()
    : TEntidade({
          .tabela = "QUESTIONARIO",
          .chaves = {"CD_QUESTIONARIO"},
          .nao_gravados = {},
          .campos = {{"CD_QUESTIONARIO", "CD_QUESTIONARIO", 0, "", true},
                     {"DE_QUESTIONARIO", "DE_QUESTIONARIO", 50},
                     {"FLG_FA", "FLG_FA", 1},
                     {"FLG_INTER", "FLG_INTER", 1},
                     {"FLG_PAC", "FLG_PAC", 1}},
          .sql =
              {
                  {0, kBaseQuestionario},
                  {9, kBaseQuestionario},
                  {1, kBaseQuestionario + " WHERE CD_QUESTIONARIO IS NULL"},
                  {2, kBaseQuestionario + " WHERE CD_QUESTIONARIO = :CD_QUESTIONARIO"},
                  {3, Resumo(
                          "A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, " + kQtdEspecialidades + ", " + kQtdQuestoes,
                          "A.FLG_MODULO = 'A'")},
                  {7, Resumo(
                          "A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, A.FLG_INTER, " + kQtdClinicas + ", " + kQtdQuestoes,
                          "A.FLG_MODULO = 'H'")},
                  {10, Resumo("A.*, " + kQtdEspecialidades + ", " + kQtdQuestoes,
                                          "A.FLG_MODULO = 'A' AND A.CD_QUESTIONARIO = :CD_QUESTIONARIO")},
                  {11, Resumo("A.*, " + kQtdEspecialidades + ", " + kQtdQuestoes,
                                          "A.FLG_MODULO = 'H' AND A.DE_QUESTIONARIO LIKE :DE_QUESTIONARIO")},
                  {13, Resumo("A.*, " + kQtdClinicas + ", " + kQtdQuestoes,
                                          "A.FLG_MODULO = 'H' AND A.DE_QUESTIONARIO LIKE :DE_QUESTIONARIO")},
                  {14, Resumo("A.*, " + kQtdClinicas + ", " + kQtdQuestoes,
                                          "A.FLG_MODULO = 'H' AND A.CD_QUESTIONARIO = :CD_QUESTIONARIO")},
                  {4, Respostas(kFichaQuestionario, "FLG_TRIAGEM", true)},
                  {5, Respostas(kFichaQuestionario, "FLG_FA", true)},
                  {15, Respostas(kFichaQuestionario, "FLG_SAMU", true)},
                  {6, Respostas(kInternacaoQuestionario, "FLG_INTER", false)},
                  {8, Respostas(kEvolucaoQuestionario, "FLG_EV_CLIN", false)},
                  {12, Respostas(kEvolucaoQuestionario, "FLG_EV_CLIN", false)},
                  {16, ComEscalas(kFichaQuestionario, "FLG_TRIAGEM", "FLG_TRIAGEM", true)},
                  {17, ComEscalas(kInternacaoQuestionario, "FLG_INTER", "FLG_INTER", false)},
                  {18, ComEscalas(kFichaQuestionario, "FLG_FA", "FLG_CONSULTA", true)},
                  {19, ComEscalas(kFichaQuestionario, "FLG_FA", "FLG_CONSULTA", false, true)},
                  {20, ComEscalas(kEvolucaoQuestionario, "FLG_EV_CLIN", "FLG_INT_EVO", false)},
              },
      }) {}

}  // namespace orv
