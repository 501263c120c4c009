/*
 * Describes the stored RAAS billing lines to the entity base, with the field list and the texts
 * that read them by sheet or by competence. Text 2 can return several rows, because one
 * ID_FATURA_RAAS covers all the lines of a sheet. Texts 3 and 4 apply the same unit, year and
 * month filter and the same order, so a change to one filter belongs in the other as well, or the
 * two would no longer show the same lines. Both sort by sheet only, which leaves the order of
 * lines inside a sheet open.
 */
#include "model/u_classe_fatura_raas_tu.h"

namespace orv {
namespace {

// Conditions added to this text begin with a space because it ends without one. Text 3 does not
// build on it: it needs the unit's CNES, and it takes the register from a subquery with MIN. A
// procedure filed under both AA and CC thus gets AA on a single row, where a join to PR would
// return the line twice; one filed under neither gets null.
const std::string kBaseFaturaRaasTu = "SELECT * FROM FATURA_RAAS_TU";
// Serves the four date fields: attendance, birth, admission and conclusion. The 1 keeps the
// slashes in the text, so what is read back from an edit is in the form 99/99/9999 and not eight
// bare digits.
const char* const kMascaraDataFaturaRaasTu = "!99/99/9999;1;_";

}  // namespace

// No key: the lines of one sheet share ID_FATURA_RAAS, so a provider cannot tell them apart and
// refuses to change one.
TFatura_raas_tu::TFatura_raas_tu()
    : TEntidade({
          .tabela = "FATURA_RAAS_TU",
          .campos = {{"ID_FATURA_RAAS", "ID_FATURA_RAAS", 0, "", true},
                     {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"ANO", "ANO", 4, "", true},
                     {"MES", "MES", 2, "", true},
                     {"CD_PROCED", "CD_PROCED", 11},
                     {"QTD", "QTD"},
                     {"IDADE", "IDADE", 3},
                     {"CD_CBO", "CD_CBO", 6},
                     {"CNS_MEDICO", "CNS_MEDICO", 15},
                     {"DATA_ATEND", "DATA_ATEND", 0, kMascaraDataFaturaRaasTu},
                     {"CD_CID", "CD_CID", 5},
                     {"CD_CARATER_ATEND", "CD_CARATER_ATEND", 2},
                     {"CD_AUTORIZACAO", "CD_AUTORIZACAO", 13},
                     {"PACIENTE", "PACIENTE", 30},
                     {"CNS_PACIENTE", "CNS_PACIENTE", 15},
                     {"SEXO", "SEXO", 1},
                     {"DTNASCTO", "DTNASCTO", 0, kMascaraDataFaturaRaasTu},
                     {"CD_RACA", "CD_RACA", 2},
                     {"CD_MUNICIPIO", "CD_MUNICIPIO", 7},
                     {"CD_ETNIA", "CD_ETNIA", 4},
                     {"CD_NACIONALIDADE", "CD_NACIONALIDADE", 3},
                     {"CD_SERVICO", "CD_SERVICO", 3},
                     {"CD_CLASS", "CD_CLASS", 3},
                     {"CD_EQUIPE", "CD_EQUIPE", 12},
                     {"CD_LOGRAD", "CD_LOGRAD", 3},
                     {"CEP", "CEP", 8},
                     {"ENDERECO", "ENDERECO", 30},
                     {"COMPLEMENTO", "COMPLEMENTO", 10},
                     {"NUMERO", "NUMERO", 5},
                     {"BAIRRO", "BAIRRO", 30},
                     {"EMAIL", "EMAIL", 40},
                     {"MEDICO", "MEDICO", 50},
                     {"MAE", "MAE", 30},
                     {"RESPONSAVEL", "RESPONSAVEL", 30},
                     {"FONE", "FONE", 11},
                     {"CELULAR", "CELULAR", 11},
                     {"NMATRICULA", "NMATRICULA"},
                     {"DT_ADMISSAO", "DT_ADMISSAO", 0, kMascaraDataFaturaRaasTu},
                     {"DT_CONCLUSAO", "DT_CONCLUSAO", 0, kMascaraDataFaturaRaasTu},
                     {"CD_ORIGEM", "CD_ORIGEM", 2},
                     {"CD_DESTINO", "CD_DESTINO", 2},
                     {"FLG_LOCAL", "FLG_LOCAL", 1},
                     {"FLG_RUA", "FLG_RUA", 1},
                     {"FLG_COBERTURA", "FLG_COBERTURA", 1},
                     {"CNES_COBERTURA", "CNES_COBERTURA", 7},
                     {"FLG_DROGA", "FLG_DROGA", 4}},
          .sql = {{0, kBaseFaturaRaasTu},
                  {1, kBaseFaturaRaasTu + " WHERE ID_FATURA_RAAS IS NULL"},
                  {2, kBaseFaturaRaasTu + " WHERE ID_FATURA_RAAS = :ID_FATURA_RAAS"},
                  // Each stored line once, with its code's lowest RAAS register ('AA' before 'CC').
                  {3,
                   "SELECT F.*, U.CNES, (SELECT MIN(PR.CD_REGISTRO) FROM PR WHERE PR.CD_PROCED = F.CD_PROCED AND "
                   "PR.CD_REGISTRO IN ('AA', 'CC')) AS CD_REGISTRO FROM FATURA_RAAS_TU F INNER JOIN CADUNI U ON "
                   "U.CD_UNIDADE = F.CD_UNIDADE WHERE (U.CNES IN (:CNES)) AND (F.ANO = :ANO) AND (F.MES = :MES) "
                   "ORDER BY F.ID_FATURA_RAAS "},
                  // The same lines for the file, which does not show the register.
                  {4,
                   "SELECT F.*, U.CNES FROM FATURA_RAAS_TU F INNER JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE "
                   "WHERE (U.CNES IN (:CNES)) AND (F.ANO = :ANO) AND (F.MES = :MES) ORDER BY F.ID_FATURA_RAAS "}},
      }) {}

}  // namespace orv
