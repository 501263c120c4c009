/*
 * Describes the PROCED_TABUNIF table, keyed by procedure ID, as a long list of columns and a few
 * SELECT texts over the table alone. TProcedimento joins the same rows to the procedures in its
 * texts 10 and 16.
 */
#include "model/u_classe_Proced_tabunif.h"

namespace orv {
namespace {

// The star returns a newly added table column at once, while the column list in the constructor is
// kept by hand.
const std::string kBaseProcedTabunif = "SELECT * FROM PROCED_TABUNIF";
// Shared by DT_VIG_INI and DT_VIG_FIM, so both ends of the validity period keep one form: two
// digits, two digits and four, parted by slashes.
const char* const kMascaraDataProcedTabunif = "!99/99/9999;1;_";

}  // namespace

// DESCRICAO is this table's own text and is separate from DE_PROCED of PROCEDIMENTO; a row of
// TProcedimento's text 10 carries both.
TProced_tabunif::TProced_tabunif()
    : TEntidade({
          .tabela = "PROCED_TABUNIF",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID_PROCED", 0, "", true},
                     {"CD_GRUPO_PROCED", "CD_GRUPO_PROCED", 2},
                     {"CD_SUBGRUPO_PROCED", "CD_SUBGRUPO_PROCED", 2},
                     {"CD_FORMA_ORGANIZACAO", "CD_FORMA_ORGANIZACAO", 2},
                     {"COMPLEXIDADE", "COMPLEXIDADE", 50},
                     {"EXIGE_AUTORIZACAO", "EXIGE_AUTORIZACAO"},
                     {"DIAS_PERMANENCIA", "DIAS_PERMANENCIA"},
                     {"ADM_TRAT_CONTINUADO", "ADM_TRAT_CONTINUADO"},
                     {"PTOS_ATO", "PTOS_ATO", 5},
                     {"QTDE_MAXIMA", "QTDE_MAXIMA"},
                     {"ADM_ANESTESIA", "ADM_ANESTESIA"},
                     {"VLR_SA", "VLR_SA"},
                     {"VLR_SH", "VLR_SH"},
                     {"VLR_SP", "VLR_SP"},
                     {"VLR_SADT", "VLR_SADT"},
                     {"VLR_TOTH", "VLR_TOTH"},
                     {"VLR_TOTA", "VLR_TOTA"},
                     {"NUM_PORT_INI", "NUM_PORT_INI", 50},
                     {"DT_VIG_INI", "DT_VIG_INI", 0, kMascaraDataProcedTabunif},
                     {"NUM_PORT_FIM", "NUM_PORT_FIM", 50},
                     {"DT_VIG_FIM", "DT_VIG_FIM", 0, kMascaraDataProcedTabunif},
                     {"IDADE_MIN", "IDADE_MIN"},
                     {"IDADE_MAX", "IDADE_MAX"},
                     {"TP_FINANCIAMENTO", "TP_FINANCIAMENTO", 50},
                     {"ESPECIAL", "ESPECIAL"},
                     {"SEXO", "SEXO", 15},
                     {"PERMANENCIA", "PERMANENCIA"},
                     {"CNRAC", "CNRAC"},
                     {"URGENCIA", "URGENCIA"},
                     {"VALIDA_IDADE", "VALIDA_IDADE"},
                     {"DESCRICAO", "DESCRICAO", 1000}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseProcedTabunif},
                  {1, kBaseProcedTabunif + " WHERE ID_PROCED IS NULL"},
                  {2, kBaseProcedTabunif + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBaseProcedTabunif}},
      }) {}

}  // namespace orv
