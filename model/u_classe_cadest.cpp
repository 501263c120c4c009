/*
 * Builds the product queries from shared pieces and registers them under their indexes for
 * TCadest. kEstoque joins the stock row of one unit, and kBrasindiceCadest cuts up a code column
 * to reach BRASINDICE; several texts reuse them, so a change to either reaches many indexes.
 * Textos gathers the finished texts in a map that the constructor passes into the definition. A
 * text that uses kEstoque must name CADEST as C and needs :CD_UNIDADE bound, even when it also
 * filters by product.
 */
#include "model/u_classe_cadest.h"

namespace orv {
namespace {

// The product's 12-character Brasindice code cut into laboratory, medicine and presentation.
const std::string kBrasindiceCadest =
    "LEFT JOIN BRASINDICE B ON B.CD_LABO = CAST(SUBSTRING(C.BRASINDICE FROM 1 FOR 3) AS VARCHAR(3)) AND "
    "B.CD_MEDI = CAST(SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AS VARCHAR(5)) AND "
    "B.CD_APRE = CAST(SUBSTRING(C.BRASINDICE FROM 9 FOR 4) AS VARCHAR(4)) ";

// The unit is tested in the ON clause so that a product without a stock row there still appears,
// with null E columns. Moved to a WHERE, the same test would drop it.
const std::string kEstoque = "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = C.CADPRO ";

// The product with its stock row in the unit :CD_UNIDADE and the descriptions of its codes.
const std::string kBaseCadest =
    "SELECT E.QUAN1, E.QUAN2, E.QUAN3, E.VAUN1, E.VATO1, E.VATO2, E.VATO3, E.VATO4, E.CD_UNIDADE, E.ESTOQUEMIN, "
    "E.ESTOQUEMAX, E.ESTOQUEMIN AS ESTOQUEMIN2, G.NOME AS NOME_GRUPO, SG.NOME AS SUBGRUPO_NOME, "
    "L.NOME AS LABORATORIO, CL.DE_CLASSIF, U.UNIDADE, P.DE_PSICO, F.DE_FRACAO, B.DE_MEDI, B.QTD_EMB, B.VALOR_UNT, "
    "B.CD_TISS, B.CD_TUSS, CM.DE_CATMAT, CM.FLG_TIPO, CE.DE_MEDICAMENTO, MC.DE_CAPSULA, A.DE_APLICACAO, C.*, "
    "CAST(NULL AS VARCHAR(100)) AS PRODUTO_UNIFICOU FROM CADEST C " +
    kEstoque +
    "LEFT JOIN CADGRUPO G ON G.GRUPO = C.GRUPO "
    "LEFT JOIN CADSUBGRUPO SG ON SG.GRUPO = C.GRUPO AND SG.SUBGRUPO = C.SUBGRUPO "
    "LEFT JOIN CADLAB L ON L.CD_LAB = C.CD_LAB "
    "LEFT JOIN CADEST_CLASSIF CL ON CL.CD_CLASSIF = C.CD_CLASSIF "
    "LEFT JOIN UNIDADE U ON U.UNID1 = C.UNID1 "
    "LEFT JOIN PSICOTROPICO P ON P.CD_PSICO = C.CD_PSICO "
    "LEFT JOIN FRACAO F ON F.CD_FRACAO = C.CD_FRACAO " +
    kBrasindiceCadest +
    "LEFT JOIN CATMAT CM ON CM.CD_CATMAT = C.CD_CATMAT "
    "LEFT JOIN CATMAT_ESUS CE ON CE.CD_CATMAT = C.CD_CATMAT_ESUS "
    "LEFT JOIN MANIPULA_CAPSULAS MC ON MC.CD_CAPSULA = C.CD_CAPSULA "
    "LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = C.CD_APLICACAO ";

// Prices of the medicines ('P') or materials ('M'); the drug register appends its name filter.
std::string Precos(const char* tipo) {
  // Ends with a complete WHERE condition, so additions must start with AND. VALOR_FATOR comes back
  // null from the query; the CAST fixes its type as NUMERIC(18,6). The value of tipo goes into the
  // text as it stands, not as a parameter.
  return "SELECT E.VAUN1, E.VATO4, C.VAUNVEN, C.VAUNVEN2, C.VAUNVEN3, B.VALOR_UNT, E.CD_UNIDADE, U.UNIDADE, "
         "B.DE_MEDI, B.QTD_EMB, A.DE_APLICACAO, C.CADPRO, C.DISC1, C.UNID1, C.BRASINDICE, C.CD_CADEST_TISS, "
         "C.CD_CADEST_TUSS, C.CD_CADEST_SIMPRO, C.CD_CADEST_ABCFARMA, C.TIPOPRO, "
         "CAST(NULL AS NUMERIC(18,6)) AS VALOR_FATOR FROM CADEST C " +
         kEstoque +
         "LEFT JOIN UNIDADE U ON U.UNID1 = C.UNID1 "
         "LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = C.CD_APLICACAO " +
         kBrasindiceCadest + "WHERE C.TIPOPRO = '" + tipo + "'";
}

// The pick list of the insurer account; `em_estoque` keeps only products with stock in the unit.
std::string Escolha(bool em_estoque) {
  // With em_estoque the inner join also demands QUAN1 above 0, so products without a stock row or
  // with zero there disappear; otherwise they stay in the list. The test is on QUAN1, while the
  // quantity returned is QUAN3. The text has no WHERE and ends in a blank, so a caller can add its
  // own.
  return "SELECT C.ID, C.CADPRO, C.DISC1, C.UNID1, C.FLG_ATIVO, C.TIPOPRO, E.QUAN3, L.NOME AS LABORATORIO, "
         "E.VAUN1, E.VATO4, E.VAUNVEN, C.BRASINDICE, B.QTD_EMB, B.VALOR_UNT, C.DIV_FRACAO, P.DE_PSICO, "
         "C.CD_APLICACAO, C.FLG_MANIPULADO, C.CD_CADEST_TUSS, C.CD_CADEST_TISS, C.CD_CADEST_SIMPRO, "
         "C.CD_CADEST_ABCFARMA, C.QTDETQ FROM CADEST C " +
         (em_estoque ? "INNER JOIN ESTOQUE E ON E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = C.CADPRO AND E.QUAN1 > 0 "
                     : kEstoque) +
         "LEFT JOIN PSICOTROPICO P ON P.CD_PSICO = C.CD_PSICO " + kBrasindiceCadest +
         "LEFT JOIN CADLAB L ON L.CD_LAB = C.CD_LAB ";
}

// Active medicines ('P') or materials ('M') with or without a TISS code.
namespace classe_cadest {
// A null and an empty CD_CADEST_TISS both count as no code, so an active product of the given type
// satisfies exactly one of the two variants. The parentheses around the OR keep the FLG_ATIVO and
// TIPOPRO tests applying to both of its sides.
std::string Tiss(bool com_codigo, const char* tipo) {
  return kBaseCadest +
         (com_codigo ? " WHERE (NOT C.CD_CADEST_TISS IS NULL AND C.CD_CADEST_TISS <> '')"
                     : " WHERE (C.CD_CADEST_TISS IS NULL OR C.CD_CADEST_TISS = '')") +
         " AND (C.FLG_ATIVO = 'T') AND (C.TIPOPRO = '" + tipo + "') ";
}
}  // namespace classe_cadest

// Every active prescribable item: stock products ('P') and outside medicines ('O').
const std::string kPrescritiveis =
    "WITH RECURSIVE tb AS ("
    "SELECT C.CADPRO AS CODIGO, C.DISC1 AS DESCRICAO, CAST('P' AS CHAR(1)) AS TIPO, C.UNID1 AS UNIDADE, "
    "PA.DE_PRINCIPIO_ATIVO AS PRINCIPIO_ATIVO FROM CADEST C "
    "LEFT JOIN PRINCIPIO_ATIVO PA ON PA.CD_PRINCIPIO_ATIVO = C.CD_PRINCIPIO_ATIVO WHERE C.FLG_ATIVO = 'T' "
    "UNION "
    "SELECT O.CD_MEDICAMENTO, O.DISC1, CAST('O' AS CHAR(1)), O.UNID1, PA.DE_PRINCIPIO_ATIVO FROM CADEST_OUTROS O "
    "LEFT JOIN PRINCIPIO_ATIVO PA ON PA.CD_PRINCIPIO_ATIVO = O.CD_PRINCIPIO_ATIVO WHERE O.FLG_ATIVO = 'S'"
    ") SELECT CODIGO, DESCRICAO, TIPO, COALESCE(UNIDADE, 'UN') UNIDADE, PRINCIPIO_ATIVO FROM tb "
    "WHERE DESCRICAO <> ''";

namespace classe_cadest {
// Index 10 returns the highest code and the count of a subgroup: codes 1, 2 and 5 give ULTIMO 5
// and QUANTIDADE 3, an empty subgroup gives null and 0. Index 5 prefers the lot's label quantity
// and falls back to the product's when it is null. Index 12 tests E in its WHERE, so despite the
// left join in kEstoque it drops a product without a stock row. Index 22 stops after AND and is
// not valid SQL until the caller adds a condition. Index 99 shows a null unit as 'UN'.
std::map<int, std::string> Textos() {
  return {
      {0, kBaseCadest},
      {1, kBaseCadest + " WHERE C.CADPRO IS NULL"},
      {2, kBaseCadest + " WHERE C.CADPRO = :CADPRO"},
      {3,
       "SELECT C.DISC1, C.UNID1, C.TIPOPRO, C.FLG_ATIVO, C.FLG_DOSE_DIARIA, C.FLG_DOCUM, C.FLG_LABORATORIO, "
       "C.FLG_MANIPULADO, C.CD_CAPSULA, C.CD_APLICACAO, C.QTD_MIN_SAIDA, C.QTD_MAX_SAIDA, E.VAUN1 AS PRECO, "
       "E.VATO4 AS PRECOMEDIO, E.QUAN3, E.VATO3, E.VAUNVEN, C.VAUNPREG AS PRECOPREGAO FROM CADEST C LEFT "
       "JOIN ESTOQUE E ON E.CADPRO = C.CADPRO AND E.CD_UNIDADE = :CD_UNIDADE WHERE C.CADPRO = :CADPRO"},
      {4, "SELECT CADPRO FROM CADEST WHERE ID LIKE :ID"},
      {5,
       "SELECT B.CADPRO, B.LOTE, B.VENCIMENTO, CASE WHEN B.QTD_ETIQUETA IS NULL THEN P.QTDETQ ELSE "
       "B.QTD_ETIQUETA END AS QTDETQ FROM LOTE_CODBAR B LEFT JOIN CADEST P ON P.CADPRO = B.CADPRO WHERE "
       "B.CODIGO_BARRA = :CODIGO_BARRA"},
      {6,
       "SELECT B.CADPRO, B.CD_LAB, C.QTDETQ FROM CADEST_CODBAR B LEFT JOIN CADEST C ON C.CADPRO = B.CADPRO "
       "WHERE B.CODIGO_BARRA = :CODIGO_BARRA"},
      {7, "SELECT C.CADPRO, C.DISC1, C.UNID1 FROM CADEST C "},
      // A product whose ID matches wins over one whose bar code does.
      {8,
       "SELECT FIRST 1 CADPRO FROM CADEST WHERE (ID = :ID OR CD_BARRA = :ID) "
       "ORDER BY CASE WHEN ID = :ID THEN 0 ELSE 1 END, CADPRO"},
      {9, Escolha(false)},
      {10,
       "SELECT MAX(CODIGO) AS ULTIMO, (SELECT COUNT(*) FROM CADEST WHERE GRUPO = :GRUPO AND SUBGRUPO = "
       ":SUBGRUPO) AS QUANTIDADE FROM CADEST WHERE GRUPO = :GRUPO AND SUBGRUPO = :SUBGRUPO"},
      {11,
       "SELECT P.CADPRO, P.ID, P.DISC1, P.GRUPO, G.NOME AS NOME_GRUPO, P.SUBGRUPO, P.UNID1, P.FLG_ATIVO, "
       "SG.NOME AS NOME_SUBGRUPO FROM CADEST P LEFT JOIN CADSUBGRUPO SG ON SG.GRUPO = P.GRUPO AND "
       "SG.SUBGRUPO = P.SUBGRUPO LEFT JOIN CADGRUPO G ON G.GRUPO = SG.GRUPO WHERE P.CADPRO = :CADPRO"},
      {12,
       "SELECT C.ID, C.CADPRO, C.DISC1, C.UNID1, C.FLG_ATIVO, C.TIPOPRO, E.QUAN3, E.VAUN1, E.VATO4, "
       "C.BRASINDICE, B.VALOR_UNT FROM CADEST C " +
           kEstoque + kBrasindiceCadest + "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = :CADPRO "},
      {13, kBaseCadest + " WHERE (C.FLG_ATIVO = 'T')"},
      {14, classe_cadest::Tiss(true, "P")},
      {15, classe_cadest::Tiss(false, "P")},
      {16, classe_cadest::Tiss(true, "M")},
      {17, classe_cadest::Tiss(false, "M")},
      {18, kBaseCadest + " WHERE C.CADPRO_COMPRAS = :CADPRO_COMPRAS "},
      {19, Escolha(true)},
      {20, Precos("P")},
      {23, Precos("P")},
      {21, Precos("M")},
      {24, Precos("M")},
      {22, "SELECT * FROM CADEST_NFE WHERE CNPJ = :CNPJ AND CADPRO_FOR = :CADPRO_FOR AND "},
      {99, kPrescritiveis},
  };
}
}  // namespace classe_cadest

// A row without a size, such as CD_LAB, leaves the field's size alone, and a given size acts only
// on string fields. The required rows here carry no message, so AplicaPropriedade sets their
// required flag without a constraint.
const std::vector<CampoPropriedade> kCamposCadest = {
    {"CADPRO", "Código", 11, "", true},
    {"GRUPO", "Cód.Grupo", 3, "", true},
    {"SUBGRUPO", "Cód.SubGrupo", 3, "", true},
    {"CODIGO", "Sequência", 3, "", true},
    {"DISC1", "Descrição", 150},
    {"UNID1", "Cód.Unidade", 5},
    {"TIPOPRO", "Tipo", 1},
    {"APDOS", "Apresentação do Fabricante", 50},
    {"DISCR1", "Descrição Completa", 255},
    {"CD_LAB", "Cód.Laboratório"},
    {"NOMEDOSAL", "Sal", 80},
    {"ID", "ID", 0, "", true},
    {"QTDETQ", "Qtd. Etiqueta"},
    {"CD_CLASSIF", "Cód.Classificação"},
    {"CD_PSICO", "Cód.Psicotrópico"},
    {"CD_FRACAO", "Cód.Fração", 5},
    {"DIV_FRACAO", "Qtde.Fração"},
    {"BRASINDICE", "Cód.BRASINDICE", 12},
    {"VAUNVEN", "Preço de Venda"},
    {"FLG_ATIVO", "Ativo(S/N)"},
    {"CD_CADEST_TISS", "Cód.TISS", 10},
    {"CD_CADEST_SIMPRO", "Cód.SIMPRO", 10},
    {"FLG_DOSE_DIARIA", "Exige Dose Diária", 1},
    {"CD_CADEST_ABCFARMA", "Cód.ABCFarma", 9},
};

}  // namespace

// The unwritten names are typed by hand and must be those the result uses, so G.NOME is listed as
// NOME_GRUPO. SetProviderFlags leaves a column that is not listed updatable, so a joined column
// added to kBaseCadest needs an entry here too. PRODUTO_UNIFICOU is listed because the base text
// produces it as a typed null instead of reading it from a table.
TCadest::TCadest()
    : TEntidade({
          .tabela = "CADEST",
          .chaves = {"CADPRO"},
          .nao_gravados = {"QUAN1",          "QUAN2",      "QUAN3",         "VAUN1",           "VATO1",
                           "VATO2",          "VATO3",      "VATO4",         "CD_UNIDADE",      "ESTOQUEMIN",
                           "ESTOQUEMIN2",    "NOME_GRUPO", "SUBGRUPO_NOME", "LABORATORIO",     "DE_CLASSIF",
                           "UNIDADE",        "DE_PSICO",   "DE_FRACAO",     "DE_MEDI",         "QTD_EMB",
                           "VALOR_UNT",      "CD_TISS",    "CD_TUSS",       "DE_CATMAT",       "FLG_TIPO",
                           "DE_MEDICAMENTO", "DE_CAPSULA", "DE_APLICACAO",  "PRODUTO_UNIFICOU"},
          .campos = kCamposCadest,
          .sql = classe_cadest::Textos(),
      }) {}

}  // namespace orv
