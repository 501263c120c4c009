/*
 * Describes the SADT order entity and assembles its SQL from a few shared pieces: one block of
 * joins, one select list, one key filter and one builder for the patient's history. The
 * constructor passes these to TEntidade under statement numbers, with the key, the display-only
 * columns and the fields. Most statements return orders with names joined in, while others go down
 * to the procedure lines or mix orders with production entries. The pieces are plain text glued
 * together, so the spaces at their ends and the table aliases are part of the contract between
 * them.
 */
#include "model/u_classe_sadt.h"

namespace orv {
namespace {

// Gives the aliases S, U, P, E, M and C that the select lists rely on, so a query adding joins
// must pick other letters. LEFT joins keep an order whose patient, doctor or specialty is missing.
// The closing space lets another join or a WHERE follow directly.
const std::string kJuncoesSadt =
    "FROM SADT S "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = S.CD_UNIDADE "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = S.NMATRICULA "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = S.CD_ESPEC "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = S.CD_MEDICO "
    "LEFT JOIN TU_CARATER_ATENDIMENTO C ON C.CD_CARATER_ATEND = S.CD_CARATER_ATEND ";

// The base columns; `generico` adds the professional's FLG_GENERICO.
std::string Base(bool generico) {
  // The explicit std::string makes the first + a string concatenation; two bare character pointers
  // cannot be added. With `generico` false the optional piece is empty and the column list closes
  // up around it.
  return std::string(
             "SELECT S.*, U.NOMEFANTASIA, P.NOME AS PACIENTE, P.DATANASCIMENTO, P.SEXO, P.FLG_FLUTUANTE, "
             "P.DT_ALTEROU, E.ESPECIFICACAO, E.CD_CBO, M.NOME AS MEDICO, M.TIPCODIGO, M.CNS AS CNS_MEDICO, ") +
         (generico ? "M.FLG_GENERICO, " : "") + "C.DE_CARATER_ATEND " + kJuncoesSadt;
}

// Runs at program start and reads kJuncoesSadt inside Base, so it must stay below that constant;
// otherwise it would use a string not yet constructed.
const std::string kBaseSadt = Base(false);
// The leading space matters: statements 6, 7 and 11 append this to joins that end without one, and
// E.CD_CBO would otherwise run into WHERE.
const std::string kPedido = " WHERE S.CD_UNIDADE = :CD_UNIDADE AND S.NFICHA = :NFICHA ";

// The patient's orders with their lines and his production entries; `completo` adds unit,
// professional and specialty and keeps only production not tied to a sheet.
std::string PedidosEProducao(bool completo) {
  // Both halves of the union call this with their own alias, S or PR, which keeps the number and
  // order of columns equal, as UNION requires. The short form returns one space rather than
  // nothing, or CP.NOME and FROM would merge into CP.NOMEFROM.
  auto colunas = [&](const std::string& x) {
    return completo ? ", U.NOMEFANTASIA, " + x + ".CD_MEDICO, M.NOME AS MEDICO, " + x +
                          ".CD_ESPEC, E.ESPECIFICACAO AS ESPECIALIDADE "
                    : std::string(" ");
  };
  // Supplies the tables that `colunas` names when `completo` is set, so the two must change
  // together. U, M and E can be reused in both halves because each SELECT has its own alias scope.
  auto juncoes = [&](const std::string& x) {
    return completo ? "LEFT JOIN CADUNI U ON U.CD_UNIDADE = " + x + ".CD_UNIDADE LEFT JOIN CADMEDICO M ON "
                          "M.CD_MEDICO = " + x + ".CD_MEDICO LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + x +
                          ".CD_ESPEC "
                    : std::string();
  };
  // An order without lines still gives one row, with a null procedure. The result takes its column
  // names from the first SELECT, so for production rows NFICHA holds NPRODUCAO. ORDER BY uses
  // positions because it sorts the combined result: 3 is the date and 2 the order or production
  // number, newest first. UNION ALL removes no duplicates, so the short form lists a production
  // entry with NFICHA 120 beside order 120, while the full form skips it. :NMATRICULA stands in
  // both halves and needs the same value in each.
  return "SELECT S.CD_UNIDADE, S.NFICHA, S.DATA, PS.CD_PROCED, CP.NOME" + colunas("S") +
         "FROM SADT S LEFT JOIN PROCEDSADT PS ON PS.CD_UNIDADE = S.CD_UNIDADE AND PS.NFICHA = S.NFICHA "
         "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = PS.CD_PROCED " +
         juncoes("S") +
         "WHERE S.NMATRICULA = :NMATRICULA "
         "UNION ALL SELECT PR.CD_UNIDADE, PR.NPRODUCAO, PR.DATA, PR.CD_PROCED, CP.NOME" +
         colunas("PR") + "FROM PRODUCAO PR LEFT JOIN CADPROCED CP ON CP.CD_PROCED = PR.CD_PROCED " +
         juncoes("PR") + "WHERE PR.NMATRICULA = :NMATRICULA" +
         (completo ? " AND PR.NFICHA IS NULL ORDER BY 3 DESC, 2 DESC" : " ORDER BY 3 DESC");
}

}  // namespace

// Statements 4, 5, 12 and 13 find an order by what it came from: an outside unit's requisition, an
// X-ray request, a referral or a schedule entry, the last bound as :CD_AGENDA. Statement 6 takes
// the insurer from the patient record, but 7, 8, 10 and 11 take it from the order, so the two can
// differ. Statement 8 uses inner joins and returns just the lines whose procedure exists in the
// insurer's CD_TAB_SADT table. Statement 11 gives one row per line and reads a missing
// FLG_EXIGE_GUIA_CONTA as S.
TSadt::TSadt()
    : TEntidade({
          .tabela = "SADT",
          .chaves = {"CD_UNIDADE", "NFICHA"},
          .nao_gravados = {"NOMEFANTASIA", "PACIENTE", "DATANASCIMENTO", "SEXO", "FLG_FLUTUANTE", "DT_ALTEROU",
                           "ESPECIFICACAO", "CD_CBO", "MEDICO", "TIPCODIGO", "CNS_MEDICO", "DE_CARATER_ATEND",
                           "FLG_GENERICO"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"NFICHA", "NFICHA", 0, "", true},
                     {"DATA", "DATA", 0, "!99/99/9999;1;_"},
                     {"NMATRICULA", "NMATRICULA"},
                     {"CD_FXETA", "CD_FXETA", 2},
                     {"CD_MEDICO", "CD_MEDICO", 7, "", true},
                     {"CD_ESPEC", "CD_ESPEC", 3, "", true},
                     {"CD_UNIDADE_EX", "CD_UNIDADE_EX"},
                     {"NR_REQUI", "NR_REQUI", 12},
                     {"IDADE", "IDADE"},
                     {"CD_CARATER_ATEND", "CD_CARATER_ATEND", 2}},
          .sql =
              {
                  {0, kBaseSadt},
                  {9, kBaseSadt},
                  {1, kBaseSadt + " WHERE S.CD_UNIDADE = -1"},
                  {2, kBaseSadt + kPedido},
                  {4, kBaseSadt + " WHERE S.CD_UNIDADE_EX = :CD_UNIDADE_EX AND S.NR_REQUI = :NR_REQUI "},
                  {5, kBaseSadt + " WHERE S.CD_UNIDADE_RX = :CD_UNIDADE_RX AND S.RX_REQ_NUMERO = :RX_REQ_NUMERO "},
                  {12, kBaseSadt + " WHERE S.ID_GUIA_ENCA = :ID_GUIA_ENCA "},
                  {13, kBaseSadt + " WHERE S.CD_AGENDASERV = :CD_AGENDA "},
                  {14, Base(true) + kPedido},
                  {3, PedidosEProducao(false)},
                  {15, PedidosEProducao(true)},
                  {16, PedidosEProducao(true)},
                  {6,
                   "SELECT S.*, U.NOMEFANTASIA, P.NOME AS PACIENTE, P.DATANASCIMENTO, P.SEXO, P.NCARTAO, P.CPF, "
                   "P.RG, P.ENDERECO, P.NUMERO, P.CEP, B.DESCRICAO AS BAIRRO, MU.MUNICIPIO, MU.UF, P.PAI, P.MAE, "
                   "P.CONV_CARTEIRA, P.CONV_CARTEIRA_ADM, P.CONV_CARTEIRA_VALIDADE, CO.NOME AS CONVENIO, "
                   "PL.DE_PLANO, E.ESPECIFICACAO, E.CD_CBO, CB.DE_CBO, M.NOME AS MEDICO, M.CNS AS CNS_MEDICO, "
                   "M.TIPCODIGO, M.NUMEROCR, C.DE_CARATER_ATEND " +
                       kJuncoesSadt +
                       "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
                       "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = P.CD_MUNICIPIO "
                       "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = P.CD_CONVENIO "
                       "LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = P.CD_CONVENIO AND PL.CD_PLANO = P.CD_PLANO "
                       "LEFT JOIN TU_CBO CB ON CB.CD_CBO = E.CD_CBO" +
                       kPedido},
                  {7,
                   "SELECT S.*, U.NOMEFANTASIA, P.NOME AS PACIENTE, P.DATANASCIMENTO, P.SEXO, P.SEXO, P.CD_PLANO, "
                   "P.CPF, P.NCARTAO, P.CONV_CARTEIRA, E.ESPECIFICACAO, E.CD_CBO, M.NOME AS MEDICO, M.TIPCODIGO, "
                   "M.CNS AS CNS_MEDICO, C.DE_CARATER_ATEND, CO.NOME AS CONVENIO, CO.TIPO_CIH " +
                       kJuncoesSadt + "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = S.CD_CONVENIO" + kPedido},
                  {8,
                   "SELECT S.DATA, S.HORA, I.*, S.CD_CONVENIO, C.CD_TAB_SADT, P1.ID_PROCED, "
                   "P1.CD_TABELA AS CD_TABELA_1, P1.ID_PROCED AS ID_PROCED_1, P1.CD_PROCED AS CD_PROCED_1 "
                   "FROM SADT S INNER JOIN PROCEDSADT I ON I.CD_UNIDADE = S.CD_UNIDADE AND I.NFICHA = S.NFICHA "
                   "INNER JOIN CONVENIOS C ON C.CD_CONVENIO = S.CD_CONVENIO "
                   "INNER JOIN PROCEDIMENTO P1 ON P1.CD_UNIFICADA = I.CD_PROCED"
                   " WHERE S.CD_UNIDADE = :CD_UNIDADE AND S.NFICHA = :NFICHA AND (C.CD_TAB_SADT = P1.CD_TABELA)"},
                  {10,
                   "SELECT S.CD_UNIDADE, S.NFICHA, S.DATA, P.NOME AS PACIENTE, P.SEXO, P.DATANASCIMENTO, "
                   "P.CONV_CARTEIRA, P.CONV_CARTEIRA_VALIDADE, P.CPF, P.NCARTAO, E.ESPECIFICACAO, "
                   "M.NOME AS MEDICO, S.CD_UNIDADE_EX, S.RX_REQ_NUMERO, S.CD_UNIDADE_RX, S.NR_REQUI, E.CD_CBO, "
                   "C.DE_CARATER_ATEND, CO.NOME AS CONVENIO, CO.TIPO_CIH " +
                       kJuncoesSadt +
                       "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = S.CD_CONVENIO WHERE (S.CD_UNIDADE = :CD_UNIDADE)"},
                  {11,
                   "SELECT S.*, PS.CD_PROCED, PS.CD_CID, U.NOMEFANTASIA, U.CGC, U.GESTOR, U.DIR, U.CD_MUNICIPIO, "
                   "P.NOME AS PACIENTE, P.SEXO, P.DATANASCIMENTO, P.ENDERECO, P.NUMERO, P.CD_BAIRRO, "
                   "B.DESCRICAO AS BAIRRO, P.CEP, P.RG, P.PAI, P.MAE, P.MICROAREA, P.CPF, P.NCARTAO, P.FAMILIA, "
                   "P.USOMUN, P.ALERTA, P.CD_MUNICIPIO AS CD_MUNICIPIO_P, E.ESPECIFICACAO, C.DE_CARATER_ATEND, "
                   "CO.NOME AS CONVENIO, CO.TIPO_CIH, COALESCE(CO.FLG_EXIGE_GUIA_CONTA,'S') AS "
                   "FLG_EXIGE_GUIA_CONTA, CID.DESCRICAO AS DE_CID, CADPROCED.NOME AS DE_PROCED " +
                       kJuncoesSadt +
                       "LEFT JOIN PROCEDSADT PS ON PS.CD_UNIDADE = S.CD_UNIDADE AND PS.NFICHA = S.NFICHA "
                       "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
                       "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = S.CD_CONVENIO "
                       "LEFT JOIN CID ON CID.CD_CID = PS.CD_CID "
                       "LEFT JOIN CADPROCED ON CADPROCED.CD_PROCED = PS.CD_PROCED" +
                       kPedido},
              },
      }) {}

}  // namespace orv
