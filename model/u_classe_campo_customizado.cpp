/*
 * Describes CAMPO_CUSTOMIZADO to TEntidade, with two families of queries. One extends a SELECT
 * bound to an origin and narrows it by field, presentation, label or questionnaire. The other
 * comes from Respondidos and finds the fields of questionnaires that have answers on a sheet, an
 * admission or one of its evolution entries. The second family does not filter by origin.
 */
#include "model/u_classe_campo_customizado.h"

namespace orv {
namespace {

// The text already holds a WHERE, so additions begin with AND, and :ORIGEM must be bound in the
// queries that extend it.
const std::string kBaseCampoCustomizado = "SELECT * FROM CAMPO_CUSTOMIZADO WHERE ORIGEM = :ORIGEM ";

// The fields of the questionnaires answered on a sheet or admission, offered under `flag` and
// linked to the specialty or clinic.
std::string Respondidos(const char* respostas, const char* chave, const char* flag, const char* ligacao) {
  // `chave` goes into the join and must use alias C; `ligacao` follows FROM and so carries a table
  // with its own WHERE. QTD_RESPOSTAS > 0 drops questionnaires opened without an answer. The test
  // on B makes the LEFT JOIN act as an inner one, since a missing questionnaire has a null flag.
  // The arguments become SQL text as they are, so values belong in bound parameters.
  return std::string("SELECT A.*, B.DE_QUESTIONARIO FROM CAMPO_CUSTOMIZADO A "
                     "LEFT JOIN QUESTIONARIO B ON B.CD_QUESTIONARIO = A.CD_QUESTIONARIO INNER JOIN ") +
         respostas + " C ON C.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND " + chave +
         " AND C.QTD_RESPOSTAS > 0 WHERE B." + flag + " = 'S' AND A.CD_QUESTIONARIO IN (SELECT CD_QUESTIONARIO FROM " +
         ligacao + ") ORDER BY B.DE_QUESTIONARIO, A.CD_QUESTIONARIO, A.FLAG_ORDEM";
}

const char* const kFichaCampoCustomizado = "C.CD_UNIDADE = :CD_UNIDADE AND C.NFICHA = :NFICHA";
const char* const kEspecialidade = "ESPECIALIDADES_QUESTIONARIO WHERE CD_ESPEC = :CD_ESPEC";
const char* const kClinica = "CLINICA_QUESTIONARIO WHERE CD_CLINICA = :CD_CLINICA";
// An evolution entry needs the admission and the item; the admission alone would match the answers
// of its other entries.
const std::string kEvolucaoCampoCustomizado =
    Respondidos("INTER_EVOLUCAO_QUESTIONARIO", "C.ID_INTERNACAO = :ID_INTERNACAO AND C.ID_ITEM = :ID_ITEM",
                "FLG_EV_CLIN", kClinica);
// This must stay below kBaseCampoCustomizado, because strings at this level are built in the order
// they are written.
const std::string kBotoesEditores = kBaseCampoCustomizado + " AND (FLAG_APRESENTACAO = 'B' OR FLAG_APRESENTACAO = 'E')";

std::vector<CampoPropriedade> Campos() {
  std::vector<CampoPropriedade> c = {{"ID_CAMPO", "ID_CAMPO", 0, "", true}, {"ORIGEM", "ORIGEM", 30},
                                     {"ROTULO", "ROTULO", 50},              {"FLAG_TIPO", "FLAG_TIPO", 1},
                                     {"FLAG_APRESENTACAO", "FLAG_APRESENTACAO", 1}, {"CAMPO", "CAMPO", 50},
                                     {"TAMANHO", "TAMANHO"}};
  // The eight value columns share one size, so the loop adds them as {"VALOR1", "VALOR1", 50} and
  // so on.
  for (const char* v : {"VALOR1", "VALOR2", "VALOR3", "VALOR4", "VALOR5", "VALOR6", "VALOR7", "VALOR8"})
    c.push_back({v, v, 50});
  return c;
}

}  // namespace

// Indexes 5 and 6 differ in the questionnaire flag alone, FLG_TRIAGEM against FLG_FA. Index 7 also
// leaves out fields with a null FLAG_APRESENTACAO, because <> is not true for null.
TCampo_customizado::TCampo_customizado()
    : TEntidade({
          .tabela = "CAMPO_CUSTOMIZADO",
          .chaves = {"ID_CAMPO"},
          .nao_gravados = {},
          .campos = Campos(),
          .sql =
              {
                  {0, kBaseCampoCustomizado},
                  {1, kBaseCampoCustomizado + " AND ID_CAMPO IS NULL "},
                  {2, kBaseCampoCustomizado + " AND ID_CAMPO = :ID_CAMPO "},
                  {3, kBaseCampoCustomizado + " AND FLAG_APRESENTACAO = :FLAG_APRESENTACAO "},
                  {4, kBaseCampoCustomizado + " AND CD_QUESTIONARIO = :CD_QUESTIONARIO "},
                  {5,
                   Respondidos("FICHAATENDIMENTO_QUESTIONARIO", kFichaCampoCustomizado, "FLG_TRIAGEM", kEspecialidade)},
                  {6, Respondidos("FICHAATENDIMENTO_QUESTIONARIO", kFichaCampoCustomizado, "FLG_FA", kEspecialidade)},
                  {7, kBaseCampoCustomizado + " AND CD_QUESTIONARIO = :CD_QUESTIONARIO AND FLAG_APRESENTACAO <> 'L' "},
                  {8, kBaseCampoCustomizado + " AND FLAG_APRESENTACAO = 'B' "},
                  {9, Respondidos("INTER_QUESTIONARIO", "C.ID_INTERNACAO = :ID_INTERNACAO", "FLG_INTER", kClinica)},
                  {10, kEvolucaoCampoCustomizado},
                  {13, kEvolucaoCampoCustomizado},
                  // Both presentations within the origin, as 14 (unparenthesised, the OR left the origin).
                  {11, kBotoesEditores},
                  {12, kBaseCampoCustomizado + " AND ROTULO LIKE :ROTULO AND CD_QUESTIONARIO = :CD_QUESTIONARIO "},
                  {14, kBotoesEditores},
              },
      }) {}

}  // namespace orv
