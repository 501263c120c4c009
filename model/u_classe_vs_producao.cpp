/*
 * Binds the VS_PRODUCAO table to the generic entity base, with queries that bring in the
 * establishment, the agent and the action. The entry itself names only its action; specialty,
 * national procedure, service and class are read through the action's VS_TBPROC row.
 */
#include "model/u_classe_vs_producao.h"

namespace orv {
namespace {

// The inner join leaves out an entry whose action has no VS_TBPROC row.
const std::string kBaseVsProducao =
    "SELECT P.*, C.NOME_FANTASIA, A.NOME AS AGENTE, PR.CD_ESPEC, PR.PR_DESCRI, PR.CD_PROCED, PR.CD_SERVICO, "
    "PR.CD_CLASS, E.ESPECIFICACAO, E.CD_CBO, PC.NOME AS DE_PROCED, SC.DE_CLASS "
    "FROM VS_PRODUCAO P "
    "LEFT JOIN VS_ESTABELECIMENTO C ON C.CD_ESTABELECIMENTO = P.CD_ESTABELECIMENTO "
    "LEFT JOIN AGENTES A ON A.CD_AGENTE = P.CD_AGENTE "
    "INNER JOIN VS_TBPROC PR ON PR.PR_CODIGO = P.CD_PROCEDIMENTO "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = PR.CD_ESPEC "
    "LEFT JOIN CADPROCED PC ON PC.CD_PROCED = PR.CD_PROCED "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = PR.CD_SERVICO AND SC.CD_CLASS = PR.CD_CLASS ";
// Lays out a date of two, two and four digits, as in 05/03/2024; DATA is the one field that uses
// it.
const char* const kMascaraDataVsProducao = "!99/99/9999;1;_";

}  // namespace

// The eleven names in nao_gravados are those the joins add to P.*. Index 2 returns the entries of
// one visit and can give several rows; index 3 filters on both key columns and picks one entry.
TVs_producao::TVs_producao()
    : TEntidade({
          .tabela = "VS_PRODUCAO",
          .chaves = {"NPRODUCAO", "CD_UNIDADE"},
          .nao_gravados = {"NOME_FANTASIA", "AGENTE", "CD_ESPEC", "PR_DESCRI", "CD_PROCED", "CD_SERVICO", "CD_CLASS",
                           "ESPECIFICACAO", "CD_CBO", "DE_PROCED", "DE_CLASS"},
          .campos = {{"CD_UNIDADE", "Cód. Unidade", 0, "", true},
                     {"NPRODUCAO", "Lançamento", 0, "", true},
                     {"DATA", "Data", 0, kMascaraDataVsProducao, true},
                     {"CD_ESTABELECIMENTO", "Cód. Estabelecimento"},
                     {"CD_PROCEDIMENTO", "Cód. Procedimento"},
                     {"QTD", "Quantidade"},
                     {"VALOR", "Valor"},
                     {"CD_AGENTE", "Cód. Agente", 7},
                     {"CD_VISITA", "Cód. Visita"},
                     {"CD_CARATER_ATEND", "Cód. Caráter Atendimento", 2}},
          .sql = {{0, kBaseVsProducao},
                  {9, kBaseVsProducao},
                  {1, kBaseVsProducao + " WHERE P.CD_UNIDADE IS NULL"},
                  {2, kBaseVsProducao + " WHERE P.CD_UNIDADE = :CD_UNIDADE AND P.CD_VISITA = :CD_VISITA"},
                  {3, kBaseVsProducao + " WHERE P.CD_UNIDADE = :CD_UNIDADE AND P.NPRODUCAO = :NPRODUCAO"}},
      }) {}

}  // namespace orv
