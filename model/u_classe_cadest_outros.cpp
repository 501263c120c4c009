/*
 * Describes the CADEST_OUTROS table to the base entity class: its key, its editable columns and
 * its numbered SELECT texts. Texts 0 to 4 and 9 share one joined SELECT, while text 5 is a
 * separate list that also takes in stock products.
 */
#include "model/u_classe_cadest_outros.h"

namespace orv {
namespace {

// Ends with a blank so that a WHERE can follow directly; the three joined names must also stand in
// nao_gravados.
const std::string kBaseCadestOutros =
    "SELECT O.*, U.UNIDADE, A.DE_APLICACAO, M.DE_MEDICAMENTO FROM CADEST_OUTROS O "
    "LEFT JOIN UNIDADE U ON U.UNID1 = O.UNID1 "
    "LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = O.CD_APLICACAO "
    "LEFT JOIN CATMAT_ESUS M ON M.CD_CATMAT = O.CD_CATMAT_ESUS ";

// Active other medicines and active prescribable stock products; the products' names start with two
// blanks so that they sort first.
const std::string kReceitaveis =
    "SELECT CAST(NULL AS VARCHAR(11)) AS CADPRO, O.CD_MEDICAMENTO, CAST(O.CD_MEDICAMENTO AS VARCHAR(11)) AS "
    "CD_PRODUTO, O.CD_APLICACAO, CAST(O.DISC1 AS VARCHAR(200)) AS DISC1, O.UNID1, CAST('O' AS VARCHAR(1)) AS TIPO "
    "FROM CADEST_OUTROS O WHERE O.FLG_ATIVO = 'S' "
    "UNION "
    "SELECT E.CADPRO, CAST(NULL AS VARCHAR(11)), E.CADPRO, E.CD_APLICACAO, CAST('  ' || E.DISC1 AS VARCHAR(200)), "
    "E.UNID1, CAST('P' AS VARCHAR(1)) FROM CADEST E WHERE E.FLG_ATIVO = 'T' AND E.FLG_RECEITA = 'S'";

}  // namespace

// In text 5 the UNION pairs columns by position, so both halves must keep the same order and
// matching casts. TIPO tells the source: 'O' rows have a null CADPRO, 'P' rows a null
// CD_MEDICAMENTO, and CD_PRODUTO holds the code as text in both.
TCadest_outros::TCadest_outros()
    : TEntidade({
          .tabela = "CADEST_OUTROS",
          .chaves = {"CD_MEDICAMENTO"},
          .nao_gravados = {"UNIDADE", "DE_APLICACAO", "DE_MEDICAMENTO"},
          .campos = {{"CD_MEDICAMENTO", "Código", 0, "", true},
                     {"DISC1", "Medicamento", 200},
                     {"UNID1", "Unidade", 5},
                     {"CD_APLICACAO", "Tipo de Aplicação"},
                     {"FLG_ATIVO", "Ativo", 1}},
          .sql = {{0, kBaseCadestOutros},
                  {9, kBaseCadestOutros},
                  {1, kBaseCadestOutros + "WHERE O.CD_MEDICAMENTO IS NULL"},
                  {2, kBaseCadestOutros + "WHERE O.CD_MEDICAMENTO = :CD_MEDICAMENTO"},
                  {3, kBaseCadestOutros + "WHERE O.DISC1 LIKE :DISC1"},
                  {4, kBaseCadestOutros + "WHERE O.DISC1 = :DISC1"},
                  {5, kReceitaveis}},
      }) {}

}  // namespace orv
