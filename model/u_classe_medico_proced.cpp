/*
 * Builds the SELECTs of the MEDICO_PROCED entity from shared fragments of columns, joins and
 * filter. Texts 0, 9, 1 and 2 extend one plain base, while texts 3 to 6 come from DaLotacao, which
 * is limited to one unit, professional and specialty. The constructor passes them to TEntidade
 * with the four-part key and the joined columns that are not saved.
 */
#include "model/u_classe_medico_proced.h"

namespace orv {
namespace {

const std::string kColunasMedicoProced = "U.NOMEFANTASIA, E.ESPECIFICACAO, E.CD_CBO, P.NOME, SC.DE_CLASS ";

// The class is matched on service and class together, because CD_CLASS alone could pair a line
// with the class of another service.
const std::string kJoinsMedicoProced =
    "FROM MEDICO_PROCED MP "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = MP.CD_UNIDADE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = MP.CD_ESPEC "
    "LEFT JOIN CADPROCED P ON P.CD_PROCED = MP.CD_PROCED "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = MP.CD_SERVICO AND SC.CD_CLASS = MP.CD_CLASS ";

// Strings at this level are initialised in the order they are defined, so the columns and joins
// must stay above this line.
const std::string kBaseMedicoProced = "SELECT MP.*, " + kColunasMedicoProced + kJoinsMedicoProced;

const std::string kLotacao = "MP.CD_UNIDADE = :CD_UNIDADE AND MP.CD_MEDICO = :CD_MEDICO AND MP.CD_ESPEC = :CD_ESPEC";

// The procedures of one lotation, ticked or not, with the extra columns and joins of each list.
std::string DaLotacao(const char* marca, const std::string& colunas, const std::string& joins) {
  // Both extras may be empty; otherwise colunas must start with a comma and end with a space, and
  // joins must end with a space, because they are pasted before FROM and WHERE. DISTINCT merges
  // only rows equal in every column: two P1 matches and three PH matches for one line in text 4
  // can still give six rows.
  return std::string("SELECT DISTINCT CAST('") + marca + "' AS VARCHAR(1)) AS FLG_OK, MP.*, M.FLG_ESCOLHER_PROC_PAD, " +
         kColunasMedicoProced + colunas + kJoinsMedicoProced + "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = MP.CD_MEDICO " +
         joins + "WHERE " + kLotacao;
}

}  // namespace

// Texts 3 and 6 return the same rows and differ only in FLG_OK, 'S' against 'N'.
TMedico_proced::TMedico_proced()
    : TEntidade({
          .tabela = "MEDICO_PROCED",
          .chaves = {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC", "CD_PROCED"},
          .nao_gravados = {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "NOME", "DE_CLASS"},
          .campos = {{"CD_UNIDADE", "Cód.Unidade", 0, "", true},
                     {"CD_MEDICO", "Cód.Profissional", 7, "", true},
                     {"CD_ESPEC", "Cód.Especialidade", 3, "", true},
                     {"CD_PROCED", "Cód.Procedimento", 11, "", true}},
          .sql = {{0, kBaseMedicoProced},
                  {9, kBaseMedicoProced},
                  {1, kBaseMedicoProced + " WHERE MP.CD_MEDICO IS NULL"},
                  {2, kBaseMedicoProced + " WHERE MP.CD_MEDICO = :CD_MEDICO"},
                  {3, DaLotacao("S", "", "")},
                  // With the procedure of the other tables that stands for the SIGTAP code, and its allowed hours.
                  {4,
                   DaLotacao("S",
                             ", P1.CD_TABELA AS CD_TABELA_1, P1.ID_PROCED AS ID_PROCED_1, P1.CD_PROCED AS CD_PROCED_1, "
                             "PH.HR_INI, PH.HR_FIM, COALESCE(PH.FLG_FERIADO,'S') AS FLG_FERIADO, "
                             "COALESCE(PH.FLG_DOMINGO,'S') AS FLG_DOMINGO ",
                             "LEFT JOIN PROCEDIMENTO P1 ON P1.CD_UNIFICADA = MP.CD_PROCED "
                             "LEFT JOIN PROCED_AMB PA ON PA.COD_AMB_CADPROCED = MP.CD_PROCED "
                             "LEFT JOIN PREG_HORARIO PH ON PH.ID_PROCED = PA.ID_PROCED ")},
                  // With the procedure's dental rules.
                  {5,
                   DaLotacao(
                       "S", ", R.FLG_PERMANENTE, R.FLG_DECIDUO, R.FLG_SEXTANTE, R.FLG_ARCADA, R.FLG_BOCA, R.CD_PROCED ",
                       "LEFT JOIN PREG_ODONTO R ON R.CD_PROCED = P.CD_PROCED ")},
                  {6, DaLotacao("N", "", "")}},
      }) {}

}  // namespace orv
