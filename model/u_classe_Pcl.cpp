/*
 * Configures the entity of clinic and procedure pairs, whose clinic description is joined for
 * reading and not written.
 */
#include "model/u_classe_Pcl.h"

namespace orv {
namespace {

// The left join keeps pairs whose clinic has no CLINICA row. Appended filters must begin with a
// blank.
const std::string kBasePcl = "SELECT PCL.*, C.DE_CLINICA FROM PCL LEFT JOIN CLINICA C ON C.CD_CLINICA = PCL.CD_CLINICA";

}  // namespace

TPcl::TPcl()
    : TEntidade({
          .tabela = "PCL",
          .chaves = {"CD_CLINICA", "CD_PROCED"},
          .nao_gravados = {"DE_CLINICA"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_CLINICA", "CD_CLINICA", 2, "", true}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBasePcl},
                  {1, kBasePcl + " WHERE PCL.CD_PROCED IS NULL"},
                  {2, kBasePcl + " WHERE PCL.CD_PROCED = :CD_PROCED"},
                  {9, kBasePcl}},
      }) {}

}  // namespace orv
