/*
 * Maps the USUARIOS table, which holds both users and profiles, to the generic entity base through
 * a constructor that hands over key, columns and a numbered set of queries. Many of them append a
 * condition to one base SELECT that joins the names and the profile row; the others carry select
 * lists of their own. Rights sit in PERMISSAO under the code of a user or of a profile, so each
 * query that touches them has to choose whose rows it reads.
 */
#include "model/u_classe_usuarios.h"

namespace orv {
namespace {

// PF is USUARIOS joined to itself through CD_PERFIL; CODIGO is the key, so a row finds at most one
// profile and this join multiplies nothing. In COR_PERFIL a profile shows its own COR_GRID and a
// user the one of his profile: user 12 with profile 3 gets the colour of row 3, and a user without
// a profile gets null. The text ends in a blank, so a WHERE or kDireito can follow directly.
const std::string kBaseUsuarios =
    "SELECT U.*, M.NOME AS MEDICO, M.FLG_GENERICO, PR.NM_PROF AS PROFISSIONAL, RX.DE_RX_PROF AS PROFISSIONAL_RX, "
    "PF.NOME AS PERFIL, CASE WHEN U.FLG_PERFIL = 'S' THEN U.COR_GRID ELSE PF.COR_GRID END AS COR_PERFIL, "
    "CASE WHEN U.FLG_PERFIL = 'S' THEN 'P' ELSE 'U' END AS FLG_TIPO, NULL CORAUX "
    "FROM USUARIOS U "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = U.CD_MEDICO "
    "LEFT JOIN EX_PROFISSIONAIS PR ON PR.CD_PROF = U.CD_PROF "
    "LEFT JOIN RX_PROFISSIONAL RX ON RX.CD_RX_PROF = U.CD_RX_PROF "
    "LEFT JOIN USUARIOS PF ON PF.CODIGO = U.CD_PERFIL ";

// Users and profiles holding a right row for the option.
const std::string kDireito = "INNER JOIN PERMISSAO P ON P.CODIGO = U.CODIGO WHERE (P.OPCAO = :OPCAO) ";
// The register lists: users and profiles holding the module-access row, a user through his profile's
// row when he has one (his own rows go at every save), the action compared without regard to case.
const std::string kAcessoNome =
    kBaseUsuarios +
    "WHERE EXISTS (SELECT 1 FROM PERMISSAO P WHERE P.CODIGO = COALESCE(U.CD_PERFIL, U.CODIGO) "
    "AND UPPER(P.OPCAO) = UPPER(:OPCAO)) AND (U.NOME LIKE :NOME) ";

// The user list of the rights register; the count of actions is filled in per index.
std::string ListaDireitos(const std::string& modulo) {
  // The argument is pasted in as SQL, so it must be an expression: index 23 passes the parameter
  // :MODULO, index 24 the quoted literal 'MENU'. ATIVO has three values: 'S' for a user with a
  // password, 'P' for a profile whether or not it has one, 'N' for a user whose SENHA is null. A
  // null FLG_PERFIL counts as 'N', that is, as a user. The counts are subqueries, so they do not
  // multiply the rows.
  return "SELECT U.*, M.NOME AS MEDICO, PR.NM_PROF AS PROFISSIONAL, PF.NOME AS PERFIL, "
         "CASE WHEN U.FLG_PERFIL = 'S' THEN U.COR_GRID ELSE PF.COR_GRID END AS COR_PERFIL, "
         "CASE WHEN U.FLG_PERFIL = 'S' THEN 'P' ELSE 'U' END AS FLG_TIPO, "
         "CASE WHEN COALESCE(U.FLG_PERFIL, 'N') = 'N' AND U.SENHA IS NOT NULL THEN 'S' "
         "WHEN U.FLG_PERFIL = 'S' THEN 'P' ELSE 'N' END AS ATIVO, "
         "(SELECT COUNT(*) FROM USUARIO_UNIDADE UU WHERE UU.CODIGO = U.CODIGO) AS QTD_UNIDADES, "
         "(SELECT COUNT(*) FROM PERMISSAO PP WHERE PP.CODIGO = COALESCE(U.CODIGO, U.CD_PERFIL) AND PP.MODULO = " +
         modulo +
         ") AS QTD_ACOES "
         "FROM USUARIOS U "
         "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = U.CD_MEDICO "
         "LEFT JOIN EX_PROFISSIONAIS PR ON PR.CD_PROF = U.CD_PROF "
         "LEFT JOIN USUARIOS PF ON PF.CODIGO = U.CD_PERFIL ";
}

// The server's date and time as "dd/mm/yyyy hh:mm:ss"; seconds come as a fraction, hence the cast.
const char* const kSessao =
    "LPAD(EXTRACT(DAY FROM CURRENT_DATE), 2, '0') || '/' || LPAD(EXTRACT(MONTH FROM CURRENT_DATE), 2, '0') || '/' || "
    "LPAD(EXTRACT(YEAR FROM CURRENT_DATE), 4, '0') || ' ' || LPAD(EXTRACT(HOUR FROM CURRENT_TIME), 2, '0') || ':' || "
    "LPAD(EXTRACT(MINUTE FROM CURRENT_TIME), 2, '0') || ':' || "
    "LPAD(CAST(EXTRACT(SECOND FROM CURRENT_TIME) AS INTEGER), 2, '0')";

}  // namespace

// Each name the base SELECT adds to U.* is listed in nao_gravados; a new joined column belongs
// there too. Index 18 looks for the same name on another row, user or profile alike. Index 19
// lowers only the column, so :NOME must arrive in lower case. Index 9 reads the server time
// through the row with CODIGO 1 and returns nothing without it; 5 March 2024, 09:07:03 reads
// "05/03/2024 09:07:03". Index 22 counts the profile's rights when there is a profile: user 12
// with profile 3 counts the rows of code 3.
TUsuario::TUsuario()
    : TEntidade({
          .tabela = "USUARIOS",
          .chaves = {"CODIGO"},
          .nao_gravados = {"MEDICO", "FLG_GENERICO", "PROFISSIONAL", "PROFISSIONAL_RX", "PERFIL", "COR_PERFIL",
                           "FLG_TIPO", "CORAUX"},
          .campos = {{"CODIGO", "CODIGO", 0, "", true},
                     {"NOME", "NOME", 30},
                     {"NOMECOMPLETO", "NOMECOMPLETO", 60},
                     {"SENHA", "SENHA", 30},
                     {"CD_MEDICO", "CD_MEDICO", 7},
                     {"COR_GRID", "COR_GRID", 20},
                     {"DE_CARGO", "DE_CARGO", 50},
                     {"CD_PROF", "CD_PROF"},
                     {"FLG_PERFIL", "FLG_PERFIL"},
                     {"CD_PERFIL", "CD_PERFIL"},
                     {"FOTO", "FOTO"},
                     {"CD_UNIDADE", "CD_UNIDADE"},
                     {"CPF", "CPF", 14},
                     {"EMAIL", "E-mail", 100},
                     {"FLG_LIBERAR_RELATORIOS", "Liberar filtros por profissional", 1},
                     {"PERMITE_PUBLICAR_REL", "Publicar relatórios", 1},
                     {"CD_RX_PROF", "Profissional Radiologia"},
                     {"PROFISSIONAL_RX", "Profissional de radiologia", 60},
                     {"HORA_DE", "De"},
                     {"HORA_ATE", "Até"},
                     {"FLG_SEG", "Segunda-Feira", 1},
                     {"FLG_TER", "Terça-Feira", 1},
                     {"FLG_QUA", "Quarta-Feira", 1},
                     {"FLG_QUI", "Quinta-Feira", 1},
                     {"FLG_SEX", "Sexta-Feira", 1},
                     {"FLG_SAB", "Sábado", 1},
                     {"FLG_DOM", "Domingo", 1},
                     {"ID_TREVINUS", "Id. Trevinus"}},
          .sgbds = Sgbds::Qualquer,
          .sql = {{0, kBaseUsuarios},
                  {1, kBaseUsuarios + "WHERE (U.CODIGO IS NULL) "},
                  {2, kBaseUsuarios + "WHERE (U.CODIGO = :CODIGO) "},
                  {3, kBaseUsuarios + "WHERE (U.NOME LIKE :NOME) "},
                  {4, kBaseUsuarios + "WHERE (U.NOME LIKE :NOME) "},
                  {5, kBaseUsuarios + kDireito},
                  {6, kBaseUsuarios + "WHERE (U.FLG_PERFIL = 'S')"},
                  {10, kBaseUsuarios + "WHERE (U.FLG_PERFIL = 'S')"},
                  {7, kAcessoNome},
                  {8, "SELECT CODIGO, NOMECOMPLETO FROM USUARIOS WHERE SENHA IS NOT NULL ORDER BY NOMECOMPLETO"},
                  {9, std::string("SELECT U.*, ") + kSessao + " AS SESSAO FROM USUARIOS U WHERE U.CODIGO = 1"},
                  {11, kAcessoNome + "AND (COALESCE(U.FLG_PERFIL,'N') = 'N')"},
                  {13, kBaseUsuarios + "WHERE (U.NOME = :NOME) " + "AND (U.FLG_PERFIL = 'S')"},
                  {14, kBaseUsuarios + "WHERE (U.NOME LIKE :NOME) " + "AND (U.FLG_PERFIL = 'S')"},
                  {15, kBaseUsuarios + kDireito + "AND (U.FLG_PERFIL = 'S')"},
                  {16, kAcessoNome + "AND (U.SENHA IS NOT NULL) "},
                  {17, kAcessoNome + "AND (U.FLG_PERFIL = 'S')"},
                  {18, "SELECT NOME, FLG_PERFIL FROM USUARIOS WHERE NOME = :NOME AND CODIGO <> :CODIGO "},
                  {19,
                   "SELECT CODIGO, NOME, NOMECOMPLETO, SENHA, DE_CARGO, FLG_VERIFICAR_SENHA, FOTO FROM USUARIOS "
                   "WHERE LOWER(NOME) = :NOME"},
                  {20,
                   "SELECT CAST('N' AS VARCHAR(1)) AS FLG_OK, CODIGO, NOMECOMPLETO FROM USUARIOS "
                   "WHERE SENHA IS NOT NULL ORDER BY NOMECOMPLETO"},
                  {21,
                   "SELECT CAST('N' AS VARCHAR(1)) AS FLG_OK, CODIGO, NOME FROM USUARIOS WHERE FLG_PERFIL = 'S' "
                   "ORDER BY NOME"},
                  {22,
                   "SELECT U.CODIGO, COALESCE(U.CD_PERFIL, U.CODIGO) AS CD_PERFIL, (SELECT COUNT(*) FROM PERMISSAO "
                   "WHERE (MODULO = :MODULO) AND (CODIGO = COALESCE(U.CD_PERFIL, U.CODIGO))) AS PERMISSOES "
                   "FROM USUARIOS U WHERE U.CODIGO = :CODIGO "},
                  {23,
                   ListaDireitos(":MODULO") +
                       "INNER JOIN PERMISSAO P ON P.CODIGO = COALESCE(U.CD_PERFIL, U.CODIGO) WHERE P.OPCAO = :OPCAO"},
                  {24, ListaDireitos("'MENU'") + "WHERE U.CODIGO > 0"}},
      }) {}

}  // namespace orv
