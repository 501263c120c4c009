/*
 * Assembles the SELECT texts and the field list of the INTER_PROCED_REALIZADO table for its entity
 * class. One group of texts returns the performed lines with doctor, procedure and occupation;
 * another sums their amounts by month, by procedure group or by admission. Somas() and
 * Requisicoes() write the column fragments of the summing texts, Textos() numbers the results, and
 * the constructor passes them to TEntidade.
 */
#include "model/u_classe_Inter_proced_realizado.h"

namespace orv {
namespace {

// LINHA_AIH is a null placeholder: the query supplies the column but no value, and the cast gives
// it a text type of three characters, the length its field entry states. The doctor's own
// CD_TIPO_VINCULO is renamed to VINC_PROF because PR.* already brings a column of that name.
const std::string kBaseInterProcedRealizado =
    "SELECT PR.*, M.NOME AS MEDICO, M.CPF AS MEDICO_CPF, M.CNS AS MEDICO_CNS, M.FLG_CREDOR, M.FLG_TIPO, "
    "M.CD_TIPO_VINCULO AS VINC_PROF, P.CD_PROCED, P.DE_PROCED, P.CD_TABELA, PT.QTDE_MAXIMA, CBO.DE_CBO, "
    "CAST(NULL AS VARCHAR(3)) AS LINHA_AIH "
    "FROM INTER_PROCED_REALIZADO PR "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = PR.CD_MEDICO "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PR.ID_PROCED "
    "LEFT JOIN PROCED_TABUNIF PT ON PT.ID_PROCED = P.ID_PROCED "
    "LEFT JOIN TU_CBO CBO ON CBO.CD_CBO = PR.CD_CBO ";

// The six AIH amounts summed, named with or without their VAL_ prefix.
std::string Somas(const std::string& tabela, bool com_prefixo) {
  // Each amount adds a column with a leading comma, so the result can follow directly after at
  // least one other column. With "PR" and false the first is ", SUM(PR.VAL_SH_DIRETO_PROPRIO) AS
  // SH_DIRETO_PROPRIO"; with true the alias keeps VAL_.
  std::string s;
  // Names are listed without VAL_, because the table column always has the prefix and the alias
  // only on request.
  for (const char* v : {"SH_DIRETO_PROPRIO", "SH_DIRETO_TERCEIRO", "SP_DIRETO_PROPRIO", "SP_DIRETO_TERCEIRO",
                        "SP_RATEADO_PROPRIO", "SP_RATEADO_TERCEIRO"})
    s += std::string(", SUM(") + tabela + ".VAL_" + v + ") AS " + (com_prefixo ? "VAL_" : "") + v;
  return s;
}

// The stock exits of the admission's requisitions, valued, for medicines or for the rest.
std::string Requisicoes(const char* condicao, const char* nome) {
  // The subquery refers to IPR.ID_INTERNACAO, so it fits only a statement that uses the alias IPR
  // and groups by that column. Being a subquery rather than a join, it does not multiply the
  // summed procedure lines by the number of stock items. The condition is glued straight behind
  // C.TIPOPRO and must start with its operator, as "='P'" does. Without matching items the sum is
  // null, not zero.
  return std::string(", (SELECT SUM(IT.VATO2) FROM REQUISICAO R INNER JOIN ITENS IT ON IT.CD_UNIDADE = "
                     "R.CD_UNIDADE AND IT.ANO = R.ANO AND IT.NUMERO = R.NUMERO INNER JOIN CADEST C ON C.CADPRO = "
                     "IT.CADPRO WHERE R.ID_INTERNACAO = IPR.ID_INTERNACAO AND C.TIPOPRO") +
         condicao + ") AS " + nome;
}

namespace classe_inter_proced_realizado {
// The summing texts group by column position, so a plain column added before the sums in 3 or 4
// also needs its position in GROUP BY.
std::map<int, std::string> Textos() {
  // Numbers 2 and 6 return the same lines of an admission, ordered by item or by procedure and
  // team. Number 7 binds the admission's id under the name :NFICHA in both halves, and its UNION
  // shows a procedure once even if it is both performed and charged to an account.
  return {
      {0, kBaseInterProcedRealizado},
      {9, kBaseInterProcedRealizado},
      {1, kBaseInterProcedRealizado + " WHERE PR.ID_INTERNACAO = -1"},
      {2, kBaseInterProcedRealizado + " WHERE PR.ID_INTERNACAO = :ID_INTERNACAO ORDER BY PR.ID_ITEM "},
      {3, "SELECT I.APRESENTACAO, COUNT(PR.ID_INTERNACAO) AS INTERNACOES" + Somas("PR", false) +
              " FROM INTER_PROCED_REALIZADO PR LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = PR.ID_INTERNACAO "
              "WHERE I.CD_UNIDADE = :CD_UNIDADE AND I.APRESENTACAO = :APRESENTACAO GROUP BY 1 "},
      {4,
       "SELECT PR.ID_INTERNACAO, TU.CD_GRUPO_PROCED, TU.CD_SUBGRUPO_PROCED, TU.CD_FORMA_ORGANIZACAO, "
       "FO.DE_FORMA_ORGANIZACAO" +
           Somas("PR", true) +
           " FROM INTER_PROCED_REALIZADO PR LEFT JOIN PROCED_TABUNIF TU ON TU.ID_PROCED = PR.ID_PROCED "
           "LEFT JOIN TU_FORMA_ORGANIZACAO FO ON FO.CD_GRUPO_PROCED = TU.CD_GRUPO_PROCED AND "
           "FO.CD_SUBGRUPO_PROCED = TU.CD_SUBGRUPO_PROCED AND FO.CD_FORMA_ORGANIZACAO = TU.CD_FORMA_ORGANIZACAO "
           "WHERE PR.ID_INTERNACAO = :ID_INTERNACAO GROUP BY 1,2,3,4,5 "},
      {5, "SELECT IPR.ID_INTERNACAO" + Somas("IPR", true) + Requisicoes("='P'", "VAL_MEDICAMENTO") +
              Requisicoes("<>'P'", "VAL_MATERIAIS") +
              " FROM INTER_PROCED_REALIZADO IPR WHERE IPR.ID_INTERNACAO = :ID_INTERNACAO GROUP BY IPR.ID_INTERNACAO"},
      {6, kBaseInterProcedRealizado + " WHERE PR.ID_INTERNACAO = :ID_INTERNACAO ORDER BY PR.ID_PROCED, PR.CD_EQUIPE "},
      {7,
       "SELECT P.CD_PROCED, P.DE_PROCED FROM INTER_PROCED_REALIZADO PR INNER JOIN PROCEDIMENTO P ON "
       "P.ID_PROCED = PR.ID_PROCED WHERE PR.ID_INTERNACAO = :NFICHA UNION SELECT P.CD_PROCED, P.DE_PROCED "
       "FROM CONTAS_LANCTOS CL INNER JOIN CONTAS C ON C.CD_CONTA = CL.CD_CONTA INNER JOIN PROCEDIMENTO P ON "
       "P.ID_PROCED = CL.ID_PROCED WHERE C.ID_INTERNACAO = :NFICHA"},
      // The lines of every AIH of a presentation month of a unit, AIH by AIH, each in line order.
      {8, kBaseInterProcedRealizado +
              " WHERE PR.ID_INTERNACAO IN (SELECT I.ID_INTERNACAO FROM INTERNACAO I WHERE I.APRESENTACAO = "
              ":APRESENTACAO AND I.CD_UNIDADE = :CD_UNIDADE AND I.AIH IS NOT NULL) "
              "ORDER BY PR.ID_INTERNACAO, PR.ID_ITEM "},
  };
}
}  // namespace classe_inter_proced_realizado

// The first two entries are the key columns. LINHA_AIH is listed for its label and length although
// the constructor marks it as not written. The length of CMPT is that of its mask, two digits, a
// slash and four digits making 7.
const std::vector<CampoPropriedade> kCamposInterProcedRealizado = {
    {"ID_INTERNACAO", "ID Internação", 0, "", true},
    {"ID_ITEM", "Ítem", 0, "", true},
    {"CD_TIPO_VINCULO", "Cód. Vínculo", 2},
    {"CD_MEDICO", "Cód. Médico", 7},
    {"CD_TIPO_ATO", "Cód. Ato", 2},
    {"CD_EQUIPE", "Cód. Equipe", 1},
    {"QTD_ATO", "Quantidade"},
    {"NOTA_FISCAL", "Nota Fiscal", 6},
    {"ID_PROCED", "ID Procedimento"},
    {"PTOS_SP", "PTOS_SP"},
    {"PTOS_SADT", "PTOS_SADT"},
    {"VAL_SH_DIRETO_PROPRIO", "VAL_SH_DIRETO_PROPRIO"},
    {"VAL_SH_DIRETO_TERCEIRO", "VAL_SH_DIRETO_TERCEIRO"},
    {"VAL_SP_DIRETO_PROPRIO", "VAL_SP_DIRETO_PROPRIO"},
    {"VAL_SP_DIRETO_TERCEIRO", "VAL_SP_DIRETO_TERCEIRO"},
    {"VAL_SP_RATEADO_PROPRIO", "VAL_SP_RATEADO_PROPRIO"},
    {"VAL_SP_RATEADO_TERCEIRO", "VAL_SP_RATEADO_TERCEIRO"},
    {"CD_CBO", "Cód.CBO", 6},
    {"REGISTRO_ANVISA", "Registro Anvisa", 20},
    {"OPM_SERIE", "OPM Nº Série", 20},
    {"OPM_LOTE", "OPM Nº Lote", 20},
    {"OPM_CNPJ_FABR", "OPM CNPJ Fabricante", 18, "!99\\.999\\.999\\/9999\\-99;1;_"},
    {"LINHA_AIH", "Linha OPM AIH", 3},
    {"CD_SERVICO", "CD_SERVICO", 3},
    {"CD_CLASS", "CD_CLASS", 3},
    {"CMPT", "Competência", 7, "!99/9999;1;_"},
    {"OPM_CNPJ_FORN", "OPM CNPJ Fornecedor", 18, "!99\\.999\\.999\\/9999\\-99;1;_"},
};

}  // namespace

// Besides the joined columns, the unwritten list holds LINHA_AIH, which comes from a constant in
// the SELECT and not from the table.
TInter_proced_realizado::TInter_proced_realizado()
    : TEntidade({
          .tabela = "INTER_PROCED_REALIZADO",
          .chaves = {"ID_INTERNACAO", "ID_ITEM"},
          .nao_gravados = {"MEDICO", "MEDICO_CPF", "MEDICO_CNS", "FLG_CREDOR", "FLG_TIPO", "VINC_PROF", "CD_PROCED",
                           "DE_PROCED", "CD_TABELA", "DE_CBO", "QTDE_MAXIMA", "LINHA_AIH"},
          .campos = kCamposInterProcedRealizado,
          .sql = classe_inter_proced_realizado::Textos(),
      }) {}

}  // namespace orv
