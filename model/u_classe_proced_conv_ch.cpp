/*
 * Defines the PROCED_CONV_CH entity, read with the procedure's code and name and the value of the
 * alternative coefficient. The constructor gives TEntidade a three-part key and texts for an
 * insurer's whole list or for one procedure at it.
 */
#include "model/u_classe_proced_conv_ch.h"

namespace orv {
namespace {

// This text ends without a space, so whatever is added must begin with one.
const std::string kBaseProcedConvCh =
    "SELECT PCH.*, P.CD_PROCED, P.DE_PROCED, C.VALOR_COE FROM PROCED_CONV_CH PCH "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PCH.ID_PROCED "
    "LEFT JOIN COEFICIENTES C ON C.CD_COE = PCH.CD_COE_ALTERNATIVO";

}  // namespace

// The coefficient is part of the key, so text 3 can return several rows. It sorts by the code
// CD_COE_ALTERNATIVO and not by VALOR_COE, so the first row need not hold the smallest value.
TProced_conv_ch::TProced_conv_ch()
    : TEntidade({
          .tabela = "PROCED_CONV_CH",
          .chaves = {"CD_COE_ALTERNATIVO", "ID_PROCED", "CD_CONVENIO"},
          .nao_gravados = {"DE_PROCED", "VALOR_COE", "CD_PROCED"},
          .campos = {{"CD_CONVENIO", "CD_CONVENIO", 0, "", true},
                     {"ID_PROCED", "ID_PROCED", 0, "", true},
                     {"CD_COE_ALTERNATIVO", "CD_COE_ALTERNATIVO", 5, "", true}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseProcedConvCh},
                  {1, kBaseProcedConvCh + " WHERE PCH.CD_CONVENIO IS NULL "},
                  {2, kBaseProcedConvCh + " WHERE PCH.CD_CONVENIO = :CD_CONVENIO "},
                  // The exception of one procedure at one insurer: the lowest alternative coefficient first.
                  {3, kBaseProcedConvCh + " WHERE PCH.ID_PROCED = :ID_PROCED AND PCH.CD_CONVENIO = :CD_CONVENIO "
                                          "ORDER BY PCH.CD_COE_ALTERNATIVO"},
                  {9, kBaseProcedConvCh}},
      }) {}

}  // namespace orv
