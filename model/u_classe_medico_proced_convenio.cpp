/*
 * Defines the MEDICO_PROCED_CONVENIO entity, the insurer counterpart of the lotation lists. The
 * plain texts share one base SELECT, and text 3 reuses its joins under a column list of its own.
 * The constructor gives TEntidade the five-part key, the required fields and the joined columns
 * that are not saved.
 */
#include "model/u_classe_medico_proced_convenio.h"

namespace orv {
namespace {

// Kept apart from the column list so that text 3 can append further joins; the trailing space lets
// the next LEFT JOIN or WHERE follow directly. These are left joins, so a line stays in the result
// with null descriptions when a lookup row is absent.
const std::string kJoinsMedicoProcedConvenio =
    "FROM MEDICO_PROCED_CONVENIO MPC "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = MPC.CD_UNIDADE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = MPC.CD_ESPEC "
    "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = MPC.CD_CONVENIO "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = MPC.ID_PROCED ";

const std::string kBaseMedicoProcedConvenio =
    "SELECT MPC.*, U.NOMEFANTASIA, E.ESPECIFICACAO, E.CD_CBO, P.DE_PROCED, C.NOME AS CONVENIO, C.CD_TAB_PROF " +
    kJoinsMedicoProcedConvenio;

}  // namespace

// Text 3 does not return CONVENIO or CD_TAB_PROF, which the base texts do. A line without a
// PREG_HORARIO row reads 'S' in FLG_FERIADO and FLG_DOMINGO and null in both hours. Two PROCED_AMB
// rows with different codes for one procedure make that line appear twice, despite the DISTINCT.
TMedico_proced_convenio::TMedico_proced_convenio()
    : TEntidade({
          .tabela = "MEDICO_PROCED_CONVENIO",
          .chaves = {"ID_PROCED", "CD_CONVENIO", "CD_ESPEC", "CD_MEDICO", "CD_UNIDADE"},
          .nao_gravados = {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "DE_PROCED", "CONVENIO", "CD_TAB_PROF"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"CD_MEDICO", "CD_MEDICO", 7, "", true},
                     {"CD_ESPEC", "CD_ESPEC", 3, "", true},
                     {"CD_CONVENIO", "CD_CONVENIO", 0, "", true},
                     {"ID_PROCED", "ID_PROCED", 0, "", true}},
          .sql = {{0, kBaseMedicoProcedConvenio},
                  {9, kBaseMedicoProcedConvenio},
                  {1, kBaseMedicoProcedConvenio + " WHERE MPC.CD_MEDICO IS NULL"},
                  {2, kBaseMedicoProcedConvenio + " WHERE MPC.CD_MEDICO = :CD_MEDICO"},
                  // The insurer's procedures of one lotation, ticked, with their allowed hours.
                  {3,
                   "SELECT DISTINCT CAST('S' AS VARCHAR(1)) AS FLG_OK, MPC.*, M.FLG_ESCOLHER_PROC_PAD, U.NOMEFANTASIA, "
                   "E.ESPECIFICACAO, E.CD_CBO, P.CD_PROCED, P.DE_PROCED, PA.COD_AMB_CADPROCED, PH.HR_INI, PH.HR_FIM, "
                   "COALESCE(PH.FLG_FERIADO,'S') AS FLG_FERIADO, COALESCE(PH.FLG_DOMINGO,'S') AS FLG_DOMINGO " +
                       kJoinsMedicoProcedConvenio +
                       "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = MPC.CD_MEDICO "
                       "LEFT JOIN PROCED_AMB PA ON PA.ID_PROCED = MPC.ID_PROCED "
                       "LEFT JOIN PREG_HORARIO PH ON PH.ID_PROCED = P.ID_PROCED "
                       "WHERE MPC.CD_UNIDADE = :CD_UNIDADE AND MPC.CD_MEDICO = :CD_MEDICO AND MPC.CD_ESPEC = :CD_ESPEC "
                       "AND MPC.CD_CONVENIO = :CD_CONVENIO"}},
      }) {}

}  // namespace orv
