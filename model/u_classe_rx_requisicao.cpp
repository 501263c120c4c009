/*
 * Describes the imaging request entity as data: the table, its two-part key, the display-only
 * columns, the edited fields and a numbered set of SQL statements, all handed to TEntidade by the
 * constructor. The statements are assembled from shared text at program start, so a change to a
 * shared piece reaches each query built on it. One group reads whole requests with names and
 * patient data joined in; another goes down to the request's items, for the admission account and
 * for production. The constants build on one another and are initialised from top to bottom, so a
 * piece must stay above the text that uses it.
 */
#include "model/u_classe_rx_requisicao.h"

namespace orv {
namespace {

// The joins are LEFT joins, so a request with no patient, doctor, referral or admission still
// comes back, with nulls in those columns. IDADE divides the days between birth and request by
// 365.25 and cuts the fraction: 6574 days give 17.998, hence 17, where rounding would give 18.
// Without a birth date it is null. N_ITENS is a subquery so that counting the items does not
// multiply the request row. The text ends in a space and has no WHERE, ready for one to be
// appended.
const std::string kBaseRxRequisicao =
    "SELECT R.*, U.NOMEFANTASIA, C.NOME AS CONVENIO, P.NOME AS PACIENTE, P.DATANASCIMENTO, P.NCARTAO, P.CPF, "
    "P.RG, P.SEXO, P.ENDERECO, P.NUMERO, PU.USOMUN AS PRONTUARIO_FISICO, B.DESCRICAO AS BAIRRO, "
    "M.NOME AS MEDICO_SOLIC, M.TIPCODIGO AS MEDICO_CONSELHO, M.CNS AS MEDICO_CNS, M.CPF AS MEDICO_CPF, "
    "M.NUMEROCR AS MEDICO_NCR, RP.DE_RX_PROF, RP.DE_ASSINATURA, I.CD_INTERNACAO, EN.DT_GUIA_ENCA, "
    // Whole years: a cast to an integer would round.
    "CAST(TRUNC((R.DT_REQ - P.DATANASCIMENTO) / 365.25) AS INTEGER) AS IDADE, "
    "(SELECT COUNT(*) FROM RX_REQ_ITEM IT WHERE IT.CD_UNIDADE = R.CD_UNIDADE AND IT.RX_REQ_NUMERO = "
    "R.RX_REQ_NUMERO) AS N_ITENS "
    "FROM RX_REQUISICAO R "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = R.CD_UNIDADE_SOLIC "
    "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = R.CD_CONVENIO "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = R.NMATRICULA "
    "LEFT JOIN CADSOCIAL_CADUNI PU ON PU.NMATRICULA = R.NMATRICULA AND PU.CD_UNIDADE = R.CD_UNIDADE "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO_SOLIC "
    "LEFT JOIN RX_PROFISSIONAL RP ON RP.CD_RX_PROF = R.CD_RX_PROF "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = R.ID_INTERNACAO "
    "LEFT JOIN ENCAMINHAMENTO EN ON EN.ID_GUIA_ENCA = R.ID_GUIA_ENCA ";

// Matches both key columns, since RX_REQ_NUMERO alone does not identify a request. It carries no
// WHERE, so callers can add further conditions with AND, and it needs RX_REQUISICAO under the
// alias R.
const std::string kUmaRxRequisicao = "R.CD_UNIDADE = :CD_UNIDADE AND R.RX_REQ_NUMERO = :RX_REQ_NUMERO";
// Inner joins that turn one request into one row per item and drop requests without items. They
// expect the alias R before them and provide IT and E, which the account and production queries
// filter on.
const std::string kItensRxRequisicao =
    "JOIN RX_REQ_ITEM IT ON IT.CD_UNIDADE = R.CD_UNIDADE AND IT.RX_REQ_NUMERO = R.RX_REQ_NUMERO "
    "JOIN RX_EXAME E ON E.CD_RX_EXAME = IT.CD_RX_EXAME ";

// The admission's X-rays an insurer account bills: one per item, in the insurer's hospital table.
const std::string kContaInternacaoRxRequisicao =
    "SELECT R.RX_REQ_NUMERO, R.DT_REQ AS DATA, R.HR_REQ AS HORA, "
    "COALESCE(RP.CD_MEDICO_AIH, RP.CD_MEDICO) AS CD_MEDICO, R.FLG_AIH, E.CD_PROCED, E.CD_ESPEC, C.CD_TAB_SADT, "
    "PR.ID_PROCED, PR.CD_TABELA AS CD_TABELA_1, PR.ID_PROCED AS ID_PROCED_1, PR.CD_PROCED AS CD_PROCED_1 "
    "FROM RX_REQUISICAO R " +
    kItensRxRequisicao +
    "JOIN INTERNACAO I ON I.ID_INTERNACAO = R.ID_INTERNACAO "
    "JOIN CONVENIOS C ON C.CD_CONVENIO = I.CD_CONVENIO "
    "JOIN PROCEDIMENTO PR ON PR.CD_UNIFICADA = E.CD_PROCED AND PR.CD_TABELA = C.CD_TAB_HOSP "
    "LEFT JOIN RX_PROFISSIONAL RP ON RP.CD_RX_PROF = R.CD_RX_PROF "
    "WHERE R.ID_INTERNACAO = :ID_INTERNACAO AND IT.FLG_STATUS IN ('S', 'P') AND E.CD_PROCED IS NOT NULL "
    "ORDER BY R.DT_REQ, R.HR_REQ, R.RX_REQ_NUMERO, IT.CD_RX_EXAME";

// What a request bills; `cronograma` is the item's schedule column.
namespace classe_rx_requisicao {
// Builds the query for statements 5 and 6, which differ just in the schedule column they return as
// ID_CRONOGRAMA. The column name is pasted into the SQL because a bound parameter can carry a
// value but not a name, so pass a fixed name, never user input.
std::string Producao(const std::string& cronograma) {
  // The exam's own specialty wins over the CARGO of the professional's doctor record, and the
  // professional's CD_MEDICO wins over the requesting doctor. With no CD_RX_PROF on the request,
  // the doctor falls back to CD_MEDICO_SOLIC while the specialty can come from the exam alone and
  // may be null. MP joins through RP, so RP must come first. Items qualify in status R or S, not S
  // or P as in the account query, and those whose exam has no CD_PROCED are left out.
  return "SELECT IT." + cronograma +
         " AS ID_CRONOGRAMA, E.CD_PROCED, COALESCE(E.CD_ESPEC, MP.CARGO) AS CD_ESPEC, "
         "COALESCE(RP.CD_MEDICO, R.CD_MEDICO_SOLIC) AS CD_MEDICO, E.CD_SERVICO, E.CD_CLASS "
         "FROM RX_REQUISICAO R " +
         kItensRxRequisicao +
         "LEFT JOIN RX_PROFISSIONAL RP ON RP.CD_RX_PROF = R.CD_RX_PROF "
         "LEFT JOIN CADMEDICO MP ON MP.CD_MEDICO = RP.CD_MEDICO "
         "WHERE " +
         kUmaRxRequisicao + " AND IT.FLG_STATUS IN ('R', 'S') AND E.CD_PROCED IS NOT NULL";
}
}  // namespace classe_rx_requisicao

// Shared by the request date and the four later dates, so they keep one format.
const char* const kDataRxRequisicao = "!99/99/9999;1;_";

}  // namespace

// The column list in nao_gravados mirrors what the base query adds to R.*, so a column joined in
// there belongs here too. Statements 0 and 9 read everything, 1 asks for a null key and so yields
// just the columns, 2 reads one request and 3 its requesting doctor. Statements 4 and 8 share the
// account text, which takes the insurer from the admission, not the request, and uses inner joins:
// an X-ray whose procedure is absent from that insurer's hospital table gives no row. Statement 7
// is a lighter, unfiltered list.
TRx_requisicao::TRx_requisicao()
    : TEntidade({
          .tabela = "RX_REQUISICAO",
          .chaves = {"CD_UNIDADE", "RX_REQ_NUMERO"},
          .nao_gravados = {"CONVENIO",
                           "PACIENTE",
                           "NOMEFANTASIA",
                           "MEDICO_SOLIC",
                           "MEDICO_CONSELHO",
                           "MEDICO_CNS",
                           "MEDICO_CPF",
                           "MEDICO_NCR",
                           "DE_RX_PROF",
                           "DE_ASSINATURA",
                           "CD_INTERNACAO",
                           "DT_GUIA_ENCA",
                           "DATANASCIMENTO",
                           "NCARTAO",
                           "CPF",
                           "RG",
                           "SEXO",
                           "ENDERECO",
                           "NUMERO",
                           "IDADE",
                           "PRONTUARIO_FISICO",
                           "BAIRRO",
                           "N_ITENS"},
          .campos = {{"CD_UNIDADE", "Cód.Unidade", 0, "", true},
                     {"RX_REQ_NUMERO", "Nº Requisição", 12, "", true},
                     {"DT_REQ", "Data", 0, kDataRxRequisicao},
                     {"HR_REQ", "Hora", 0, "!99:99;1;_"},
                     {"ID_INTERNACAO", "Internação"},
                     {"CD_CONVENIO", "Cód.Convênio"},
                     {"NMATRICULA", "Nº Matrícula Paciente"},
                     {"CD_MEDICO_SOLIC", "Cód.Profissional Solic.", 7},
                     {"CD_RX_PROF", "Cód.Profissional RaioX"},
                     {"DT_ENTREGA", "Data Entrega", 0, kDataRxRequisicao},
                     {"DT_PRONTO", "Data Entrega", 0, kDataRxRequisicao},
                     {"DT_LAUDADO", "Data Entrega", 0, kDataRxRequisicao},
                     {"DT_CANCELADO", "Data Entrega", 0, kDataRxRequisicao}},
          .sql = {{0, kBaseRxRequisicao},
                  {9, kBaseRxRequisicao},
                  {1, kBaseRxRequisicao + "WHERE R.CD_UNIDADE IS NULL"},
                  {2, kBaseRxRequisicao + "WHERE " + kUmaRxRequisicao},
                  {3,
                   "SELECT M.NOME AS MEDICO_SA, M.TIPCODIGO AS TIPCODIGO_SA, M.NUMEROCR AS NUMEROCR_SA, "
                   "M.UFCR AS UFCR_SA, ES.CD_CBO AS CD_CBO_SA FROM RX_REQUISICAO R "
                   "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO_SOLIC "
                   "LEFT JOIN ESPECIALIDADES ES ON ES.CD_ESPEC = M.CARGO WHERE " +
                       kUmaRxRequisicao},
                  {4, kContaInternacaoRxRequisicao},
                  {8, kContaInternacaoRxRequisicao},
                  {5, classe_rx_requisicao::Producao("ID_CRONOGRAMA")},
                  {6, classe_rx_requisicao::Producao("ID_INTER_CRONOGRAMA")},
                  {7,
                   "SELECT R.CD_UNIDADE, R.RX_REQ_NUMERO, R.DT_REQ, R.HR_REQ, R.NMATRICULA, R.CD_RAIOX, P.NOME, "
                   "P.DATANASCIMENTO, P.SEXO, M.NOME AS SOLICITANTE, R.CD_CONVENIO, C.NOME AS CONVENIO "
                   "FROM RX_REQUISICAO R "
                   "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = R.NMATRICULA "
                   "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO_SOLIC "
                   "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = R.CD_CONVENIO"}},
      }) {}

}  // namespace orv
