/*
 * Describes the UNIDADE_PROF_ESPEC table, where a lotation is a professional working in a unit
 * under a specialty, and builds the queries over it. Full rows come from one wide join; shorter
 * lists for choosing a professional or lotation come from two helper functions over a smaller
 * join. The strings are put together from one another in order of definition, so a piece must
 * stand above those that use it.
 */
#include "model/u_classe_Unidade_prof_espec.h"

namespace orv {
namespace {

// The occupation is reached through the specialty, so a lotation whose specialty is missing has no
// CBO either. The trailing space lets a text append WHERE directly.
const std::string kJoinsUnidadeProfEspec =
    "FROM UNIDADE_PROF_ESPEC UPE "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = UPE.CD_UNIDADE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC "
    "LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO ";

// AREA_UP is an empty placeholder here, so that these rows have the same column that kForaDasAreas
// fills from the unit's areas.
const std::string kBaseUnidadeProfEspec =
    "SELECT UPE.*, U.NOMEFANTASIA, M.NOME, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, CAST(NULL AS VARCHAR(4)) AS AREA_UP " +
    kJoinsUnidadeProfEspec;

// Professionals without the flag count as active.
const std::string kAtivoUnidadeProfEspec = "COALESCE(M.FLG_ATIVO, 'T') = 'T'";

// Leaves out the unit and occupation tables, whose columns the short lists do not use.
const std::string kJoinsLista =
    "FROM UNIDADE_PROF_ESPEC UPE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO ";

// The unit's other active professionals, "name - specialty".
std::string Outros(const std::string& colunas) {
  // The extra columns go in just before the name, so the argument must be empty or end with a
  // comma and a space, as "E.CD_TIPOFICHA, " does.
  return "SELECT UPE.CD_UNIDADE, UPE.CD_MEDICO, UPE.CD_ESPEC, " + colunas +
         "M.NOME || ' - ' || E.ESPECIFICACAO AS NOME " + kJoinsLista +
         "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO <> :CD_MEDICO AND " + kAtivoUnidadeProfEspec +
         " ORDER BY M.NOME";
}

// Lists lotations with a combined code and a label. The filter is placed after WHERE as it stands,
// so it must be a complete condition and cannot be empty.
std::string Lotacoes(const std::string& filtro) {
  // For professional 0000012 and specialty 005, CD_LOTACAO is 0000012-005, and ROTULO is that code
  // followed by the two names. Joining with || gives NULL if any part is NULL, so the label needs
  // both the professional and the specialty to be found.
  return "SELECT UPE.CD_UNIDADE, UPE.CD_MEDICO, UPE.CD_ESPEC, E.CD_CBO, E.CD_TIPOFICHA, E.SEXO, E.IDADE_DE, "
         "E.IDADE_ATE, UPE.CD_MEDICO || '-' || UPE.CD_ESPEC AS CD_LOTACAO, "
         "UPE.CD_MEDICO || '-' || UPE.CD_ESPEC || ' - ' || M.NOME || ' - ' || E.ESPECIFICACAO AS ROTULO " +
         kJoinsLista + "WHERE " + filtro + " ORDER BY M.NOME, E.ESPECIFICACAO";
}

// Lotations whose area is none of the unit's family-health areas.
const std::string kForaDasAreas =
    "SELECT UPE.*, U.NOMEFANTASIA, M.NOME, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, UP.AREA AS AREA_UP " +
    kJoinsUnidadeProfEspec +
    "LEFT JOIN CADUNI_PSF UP ON UP.CD_UNIDADE = UPE.CD_UNIDADE "
    "WHERE (COALESCE(UPE.AREA, UP.AREA) <> UP.AREA) AND NOT EXISTS (SELECT * FROM CADUNI_PSF "
    "WHERE CD_UNIDADE = UPE.CD_UNIDADE AND AREA = UPE.AREA)";

}  // namespace

// Texts 10 and 12 report a lotation once for each area of its unit: with unit areas 001 and 002, a
// lotation in 003 gives two rows and one in 001 gives none. An unset area is compared with the
// unit's own and so is not reported, nor is a unit without areas. Text 7 needs DISTINCT because a
// professional can hold several specialties in one unit. Text 90 keeps to active professionals,
// while text 91 lists a given professional's lotations whatever the flag.
TUnidade_prof_espec::TUnidade_prof_espec()
    : TEntidade({
          .tabela = "UNIDADE_PROF_ESPEC",
          .chaves = {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC"},
          .nao_gravados = {"NOMEFANTASIA", "NOME", "ESPECIFICACAO", "CD_CBO", "DE_CBO", "AREA_UP"},
          .campos = {{"CD_UNIDADE", "Cód.Unidade", 0, "", true},
                     {"CD_MEDICO", "Cód.Profissional", 7, "", true},
                     {"CD_ESPEC", "Cód.Especialidade", 3, "", true}},
          .sql = {{0, kBaseUnidadeProfEspec},
                  {9, kBaseUnidadeProfEspec},
                  {1, kBaseUnidadeProfEspec + " WHERE UPE.CD_MEDICO IS NULL"},
                  {2, kBaseUnidadeProfEspec + " WHERE UPE.CD_MEDICO = :CD_MEDICO"},
                  {3,
                   "SELECT UPE.CD_UNIDADE, U.NOMEFANTASIA, UPE.CD_MEDICO, E.CD_ESPEC, E.ESPECIFICACAO, E.CD_CBO, "
                   "C.DE_CBO, UPE.INE, UPE.AREA, UPE.MICROAREA " +
                       kJoinsUnidadeProfEspec + "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO"},
                  {4,
                   "SELECT UPE.*, U.NOMEFANTASIA, E.ESPECIFICACAO, M.NOME, E.CD_CBO, C.DE_CBO, "
                   "CAST(NULL AS VARCHAR(4)) AS AREA_UP " +
                       kJoinsUnidadeProfEspec + "WHERE UPE.CD_MEDICO = :CD_MEDICO"},
                  {5, kBaseUnidadeProfEspec + "WHERE UPE.CD_MEDICO = :CD_MEDICO AND UPE.CD_ESPEC= :CD_ESPEC"},
                  {6,
                   kBaseUnidadeProfEspec +
                       "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO AND UPE.CD_ESPEC= :CD_ESPEC"},
                  {7, "SELECT DISTINCT CD_UNIDADE FROM UNIDADE_PROF_ESPEC WHERE CD_MEDICO = :CD_MEDICO "},
                  // Area and micro-area served by another professional too.
                  {8, kBaseUnidadeProfEspec +
                          "WHERE EXISTS (SELECT * FROM UNIDADE_PROF_ESPEC B WHERE B.AREA = UPE.AREA AND "
                          "B.MICROAREA = UPE.MICROAREA AND B.CD_MEDICO <> UPE.CD_MEDICO) "},
                  {10, kForaDasAreas},
                  {12, kForaDasAreas},
                  {11, Outros("")},
                  {13, Outros("E.CD_TIPOFICHA, ")},
                  {90, Lotacoes("UPE.CD_UNIDADE = :CD_UNIDADE AND " + kAtivoUnidadeProfEspec)},
                  {91, Lotacoes("UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO")},
                  {92,
                   "SELECT UPE.CD_MEDICO, M.NOME, UPE.CD_MEDICO||' - '||M.NOME AS ROTULO FROM UNIDADE_PROF_ESPEC UPE "
                   "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO WHERE (UPE.CD_UNIDADE = :CD_UNIDADE) AND "
                   "(COALESCE(M.FLG_ATIVO, 'T') = 'T') ORDER BY M.NOME "}},
      }) {}

}  // namespace orv
