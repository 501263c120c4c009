/*
 * Assembles the SQL texts for reading PROCEDSADT and hands them, keyed by statement number, to the
 * base entity with the table name, key and fields. One join text serves two alias names, so the
 * plain reading and the reading through a requisition look up the same tables. The billing
 * statements come from the extracao functions, called here with the Sadt source.
 */
#include "model/u_classe_procedsadt.h"

#include "model/u_producao_extracao.h"

namespace orv {
namespace {

// S is the order line here.
const std::string kColunasProcedsadt =
    "P.NOME AS PROCED, P.VALOR, C.DESCRICAO, C2.DESCRICAO AS DESCRICAO_SEC, SC.DE_CLASS ";

// `linha` is the alias of the order line, so Juncoes("PS") yields "P.CD_PROCED = PS.CD_PROCED".
// The caller must not pass P, C, C2 or SC, which are taken here. CID is joined twice, for the main
// and the secondary diagnosis, and SC needs service and class together. Left joins keep a line
// whose codes are empty or unknown.
std::string Juncoes(const std::string& linha) {
  return "LEFT JOIN CADPROCED P ON P.CD_PROCED = " + linha + ".CD_PROCED LEFT JOIN CID C ON C.CD_CID = " + linha +
         ".CD_CID LEFT JOIN CID C2 ON C2.CD_CID = " + linha + ".CD_CID_SEC LEFT JOIN TU_SERV_CLASS SC ON "
         "SC.CD_SERVICO = " + linha + ".CD_SERVICO AND SC.CD_CLASS = " + linha + ".CD_CLASS ";
}

// Namespace-scope strings are initialized in the order they stand in the file, so this must stay
// below kColunasProcedsadt.
const std::string kBaseProcedsadt = "SELECT S.*, " + kColunasProcedsadt + "FROM PROCEDSADT S " + Juncoes("S");

// The lines of the order made from a laboratory requisition.
const std::string kDaRequisicao =
    "SELECT PS.*, P.NOME AS PROCED, C.DESCRICAO, C2.DESCRICAO AS DESCRICAO_SEC, P.VALOR, SC.DE_CLASS FROM SADT S "
    "LEFT JOIN PROCEDSADT PS ON PS.CD_UNIDADE = S.CD_UNIDADE AND PS.NFICHA = S.NFICHA " +
    Juncoes("PS") + "WHERE S.CD_UNIDADE_EX = :CD_UNIDADE_EX AND S.NR_REQUI = :NR_REQUI ";

}  // namespace

// Statement 4 names a diagnosis once even if three lines carry it, and its inner join drops lines
// without one. Statements 6 and 12 start from SADT, so an order without lines still gives one row,
// with the line columns null. VALOR is the procedure's price from CADPROCED, hence its place in
// nao_gravados.
TProcedsadt::TProcedsadt()
    : TEntidade({
          .tabela = "PROCEDSADT",
          .chaves = {"CODIGO"},
          .nao_gravados = {"PROCED", "VALOR", "DESCRICAO", "DESCRICAO_SEC", "DE_CLASS"},
          .campos = {{"CODIGO", "CODIGO", 0, "", true},
                     {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"NFICHA", "NFICHA", 0, "", true},
                     {"CD_PROCED", "CD_PROCED", 11, "", true},
                     {"CD_SERVICO", "CD_SERVICO", 3},
                     {"CD_CLASS", "CD_CLASS", 3}},
          .sql = {{0, kBaseProcedsadt},
                  {9, kBaseProcedsadt},
                  {1, kBaseProcedsadt + " WHERE S.CD_UNIDADE IS NULL"},
                  {2, kBaseProcedsadt + " WHERE S.CD_UNIDADE = :CD_UNIDADE AND S.NFICHA = :NFICHA "},
                  {3,
                   "SELECT PS.CD_PROCED, CADPROCED.NOME AS PROCEDIMENTO FROM PROCEDSADT PS "
                   "INNER JOIN CADPROCED ON CADPROCED.CD_PROCED = PS.CD_PROCED "
                   "WHERE PS.CD_UNIDADE = :CD_UNIDADE AND PS.NFICHA = :NFICHA "},
                  {4,
                   "SELECT DISTINCT PS.CD_CID, CID.DESCRICAO AS CID FROM PROCEDSADT PS "
                   "INNER JOIN CID ON CID.CD_CID = PS.CD_CID WHERE PS.CD_UNIDADE = :CD_UNIDADE AND "
                   "PS.NFICHA = :NFICHA "},
                  {5,
                   "SELECT * FROM PROCEDSADT PS WHERE (PS.CD_UNIDADE = :CD_UNIDADE) AND (PS.NFICHA = :NFICHA) "
                   "AND EXISTS (SELECT * FROM PR WHERE CD_PROCED = PS.CD_PROCED AND CD_REGISTRO = '02') "},
                  {6, kDaRequisicao},
                  {12, kDaRequisicao},
                  {7, extracao::CihaDetalhe(extracao::Fonte::Sadt, false)},
                  {8, extracao::CihaDetalhe(extracao::Fonte::Sadt, true)},
                  {10, extracao::CihaConsolidado(extracao::Fonte::Sadt, false)},
                  {11, extracao::CihaConsolidado(extracao::Fonte::Sadt, true)},
                  {13, extracao::ConferenciaBpa(extracao::Fonte::Sadt)},
                  {14, extracao::BpaConsolidado(extracao::Fonte::Sadt)},
                  {15, extracao::BpaIndividual(extracao::Fonte::Sadt)}},
      }) {}

}  // namespace orv
