/*
 * Describes the health units in CADUNI to TEntidade. A table of sizes is turned into the column
 * list by MontaCampos, and the constructor passes that list on with the key, the joined columns
 * that are not saved and the numbered queries. Some queries extend one wide SELECT that resolves
 * the unit's codes to descriptions; others read a few columns for lists and need none of those
 * joins.
 */
#include "model/u_classe_caduni.h"

namespace orv {
namespace {

// LEITO_SITUACAO is joined twice, as LI and LA, because a unit has one bed situation for after
// admission and another for after discharge. CADUNI is joined to itself as UC for the name of the
// registering unit. LEFT JOINs keep a unit whose codes are empty or unknown.
const std::string kBaseCaduni =
    "SELECT U.*, M.MUNICIPIO, M.UF AS ESTADO, M.UF, F.DESCRICAO AS FLUXO, P.DESCRICAO AS PRESTADOR, "
    "T.DESCRICAO AS TIPO, R.DESCRICAO AS TURNO, A.NOME AS AUDITOR, "
    "LI.DE_LEITO_SITUACAO AS DE_LEITO_SITU_APOS_INTER, LA.DE_LEITO_SITUACAO AS DE_LEITO_SITU_APOS_ALTA, "
    "UC.NOMEFANTASIA AS DE_UNIDADE_CADASTRO "
    "FROM CADUNI U "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = U.CD_MUNICIPIO "
    "LEFT JOIN FLUXO F ON F.CD_FLUXO = U.CD_FLUXO "
    "LEFT JOIN TIPOPRESTADOR P ON P.CD_TIPOPREST = U.CD_TIPOPREST "
    "LEFT JOIN TIPOUNI T ON T.CD_TIPOUNI = U.CD_TIPOUNI "
    "LEFT JOIN TURNO R ON R.CD_TURNO = U.CD_TURNO "
    "LEFT JOIN CADMEDICO A ON A.CD_MEDICO = U.CD_AUDITOR "
    "LEFT JOIN LEITO_SITUACAO LI ON LI.CD_LEITO_SITUACAO = U.CD_LEITO_SITU_APOS_INTER "
    "LEFT JOIN LEITO_SITUACAO LA ON LA.CD_LEITO_SITUACAO = U.CD_LEITO_SITU_APOS_ALTA "
    "LEFT JOIN CADUNI UC ON UC.CD_UNIDADE = U.CD_UNIDADE_CADASTRO ";

// :FLG_ATIVO 'T' takes every unit; otherwise a unit without the flag counts as active.
const std::string kAtivoCaduni = "((COALESCE(U.FLG_ATIVO, 'S') = :FLG_ATIVO) OR (:FLG_ATIVO = 'T'))";

// One size and the columns that share it. The initializer_list does not own its names: their
// arrays live as long as the static table below, so a value built from a local list must not
// outlive it.
struct TamanhoCaduni {
  int tamanho;
  std::initializer_list<const char*> colunas;
};

// A column belongs in one group, since MontaCampos adds an entry wherever the name appears. Size 0
// is also what the columns without a stated size get in other entities.
const TamanhoCaduni kTamanhosCaduni[] = {
    {80, {"RAZAOSOCIAL", "NOMEFANTASIA"}},
    {60, {"LOGRADOURO", "COMPLEMENTO", "BAIRRO", "GESTOR", "DIR", "ENDERECODIR"}},
    {40, {"TEL"}},
    {20, {"CGC", "NOMEBANCO", "CONTRATO", "CD_SMAR"}},
    {18, {"CGC_PREST_SERV", "CGC_MANTENEDORA"}},
    {15, {"CONTACORRENTE", "CNS_PROF", "CPF_DIRETOR_CLINICO"}},
    {14, {"CPF_PROF"}},
    {10, {"NUMERO", "CEP", "ORGAOEMISSOR"}},
    {7, {"CD_MUNICIPIO", "ORGAOLOCAL", "CD_AUDITOR"}},
    {5, {"AGENCIA"}},
    {2, {"UF", "CONSMEDICO", "EQUIPODONT", "SGESSO", "SPEQCIR", "SCIRAMB"}},
    {1, {"FLG_ATIVO", "FLG_EXPORTA_ESUS_CDS", "FLG_QUALIFAR", "FLG_AVISO_PSF", "FLG_ATENDE_CONVENIO"}},
    {0,
     {"CD_UNIDADE", "CD_TIPOPREST", "CD_TIPOUNI", "CD_TURNO", "CD_FLUXO", "CNES", "CD_UNIDADE_CADASTRO", "FIDESIVE",
      "URGEMERG", "CD_LEITO_SITU_APOS_INTER", "CD_LEITO_SITU_APOS_ALTA", "FLG_BLOQUEIA_LEITO_INTER", "EX_REQ_DIA_SOLIC",
      "FLG_ESTOQUE_PUBLICO"}},
};

// Captions are the column names; no column is required.
std::vector<CampoPropriedade> MontaCampos() {
  std::vector<CampoPropriedade> c;
  // The first group becomes {"RAZAOSOCIAL", "RAZAOSOCIAL", 80} and {"NOMEFANTASIA",
  // "NOMEFANTASIA", 80}.
  for (const auto& t : kTamanhosCaduni)
    for (const char* n : t.colunas) c.push_back({n, n, t.tamanho});
  // The dates are added apart from the table because they need an edit mask, which TamanhoCaduni
  // cannot hold.
  for (const char* n : {"DATAPUBLICACAO", "DATAPREENCHIMENTO"}) c.push_back({n, n, 0, "!99/99/9999;1;_"});
  return c;
}

}  // namespace

// Indexes 5, 10 and 11 count a null FLG_ATIVO as active, while 6 and 8 need a stored 'S'. Index 3
// binds one value to two columns: 12 finds unit 12 and also a unit whose CNES is 12, the higher
// unit code first. CNES > 9999 in 5 and 12 leaves out 9999 itself and units with a null CNES.
// Index 13 sorts by column position, so a column added before the count changes the order.
TCaduni::TCaduni()
    : TEntidade({
          .tabela = "CADUNI",
          .chaves = {"CD_UNIDADE"},
          .nao_gravados = {"MUNICIPIO", "UF", "ESTADO", "FLUXO", "PRESTADOR", "TIPO", "TURNO", "AUDITOR",
                           "DE_LEITO_SITU_APOS_INTER", "DE_LEITO_SITU_APOS_ALTA", "DE_UNIDADE_CADASTRO"},
          .campos = MontaCampos(),
          .sql = {{0, kBaseCaduni},
                  {1, kBaseCaduni + " WHERE U.CD_UNIDADE = -1"},
                  {2, kBaseCaduni + " WHERE U.CD_UNIDADE = :CD_UNIDADE"},
                  // One value matches the unit code or the CNES.
                  {3, kBaseCaduni + " WHERE U.CD_UNIDADE = :CNES OR U.CNES = :CNES ORDER BY U.CD_UNIDADE DESC"},
                  {4, kBaseCaduni + " WHERE U.CNES = :CNES"},
                  {5,
                   "SELECT CD_UNIDADE, NOMEFANTASIA, CNES, CAST('S' AS CHAR(1)) AS CHK FROM CADUNI "
                   "WHERE (CNES > 9999) AND (COALESCE(FLG_ATIVO, 'S') = 'S') ORDER BY NOMEFANTASIA "},
                  {6,
                   "SELECT CD_UNIDADE, RAZAOSOCIAL,NOMEFANTASIA, CNES, CAST(CD_UNIDADE AS VARCHAR(10)) AS CODIGO, "
                   "CD_UNIDADE_CADASTRO FROM CADUNI WHERE (FLG_ATIVO = 'S') "},
                  {7, "SELECT CD_AUDITOR, CD_UNIDADE_CADASTRO FROM CADUNI WHERE CD_UNIDADE = :CD_UNIDADE"},
                  {8,
                   "SELECT U.CD_UNIDADE, U.NOMEFANTASIA, CAST(U.CD_UNIDADE AS VARCHAR(10)) AS CODIGO, "
                   "U.CD_UNIDADE_CADASTRO, U.CNES FROM CADUNI U INNER JOIN USUARIO_UNIDADE UU ON "
                   "UU.CD_UNIDADE = U.CD_UNIDADE WHERE (UU.CODIGO = :CODIGO) AND (U.FLG_ATIVO = 'S') "
                   "ORDER BY U.NOMEFANTASIA "},
                  {9, "SELECT CD_UNIDADE, RAZAOSOCIAL, NOMEFANTASIA, CNES, CD_UNIDADE_CADASTRO, FLG_ATIVO FROM CADUNI"},
                  {10, kBaseCaduni + " WHERE (U.NOMEFANTASIA LIKE :NOMEFANTASIA) " + " AND " + kAtivoCaduni},
                  {11, kBaseCaduni + " WHERE " + kAtivoCaduni},
                  {12,
                   "SELECT DISTINCT CD_UNIDADE, NOMEFANTASIA, CNES, CAST('S' AS CHAR(1)) AS CHK FROM CADUNI "
                   "WHERE CNES > 9999"},
                  // Units by their number of exam requests (the ninth column).
                  {13,
                   "SELECT A.CD_UNIDADE, A.NOMEFANTASIA, A.CGC, A.LOGRADOURO || ' ' || A.NUMERO AS ENDERECO, "
                   "A.COMPLEMENTO, A.BAIRRO || '   CEP: ' || A.CEP AS BAIRRO, A.TEL AS TELEFONE, A.CNES, "
                   "(SELECT COUNT(*) FROM EX_REQUISICAO R WHERE R.CD_UNIDADE = A.CD_UNIDADE) "
                   "FROM CADUNI A ORDER BY 9 DESC"}},
      }) {}

}  // namespace orv
