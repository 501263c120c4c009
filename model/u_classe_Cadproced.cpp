/*
 * Describes the CADPROCED table to the TEntidade base and supplies its numbered SELECT texts. Some
 * read the register alone; others join it to link tables for diagnoses, modalities, registers,
 * service types or occupations, and so can return a procedure more than once.
 */
#include "model/u_classe_Cadproced.h"

namespace orv {
namespace {

// Ends without a blank, so each condition appended to it has to begin with one.
const std::string kBaseCadproced = "SELECT * FROM CADPROCED";

}  // namespace

// Where a joined table is tested decides which procedures survive. Text 6 tests PR.CD_REGISTRO in
// the WHERE clause, so a procedure without a PR row drops out despite the LEFT JOIN, and text 15
// does the same with C.CD_CBO. Text 11 tests the modality inside the ON clause, which keeps the
// unmatched ones; it also fills VALOR from VLR_TOTA rather than from the column called VALOR.
// Texts 5 and 14 return one row per linked diagnosis or service type, and a single row with a null
// code when there is none.
TCadproced::TCadproced()
    : TEntidade({
          .tabela = "CADPROCED",
          .chaves = {"CD_PROCED"},
          .campos = {{"CD_PROCED", "Cód.Procedimento", 11, "", true},
                     {"CODIGO", "Código", 7},
                     {"DIGITOVERIF", "Dígito", 1},
                     {"TIPOPAB", "PAB", 3},
                     {"NOME", "Procedimento", 60},
                     {"VALOR", "Valor"},
                     {"ATIVO", "Ativo"},
                     {"VALOR_PAR", "Valor Particular"},
                     {"TIPO_TABELA", "Tabela", 10}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseCadproced},
                  {1, kBaseCadproced + " WHERE CD_PROCED IS NULL"},
                  {2, kBaseCadproced + " WHERE CD_PROCED = :CD_PROCED"},
                  {3, kBaseCadproced + " WHERE TIPO_TABELA = :TIPO_TABELA"},
                  {5,
                   "SELECT P.CD_PROCED, C.CD_CID FROM CADPROCED P "
                   "LEFT JOIN PC C ON C.CD_PROCED = P.CD_PROCED WHERE P.CD_PROCED = :CD_PROCED"},
                  {6,
                   "SELECT P.* FROM CADPROCED P INNER JOIN PM ON PM.CD_PROCED = P.CD_PROCED "
                   "LEFT JOIN PR ON PR.CD_PROCED = P.CD_PROCED "
                   "WHERE (P.CD_PROCED = :CD_PROCED) AND (PR.CD_REGISTRO = '02')"},
                  {7, kBaseCadproced + " WHERE (CHAR_LENGTH(CD_PROCED) = 10) AND (CD_PROCED LIKE '02%')"},
                  {8, "SELECT ATIVO FROM CADPROCED WHERE CD_PROCED = :CD_PROCED "},
                  {9, kBaseCadproced},
                  {10,
                   "SELECT P.*, PR.CD_REGISTRO FROM CADPROCED P "
                   "INNER JOIN PM ON PM.CD_PROCED = P.CD_PROCED "
                   "LEFT JOIN PR ON PR.CD_PROCED = P.CD_PROCED "
                   "WHERE P.CD_PROCED = :CD_PROCED AND (PM.CD_MODALIDADE = '01' OR PM.CD_MODALIDADE = '05') "},
                  // One row per modality 01 or 05; a procedure with neither once.
                  {11,
                   "SELECT P.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR FROM CADPROCED P "
                   "LEFT JOIN PM ON PM.CD_PROCED = P.CD_PROCED "
                   "AND (PM.CD_MODALIDADE = '01' OR PM.CD_MODALIDADE = '05') WHERE(P.CD_PROCED LIKE '06%') "},
                  {12, kBaseCadproced + " WHERE (CD_PROCED = :CD_PROCED) AND (ATIVO = 'S')"},
                  {13, kBaseCadproced + " WHERE (CHAR_LENGTH(CD_PROCED) = 10) AND (CD_PROCED LIKE '02%')"},
                  {14,
                   "SELECT P.CD_PROCED, PP.CD_TIPOPREST FROM CADPROCED P "
                   "LEFT JOIN PP ON PP.CD_PROCED = P.CD_PROCED WHERE P.CD_PROCED = :CD_PROCED"},
                  {15,
                   "SELECT P.*, C.CD_CBO FROM CADPROCED P LEFT JOIN PCBO C ON C.CD_PROCED = P.CD_PROCED "
                   "WHERE C.CD_CBO = :CD_CBO "}},
      }) {}

}  // namespace orv
