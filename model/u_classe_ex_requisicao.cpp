/*
 * Builds the queries that list, print, count and bill laboratory exam requests, and describes
 * their table to the entity base. Small fragments for the patient's name, birth, age, joins and
 * filters are combined by a few functions, whose flags choose between two shapes of a query. The
 * constructor then files each result under a number. The fragments share aliases: R is the
 * request, IT its items, E the exam, P the patient, M the doctor and EP the laboratory
 * professional. A fragment works only where the aliases it names are joined, and constants must be
 * defined before those that use them.
 */
#include "model/u_classe_ex_requisicao.h"

namespace orv {
namespace {

// A newborn's request shows "RN DE " and the mother's name, born on the request date.
const std::string kNome = "CASE WHEN R.FLG_RN = 'S' THEN 'RN DE ' || P.NOME ELSE P.NOME END AS NOME";
// Kept without an alias so that the age can be computed from it. Both branches are cast to
// TIMESTAMP, which gives the CASE one type and makes the subtraction yield days. A newborn's age
// is therefore 0. For others the fraction is cut: 3652 days / 365.25 = 9.998 gives 9, where
// rounding would give 10. A null FLG_RN falls to the patient's own birth date.
const std::string kNascimentoExpr =
    "CASE WHEN R.FLG_RN = 'S' THEN CAST(R.DT_REQUER AS TIMESTAMP) ELSE CAST(P.DATANASCIMENTO AS TIMESTAMP) END";
// The alias replaces the patient's column name, so readers find the adjusted date under
// DATANASCIMENTO.
const std::string kNascimento = kNascimentoExpr + " AS DATANASCIMENTO";
// Whole years: a cast to an integer would round.
const std::string kIdadeExRequisicao =
    "CAST(TRUNC((CAST(R.DT_REQUER AS TIMESTAMP) - " + kNascimentoExpr + ") / 365.25) AS INTEGER) AS IDADE";

// A left join, so a request whose patient is not found still appears, with null name and birth
// date.
const std::string kPacienteExRequisicao = "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = R.NMATRICULA ";
// Inner joins: a request gives one row per item and disappears when it has no items. Items are
// matched on unit and request number together, because those two form the request's key.
const std::string kItensExRequisicao =
    "JOIN EX_REQ_ITENS IT ON IT.CD_UNIDADE = R.CD_UNIDADE AND IT.NR_REQUI = R.NR_REQUI "
    "JOIN EXAMES E ON E.CD_EXAME = IT.CD_EXAME ";
// A null flag counts as not restricted. The outer parentheses are needed because the fragment is
// joined to other conditions with AND.
const std::string kNaoRestrito = "(E.FLAG_RESTRITO IS NULL OR E.FLAG_RESTRITO = 'N')";
// An item passes when it is released, or when the municipality does not demand checked results
// only. The COALESCE wraps the whole subquery, so both a null flag and an empty DADOSMUNICIPIOS
// count as 'N' and let every item through. With the flag at 'S', an item whose FLG_LIBERADO is
// null is left out.
const std::string kLiberado =
    "(IT.FLG_LIBERADO = 'S' OR COALESCE((SELECT FIRST 1 D.FLG_SOMENTE_CONFERIDO FROM DADOSMUNICIPIOS D), 'N') = "
    "'N')";
// The request number alone is not the key, so both parameters must be bound.
const std::string kUmaRequisicao = "R.CD_UNIDADE = :CD_UNIDADE AND R.NR_REQUI = :NR_REQUI";
const std::string kBpa = "IT.FLAG_SITUACAO IN ('P', 'I') AND E.CD_PROCED IS NOT NULL";

// All joins are left joins, so missing related data never hides a request. The PU join tests the
// unit as well as the patient; without that, a patient with records in several units would repeat
// the request.
const std::string kJuncoesBaseExRequisicao =
    "FROM EX_REQUISICAO R "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = R.CD_UNIDADE_REQUER " +
    kPacienteExRequisicao +
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
    "LEFT JOIN EX_PROFISSIONAIS EP ON EP.CD_PROF = R.CD_PROF "
    "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = R.CD_CONVENIO "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = R.ID_INTERNACAO "
    "LEFT JOIN CADSOCIAL_CADUNI PU ON PU.NMATRICULA = R.NMATRICULA AND PU.CD_UNIDADE = R.CD_UNIDADE "
    "LEFT JOIN USUARIOS US ON US.CODIGO = R.CD_USUARIO ";
// Each column here comes from a joined table and has its result name in nao_gravados. A column
// added here needs its name added there too, or the entity would treat it as one of its own.
const std::string kColunasBase = "U.NOMEFANTASIA, " + kNome + ", " + kNascimento +
                                 ", P.SEXO, P.FLG_FLUTUANTE, M.NOME AS MEDICO, EP.NM_PROF, C.NOME AS CONVENIO, "
                                 "I.CD_INTERNACAO, I.CD_CLINICA, PU.USOMUN AS PRONTUARIO_FISICO, "
                                 "U.EX_REQ_DIA_SOLIC, US.NOME AS USUARIO ";
// Ends in a space, so texts 1, 2, 3 and 16 can append their WHERE directly.
const std::string kBaseExRequisicao = "SELECT R.*, " + kColunasBase + kJuncoesBaseExRequisicao;

// The printout of a request; `resultado` gives the result of one exam instead.
std::string Impressao(bool resultado) {
  // UE is the unit that holds the request and U the unit that asked for it, so UNIDADE and
  // NOMEFANTASIA can differ. The plain printout gives one row per request without its items. The
  // result form joins the items, narrows them to one exam and request date, and lets only
  // unrestricted, released exams through. An exam without a group is matched by passing '0' as
  // CD_GRUPOEXA.
  return std::string(
             "SELECT R.*, UE.NOMEFANTASIA AS UNIDADE, UE.CGC, U.NOMEFANTASIA, M.NOME AS MEDICO, "
             "M.TIPCODIGO AS MEDICO_CONSELHO, ") +
         (resultado ? "M.NUMEROCR AS MEDICO_NUMEROCR, "
                    : "M.NUMEROCR AS MEDICO_CONSELHO_REGISTRO, M.UFCR AS MEDICO_CONSELHO_UF, ") +
         "EP.NM_PROF, C.NOME AS CONVENIO, EP.DE_ASSINATURA, " + kNome + ", " + kNascimento +
         ", P.ESUS_APELIDO AS NOME_SOCIAL, P.SEXO, P.CONV_CARTEIRA, P.NCARTAO, P.PAI, P.MAE, P.ENDERECO, "
         "P.NUMERO, P.FONE, P.FONE2, P.CELULAR, P.RG, P.CPF, P.EMAIL, P.SEGMENTO, P.AREA, P.MICROAREA, "
         "P.FAMILIA, P.RELIGIAO, P.ESTADO_CIVIL, P.CD_RACA AS RACA, B.DESCRICAO AS BAIRRO, MU.MUNICIPIO, MU.UF, "
         "I.CD_INTERNACAO, PU.USOMUN AS PRONTUARIO_FISICO" +
         (resultado ? ", E.DE_EXAME AS EXAME, E.CD_GRUPOEXA, IT.OBSER, IT.CD_EXAME, IT.FLAG_SITUACAO " : " ") +
         "FROM EX_REQUISICAO R " + (resultado ? kItensExRequisicao : std::string()) +
         "LEFT JOIN CADUNI UE ON UE.CD_UNIDADE = R.CD_UNIDADE "
         "LEFT JOIN CADUNI U ON U.CD_UNIDADE = R.CD_UNIDADE_REQUER " +
         kPacienteExRequisicao +
         "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
         "LEFT JOIN EX_PROFISSIONAIS EP ON EP.CD_PROF = R.CD_PROF "
         "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = R.CD_CONVENIO "
         "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
         "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = P.CD_MUNICIPIO "
         "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = R.ID_INTERNACAO "
         "LEFT JOIN CADSOCIAL_CADUNI PU ON PU.NMATRICULA = R.NMATRICULA AND PU.CD_UNIDADE = R.CD_UNIDADE "
         "WHERE " +
         kUmaRequisicao +
         (resultado ? " AND IT.CD_EXAME = :CD_EXAME AND COALESCE(E.CD_GRUPOEXA, '0') = :CD_GRUPOEXA AND "
                      "R.DT_REQUER = :DT_REQUER AND " +
                          kNaoRestrito + " AND " + kLiberado
                    : std::string());
}

// A patient's exam history: the requests' exams and, with `fora`, the exams done elsewhere;
// `completo` adds the kind and the release flag.
std::string Historico(bool completo) {
  // L marks rows from the laboratory's requests and M those done elsewhere. This column and the
  // release flag shift the positions of the others, which the final ORDER BY has to follow.
  const std::string tipo = completo ? "CAST('L' AS VARCHAR(1)) AS TIPO, " : "";
  // Must be switched together with its null counterpart in the second half, since both halves of a
  // UNION need the same number of columns.
  const std::string liberado = completo ? "IT.FLG_LIBERADO, " : "";
  // The first half of the UNION gives the result its column names. The restriction and release
  // filters apply to this half only.
  const std::string laboratorio =
      "SELECT " + tipo + "R.CD_UNIDADE, R.NR_REQUI, IT.CD_EXAME, IT.FLAG_SITUACAO, " + liberado +
      "R.DT_REQUER, R.DT_ENTREGA, R.DT_COLETA, E.DE_EXAME AS EXAME, E.CD_GRUPOEXA, IT.OBSER, P.SEXO, " +
      kIdadeExRequisicao + ", " + kNascimento + ", UE.NOMEFANTASIA AS DE_UNIDADE FROM EX_REQUISICAO R " +
      kItensExRequisicao + kPacienteExRequisicao +
      "LEFT JOIN CADUNI UE ON UE.CD_UNIDADE = R.CD_UNIDADE "
      "WHERE R.NMATRICULA = :NMATRICULA AND " +
      kNaoRestrito + " AND " + kLiberado;
  // Columns are matched by position with the laboratory half: 16 in the complete form and 14 in
  // the short one. These rows carry unit 0 and put ID_EXAME_REALIZADO where the request number
  // goes, so the pair must not be used to look up a request. The single date ER.DATA fills the
  // request, delivery and collection dates. Only the complete form brings the result text.
  const std::string fora =
      "SELECT " + std::string(completo ? "CAST('M' AS VARCHAR(1)), " : "") +
      "0, ER.ID_EXAME_REALIZADO, CAST(RR.CD_SERVICO AS VARCHAR(10)), CAST(NULL AS VARCHAR(1)), " +
      (completo ? "CAST(NULL AS VARCHAR(1)), " : "") +
      "ER.DATA, ER.DATA, ER.DATA, S.DE_SERVICO, CAST(NULL AS VARCHAR(3)), " +
      (completo ? "RR.RESULTADO" : "CAST('' AS VARCHAR(2000))") +
      ", P.SEXO, CAST(TRUNC((CAST(ER.DATA AS TIMESTAMP) - CAST(P.DATANASCIMENTO AS TIMESTAMP)) / 365.25) AS "
      "INTEGER), CAST(P.DATANASCIMENTO AS TIMESTAMP), T.LUGAR "
      "FROM EXAMES_REALIZADOS ER "
      "JOIN EXAMES_REALIZADOS_RESULTADOS RR ON RR.ID_EXAME_REALIZADO = ER.ID_EXAME_REALIZADO "
      "LEFT JOIN TELEFONES_UTEIS T ON T.CONT = ER.CD_LUGAR "
      "LEFT JOIN CADSERVICO S ON S.CD_SERVICO = RR.CD_SERVICO "
      "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = ER.NMATRICULA "
      "WHERE ER.NMATRICULA = :NMATRICULA ";
  // Sorts by DT_REQUER, newest first. It is column 5 in the short form and column 7 once TIPO and
  // FLG_LIBERADO come before it, so a column added ahead of it means changing these numbers.
  return laboratorio + " UNION ALL " + fora + "ORDER BY " + (completo ? "7" : "5") + " DESC";
}

// The exams of a unit's requests on a date; `extra` adds columns, `condicao` a condition.
std::string ItensDoDia(const std::string& extra, const std::string& condicao) {
  // Text is pasted in as given: extra must end with a comma and a space, and condicao must begin
  // with a space and AND. M is joined so that extra can ask for the doctor's name, as text 25
  // does. There is no ORDER BY, so callers cannot count on an order.
  return "SELECT R.CD_UNIDADE, R.NR_REQUI, R.DT_REQUER, " + extra + "IT.CD_EXAME, E.DE_EXAME AS EXAME, R.NMATRICULA, " +
         kNome + ", " + kNascimento + ", P.SEXO FROM EX_REQUISICAO R " + kItensExRequisicao + kPacienteExRequisicao +
         "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
         "WHERE R.CD_UNIDADE = :CD_UNIDADE AND R.DT_REQUER = :DT_REQUER" +
         condicao;
}

// What a request bills as outpatient production; `completo` adds the CID, insurer and schedule.
std::string Producao(bool completo) {
  // Here an exam without a quantity counts as 1: items of one group with 1, null and 2 add up to
  // 4. The professional's doctor code goes before the request's own.
  if (!completo)
    return "SELECT E.CD_PROCED, E.CD_ESPEC, E.CD_SERVICO, E.CD_CLASS, COALESCE(EP.CD_MEDICO, R.CD_MEDICO) AS "
           "CD_MEDICO, SUM(COALESCE(E.QTD_PROCED_BPA, 1)) AS QTD FROM EX_REQUISICAO R " +
           kItensExRequisicao + "LEFT JOIN EX_PROFISSIONAIS EP ON EP.CD_PROF = R.CD_PROF WHERE " + kUmaRequisicao +
           " AND " + kBpa + " GROUP BY 1, 2, 3, 4, 5";
  // The doctor is taken from the exam, then the professional, then the request, whichever is first
  // not null. The specialty falls back to the CARGO of the professional's doctor. The CID is
  // fetched by a one-row subquery because a join to PC would repeat the item for each CID and
  // inflate the sum. GROUP BY and ORDER BY go by position: 5 is the doctor, and a new column
  // before QTD must be added to the grouping.
  return "SELECT E.CD_PROCED, COALESCE(E.CD_ESPEC, MP.CARGO) AS CD_ESPEC, E.CD_SERVICO, E.CD_CLASS, "
         "COALESCE(E.CD_MEDICO, EP.CD_MEDICO, R.CD_MEDICO) AS CD_MEDICO, "
         "(SELECT FIRST 1 PC.CD_CID FROM PC WHERE PC.CD_PROCED = E.CD_PROCED) AS CD_CID, R.CD_CONVENIO, "
         "COALESCE(IT.ID_CRONOGRAMA, IT.ID_INTER_CRONOGRAMA) AS ID_CRONOGRAMA, SUM(E.QTD_PROCED_BPA) AS QTD "
         "FROM EX_REQUISICAO R " +
         kItensExRequisicao +
         "LEFT JOIN EX_PROFISSIONAIS EP ON EP.CD_PROF = R.CD_PROF "
         "LEFT JOIN CADMEDICO MP ON MP.CD_MEDICO = EP.CD_MEDICO WHERE " +
         kUmaRequisicao + " AND " + kBpa + " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 ORDER BY 5";
}

// The admission's exams an insurer account bills: one per item done, in the insurer's SADT table.
const std::string kContaInternacaoExRequisicao =
    "SELECT R.NR_REQUI, R.DT_REQUER AS DATA, R.HORA_REQUER AS HORA, "
    "COALESCE(EP.CD_MEDICO_AIH, EP.CD_MEDICO) AS CD_MEDICO, R.FLG_AIH, E.CD_PROCED, E.CD_ESPEC, C.CD_TAB_SADT, "
    "PR.ID_PROCED, PR.CD_TABELA AS CD_TABELA_1, PR.ID_PROCED AS ID_PROCED_1, PR.CD_PROCED AS CD_PROCED_1 "
    "FROM EX_REQUISICAO R " +
    kItensExRequisicao +
    "JOIN INTERNACAO I ON I.ID_INTERNACAO = R.ID_INTERNACAO "
    "JOIN CONVENIOS C ON C.CD_CONVENIO = I.CD_CONVENIO "
    "JOIN PROCEDIMENTO PR ON PR.CD_UNIFICADA = E.CD_PROCED AND PR.CD_TABELA = C.CD_TAB_SADT "
    "LEFT JOIN EX_PROFISSIONAIS EP ON EP.CD_PROF = R.CD_PROF "
    "WHERE R.ID_INTERNACAO = :ID_INTERNACAO AND " +
    kBpa + " ORDER BY R.DT_REQUER, R.HORA_REQUER, R.NR_REQUI, IT.CD_EXAME";

// Counts requests, not exams.
const std::string kTotal = "SELECT COUNT(*) AS TOTAL FROM EX_REQUISICAO R ";
// Shared by texts 7, 8 and 10. With two requests on the day holding three exams and one, text 7
// gives 2 and text 8, which joins the items, gives 4.
const std::string kDoDiaExRequisicao = "WHERE R.CD_UNIDADE = :CD_UNIDADE AND R.DT_REQUER = :DT_REQUER";

// The items are counted in a subquery so that each request stays on one row and shows 0 when it
// has none. There is no WHERE, so text 23 as it stands covers the whole table.
const std::string kListaExRequisicao =
    "SELECT R.CD_UNIDADE, R.NR_REQUI, R.DT_REQUER, R.HORA_REQUER, R.DT_ENTREGA, R.CD_UNIDADE_REQUER, R.NFICHA, "
    "R.NMATRICULA, R.CD_PROF, R.FLAG_SITUACAO, R.CD_MEDICO, R.CD_CONVENIO, R.VLR_TOTAL, R.VLR_PAGO, R.FLG_HIST, "
    "R.CD_AMOSTRA, R.FLG_CHAMOU_PAINEL, " +
    kNome + ", " + kNascimento +
    ", U.NOMEFANTASIA, M.NOME AS MEDICO, EP.NM_PROF, C.NOME AS CONVENIO, "
    "(SELECT COUNT(*) FROM EX_REQ_ITENS IT WHERE IT.CD_UNIDADE = R.CD_UNIDADE AND IT.NR_REQUI = R.NR_REQUI) AS "
    "N_ITENS " +
    kJuncoesBaseExRequisicao;

// CD_MEDICO here is the professional's doctor when there is one, so it can differ from the code
// stored in the request.
const std::string kUmaExRequisicao =
    "SELECT R.CD_UNIDADE, R.NR_REQUI, R.DT_REQUER, R.HORA_REQUER, R.DT_ENTREGA, R.CD_UNIDADE_REQUER, "
    "R.NMATRICULA, COALESCE(EP.CD_MEDICO, R.CD_MEDICO) AS CD_MEDICO, R.CD_PROF, R.CD_CONVENIO, R.FLAG_SITUACAO, "
    "R.DT_COLETA, R.CD_AMOSTRA, R.CD_USUARIO, R.DT_CADASTRO, " +
    kColunasBase + kJuncoesBaseExRequisicao + "WHERE " + kUmaRequisicao;

// In this mask format 9 accepts an optional digit, the 1 keeps the slashes in the text, and the
// underscore shows an empty position.
const char* const kDataExRequisicao = "!99/99/9999;1;_";

}  // namespace

TEx_requisicao::TEx_requisicao()
    : TEntidade({
          .tabela = "EX_REQUISICAO",
          .chaves = {"CD_UNIDADE", "NR_REQUI"},
          .nao_gravados = {"NOMEFANTASIA", "NOME", "DATANASCIMENTO", "SEXO", "MEDICO", "NM_PROF", "CONVENIO",
                           "CD_INTERNACAO", "CD_CLINICA", "PRONTUARIO_FISICO", "FLG_FLUTUANTE", "EX_REQ_DIA_SOLIC",
                           "USUARIO"},
          .campos = {{"CD_UNIDADE", "Unidade", 0, "", true},
                     {"NR_REQUI", "Requisição", 12, "", true},
                     {"DT_REQUER", "Data do requerimento", 0, kDataExRequisicao},
                     {"HORA_REQUER", "Hora do requerimento", 0, "!99:99;1;_"},
                     {"DT_ENTREGA", "Data da entrega", 0, kDataExRequisicao},
                     {"CD_UNIDADE_REQUER", "Unidade requerente"},
                     {"NFICHA", "NFICHA"},
                     {"NMATRICULA", "Paciente"},
                     {"CD_MEDICO", "Médico", 7},
                     {"CD_PROF", "Profissional responsável"},
                     {"CD_CONVENIO", "Convênio"},
                     {"FLAG_SITUACAO", "Situação"},
                     {"VLR_TOTAL", "Valor da requisição"},
                     {"VLR_PAGO", "Valor pago"},
                     {"SUSPEITA_CLINICA", "Suspeita clínica", 200},
                     {"DT_COLETA", "Data da coleta", 0, kDataExRequisicao}},
          .sql = {{0, kBaseExRequisicao},
                  {9, kBaseExRequisicao},
                  {1, kBaseExRequisicao + "WHERE R.CD_UNIDADE IS NULL"},
                  {2, kBaseExRequisicao + "WHERE " + kUmaRequisicao},
                  {3, kBaseExRequisicao + "WHERE R.ID_GUIA_ENCA = :ID_GUIA_ENCA"},
                  {4, Impressao(false)},
                  {5,
                   "SELECT DISTINCT R.CD_UNIDADE, R.NR_REQUI, IT.CD_EXAME, IT.FLAG_SITUACAO, R.DT_REQUER, "
                   "R.DT_ENTREGA, R.DT_COLETA, E.DE_EXAME AS EXAME, E.CD_GRUPOEXA, P.SEXO, " +
                       kIdadeExRequisicao + " FROM EX_REQUISICAO R " + kItensExRequisicao + kPacienteExRequisicao +
                       "WHERE R.NMATRICULA = :NMATRICULA AND " + kNaoRestrito + " ORDER BY R.DT_REQUER DESC"},
                  {6, Historico(true)},
                  {7, kTotal + kDoDiaExRequisicao},
                  {8,
                   "SELECT COUNT(*) AS TOTAL FROM EX_REQUISICAO R JOIN EX_REQ_ITENS IT ON IT.CD_UNIDADE = "
                   "R.CD_UNIDADE AND IT.NR_REQUI = R.NR_REQUI " +
                       kDoDiaExRequisicao},
                  {10, kTotal + kDoDiaExRequisicao + " AND R.CD_UNIDADE_REQUER = :CD_UNIDADE_REQUER"},
                  {11, "SELECT R.NR_REQUI FROM EX_REQUISICAO R WHERE R.ID_GUIA_ENCA = :ID_GUIA_ENCA"},
                  {12, Producao(false)},
                  {13, Producao(true)},
                  {14,
                   "SELECT M.NOME AS MEDICO_SA, M.TIPCODIGO AS TIPCODIGO_SA, M.NUMEROCR AS NUMEROCR_SA, "
                   "M.UFCR AS UFCR_SA, ES.CD_CBO AS CD_CBO_SA FROM EX_REQUISICAO R "
                   "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
                   "LEFT JOIN ESPECIALIDADES ES ON ES.CD_ESPEC = M.CARGO WHERE " +
                       kUmaRequisicao},
                  {15, "SELECT E.CD_PROCED, E.CD_ESPEC, SUM(E.QTD_PROCED_BPA) AS QTD FROM EX_REQUISICAO R " +
                           kItensExRequisicao + "WHERE " + kUmaRequisicao + " AND " + kBpa + " GROUP BY 1, 2"},
                  {16, kBaseExRequisicao + "WHERE R.CD_AMOSTRA = :CD_AMOSTRA AND R.CD_UNIDADE = :CD_UNIDADE"},
                  {17, kContaInternacaoExRequisicao},
                  {27, kContaInternacaoExRequisicao},
                  {18, Impressao(true)},
                  {19, kUmaExRequisicao},
                  {20, Historico(false)},
                  {21,
                   "SELECT R.CD_UNIDADE, R.NR_REQUI, R.DT_REQUER, R.DT_ENTREGA, R.DT_COLETA, IT.CD_EXAME, "
                   "IT.FLAG_SITUACAO, E.DE_EXAME AS EXAME, E.CD_GRUPOEXA, UE.NOMEFANTASIA AS UNIDADE, "
                   "M.NOME AS MEDICO FROM EX_REQUISICAO R " +
                       kItensExRequisicao +
                       "LEFT JOIN CADUNI UE ON UE.CD_UNIDADE = R.CD_UNIDADE "
                       "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
                       "WHERE R.NMATRICULA = :NMATRICULA AND " +
                       kNaoRestrito + " ORDER BY R.DT_REQUER DESC"},
                  {22,
                   "SELECT FIRST 1 R.DT_REQUER, R.NR_REQUI FROM EX_REQUISICAO R "
                   "JOIN EX_REQ_ITENS IT ON IT.CD_UNIDADE = R.CD_UNIDADE AND IT.NR_REQUI = R.NR_REQUI "
                   "WHERE R.NMATRICULA = :NMATRICULA AND R.NR_REQUI <> :NR_REQUI AND (IT.CD_EXAME = "
                   ":CD_EXAME OR IT.CD_EXAME IN (SELECT S.CD_EXAME_SIMILAR FROM EX_SIMILARES S WHERE "
                   "S.CD_EXAME = :CD_EXAME)) AND (IT.FLAG_SITUACAO IN ('P', 'I', 'C') OR "
                   "(IT.FLAG_SITUACAO IS NULL AND IT.CD_LAB_EXTERNO IS NOT NULL)) "
                   "ORDER BY R.DT_REQUER DESC, R.NR_REQUI DESC"},
                  {23, kListaExRequisicao},
                  {24, ItensDoDia("IT.CD_EXAME AS GRUPO, ", "")},
                  {25, ItensDoDia("M.NOME AS MEDICO, E.LABMAX, ", " AND E.LABMAX IS NOT NULL")},
                  {26, ItensDoDia("E.METROLAB, ", " AND E.METROLAB IS NOT NULL")}},
      }) {}

}  // namespace orv
