/*
 * Builds the queries on CADSOCIAL_CONTINUO from shared pieces: a column list, the joins and a
 * table of filters. The constructor hands TEntidade the plain SELECT combined with the filters,
 * plus the detailed SELECT without a filter as index 4. Get_SQLN puts the same filters behind the
 * detailed SELECT, so a change in Filtros reaches both forms.
 */
#include "model/u_classe_cadsocial_continuo.h"

#include <map>

namespace orv {
namespace {

// A medicine is looked up in CADEST by CADPRO and in CADEST_OUTROS by CD_MEDICAMENTO; the LEFT
// JOINs keep the row when either finds nothing. The closing space matters, since the filters start
// straight with WHERE.
const std::string kJuncoesCadsocialContinuo =
    "FROM CADSOCIAL_CONTINUO C "
    "LEFT JOIN CADEST E ON E.CADPRO = C.CADPRO "
    "LEFT JOIN CADEST_OUTROS O ON O.CD_MEDICAMENTO = C.CD_MEDICAMENTO "
    "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = C.NMATRICULA ";

// CADPRO alone picks the source: when it is filled, DISC1 and UNID1 come from CADEST and stay null
// if the product is missing there. The list stops before FROM so that kDetalhado can add columns
// to it.
const std::string kColunasCadsocialContinuo =
    "SELECT C.*, CAST(CASE WHEN C.CADPRO IS NOT NULL THEN E.DISC1 ELSE O.DISC1 END AS VARCHAR(200)) AS DISC1, "
    "CAST(CASE WHEN C.CADPRO IS NOT NULL THEN E.UNID1 ELSE O.UNID1 END AS VARCHAR(5)) AS UNID1, S.NOME AS PACIENTE ";

const std::string kBaseCadsocialContinuo = kColunasCadsocialContinuo + kJuncoesCadsocialContinuo;

// The day, week and month kinds of the frequency and the shift.
namespace classe_cadsocial_continuo {
// Code 'S' in C.TURNO_TIPO, for example, gives 'Semana(s)' in TIPOTURNO; null or an unlisted code
// gives an empty text.
std::string Periodo(const std::string& coluna, const std::string& nome) {
  return "CAST(CASE " + coluna + " WHEN 'D' THEN 'Dia(s)' WHEN 'S' THEN 'Semana(s)' WHEN 'M' THEN 'Mês(es)' "
         "ELSE '' END AS VARCHAR(10)) AS " + nome;
}
}  // namespace classe_cadsocial_continuo

// The extra columns begin with a comma because they continue the shared list. The extra joins must
// follow the shared ones, whose aliases E and O they use.
const std::string kDetalhado =
    kColunasCadsocialContinuo +
    ", P.DE_PRINCIPIO_ATIVO AS PRINCIPIO_ATIVO, UI.NOME AS USUINC, UA.NOME AS USUALT, "
    "CAST(CASE C.FLG_DOSAGEM WHEN 'C' THEN 'Comum' WHEN 'U' THEN 'Única' WHEN 'F' THEN 'Fracionada' ELSE '' END "
    "AS VARCHAR(10)) AS DOSAGEM, " +
    classe_cadsocial_continuo::Periodo("C.FREQUENCIA_TIPO", "TIPOFREQUENCIA") + ", " +
    classe_cadsocial_continuo::Periodo("C.TURNO_TIPO", "TIPOTURNO") + ", " +
    "CAST(CASE C.TURNO WHEN 'M' THEN 'Manhã' WHEN 'T' THEN 'Tarde' WHEN 'N' THEN 'Noite' ELSE '' END "
    "AS VARCHAR(10)) AS DESCRTURNO " +
    kJuncoesCadsocialContinuo +
    "LEFT JOIN PRINCIPIO_ATIVO P ON P.CD_PRINCIPIO_ATIVO = "
    "CASE WHEN C.CADPRO IS NOT NULL THEN E.CD_PRINCIPIO_ATIVO ELSE O.CD_PRINCIPIO_ATIVO END "
    "LEFT JOIN USUARIOS UI ON UI.CODIGO = C.CD_USUARIO_INC "
    "LEFT JOIN USUARIOS UA ON UA.CODIGO = C.CD_USUARIO_ALT ";

// Index 4 has no entry here: Textos sets it itself, and Get_SQLN finds nothing for it.
const std::map<int, std::string>& Filtros() {
  static const std::map<int, std::string> filtros = {
      {0, ""},
      {9, ""},
      {1, "WHERE C.NMATRICULA = -1"},
      {2, "WHERE C.NMATRICULA = :NMATRICULA"},
      {3, "WHERE C.NMATRICULA = :NMATRICULA AND C.CD_ITEM = :CD_ITEM"},
  };
  return filtros;
}

namespace classe_cadsocial_continuo {
std::map<int, std::string> Textos() {
  std::map<int, std::string> textos;
  for (const auto& [indice, filtro] : Filtros()) textos[indice] = kBaseCadsocialContinuo + filtro;
  textos[4] = kDetalhado;
  return textos;
}
}  // namespace classe_cadsocial_continuo

}  // namespace

TCadsocial_continuo::TCadsocial_continuo()
    : TEntidade({
          .tabela = "CADSOCIAL_CONTINUO",
          .chaves = {"NMATRICULA", "CD_ITEM"},
          .nao_gravados = {"DISC1", "UNID1", "PACIENTE"},
          .campos = {{"NMATRICULA", "Matrícula", 0, "", true},
                     {"CD_ITEM", "Item", 0, "", true},
                     {"CADPRO", "Produto", 11},
                     {"POSOLOGIA", "Posologia", 200},
                     {"OBSERVACAO", "Observação", 200},
                     {"FLG_DOSAGEM", "Dosagem", 1},
                     {"FREQUENCIA_TIPO", "Tipo de Frequência", 1},
                     {"DT_INICIO", "Início", 0, "!99/99/9999;1;_"},
                     {"DURACAO_TIPO", "Tipo de Duração", 1},
                     {"TURNO", "Turno", 1},
                     {"TURNO_TIPO", "Tipo de Turno", 1},
                     {"DT_INCLUSAO", "Inclusão", 0, "!99/99/9999;1;_"},
                     {"DT_ALTERACAO", "Alteração", 0, "!99/99/9999;1;_"}},
          .sql = classe_cadsocial_continuo::Textos(),
      }) {}

// Index 2 gives the detailed rows of one patient; 0 and 9 add an empty filter and so return the
// rows of every patient.
std::string TCadsocial_continuo::Get_SQLN(int TipoSQL) const {
  auto f = Filtros().find(TipoSQL);
  return f == Filtros().end() ? "" : kDetalhado + f->second;
}

}  // namespace orv
