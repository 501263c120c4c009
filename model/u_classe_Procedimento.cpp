/*
 * Builds the SELECT texts that read PROCEDIMENTO alone or with its AMB, unified or CBHPM values.
 * MontaDefinicao joins one column list and one join list into its base queries, takes the CBHPM
 * query whole, and adds a condition for each numbered text; the constructor passes the result to
 * the base class. Columns and joins are kept apart so that a variant can put its own columns
 * before FROM and its own join after the common ones.
 */
#include "model/u_classe_Procedimento.h"

namespace orv {
namespace {

// The columns and joins every variant starts from.
const char* const kColunasProcedimento = "SELECT P.*, T.DE_TABELA, T.CD_TISS_TABELA, G.DE_GRUPO_LANCTO, PO.VALOR_PORTE";
// This piece starts with a space and ends without one, so whatever is appended must begin with a
// space.
const char* const kJuncoesProcedimento =
    " FROM PROCEDIMENTO P "
    "LEFT JOIN TABELAS T ON T.CD_TABELA = P.CD_TABELA "
    "LEFT JOIN GRUPO_LANCTO G ON G.CD_GRUPO_LANCTO = P.CD_GRUPO_LANCTO "
    "LEFT JOIN PORTE PO ON PO.CD_PORTE = P.CD_PORTE";

// CBHPM valuation with the AMB equivalent: the fee units of the AMB procedure named by COD_AMB,
// else those of the procedure's own AMB row.
const char* const kCbhpm =
    "SELECT CASE WHEN P.CD_TABELA='AMB92' THEN P.CD_PROCED ELSE A.COD_AMB END AS COD_AMB, "
    "CASE WHEN A.FILME IS NULL THEN B2.FILME ELSE A.FILME END AS FILME, "
    "CASE WHEN B.CH IS NULL THEN COALESCE(B2.CH,0) + COALESCE(B2.CUSTOOPER,0) "
    "ELSE COALESCE(B.CH,0) + COALESCE(B.CUSTOOPER,0) END AS CH_AMB, "
    "CASE WHEN B.NROAUX IS NULL THEN B2.NROAUX ELSE B.NROAUX END AS NROAUX_AMB, "
    "CASE WHEN B.PORTEANEST IS NULL THEN B2.PORTEANEST ELSE B.PORTEANEST END AS PORTEANEST_AMB, "
    "P.*, A.*, T.DE_TABELA, T.CD_TISS_TABELA, G.DE_GRUPO_LANCTO, PO.VALOR_PORTE, "
    "PA.VALOR_PORTE AS VALOR_PORTE_ANEST "
    "FROM PROCEDIMENTO P "
    "LEFT JOIN PROCED_CBHPM A ON A.ID_PROCED = P.ID_PROCED "
    "LEFT JOIN TABELAS T ON T.CD_TABELA = P.CD_TABELA "
    "LEFT JOIN GRUPO_LANCTO G ON G.CD_GRUPO_LANCTO = P.CD_GRUPO_LANCTO "
    "LEFT JOIN PORTE_CBHPM PO ON PO.CD_PORTE = A.PORTE "
    "LEFT JOIN PORTE_CBHPM PA ON PA.PORTEANEST = A.PORTEANEST "
    "LEFT JOIN PROCEDIMENTO P2 ON P2.CD_PROCED = A.COD_AMB "
    "LEFT JOIN PROCED_AMB B ON B.ID_PROCED = P2.ID_PROCED "
    "LEFT JOIN PROCED_AMB B2 ON B2.ID_PROCED = P.ID_PROCED";

// In the AMB base, a row with CH 100 and CUSTOOPER 20 gives a computed CH of 120 and a CUSTOOPER
// of 0, so the computed pair still adds up to 120.
DefinicaoClasse MontaDefinicao() {
  // The first piece becomes a std::string because two char pointers cannot be added with +.
  const std::string b = std::string(kColunasProcedimento) + kJuncoesProcedimento;
  // The AMB fee units include the operational cost.
  const std::string ba = std::string(kColunasProcedimento) +
                         ", COALESCE(A.CH,0) + COALESCE(A.CUSTOOPER,0) AS CH, CAST(0 AS INTEGER) AS CUSTOOPER, A.*" +
                         kJuncoesProcedimento + " LEFT JOIN PROCED_AMB A ON A.ID_PROCED = P.ID_PROCED";
  // U.* repeats the ID_PROCED that P.* already gave; the second one is NULL when the procedure has
  // no unified row.
  const std::string bu = std::string(kColunasProcedimento) + ", U.*" + kJuncoesProcedimento +
                         " LEFT JOIN PROCED_TABUNIF U ON U.ID_PROCED = P.ID_PROCED";
  // CH_AMB is chosen by CH alone. If the row found through COD_AMB has CH 80 and no CUSTOOPER, the
  // result is 80; if its CH is NULL, both amounts come from the procedure's own AMB row, and are 0
  // where that has none.
  const std::string bc = kCbhpm;
  // A code can occur in several price tables, so texts 3, 6, 10 and 12, which bind CD_PROCED
  // without a table, may give several rows. A filter appended to text 7 must open with WHERE, but
  // one added to texts 13 to 16 with AND. In text 15 the unit is tested in the join, not in WHERE,
  // which keeps procedures without a unit price in the list; VALOR_UNI also stays NULL when the
  // code has no CADPROCED row.
  return {
      .tabela = "PROCEDIMENTO",
      .chaves = {"ID_PROCED"},
      .nao_gravados = {"DE_TABELA", "CD_TISS_TABELA", "DE_GRUPO_LANCTO", "VALOR_PORTE"},
      .campos = {{"ID_PROCED", "ID", 0, "", true},
                 {"CD_PROCED", "Código", 15, "", true},
                 {"CD_TABELA", "Tabela", 10, "", true},
                 {"DE_PROCED", "Descrição do Procedimento", 155},
                 {"VALOR", "Valor"},
                 {"ATIVO", "Ativo"},
                 {"CD_PORTE", "Porte", 3},
                 {"CD_GRUPO_LANCTO", "Grupo Lançto.", 3}},
      .sgbds = Sgbds::FB,
      .sql = {{0, b},
              {9, b},
              {1, b + " WHERE P.ID_PROCED IS NULL"},
              {2, b + " WHERE P.ID_PROCED = :ID_PROCED"},
              {3, b + " WHERE P.CD_PROCED = :CD_PROCED"},
              {4, b + " WHERE P.CD_TABELA = :CD_TABELA"},
              {5, ba + " WHERE P.ID_PROCED = :ID_PROCED"},
              {6, ba + " WHERE P.CD_PROCED = :CD_PROCED"},
              {7,
               "SELECT DISTINCT P.CD_TABELA, P.CD_PROCED, P.DE_PROCED, P.ID_PROCED, P.VALOR, T.DE_TABELA, "
               "T.CD_TISS_TABELA FROM PROCEDIMENTO P LEFT JOIN TABELAS T ON T.CD_TABELA = P.CD_TABELA "},
              {8, "SELECT * FROM POPM WHERE CD_PROCED = :CD_PROCED AND CD_OPM = :CD_OPM "},
              {10, bu + " WHERE P.CD_PROCED = :CD_PROCED"},
              {11, bc + " WHERE P.ID_PROCED = :ID_PROCED"},
              {12, bc + " WHERE P.CD_PROCED = :CD_PROCED"},
              {13, "SELECT * FROM PROCEDIMENTO P WHERE (P.CD_TABELA = 'UNIFICADA') AND (NOT P.CD_PROCED IS NULL) "},
              {14, "SELECT * FROM PROCEDIMENTO P WHERE (P.CD_TABELA = 'TUSS') AND (NOT P.CD_PROCED IS NULL) "},
              // The register's list of one price table, with the SUS prices and the working unit's own;
              // the form appends its code and description filters.
              {15, std::string(kColunasProcedimento) + ", PR.VALOR AS VALOR_SUS, PR.VALOR_PAR, PU.VALOR_UNI" +
                       kJuncoesProcedimento +
                       " LEFT JOIN CADPROCED PR ON PR.CD_PROCED = P.CD_PROCED"
                       " LEFT JOIN CADPROCED_CADUNI PU ON PU.CD_PROCED = PR.CD_PROCED AND PU.CD_UNIDADE = :CD_UNIDADE"
                       " WHERE P.CD_TABELA = :CD_TABELA"},
              {16, bu + " WHERE (P.CD_TABELA = 'UNIFICADA') " + "AND (NOT P.CD_PROCED IS NULL) "}},
  };
}

}  // namespace

// The definition comes from a function because its texts share local strings.
TProcedimento::TProcedimento() : TEntidade(MontaDefinicao()) {}

}  // namespace orv
