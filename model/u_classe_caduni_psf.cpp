/*
 * Describes CADUNI_PSF to TEntidade, with queries that run from a unit to its areas, from an area
 * to its units, and to the areas shared between units.
 */
#include "model/u_classe_caduni_psf.h"

namespace orv {
namespace {

const std::string kBaseCaduniPsf =
    "SELECT UP.*, U.NOMEFANTASIA, U.CNES FROM CADUNI_PSF UP LEFT JOIN CADUNI U ON U.CD_UNIDADE = UP.CD_UNIDADE";

}  // namespace

// The three key columns are the whole saved row. In index 4, if units 5 and 8 both have segment 01
// and area 0002, both rows come back; an area with one unit does not. Sorting by code after the
// name keeps units with equal names apart.
TCaduni_psf::TCaduni_psf()
    : TEntidade({
          .tabela = "CADUNI_PSF",
          .chaves = {"CD_UNIDADE", "SEGMENTO", "AREA"},
          .nao_gravados = {"NOMEFANTASIA", "CNES"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"SEGMENTO", "SEGMENTO", 2, "", true},
                     {"AREA", "AREA", 4, "", true}},
          .sql = {{0, kBaseCaduniPsf},
                  {9, kBaseCaduniPsf},
                  {1, kBaseCaduniPsf + " WHERE UP.CD_UNIDADE IS NULL"},
                  {2, kBaseCaduniPsf + " WHERE UP.CD_UNIDADE = :CD_UNIDADE"},
                  // The units that serve a segment and area, with each unit's sector warning switch.
                  {3,
                   "SELECT UP.*, U.FLG_AVISO_PSF FROM CADUNI_PSF UP LEFT JOIN CADUNI U ON U.CD_UNIDADE = UP.CD_UNIDADE "
                   "WHERE UP.SEGMENTO = :SEGMENTO AND UP.AREA = :AREA"},
                  // Segments and areas that another unit serves too.
                  {4, kBaseCaduniPsf + " WHERE EXISTS (SELECT * FROM CADUNI_PSF P2 WHERE P2.SEGMENTO = UP.SEGMENTO "
                                       "AND P2.AREA = UP.AREA AND P2.CD_UNIDADE <> UP.CD_UNIDADE) "
                                       "ORDER BY U.NOMEFANTASIA, UP.CD_UNIDADE"}},
      }) {}

}  // namespace orv
