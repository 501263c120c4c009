/*
 * Describes the UNIDADE_PROF table, which links professionals to health units, and builds its
 * SELECT texts from a shared join and a shared condition.
 */
#include "model/u_classe_Unidade_prof.h"

namespace orv {
namespace {

// Kept apart from the column list so that text 4 can select an extra column over the same join.
const std::string kFrom = "FROM UNIDADE_PROF PU LEFT JOIN CADUNI U ON U.CD_UNIDADE = PU.CD_UNIDADE ";
// Must stay below kFrom, because strings of one file are constructed in the order they are
// defined.
const std::string kBaseUnidadeProf = "SELECT PU.*, U.NOMEFANTASIA " + kFrom;
// Binds both key columns, so it picks one link between a professional and a unit.
const std::string kDaUnidadeUnidadeProf = " WHERE PU.CD_MEDICO = :CD_MEDICO AND PU.CD_UNIDADE = :CD_UNIDADE ";

}  // namespace

// Text 2 gives all units of a professional, while text 5 starts from the unit and leaves the given
// professional out.
TUnidade_prof::TUnidade_prof()
    : TEntidade({
          .tabela = "UNIDADE_PROF",
          .chaves = {"CD_UNIDADE", "CD_MEDICO"},
          .nao_gravados = {"NOMEFANTASIA"},
          .campos = {{"CD_UNIDADE", "Cód.Unidade", 0, "", true}, {"CD_MEDICO", "Cód.Profissional", 7, "", true}},
          .sql = {{0, kBaseUnidadeProf},
                  {9, kBaseUnidadeProf},
                  {1, kBaseUnidadeProf + " WHERE PU.CD_MEDICO IS NULL"},
                  {2, kBaseUnidadeProf + " WHERE PU.CD_MEDICO = :CD_MEDICO"},
                  {3, kBaseUnidadeProf + kDaUnidadeUnidadeProf},
                  // With the highest team code among the professional's lotations in the unit.
                  {4,
                   "SELECT PU.*, U.NOMEFANTASIA, (SELECT FIRST 1 UPE.INE FROM UNIDADE_PROF_ESPEC UPE "
                   "WHERE UPE.CD_MEDICO = PU.CD_MEDICO AND UPE.CD_UNIDADE = PU.CD_UNIDADE ORDER BY UPE.INE DESC) " +
                       kFrom + kDaUnidadeUnidadeProf},
                  // The unit's other professionals.
                  {5,
                   "SELECT MU.CD_UNIDADE, MU.CD_MEDICO, M.NOME FROM UNIDADE_PROF MU "
                   "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = MU.CD_MEDICO "
                   "WHERE MU.CD_UNIDADE = :CD_UNIDADE AND MU.CD_MEDICO <> :CD_MEDICO "}},
      }) {}

}  // namespace orv
