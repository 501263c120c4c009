/*
 * Builds the full set of report definitions once and finds one by its class name. Monta writes the
 * ambulatory ones and the AIH summary here and appends those built by other units;
 * DefinicoesRelatorios adds the insurer ones and keeps them all in a static, so references handed
 * out stay valid. Production SQL is composed per origin by builder functions whose sources must
 * give the same columns in the same order, because they are joined with UNION ALL. The column list
 * of each condition runs parallel to the list of sources, so adding, removing or moving a source
 * means the same change in its conditions.
 */
#include "reports/forms/u_relatorios_ambulatoriais.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reports/forms/f_rel_amb_procedimentos_geral.h"
#include "reports/forms/f_espelho_aih.h"
#include "reports/forms/f_rel_comparativo_bpamag.h"
#include "reports/forms/f_rel_hosp_honorarios.h"
#include "reports/forms/f_rel_sih.h"
#include "reports/forms/f_rel_tabunif_compatibilidades.h"
#include "reports/forms/f_rel_sih_internacoes.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/f_resumo_fatura_aih.h"
#include "reports/forms/u_relatorios_convenio.h"

namespace orv {
namespace {

// Attendances of insurers communicated by CIH stay out of SUS production.
const char* const kSemCih = "COALESCE(C.TIPO_CIH, '0') = '0'";

// The billed rows of FATURA_BPA_TU with the unit, its municipality's UF as SIGLA and the procedure.
const char* const kSqlFaturaBPA =
    // Every column of the unit, for stored layouts; the one the row also has takes "_UNIDADE".
    "SELECT F.*, U.CNES, U.RAZAOSOCIAL, U.NOMEFANTASIA, U.LOGRADOURO, U.NUMERO, U.COMPLEMENTO, U.BAIRRO, U.CEP, "
    "U.CD_MUNICIPIO AS CD_MUNICIPIO_UNIDADE, U.TEL, U.CGC, U.CGC_PREST_SERV, U.CGC_MANTENEDORA, U.GESTOR, U.DIR, "
    "U.ENDERECODIR, U.CPF_DIRETOR_CLINICO, U.CNS_PROF, U.CPF_PROF, U.NOMEBANCO, U.AGENCIA, U.CONTACORRENTE, "
    "U.CONTRATO, U.CD_SMAR, U.ORGAOEMISSOR, U.ORGAOLOCAL, U.CD_AUDITOR, U.CONSMEDICO, U.EQUIPODONT, U.SGESSO, "
    "U.SPEQCIR, U.SCIRAMB, U.DATAPUBLICACAO, U.DATAPREENCHIMENTO, U.CD_TIPOPREST, U.CD_TIPOUNI, U.CD_TURNO, "
    "U.CD_FLUXO, U.CD_UNIDADE_CADASTRO, U.FIDESIVE, U.URGEMERG, U.CD_LEITO_SITU_APOS_INTER, "
    "U.CD_LEITO_SITU_APOS_ALTA, U.EX_REQ_DIA_SOLIC, U.FLG_ATIVO, U.FLG_EXPORTA_ESUS_CDS, U.FLG_QUALIFAR, "
    "U.FLG_AVISO_PSF, U.FLG_ATENDE_CONVENIO, U.FLG_BLOQUEIA_LEITO_INTER, U.FLG_ESTOQUE_PUBLICO, "
    "U.FLG_PRIORIDADE_BPI, M.UF AS SIGLA, "
    "P.NOME AS PROCEDIMENTO, P.VLR_TOTA AS VALOR, CAST(P.VLR_TOTA * F.QTD AS NUMERIC(15,2)) AS TOTAL "
    "FROM FATURA_BPA_TU F "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = U.CD_MUNICIPIO "
    "LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "WHERE F.ID_FATURA_BPA_TU IS NOT NULL{FILTRO}";

// The quantity billed per procedure, BPA-C and BPA-I rows alike.
const char* const kSqlFechamentoBPA =
    "SELECT F.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR, CAST(SUM(F.QTD) AS INTEGER) AS QTD, "
    "CAST(SUM(F.QTD) * P.VLR_TOTA AS NUMERIC(15,2)) AS SUBTOTAL "
    "FROM FATURA_BPA_TU F LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "WHERE F.ID_FATURA_BPA_TU IS NOT NULL{FILTRO} GROUP BY F.CD_PROCED, P.NOME, P.VLR_TOTA";

// Reads the quantities of the chosen competence only. QTD_1 to QTD_3 and SOMA are not selected
// here; the definition that uses this text lists them among the columns present after
// MontaComparativo has run.
const char* const kSqlComparativoBPA =
    "SELECT F.CD_PROCED, P.NOME, CAST(SUM(F.QTD) AS INTEGER) AS QTD "
    "FROM FATURA_BPA_TU F LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "WHERE F.ID_FATURA_BPA_TU IS NOT NULL{FILTRO} GROUP BY F.CD_PROCED, P.NOME";

// A grouped source of the production bulletin: its columns (expression, name) with the quantity last,
// grouped by all the others. The tables: the attendance row A with its procedure line L, patient S.
struct ColunaBoletim {
  // Written twice into the text, in SELECT and in GROUP BY, so it has to be a plain row expression
  // and not an aggregate; COUNT and SUM come in through `quantidade`.
  const char* expressao;
  const char* nome;
};
// Derives SELECT and GROUP BY from one column list, so the two cannot drift apart. `tabelas` must
// bring the aliases A and C, and L where an argument uses it. "{FILTRO}" stands before GROUP BY,
// so the conditions remove rows before they are counted. An attendance without an insurer gets a
// NULL TIPO_CIH from the left join; COALESCE turns it into '0' and the row is kept.
std::string FonteBoletim(const char* tipo, const char* codigo, const char* procedimento, const char* cid,
                         const char* quantidade, const char* tabelas) {
  const std::string proc = procedimento;
  // The position in this list is the position in the union, and it is shared by the three bulletin
  // sources. Only the code, procedure and CID expressions change with the source; the others
  // depend on the aliases joined further down.
  const std::vector<ColunaBoletim> colunas = {
      {"A.CD_UNIDADE", "CD_UNIDADE"}, {codigo, "CODIGO"}, {"U.CNES", "CNES"}, {"U.NOMEFANTASIA", "NOMEFANTASIA"},
      {"A.CD_MEDICO", "CD_MEDICO"}, {"M.CNS", "CNS"}, {"E.CD_CBO", "CD_CBO"}, {"S.NCARTAO", "NCARTAO"},
      {"S.NOME", "NOME"}, {"S.DATANASCIMENTO", "DATANASCIMENTO"}, {"S.ENDERECO", "ENDERECO"},
      {"S.NUMERO", "NUMERO"}, {"R.DESCRICAO", "BAIRRO"}, {"S.CD_MUNICIPIO", "CD_MUNICIPIO"}, {"S.FONE", "FONE"},
      {"S.CELULAR", "CELULAR"}, {"S.SEXO", "SEXO"}, {"S.CPF", "CPF"}, {"C.NOME", "CONVENIO"},
      {"C.ABRV_CONVENIO", "ABRV_CONVENIO"}, {"S.CONV_CARTEIRA", "CONV_CARTEIRA"},
      {"S.CONV_CARTEIRA_VALIDADE", "CONV_CARTEIRA_VALIDADE"}, {"S.CONV_CARTEIRA_ADM", "CONV_CARTEIRA_ADM"},
      {"A.DATA", "DATA"}, {procedimento, "CD_PROCED"}, {"COALESCE(P.CD_BPA, P.CD_PROCED)", "CD_BPA"},
      {cid, "CD_CID"}, {"M.NOME", "MEDICO"}, {"RC.RACA", "RACA"}, {"CI.DESCRICAO", "DE_CID"},
      {"A.IDADE", "IDADE"},
      // The page key of the built-in design: a new page for each professional and CBO.
      {"COALESCE(M.CNS, '') || '|' || COALESCE(A.CD_MEDICO, '') || '|' || COALESCE(E.CD_CBO, '')", "PAGINA"}};
  // The cast gives 'FA', 'OA' and 'PRD' one column type across the union. Being a constant, TIPO
  // needs no place in GROUP BY.
  std::string sql = std::string("SELECT CAST('") + tipo + "' AS VARCHAR(3)) AS TIPO";
  std::string grupo;
  // Both clauses grow in the same pass. SELECT already holds TIPO, so a comma always goes first
  // there, while GROUP BY starts empty and takes its comma from the second column on:
  // "A.CD_UNIDADE, A.NFICHA, U.CNES, ...".
  for (const ColunaBoletim& c : colunas) {
    sql += std::string(", ") + c.expressao + " AS " + c.nome;
    grupo += (grupo.empty() ? "" : ", ") + std::string(c.expressao);
  }
  // Unit and procedure are inner joins, so a line whose unit or procedure is not registered drops
  // out. Professional, specialty, patient, race, district and CID are left joins: a missing one
  // only leaves its columns NULL.
  sql += std::string(", CAST(") + quantidade + " AS INTEGER) AS QTD FROM " + tabelas +
         " JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE JOIN CADPROCED P ON P.CD_PROCED = " + proc +
         " LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO"
         " LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC"
         " LEFT JOIN CADSOCIAL S ON S.NMATRICULA = A.NMATRICULA"
         " LEFT JOIN RACA RC ON RC.CD_RACA = S.CD_RACA"
         " LEFT JOIN REGIAO R ON R.CD_BAIRRO = S.CD_BAIRRO"
         " LEFT JOIN CID CI ON CI.CD_CID = " + cid +
         " WHERE COALESCE(C.TIPO_CIH, '0') = '0'{FILTRO} GROUP BY " + grupo;
  return sql;
}

// The static text is composed on the first call and lives until the program ends, which TFonte
// needs because it holds a bare const char*; the other source functions here work the same way.
// COUNT(*) takes each sheet line as one procedure, so three equal lines of one sheet become a
// single row with QTD 3.
const char* FonteBoletimFA() {
  static const std::string sql = FonteBoletim(
      "FA", "A.NFICHA", "L.CD_PROCED", "L.CD_CID", "COUNT(*)",
      "PROCEDFICHA L JOIN FICHAATENDIMENTO A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA"
      " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO");
  return sql.c_str();
}
// These lines carry their own quantity, hence the sum: two equal lines of 2 and 3 give one row
// with QTD 5, where COUNT(*) would give 2.
const char* FonteBoletimOA() {
  static const std::string sql = FonteBoletim(
      "OA", "A.NFICHA", "L.CD_PROCED", "L.CD_CID", "SUM(L.QTD)",
      "PROCEDSADT L JOIN SADT A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA"
      " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO");
  return sql.c_str();
}
// Daily production takes the insurer of the sheet it is tied to.
const char* FonteBoletimPRD() {
  // There is no line table here: the production row itself holds procedure, CID and quantity, so a
  // procedure condition must name A.CD_PROCED for this source and L.CD_PROCED for the other two. A
  // row without a sheet shows NPRODUCAO as its CODIGO, finds no insurer and therefore passes the
  // CIH test.
  static const std::string sql = FonteBoletim(
      "PRD", "COALESCE(A.NFICHA, A.NPRODUCAO)", "A.CD_PROCED", "A.CD_CID", "SUM(A.QTD)",
      "PRODUCAO A LEFT JOIN FICHAATENDIMENTO FT ON FT.CD_UNIDADE = A.CD_UNIDADE AND FT.NFICHA = A.NFICHA"
      " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = FT.CD_CONVENIO");
  return sql.c_str();
}

namespace relatorios_ambulatoriais {
// Keeps the control names as pointers, not copies, so they have to outlive the definition; string
// literals do. The period is read from the form when the label is filled, not when the definition
// is built.
TRotulo Periodo(const char* componente, const char* de, const char* ate) {
  return {componente, [de, ate](const TfrmRel_Padrao& f) { return f.TextoPeriodo(de, ate); }};
}
}  // namespace relatorios_ambulatoriais

// A source of the production by professional: the row A of origin `tipo` with its procedure code,
// quantity, patient S (or the establishment), unit U, professional M and insurer C.
struct FonteProfissional {
  // One character, because SqlProfissional casts it to VARCHAR(1).
  const char* tipo;
  const char* nficha;
  const char* paciente;   // NMATRICULA, NOME, SEXO, DATANASCIMENTO, CD_MUNICIPIO, CELULAR, FONE, CPF, NCARTAO, MUNICIPIO
  const char* hora;
  const char* procedimento;
  const char* especialidade;
  const char* idade;
  const char* medico;     // CD_MEDICO, MEDICO, CD_TIPO_VINCULO
  const char* cids;       // CD_CID_PROCED, CD_CID_PRIMEIRO
  // Pasted in front of each "*" of the subtotals, so it must multiply correctly as it stands. "1"
  // and a COALESCE call do; a sum such as "X + Y" would need its own parentheses.
  const char* quantidade;
  // Has to bring A and P, plus any alias the other fields mention (L, S, M, FT, MU). The builder
  // adds only U, E, CB and PU after it, and a later join may refer back to A and P.
  const char* tabelas;
  // Must not be empty: it follows WHERE directly, and the conditions put in place of "{FILTRO}"
  // begin with AND.
  const char* condicao;
};

// Works out the subtotals in SQL for one origin. With quantity 3 and VALOR 10.00, SUBTOTAL and
// SUBTOTAL_SUS are both 30.00; with VALOR NULL, SUBTOTAL stays NULL while SUBTOTAL_SUS becomes
// 0.00. VALOR_UNI is the price kept for that procedure in that unit, and it and its subtotal are
// NULL when the unit has none.
std::string SqlProfissional(const FonteProfissional& f) {
  const std::string q = f.quantidade;
  return std::string("SELECT A.CD_UNIDADE, ") + f.nficha + " AS NFICHA, " + f.paciente + ", A.DATA, " + f.hora +
         " AS HORA, P.CD_PROCED, COALESCE(P.CD_BPA, P.CD_PROCED) AS CD_BPA, " + f.especialidade +
         " AS CD_ESPEC, E.ESPECIFICACAO AS DE_ESPEC, E.CD_CBO, CB.DE_CBO, U.NOMEFANTASIA, " + f.idade +
         " AS IDADE, P.NOME AS PROCEDIMENTO, " + f.medico + ", " + f.cids + ", " + q + " AS QTD, CAST('" + f.tipo +
         "' AS VARCHAR(1)) AS TIPO, P.VALOR, COALESCE(P.VALOR, 0) AS VALOR_SUS, "
         "CAST(" + q + " * COALESCE(P.VALOR, 0) AS NUMERIC(18,2)) AS SUBTOTAL_SUS, "
         "CAST(" + q + " * P.VALOR AS NUMERIC(18,2)) AS SUBTOTAL, P.VALOR_PAR, "
         "CAST(" + q + " * P.VALOR_PAR AS NUMERIC(18,2)) AS SUBTOTAL_PAR, PU.VALOR_UNI, "
         "CAST(" + q + " * PU.VALOR_UNI AS NUMERIC(18,2)) AS SUBTOTAL_UNI "
         "FROM " + f.tabelas +
         " JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE"
         " LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + f.especialidade +
         " LEFT JOIN TU_CBO CB ON CB.CD_CBO = E.CD_CBO"
         " LEFT JOIN CADPROCED_CADUNI PU ON PU.CD_PROCED = P.CD_PROCED AND PU.CD_UNIDADE = A.CD_UNIDADE"
         " WHERE " + f.condicao + "{FILTRO}";
}

// Ten columns in a fixed order. FonteProfissionalG writes its own ten by hand to match, and since
// UNION ALL pairs columns by position, a change here has to be repeated there.
const char* const kPacienteProfissional =
    "A.NMATRICULA, S.NOME, S.SEXO, S.DATANASCIMENTO, S.CD_MUNICIPIO, S.CELULAR, S.FONE, S.CPF, S.NCARTAO, "
    "MU.MUNICIPIO";
// Any source that uses this text must join CADMEDICO as M; the "Somente Autônomos" condition reads
// the same CD_TIPO_VINCULO.
const char* const kMedicoProfissional = "A.CD_MEDICO, M.NOME AS MEDICO, M.CD_TIPO_VINCULO";
// Left joins, so a row whose patient, municipality or professional is not found is still listed
// with those columns NULL. The leading blank is needed because the text is appended straight after
// a join condition.
const char* const kJuntaPaciente =
    " LEFT JOIN CADSOCIAL S ON S.NMATRICULA = A.NMATRICULA LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = S.CD_MUNICIPIO"
    " LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO";

// The table text is a temporary std::string of which only c_str() goes into the struct. It lives
// until the whole initialiser ends, after SqlProfissional has copied it into the result; building
// the struct in a statement of its own would leave that pointer dangling. FIRST 1 holds the CID
// subquery to one row, as a subquery in a select list must be, though a sheet may have several
// CIDs.
const char* FonteProfissionalA() {
  static const std::string sql = SqlProfissional(
      {"A", "A.NFICHA", kPacienteProfissional, "A.HORA", "L.CD_PROCED", "A.CD_ESPEC", "A.IDADE", kMedicoProfissional,
       "L.CD_CID AS CD_CID_PROCED, (SELECT FIRST 1 CF.CD_CID FROM CIDFICHA CF WHERE CF.CD_UNIDADE = A.CD_UNIDADE "
       "AND CF.NFICHA = A.NFICHA) AS CD_CID_PRIMEIRO",
       "1",
       (std::string("PROCEDFICHA L JOIN FICHAATENDIMENTO A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA"
                    " JOIN CADPROCED P ON P.CD_PROCED = L.CD_PROCED") +
        kJuntaPaciente + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO")
           .c_str(),
       "COALESCE(C.TIPO_CIH, '0') = '0'"});
  return sql.c_str();
}
// A production row has a single CID, which fills both CID columns. A missing quantity counts as 1,
// but a stored 0 stays 0. The sheet FT supplies only the hour and the insurer; it is a left join,
// so production without a sheet is kept with a NULL hour.
const char* FonteProfissionalP() {
  static const std::string sql = SqlProfissional(
      {"P", "A.NPRODUCAO", kPacienteProfissional, "FT.HORA", "A.CD_PROCED", "A.CD_ESPEC", "A.IDADE",
       kMedicoProfissional, "A.CD_CID AS CD_CID_PROCED, A.CD_CID AS CD_CID_PRIMEIRO", "COALESCE(A.QTD, 1)",
       (std::string("PRODUCAO A JOIN CADPROCED P ON P.CD_PROCED = A.CD_PROCED"
                    " LEFT JOIN FICHAATENDIMENTO FT ON FT.CD_UNIDADE = A.CD_UNIDADE AND FT.NFICHA = A.NFICHA") +
        kJuntaPaciente + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = FT.CD_CONVENIO")
           .c_str(),
       "COALESCE(C.TIPO_CIH, '0') = '0'"});
  return sql.c_str();
}
// Surveillance: the establishment stands for the patient, the agent for the professional, the unit's
// municipality for the patient's; only actions mapped to a procedure of registry 01 or 02.
const char* FonteProfissionalG() {
  // Columns that surveillance lacks are NULLs with a cast, so that they have a definite type in
  // the union. The inner join to VS_TBPROC gives no row for an unmapped action and one row per
  // mapping for the rest. UM repeats the unit because MU needs its municipality inside this text,
  // before the builder adds U. EXISTS rather than a join keeps a procedure listed under both '01'
  // and '02' from doubling the row.
  static const std::string sql = SqlProfissional(
      {"G", "A.NPRODUCAO",
       "A.CD_ESTABELECIMENTO AS NMATRICULA, VE.NOME_FANTASIA AS NOME, CAST(NULL AS VARCHAR(1)) AS SEXO, "
       "CAST(NULL AS DATE) AS DATANASCIMENTO, U.CD_MUNICIPIO, CAST(NULL AS VARCHAR(20)) AS CELULAR, "
       "CAST(NULL AS VARCHAR(20)) AS FONE, CAST(NULL AS VARCHAR(14)) AS CPF, CAST(NULL AS VARCHAR(15)) AS NCARTAO, "
       "MU.MUNICIPIO",
       "CAST(NULL AS TIME)", "T.CD_PROCED", "T.CD_ESPEC", "CAST(NULL AS INTEGER)",
       "A.CD_AGENTE AS CD_MEDICO, AG.NOME AS MEDICO, CAST(NULL AS VARCHAR(2)) AS CD_TIPO_VINCULO",
       "CAST(NULL AS VARCHAR(5)) AS CD_CID_PROCED, CAST(NULL AS VARCHAR(5)) AS CD_CID_PRIMEIRO", "COALESCE(A.QTD, 1)",
       "VS_PRODUCAO A JOIN VS_TBPROC T ON T.PR_CODIGO = A.CD_PROCEDIMENTO JOIN CADPROCED P ON P.CD_PROCED = T.CD_PROCED"
       " LEFT JOIN VS_ESTABELECIMENTO VE ON VE.CD_ESTABELECIMENTO = A.CD_ESTABELECIMENTO"
       " LEFT JOIN AGENTES AG ON AG.CD_AGENTE = A.CD_AGENTE"
       " LEFT JOIN CADUNI UM ON UM.CD_UNIDADE = A.CD_UNIDADE LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = UM.CD_MUNICIPIO",
       "EXISTS (SELECT 1 FROM PR WHERE PR.CD_PROCED = T.CD_PROCED AND PR.CD_REGISTRO IN ('01', '02'))"});
  return sql.c_str();
}
const char* FonteProfissionalS() {
  // The line's own CID fills both CID columns here, with no subquery as in source A. The insurer
  // is the one on the SADT row, so no sheet has to be joined.
  static const std::string sql = SqlProfissional(
      {"S", "A.NFICHA", kPacienteProfissional, "A.HORA", "L.CD_PROCED", "A.CD_ESPEC", "A.IDADE", kMedicoProfissional,
       "L.CD_CID AS CD_CID_PROCED, L.CD_CID AS CD_CID_PRIMEIRO", "COALESCE(L.QTD, 1)",
       (std::string("PROCEDSADT L JOIN SADT A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA"
                    " JOIN CADPROCED P ON P.CD_PROCED = L.CD_PROCED") +
        kJuntaPaciente + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO")
           .c_str(),
       "COALESCE(C.TIPO_CIH, '0') = '0'"});
  return sql.c_str();
}

TRotulo Unidade(const char* componente) {
  return {componente, [](const TfrmRel_Padrao& f) { return f.TextoUnidade(); }};
}

// A source of the synthetic production summary: procedure `proc`, quantity `qtd`, patient S.
std::string SqlSintetico(const char* tipo, const char* nficha, const char* paciente, const char* proc,
                         const char* espec, const char* medico, const char* qtd, const char* tabelas,
                         const char* condicao) {
  // Age becomes 0 where VALIDA_IDADE is 'N', so rows aged 30 and 62 of such a procedure fall
  // together under the sort CD_PROCED;CD_CBO;IDADE; for other procedures they stay apart. `tipo`
  // is wrapped in std::string because == between two char pointers compares addresses; for "G" the
  // age is a typed NULL. Unlike the professional and analytic builders, this one joins CADPROCED
  // itself, so `tabelas` must not define P.
  return std::string("SELECT A.CD_UNIDADE, ") + nficha + " AS NFICHA, " + paciente + ", A.DATA, P.CD_PROCED, " +
         espec + " AS CD_ESPEC, E.CD_CBO, CASE WHEN P.VALIDA_IDADE = 'N' THEN 0 ELSE " +
         (std::string(tipo) == "G" ? "CAST(NULL AS INTEGER)" : "A.IDADE") + " END AS IDADE, P.NOME AS PROCEDIMENTO, " +
         medico + ", CAST(" + qtd + " AS INTEGER) AS QTD, CAST('" + tipo + "' AS VARCHAR(1)) AS TIPO FROM " + tabelas +
         " JOIN CADPROCED P ON P.CD_PROCED = " + proc + " LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + espec +
         " WHERE " + condicao + "{FILTRO}";
}
// Three columns, in the order in which FonteSinteticoG writes its own.
const char* const kPacienteSintetico = "A.NMATRICULA, S.NOME, S.DATANASCIMENTO";
const char* const kMedicoSintetico = "A.CD_MEDICO, M.NOME AS MEDICO";
// Has no municipality join, since neither the columns nor the conditions of the summary use one.
const char* const kJuntaSintetico =
    " LEFT JOIN CADSOCIAL S ON S.NMATRICULA = A.NMATRICULA LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO";

// The quantity is the constant 1 because a PROCEDFICHA row stands for one procedure. P is absent
// from the table text: SqlSintetico adds it on L.CD_PROCED, and a second alias P would make the
// statement invalid.
const char* FonteSinteticoA() {
  static const std::string sql = SqlSintetico(
      "A", "A.NFICHA", kPacienteSintetico, "L.CD_PROCED", "A.CD_ESPEC", kMedicoSintetico, "1",
      (std::string("PROCEDFICHA L JOIN FICHAATENDIMENTO A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA") +
       kJuntaSintetico + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO")
          .c_str(),
      kSemCih);
  return sql.c_str();
}
// FT is joined for its insurer alone. With no sheet the insurer is NULL, and kSemCih lets the row
// through.
const char* FonteSinteticoP() {
  static const std::string sql = SqlSintetico(
      "P", "A.NPRODUCAO", kPacienteSintetico, "A.CD_PROCED", "A.CD_ESPEC", kMedicoSintetico, "COALESCE(A.QTD, 1)",
      (std::string("PRODUCAO A LEFT JOIN FICHAATENDIMENTO FT ON FT.CD_UNIDADE = A.CD_UNIDADE AND FT.NFICHA = A.NFICHA") +
       kJuntaSintetico + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = FT.CD_CONVENIO")
          .c_str(),
      kSemCih);
  return sql.c_str();
}
// No insurer is joined as C here, so kSemCih would not resolve. The EXISTS test takes its place
// and also gives WHERE the first condition that "{FILTRO}" has to follow.
const char* FonteSinteticoG() {
  static const std::string sql = SqlSintetico(
      "G", "A.NPRODUCAO",
      "A.CD_ESTABELECIMENTO AS NMATRICULA, VE.NOME_FANTASIA AS NOME, CAST(NULL AS DATE) AS DATANASCIMENTO",
      "T.CD_PROCED", "T.CD_ESPEC", "A.CD_AGENTE AS CD_MEDICO, AG.NOME AS MEDICO", "COALESCE(A.QTD, 1)",
      "VS_PRODUCAO A JOIN VS_TBPROC T ON T.PR_CODIGO = A.CD_PROCEDIMENTO"
      " LEFT JOIN VS_ESTABELECIMENTO VE ON VE.CD_ESTABELECIMENTO = A.CD_ESTABELECIMENTO"
      " LEFT JOIN AGENTES AG ON AG.CD_AGENTE = A.CD_AGENTE",
      "EXISTS (SELECT 1 FROM PR WHERE PR.CD_PROCED = T.CD_PROCED AND PR.CD_REGISTRO IN ('01', '02'))");
  return sql.c_str();
}
// As in daily production, a line without a quantity counts as 1. The insurer is read from the SADT
// row, which needs no sheet.
const char* FonteSinteticoS() {
  static const std::string sql = SqlSintetico(
      "S", "A.NFICHA", kPacienteSintetico, "L.CD_PROCED", "A.CD_ESPEC", kMedicoSintetico, "COALESCE(L.QTD, 1)",
      (std::string("PROCEDSADT L JOIN SADT A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA") +
       kJuntaSintetico + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO")
          .c_str(),
      kSemCih);
  return sql.c_str();
}

// A source of the analytic production list; the patient S, professional M and procedure P.
struct FonteAnalitica {
  const char* tipo;
  const char* nficha;
  const char* paciente;  // NMATRICULA, NOME, DATANASCIMENTO, CD_MUNICIPIO, MUNICIPIO, SEXO, NCARTAO
  const char* horas;     // HR_INICIO, HR_FIM
  const char* procedimento;
  // Used twice, as the column CD_ESPEC and as the join key to ESPECIALIDADES, from which CD_CBO
  // comes. It has to refer to an alias that `tabelas` defines.
  const char* especialidade;
  const char* idade;
  const char* medico;    // CD_MEDICO, MEDICO, MEDICO_CNS
  // Each source casts this to VARCHAR(20) itself; the builder adds only the name DE_RISCO. A new
  // source has to use the same type.
  const char* risco;
  // Serves both as the column and as the join key to CID. A typed NULL is valid: it matches no
  // CID, so DE_CID is NULL and the row stays.
  const char* cid;
  const char* quantidade;
  const char* requisicao;  // LAUDO, DATA_REQ, SOLICITANTE_REQ, OBSER
  const char* tabelas;
  const char* condicao;
};

// Joins unit, specialty and CID after the source's own tables, so `tabelas` must already define A
// and P. The price is a subquery limited by FIRST 1 instead of a join: several PROCEDIMENTO rows
// for one code cannot repeat the listed line, and a code without a price gives NULL.
std::string SqlAnalitico(const FonteAnalitica& f) {
  return std::string("SELECT A.CD_UNIDADE, U.CNES, U.NOMEFANTASIA, ") + f.nficha + " AS NFICHA, " + f.paciente +
         ", A.DATA, " + f.horas + ", P.CD_PROCED, COALESCE(P.CD_BPA, P.CD_PROCED) AS CD_BPA, " + f.especialidade +
         " AS CD_ESPEC, E.CD_CBO, " + f.idade + " AS IDADE, P.NOME AS PROCEDIMENTO, "
         "(SELECT FIRST 1 PG.VALOR FROM PROCEDIMENTO PG WHERE PG.CD_PROCED = P.CD_PROCED) AS VALOR_PROCED, " +
         f.medico + ", " + f.risco + " AS DE_RISCO, " + f.cid +
         " AS CD_CID, CI.DESCRICAO AS DE_CID, CAST(" + f.quantidade + " AS INTEGER) AS QTD, " + f.requisicao +
         ", CAST('" + f.tipo + "' AS VARCHAR(1)) AS TIPO FROM " + f.tabelas +
         " JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE"
         " LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = " + f.especialidade +
         " LEFT JOIN CID CI ON CI.CD_CID = " + f.cid + " WHERE " + f.condicao + "{FILTRO}";
}

// FonteAnaliticaG spells out these seven columns itself, so their order must stay the same in both
// places. It differs from the order of the professional report, and the two texts are not
// interchangeable.
const char* const kPacienteAnalitico =
    "A.NMATRICULA, S.NOME, S.DATANASCIMENTO, S.CD_MUNICIPIO, MU.MUNICIPIO, S.SEXO, S.NCARTAO";
const char* const kMedicoAnalitico = "A.CD_MEDICO, M.NOME AS MEDICO, M.CNS AS MEDICO_CNS";
// Fills the request columns of the sources that have none. Types, lengths and order repeat those
// FonteAnaliticaS computes, where LAUDO is 'S' only when a request was found.
const char* const kSemRequisicao =
    "CAST('N' AS VARCHAR(1)) AS LAUDO, CAST(NULL AS DATE) AS DATA_REQ, CAST(NULL AS VARCHAR(60)) AS SOLICITANTE_REQ, "
    "CAST(NULL AS VARCHAR(120)) AS OBSER";
const char* const kJuntaAnalitico =
    " LEFT JOIN CADSOCIAL S ON S.NMATRICULA = A.NMATRICULA LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = S.CD_MUNICIPIO"
    " LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO";

// A: the sheets' procedures, and the daily production tied to a sheet without a schedule.
const char* FonteAnaliticaA() {
  // Each sheet line counts as one procedure and takes its hours and risk from the sheet. Daily
  // production tied to a sheet comes from the next function with the same TIPO, so the report
  // shows both as "A".
  static const std::string sql = SqlAnalitico(
      {"A", "A.NFICHA", kPacienteAnalitico, "A.HORA AS HR_INICIO, A.HR_ALTA AS HR_FIM", "L.CD_PROCED", "A.CD_ESPEC",
       "A.IDADE", kMedicoAnalitico, "CAST(A.CD_RISCO AS VARCHAR(20))", "L.CD_CID", "1", kSemRequisicao,
       (std::string("PROCEDFICHA L JOIN FICHAATENDIMENTO A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA"
                    " JOIN CADPROCED P ON P.CD_PROCED = L.CD_PROCED") +
        kJuntaAnalitico + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO")
           .c_str(),
       kSemCih});
  return sql.c_str();
}
// This source and FonteAnaliticaP divide the production rows by NFICHA and ID_CRONOGRAMA. A row
// with sheet 120 and no schedule belongs here; the same row with schedule 8, or any row without a
// sheet, belongs there. The two tests are opposites and have to change together, or a row is
// listed twice or lost.
const char* FonteAnaliticaAProducao() {
  static const std::string sql = SqlAnalitico(
      {"A", "A.NPRODUCAO", kPacienteAnalitico, "FT.HORA AS HR_INICIO, FT.HR_ALTA AS HR_FIM", "A.CD_PROCED",
       "A.CD_ESPEC", "A.IDADE", kMedicoAnalitico, "CAST(FT.CD_RISCO AS VARCHAR(20))", "A.CD_CID",
       "COALESCE(A.QTD, 1)", kSemRequisicao,
       (std::string("PRODUCAO A JOIN FICHAATENDIMENTO FT ON FT.CD_UNIDADE = A.CD_UNIDADE AND FT.NFICHA = A.NFICHA"
                    " JOIN CADPROCED P ON P.CD_PROCED = A.CD_PROCED") +
        kJuntaAnalitico + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = FT.CD_CONVENIO")
           .c_str(),
       "A.ID_CRONOGRAMA IS NULL AND COALESCE(C.TIPO_CIH, '0') = '0'"});
  return sql.c_str();
}
// The parentheses around the OR are essential: AND binds tighter, so without them the CIH test and
// the conditions of "{FILTRO}" would apply only to scheduled rows, and every row without a sheet
// would pass whatever its date. The hours are NULL even when a sheet exists, though its risk is
// still read.
const char* FonteAnaliticaP() {
  static const std::string sql = SqlAnalitico(
      {"P", "A.NPRODUCAO", kPacienteAnalitico, "CAST(NULL AS TIME) AS HR_INICIO, CAST(NULL AS TIME) AS HR_FIM",
       "A.CD_PROCED", "A.CD_ESPEC", "A.IDADE", kMedicoAnalitico, "CAST(FT.CD_RISCO AS VARCHAR(20))", "A.CD_CID",
       "COALESCE(A.QTD, 1)", kSemRequisicao,
       (std::string("PRODUCAO A LEFT JOIN FICHAATENDIMENTO FT ON FT.CD_UNIDADE = A.CD_UNIDADE AND FT.NFICHA = A.NFICHA"
                    " JOIN CADPROCED P ON P.CD_PROCED = A.CD_PROCED") +
        kJuntaAnalitico + " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = FT.CD_CONVENIO")
           .c_str(),
       "(A.NFICHA IS NULL OR A.ID_CRONOGRAMA IS NOT NULL) AND COALESCE(C.TIPO_CIH, '0') = '0'"});
  return sql.c_str();
}
// The establishment takes the patient's place, and the municipality is left NULL instead of being
// taken from the unit as in the professional report, so no municipality table is joined. As there,
// an action gives one row for each procedure it is mapped to.
const char* FonteAnaliticaG() {
  static const std::string sql = SqlAnalitico(
      {"G", "A.NPRODUCAO",
       "A.CD_ESTABELECIMENTO AS NMATRICULA, VE.NOME_FANTASIA AS NOME, CAST(NULL AS DATE) AS DATANASCIMENTO, "
       "CAST(NULL AS VARCHAR(7)) AS CD_MUNICIPIO, CAST(NULL AS VARCHAR(40)) AS MUNICIPIO, "
       "CAST(NULL AS VARCHAR(1)) AS SEXO, CAST(NULL AS VARCHAR(15)) AS NCARTAO",
       "CAST(NULL AS TIME) AS HR_INICIO, CAST(NULL AS TIME) AS HR_FIM", "T.CD_PROCED", "T.CD_ESPEC",
       "CAST(NULL AS INTEGER)", "A.CD_AGENTE AS CD_MEDICO, AG.NOME AS MEDICO, CAST(NULL AS VARCHAR(15)) AS MEDICO_CNS",
       "CAST('0' AS VARCHAR(20))", "CAST(NULL AS VARCHAR(5))", "COALESCE(A.QTD, 1)", kSemRequisicao,
       "VS_PRODUCAO A JOIN VS_TBPROC T ON T.PR_CODIGO = A.CD_PROCEDIMENTO JOIN CADPROCED P ON P.CD_PROCED = T.CD_PROCED"
       " LEFT JOIN VS_ESTABELECIMENTO VE ON VE.CD_ESTABELECIMENTO = A.CD_ESTABELECIMENTO"
       " LEFT JOIN AGENTES AG ON AG.CD_AGENTE = A.CD_AGENTE",
       "EXISTS (SELECT 1 FROM PR WHERE PR.CD_PROCED = T.CD_PROCED AND PR.CD_REGISTRO IN ('01', '02'))"});
  return sql.c_str();
}
// S: the other attendances, with their exam or imaging request.
const char* FonteAnaliticaS() {
  // A request is matched by its own unit and number, which may belong to another unit than the
  // attendance. COALESCE prefers the exam request (EX) to the imaging one (RX) column by column,
  // for date, requester and number. With NR_REQUI 123 the row gets LAUDO 'S' and OBSER 'REQ: 123';
  // with neither request found, LAUDO is 'N' and the other three are NULL.
  static const std::string sql = SqlAnalitico(
      {"S", "A.NFICHA", kPacienteAnalitico, "CAST(NULL AS TIME) AS HR_INICIO, CAST(NULL AS TIME) AS HR_FIM",
       "L.CD_PROCED", "A.CD_ESPEC", "A.IDADE", kMedicoAnalitico, "CAST('0' AS VARCHAR(20))", "L.CD_CID",
       "COALESCE(L.QTD, 1)",
       "CAST(CASE WHEN EX.NR_REQUI IS NOT NULL OR RX.RX_REQ_NUMERO IS NOT NULL THEN 'S' ELSE 'N' END AS VARCHAR(1)) "
       "AS LAUDO, COALESCE(EX.DT_REQUER, RX.DT_REQ) AS DATA_REQ, MS.NOME AS SOLICITANTE_REQ, "
       "CAST(CASE WHEN COALESCE(EX.NR_REQUI, RX.RX_REQ_NUMERO) IS NULL THEN NULL ELSE 'REQ: ' || "
       "COALESCE(EX.NR_REQUI, RX.RX_REQ_NUMERO) END AS VARCHAR(120)) AS OBSER",
       (std::string("PROCEDSADT L JOIN SADT A ON A.CD_UNIDADE = L.CD_UNIDADE AND A.NFICHA = L.NFICHA"
                    " JOIN CADPROCED P ON P.CD_PROCED = L.CD_PROCED") +
        kJuntaAnalitico +
        " LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO"
        " LEFT JOIN EX_REQUISICAO EX ON EX.CD_UNIDADE = A.CD_UNIDADE_EX AND EX.NR_REQUI = A.NR_REQUI"
        " LEFT JOIN RX_REQUISICAO RX ON RX.CD_UNIDADE = A.CD_UNIDADE_RX AND RX.RX_REQ_NUMERO = A.RX_REQ_NUMERO"
        " LEFT JOIN CADMEDICO MS ON MS.CD_MEDICO = COALESCE(EX.CD_MEDICO, RX.CD_MEDICO_SOLIC)")
           .c_str(),
       kSemCih});
  return sql.c_str();
}

// The filter line: each list filled, as typed, after four blanks.
TRotulo FiltroAnalitico(const char* componente) {
  // Trim only decides whether a list is filled; the text itself goes out untrimmed. With just
  // "7,12" in edEspec the label reads "    Especialidade(s): 7,12", and with all three lists empty
  // it is empty.
  return {componente, [](const TfrmRel_Padrao& f) {
            std::string texto;
            for (const auto& [controle, titulo] : std::vector<std::pair<const char*, const char*>>{
                     {"edEspec", "Especialidade(s): "}, {"edProcedimento", "Procedimento(s): "},
                     {"edProfissional", "Profissional(is): "}})
              if (!Trim(f.Valor(controle)).empty()) texto += std::string("    ") + titulo + f.Valor(controle);
            return texto;
          }};
}

// The competence conditions of a query over FATURA_BPA_TU.
std::vector<TCondicao> CondicoesCompetencia(const char* controle) {
  // Two conditions on one edit, because the table keeps year and month in separate columns:
  // "03/2024" binds "2024" to F.ANO and "03" to F.MES. The leading zero is kept, since both are
  // compared as text. Each list has one column, so this suits definitions with a single source.
  return {{controle, {"F.ANO"}, Comparacao::Ano}, {controle, {"F.MES"}, Comparacao::Mes}};
}

// Gives `prefixo` followed by the trimmed competence, as in "Competência 03/2024". Both pointers
// are kept, not copied, so literals are expected.
TRotulo Competencia(const char* componente, const char* controle, const char* prefixo) {
  return {componente, [controle, prefixo](const TfrmRel_Padrao& f) { return prefixo + Trim(f.Valor(controle)); }};
}

// The ticked units in grid order, " - " between them: "CNES:NOME" or the name alone. No separator
// trails the last: a header ending in a dash reads as a value left out.
TRotulo UnidadesMarcadas(const char* componente, bool cnes) {
  return {componente, [cnes](const TfrmRel_Padrao& f) {
            std::string texto;
            // Walking the rows moves the dataset's cursor, which a const form does not allow;
            // hence the cast. The position is put back before returning, and no field is written.
            auto& uni = const_cast<data::TClientDataSet&>(f.cdsUni);
            if (!uni.Active()) return texto;
            // The position is saved before the loop and restored while the controls are still
            // disabled, so the unit grid on screen does not follow the walk. A return added
            // between these calls would leave the controls disabled.
            const data::TBookmark b = uni.GetBookmark();
            uni.DisableControls();
            for (uni.First(); !uni.Eof(); uni.Next()) {
              if (uni.FieldByName("CHK").AsString() != "S") continue;
              // The separator goes before every name but the first ticked one, which is why none
              // trails: units 123 and 456 give "123:NOME A - 456:NOME B". Testing `texto` and not
              // the row number keeps this right when the first rows are not ticked.
              if (!texto.empty()) texto += " - ";
              if (cnes) texto += uni.FieldByName("CNES").AsString() + ":";
              texto += uni.FieldByName("NOMEFANTASIA").AsString();
            }
            uni.GotoBookmark(b);
            uni.EnableControls();
            return texto;
          }};
}

// With "02/2024" in the edit, n = 1 gives "01/2024" and n = 3 gives "11/2023". A competence too
// short to be complete is shown as it is.
TRotulo TituloAnterior(const char* componente, const char* controle, int n) {
  return {componente, [controle, n](const TfrmRel_Padrao& f) { return CompetenciaAnterior(Trim(f.Valor(controle)), n); }};
}

// Each block fills one definition in a scope of its own and moves it into the vector; a field left
// unset keeps its default from TDefinicaoRelatorio. Initialisers go by position, so a new member
// in the middle of those structs would shift the values written here. The lookup returns the first
// match, so `classe` has to be unique across all definitions.
std::vector<TDefinicaoRelatorio> Monta() {
  std::vector<TDefinicaoRelatorio> d;

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Fatura", "frmRel_Amb_Fatura", ".: Emissão de Fatura Ambulatorial-SUS"};
    r.unidades = SelecaoUnidades::Grade;
    r.competencia_unidades = "edCompetencia";
    r.filtros = {{TipoFiltro::Competencia, "edCompetencia", "Competência/Apresentação"},
                 {TipoFiltro::Combo, "cbTipoBPA", "Tipo", {"Consolidada (BPA-C)", "Individualizada (BPA-I)"}}};
    r.verificacoes = {{TipoVerificacao::Competencia, "edCompetencia", "Informe a Competência para a Impressão!"}};
    r.fontes = {{kSqlFaturaBPA, "", "F.CD_UNIDADE"}};
    // Single source, so each condition has one column. The combo adds a third: index 0 binds "C"
    // and index 1 binds "I" to F.TIPO_BPA, in the order of the combo's items.
    r.condicoes = CondicoesCompetencia("edCompetencia");
    r.condicoes.push_back({"cbTipoBPA", {"F.TIPO_BPA"}, Comparacao::Valor, "", {"C", "I"}});
    r.relatorios = {
        {"repRelBPAC", "OVLU_BPAC.json", "BPA", "OVLU_BPAC", "rpt_fatura_tabunif_relBPAC", "Modelos Consolidados",
         {"CD_UNIDADE;CD_PROCED;CD_CBO;IDADE;"}, {Competencia("lblPeriodo2", "edCompetencia", "Competência ")},
         "Modelos de Consolidada"},
        {"repRelBPAI", "OVLU_BPAI.json", "BPA", "OVLU_BPAI", "rpt_fatura_tabunif_relBPAI", "Modelos Individualizadas",
         {"CD_UNIDADE;CNS_MEDICO;CD_CBO;DATA_ATEND;PACIENTE;"},
         {Competencia("lblPeriodo4", "edCompetencia", "Competência ")}, "Modelos de Individualizada"}};
    // The report has to agree with the type just filtered: item 1 prints repRelBPAI over the "I"
    // rows. Any other index, including -1 for no selection, prints the first report.
    r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbTipoBPA")->ItemIndex() == 1 ? 1 : 0; };
    r.mensagem_vazio = "";  // prints the PDF without detail lines
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Fatura_Procedimentos", "frmRel_Amb_Fatura_Procedimentos",
                          ".: Relatório de Procedimentos x Quantidade"};
    r.unidades = SelecaoUnidades::Grade;
    r.competencia_unidades = "edRefer";
    // Tells two cases apart: a grid with no units at all, because the competence brought none,
    // shows this message, while a grid with units but none ticked shows `sem_unidade`.
    r.lista_vazia = "Competência do BPA não encontrada";
    r.sem_unidade = "Selecione pelo menos 1 Unidade!";
    r.filtros = {{TipoFiltro::Competencia, "edRefer", "Competência / Apresentação"}};
    r.verificacoes = {{TipoVerificacao::Competencia, "edRefer", "Informe a Competência para a Impressão!"}};
    r.fontes = {{kSqlFechamentoBPA, "", "F.CD_UNIDADE"}};
    r.condicoes = CondicoesCompetencia("edRefer");
    r.relatorios = {{"repRel", "OVLU_PROCQUANT.json", "Rel", "OVLU_PROCQUANT", "rpt_orvalune_bpamag",
                     "Relatório de Procedimentos x Quantidade", {"CD_PROCED"},
                     {UnidadesMarcadas("ppLabel2", true),
                      Competencia("ppLabel13", "edRefer", "Relação de Procedimentos - BPA - Competência: ")}}};
    r.mensagem_vazio = "Nada a Imprimir!";
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Fatura_Comparativo", "frmRel_Amb_Fatura_Comparativo",
                          ".: Comparativo de Produção nas Últimas Competências"};
    r.unidades = SelecaoUnidades::Grade;
    r.competencia_unidades = "edRefer";
    r.lista_vazia = "Competência do BPA não encontrada";
    r.sem_unidade = "Selecione pelo menos 1 Unidade!";
    r.filtros = {{TipoFiltro::Competencia, "edRefer", "Competência / Apresentação"}};
    r.verificacoes = {{TipoVerificacao::Competencia, "edRefer", "Informe a Competência para a Impressão!"}};
    r.fontes = {{kSqlComparativoBPA, "", "F.CD_UNIDADE"}};
    r.condicoes = CondicoesCompetencia("edRefer");
    // The column headings follow the edit: "02/2024" gives "02/2024", "01/2024", "12/2023" and
    // "11/2023". They must match what the dataset holds in QTD, QTD_1, QTD_2 and QTD_3.
    r.relatorios = {{"repRel", "OVLU_COMPPROD.json", "Rel", "OVLU_COMPPROD", "rpt_comparativo_bpamag",
                     "Relatório de Produção nas Últimas Competências", {"CD_PROCED"},
                     {UnidadesMarcadas("ppLabel2", false), Competencia("pplblComp", "edRefer", ""),
                      TituloAnterior("pplblComp_1", "edRefer", 1), TituloAnterior("pplblComp_2", "edRefer", 2),
                      TituloAnterior("pplblComp_3", "edRefer", 3),
                      {"ppLabel13", [](const TfrmRel_Padrao& f) {
                         return "Comparativo de Produção da Competência " + Trim(f.Valor("edRefer")) +
                                " com as anteriores";
                       }}}}};
    r.mensagem_vazio = "Nada a Imprimir!";
    r.layout = VarianteLayout::SoDesenho;
    // The query yields only CD_PROCED, NOME and QTD, so the hook runs between the read and the
    // printing, and the next line declares the wider set of columns the report then finds. The two
    // lines belong together.
    r.apos_leitura = MontaComparativo;
    r.colunas_apos_leitura = {"CD_PROCED", "NOME", "QTD", "QTD_1", "QTD_2", "QTD_3", "SOMA"};
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Honorarios", "frmRel_Amb_Honorarios", ".: Relatório de Orvalune por Profissional"};
    r.unidades = SelecaoUnidades::Escolha;
    r.periodo_padrao = true;
    r.filtros = {
        {TipoFiltro::Data, "edData1", "De"},
        {TipoFiltro::Data, "edData2", "Até"},
        {TipoFiltro::ListaCodigos, "edEspec", "Especialidade(s) ( Separar por vírgula se desejar mais de uma )", {}, 0,
         {TipoBusca::Simples, "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO"}},
        {TipoFiltro::ListaCodigos, "edProcedimento", "Procedimento(s) ( Separar por vírgula se desejar mais de um )", {},
         0, {TipoBusca::Procedimento}},
        {TipoFiltro::ListaCodigos, "edProfissional", "Profissional(is) ( Separar por vírgula se desejar mais de um )", {},
         0, {TipoBusca::Profissional}},
        {TipoFiltro::ListaCodigos, "edMunicipio", "Município(s) do Paciente ( Separar por vírgula se mais de um )", {}, 0,
         {TipoBusca::Simples, "CADMUN", "CD_MUNICIPIO", "MUNICIPIO"}},
        {TipoFiltro::Combo, "cbModelo", "Modelo de Impressão", {"Sintético", "Analítico"}},
        {TipoFiltro::Caixa, "chAgrpMun", "Agupar por Município"},
        {TipoFiltro::Caixa, "chSomenteAutonomos", "Somente Autônomos"}};
    // One filled date is enough. The date conditions apply only where their control is filled, so
    // a start date alone reads everything from that day on and an end date alone everything up to
    // it.
    r.verificacoes = {{TipoVerificacao::AlgumaData, "edData1", "Informe o período para o relatório!", 2,
                       {"edData1", "edData2"}}};
    // The order A, P, G, S is the order of the column lists in the conditions below. The second
    // field is empty, so no box decides and all four are always read.
    r.fontes = {{FonteProfissionalA(), "", "A.CD_UNIDADE"},
                {FonteProfissionalP(), "", "A.CD_UNIDADE"},
                {FonteProfissionalG(), "", "A.CD_UNIDADE"},
                {FonteProfissionalS(), "", "A.CD_UNIDADE"}};
    // Column n belongs to source n. The third entry is the surveillance source, which has no M:
    // there "1 = 0" empties it when only autonomous professionals are wanted, as its agents carry
    // no kind of bond. For the same reason it uses T for the specialty and procedure, UM for the
    // municipality and A.CD_AGENTE for the professional.
    r.condicoes = {
        {"chSomenteAutonomos", {"M.CD_TIPO_VINCULO = 'PA'", "M.CD_TIPO_VINCULO = 'PA'", "1 = 0", "M.CD_TIPO_VINCULO = 'PA'"},
         Comparacao::Marcada},
        {"edData1", {"A.DATA", "A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataInicio},
        {"edData2", {"A.DATA", "A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataFim},
        {"edEspec", {"A.CD_ESPEC", "A.CD_ESPEC", "T.CD_ESPEC", "A.CD_ESPEC"}, Comparacao::Lista},
        {"edProcedimento", {"L.CD_PROCED", "A.CD_PROCED", "T.CD_PROCED", "L.CD_PROCED"}, Comparacao::Lista},
        {"edMunicipio", {"S.CD_MUNICIPIO", "S.CD_MUNICIPIO", "UM.CD_MUNICIPIO", "S.CD_MUNICIPIO"}, Comparacao::Lista},
        {"edProfissional", {"A.CD_MEDICO", "A.CD_MEDICO", "A.CD_AGENTE", "A.CD_MEDICO"}, Comparacao::Lista}};
    // `escolha` picks by position: 0 synthetic, 1 analytic, then the same two by municipality as 2
    // and 3. The sorts of the last two begin with MUNICIPIO;CD_MUNICIPIO so that the rows of one
    // municipality stay together; the code separates municipalities that share a name.
    r.relatorios = {{"repSintetico",
                     "REL_OVLU_PROFS.json",
                     "Rel",
                     "REL_OVLU_PROFS",
                     "rpt_orvalune_profissional",
                     "Relatório de Orvalune Sintético",
                     {"MEDICO;CD_MEDICO;NOMEFANTASIA;CD_UNIDADE;CD_PROCED;"},
                     {Unidade("lblDiaS"), relatorios_ambulatoriais::Periodo("ppPeriodoS", "edData1", "edData2")}},
                    {"repAnalitico",
                     "REL_OVLU_PROF.json",
                     "Rel",
                     "REL_OVLU_PROF",
                     "rpt_orvalune_profissional",
                     "Relatório de Orvalune Analítico",
                     {"MEDICO;CD_MEDICO;NOMEFANTASIA;CD_UNIDADE;DATA;NOME"},
                     {Unidade("lblDia"), relatorios_ambulatoriais::Periodo("ppPeriodo", "edData1", "edData2")}},
                    {"repSintetico_Mun",
                     "REL_OVLU_PROFS_M.json",
                     "Rel",
                     "REL_OVLU_PROFS_M",
                     "rpt_orvalune_profissional",
                     "Relatório de Orvalune Sintético por Município",
                     {"MUNICIPIO;CD_MUNICIPIO;MEDICO;CD_MEDICO;NOMEFANTASIA;CD_UNIDADE;CD_PROCED;"},
                     {Unidade("lblDiaS_M"), relatorios_ambulatoriais::Periodo("ppPeriodoS_M", "edData1", "edData2")}},
                    {"repAnalitico_Mun",
                     "REL_OVLU_PROF_M.json",
                     "Rel",
                     "REL_OVLU_PROF_M",
                     "rpt_orvalune_profissional",
                     "Relatório de Orvalune Analítico por Município",
                     {"MUNICIPIO;CD_MUNICIPIO;MEDICO;CD_MEDICO;NOMEFANTASIA;CD_UNIDADE;DATA;NOME"},
                     {Unidade("lblDia_M"), relatorios_ambulatoriais::Periodo("ppPeriodo_M", "edData1", "edData2")}}};
    r.escolha = [](const TfrmRel_Padrao& f) {
      // The model counts 0 or 1 and the municipality box adds 2: "Analítico" with the box ticked
      // is 1 + 2 = 3, repAnalitico_Mun. std::max turns the -1 of an empty combo into the first
      // model.
      return std::max(0, f.Combo("cbModelo")->ItemIndex()) + (f.Caixa("chAgrpMun")->Checked() ? 2 : 0);
    };
    r.primeiro_foco = "edData1";
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Producao_Analitica", "frmRel_Amb_Producao_Analitica",
                          ".: Relatório de Orvalune Analítico"};
    r.unidades = SelecaoUnidades::Escolha;
    r.periodo_padrao = true;
    // The four origin boxes start ticked (the final 1), so the report opens reading every origin.
    // The items of cbOrdem and cbModelo stand in the order of the sorts and reports further down
    // and must be moved together with them.
    r.filtros = {
        {TipoFiltro::Data, "edData1", "De"},
        {TipoFiltro::Data, "edData2", "Até"},
        {TipoFiltro::Caixa, "chA", "Atendimentos (A)", {}, 1},
        {TipoFiltro::Caixa, "chP", "Produção Diária (P)", {}, 1},
        {TipoFiltro::Caixa, "chG", "Vigilância Sanitária (G)", {}, 1},
        {TipoFiltro::Caixa, "chS", "Outros Atendimentos (S)", {}, 1},
        {TipoFiltro::ListaCodigos, "edEspec", "Especialidade(s) ( Separar por vírgula se desejar mais de uma )", {}, 0,
         {TipoBusca::Simples, "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO"}},
        {TipoFiltro::ListaCodigos, "edProcedimento", "Procedimento(s) ( Separar por vírgula se desejar mais de um )", {},
         0, {TipoBusca::Procedimento}},
        {TipoFiltro::ListaCodigos, "edProfissional", "Profissional(is) ( Separar por vírgula se desejar mais de um )", {},
         0, {TipoBusca::Profissional}},
        {TipoFiltro::Combo, "cbOrdem", "Ordem:", {"Data e Paciente", "Paciente e Data", "Ficha", "Procedimento"}},
        {TipoFiltro::Combo, "cbModelo", "Modelo:", {"Analítico", "Sintético"}}};
    // Unlike the professional report, both dates are required. A missing end date also moves the
    // focus to edData1, the start of the period, and the box check runs last because the first
    // failure stops the rest.
    r.verificacoes = {
        {TipoVerificacao::Preenchida, "edData1", "Informe o período para o relatório!"},
        {TipoVerificacao::Preenchida, "edData2", "Informe o período para o relatório!", 2, {}, "edData1"},
        {TipoVerificacao::AlgumaMarcada, "chA", "Informe a origem dos procedimentos!", 2, {"chA", "chP", "chG", "chS"}}};
    // Five sources for four boxes: chA brings in two, the sheet procedures and the production tied
    // to a sheet. The lists of conditions therefore have five columns, the second and third both
    // for PRODUCAO.
    r.fontes = {{FonteAnaliticaA(), "chA", "A.CD_UNIDADE"},
                {FonteAnaliticaAProducao(), "chA", "A.CD_UNIDADE"},
                {FonteAnaliticaP(), "chP", "A.CD_UNIDADE"},
                {FonteAnaliticaG(), "chG", "A.CD_UNIDADE"},
                {FonteAnaliticaS(), "chS", "A.CD_UNIDADE"}};
    // Only the fourth source, surveillance, departs from A for the specialty and from CD_MEDICO
    // for the professional. The procedure is on the line L in the first and last sources, and on
    // the row A or the mapping T in the others.
    r.condicoes = {
        {"edData1", {"A.DATA", "A.DATA", "A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataInicio},
        {"edData2", {"A.DATA", "A.DATA", "A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataFim},
        {"edEspec", {"A.CD_ESPEC", "A.CD_ESPEC", "A.CD_ESPEC", "T.CD_ESPEC", "A.CD_ESPEC"}, Comparacao::Lista},
        {"edProcedimento", {"L.CD_PROCED", "A.CD_PROCED", "A.CD_PROCED", "T.CD_PROCED", "L.CD_PROCED"}, Comparacao::Lista},
        {"edProfissional", {"A.CD_MEDICO", "A.CD_MEDICO", "A.CD_MEDICO", "A.CD_AGENTE", "A.CD_MEDICO"}, Comparacao::Lista}};
    // The four sorts of repRel answer to the four items of cbOrdem: item 2, "Ficha", sorts by
    // NFICHA. repRelSint has a single sort whatever the combo says, because its lines are brought
    // together by procedure, CBO and age.
    r.relatorios = {{"repRel",
                     "REL_OVLU_TU.json",
                     "Rel",
                     "REL_OVLU_TU",
                     "rpt_orvalune_analitico",
                     "Relatório de Orvalune Analítico",
                     {"DATA;NOME", "NOME;DATA", "NFICHA", "CD_PROCED;NOME;DATA"},
                     {Unidade("lblUnidadeA"), FiltroAnalitico("lblFiltroA"),
                      relatorios_ambulatoriais::Periodo("lblPeriodoA", "edData1", "edData2")}},
                    {"repRelSint",
                     "REL_OVLU_RESU_ANALITICO.json",
                     "Rel",
                     "REL_OVLU_RESU",
                     "rpt_orvalune_analitico",
                     "Relatório de Orvalune Sintético",
                     {"CD_PROCED;CD_CBO;IDADE"},
                     {Unidade("lblUnidadeS"), FiltroAnalitico("lblFiltroS"),
                      relatorios_ambulatoriais::Periodo("lblPeriodoS", "edData1", "edData2")}}};
    r.ordem = "cbOrdem";
    r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbModelo")->ItemIndex() == 1 ? 1 : 0; };
    r.vazio_no_layout = true;
    r.primeiro_foco = "edData1";
    // The running number of the analytic list: the line's position in the sorted list.
    r.antes_imprimir = [](TfrmRel_Padrao&, TRelatorioPadrao& rel) {
      rel.Relatorio.RegisterCalc("Ordem", [](report::EventArgs& a) {
        // The count is carried in the value itself and not in the lambda. integer() gives a null
        // pointer while the value holds no integer, so the first call writes 1 and the following
        // ones 2, 3 and so on.
        const int64_t* n = a.value->integer();
        *a.value = report::Value(static_cast<int64_t>(n ? *n + 1 : 1));
      });
    };
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Producao_Sintetica", "frmRel_Amb_Producao_Sintetica",
                          ".: Relatório de Orvalune Sintético (Resumo)"};
    r.unidades = SelecaoUnidades::Escolha;
    // The specialty list has no search defined here, so the codes are typed. The period is not
    // filled in on show either, which makes the check for at least one date matter.
    r.filtros = {{TipoFiltro::Data, "edData1", "De"},
                 {TipoFiltro::Data, "edData2", "Até"},
                 {TipoFiltro::ListaCodigos, "edEspec", "Especialidade(s) ( Separar por vírgula se desejar mais de uma )"}};
    r.verificacoes = {{TipoVerificacao::AlgumaData, "edData1", "Informe o período para o relatório!", 2,
                       {"edData1", "edData2"}}};
    r.data_invalida = "Data Inválidao!";
    r.fontes = {{FonteSinteticoA(), "", "A.CD_UNIDADE"},
                {FonteSinteticoP(), "", "A.CD_UNIDADE"},
                {FonteSinteticoG(), "", "A.CD_UNIDADE"},
                {FonteSinteticoS(), "", "A.CD_UNIDADE"}};
    // Specialty codes are brought to three digits before they are compared: "7,12" looks for "007"
    // and "012", and a piece that is not a whole number is ignored. T.CD_ESPEC stands third
    // because surveillance takes the specialty from its mapping.
    r.condicoes = {{"edData1", {"A.DATA", "A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataInicio},
                   {"edData2", {"A.DATA", "A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataFim},
                   {"edEspec", {"A.CD_ESPEC", "A.CD_ESPEC", "T.CD_ESPEC", "A.CD_ESPEC"}, Comparacao::Especialidades}};
    r.relatorios = {{"repRel",
                     "REL_OVLU_RESU.json",
                     "Rel",
                     "REL_OVLU_RESU",
                     "rpt_orvalune_sintetico",
                     "Relatório de Orvalune Sintético (Resumo)",
                     {"CD_PROCED;CD_CBO;IDADE"},
                     {{"lbldia",
                       [](const TfrmRel_Padrao& f) {
                         // Adds the specialties as typed, not as the padded codes used in the
                         // query. With nothing but blanks in the edit, the label is the unit text
                         // alone.
                         const std::string espec = f.Valor("edEspec");
                         return f.TextoUnidade() + (Trim(espec).empty() ? "" : "         Especialidade(s): " + espec);
                       }},
                      relatorios_ambulatoriais::Periodo("ppPeriodo", "edData1", "edData2")}}};
    r.layout = VarianteLayout::SoDesenho;
    r.primeiro_foco = "edData1";
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Hosp_Resumo_AIH", "frmRel_Hosp_Resumo_AIH", ".: Resumo da Fatura AIH"};
    // This form has no checks before reading, so the edit may be empty when the query runs. The
    // `true` at the end of its condition makes the empty text be bound as well; otherwise the
    // condition would fall away and the summary would add up every presentation. The empty message
    // is "", so a presentation without rows still prints.
    r.configura = false;
    r.competencia_hoje = "edApresentacao";
    r.filtros = {{TipoFiltro::Competencia, "edApresentacao", "Apresentação"}};
    r.fontes = {{SqlResumoFaturaAIH(), "", "I.CD_UNIDADE"}};
    // Compared as typed: a presentation left with blanks finds nothing.
    r.condicoes = {{"edApresentacao", {"I.APRESENTACAO"}, Comparacao::Igual, "", {}, 10, true}};
    r.relatorios = {{"repRel", "OVLU_AIH.json", "Rel", "OVLU_AIH", "rpt_resumo_fatura_aih",
                     "Relatório de Resumo da Fatura AIH",
                     {"CD_GRUPO_PROCED;CD_SUBGRUPO_PROCED;CD_FORMA_ORGANIZACAO"},
                     {{"ppLabel23", [](const TfrmRel_Padrao& f) { return "Apresentação: " + f.Valor("edApresentacao"); }}}}};
    r.mensagem_vazio = "";
    r.layout = VarianteLayout::SoDesenho;
    // The form's own controls come from one hook and its last step before printing from another.
    // They work on the same form, and the first has run by the time the second is called.
    r.monta_tela = MontaTelaResumoAIH;
    r.antes_imprimir = AntesImprimirResumoAIH;
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_BPA", "frmRel_Amb_BPA", ".: Boletim de Produção Ambulatorial"};
    r.filtros = {
        {TipoFiltro::Data, "edDataDe", "Periodo (De/Até)"},
        {TipoFiltro::Data, "edDataAte", "Até"},
        {TipoFiltro::Combo, "cbOpcoes", "Opções", {"Todos os lançamentos", "Apenas FA´S"}},
        {TipoFiltro::Combo, "cbOrdem", "Ordem", {"Data", "Paciente"}},
        {TipoFiltro::CodigoUnico, "edProfissional", "Profissional", {}, 0,
         {TipoBusca::Simples, "CADMEDICO", "CD_MEDICO", "NOME"}, false, "Profissional não encontrado!"},
        {TipoFiltro::CodigoUnico, "edEspecialidade", "Especialidade", {}, 0,
         {TipoBusca::Simples, "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO"}, false, "Especialidade não encontrada!"},
        {TipoFiltro::CodigoUnico, "edCBO", "CBO", {}, 0,
         {TipoBusca::Simples, "TU_CBO", "CD_CBO", "DE_CBO", "(FLG_ATIVO <> 'F')"}, false, "CBO não encontrado!"},
        {TipoFiltro::CodigoUnico, "edProcedimento", "Procedimento (aceita código parcial)", {}, 0,
         {TipoBusca::Simples, "CADPROCED", "CD_PROCED", "NOME"}, false, "Procedimento não encontrado!"}};
    // Both dates are required and share one message; a missing end date sends the focus back to
    // edDataDe.
    r.verificacoes = {
        {TipoVerificacao::Preenchida, "edDataDe", "Digite o período do atendimento!"},
        {TipoVerificacao::Preenchida, "edDataAte", "Digite o período do atendimento!", 2, {}, "edDataDe"}};
    r.data_invalida = "Data inválida!";
    r.tipo_data_invalida = 2;
    // cbOpcoes acts as a switch: OA and PRD are included only while its index is "0", all entries.
    // Item 1 leaves the sheet source alone, which is always read.
    r.fontes = {{FonteBoletimFA(), "", "A.CD_UNIDADE"},
                {FonteBoletimOA(), "cbOpcoes", "A.CD_UNIDADE", "0"},
                {FonteBoletimPRD(), "cbOpcoes", "A.CD_UNIDADE", "0"}};
    // The procedure may be partial: a full code of 10 characters must match whole, while "0301"
    // finds each code that begins with it. Professional, specialty and CBO are compared whole. PRD
    // is the third column and has no line table, hence A.CD_PROCED there.
    r.condicoes = {{"edDataDe", {"A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataInicio},
                   {"edDataAte", {"A.DATA", "A.DATA", "A.DATA"}, Comparacao::DataFim},
                   {"edProfissional", {"A.CD_MEDICO", "A.CD_MEDICO", "A.CD_MEDICO"}, Comparacao::Igual},
                   {"edProcedimento", {"L.CD_PROCED", "L.CD_PROCED", "A.CD_PROCED"}, Comparacao::Prefixo},
                   {"edEspecialidade", {"A.CD_ESPEC", "A.CD_ESPEC", "A.CD_ESPEC"}, Comparacao::Igual},
                   {"edCBO", {"E.CD_CBO", "E.CD_CBO", "E.CD_CBO"}, Comparacao::Igual}};
    // A page per professional (CNS, then code) and CBO: the sort keeps each one's rows together.
    r.relatorios = {{"repBoletim",
                     "AMB_RBPA.json",
                     "Rel",
                     "AMB_RBPA",
                     "rpt_rel_boletim_producao_bpa",
                     "Boletim de Produção Ambulatorial",
                     {"NOMEFANTASIA;CNS;CD_MEDICO;CD_CBO;DATA;", "NOMEFANTASIA;CNS;CD_MEDICO;CD_CBO;NOME;DATA;"},
                     {relatorios_ambulatoriais::Periodo("ppPeriodo", "edDataDe", "edDataAte")}}};
    // Index 0 takes the first sort, by date, and index 1 the second, by patient name. Both start
    // with unit, CNS, professional and CBO, so the choice only changes the order within a page
    // group.
    r.ordem = "cbOrdem";
    r.mensagem_vazio = "Nada a imprimir";
    r.primeiro_foco = "edDataDe";
    d.push_back(std::move(r));
  }
  // From here on the definitions come ready from functions of other units. Their place in the
  // vector does not affect the lookup as long as the class names differ.
  d.push_back(DefinicaoProcedimentosGeral());
  d.push_back(DefinicaoEspelhoAIHDetalhado());
  d.push_back(DefinicaoEspelhoAIH());
  d.push_back(DefinicaoProcedimentosFaturados());
  d.push_back(DefinicaoInternacoesFaturadas());
  d.push_back(DefinicaoInternacoesProcedimentos());
  d.push_back(DefinicaoInternacoesAIH());
  d.push_back(DefinicaoHonorariosHospitalares());
  d.push_back(DefinicaoProcedimentoCBO());
  d.push_back(DefinicaoProcedimentoClinica());
  d.push_back(DefinicaoCIDProcedimentoCBO());
  d.push_back(DefinicaoProcedimentosOPM());
  return d;
}

}  // namespace

const std::vector<TDefinicaoRelatorio>& DefinicoesRelatorios() {
  // Built on the first call and only once, even with several threads, since C++ guards the
  // initialisation of a local static. A function called while the set is being built must not ask
  // for DefinicoesRelatorios or DefinicaoRelatorio: entering the same initialisation again is
  // undefined.
  static const std::vector<TDefinicaoRelatorio> definicoes = [] {
    std::vector<TDefinicaoRelatorio> d = Monta();
    // The insurer definitions are moved, not copied, so their vectors and hooks pass to this set.
    // The vector stops growing here, before any reference to an element is given out; a later
    // push_back could reallocate and break them all.
    for (TDefinicaoRelatorio& r : DefinicoesRelatoriosConvenio()) d.push_back(std::move(r));
    return d;
  }();
  return definicoes;
}

// Linear search that compares text, not pointers, as `classe` is a std::string. The reference
// stays valid for the rest of the program, and the form registry relies on that when it keeps the
// address.
const TDefinicaoRelatorio& DefinicaoRelatorio(const std::string& classe) {
  for (const TDefinicaoRelatorio& d : DefinicoesRelatorios())
    if (classe == d.classe) return d;
  // A missing class is a programming error, not an empty result, so there is no default definition
  // to return. During registration this exposes a mistyped class name before any form is opened.
  throw std::out_of_range("relatório " + classe);
}

// Steps back `n` months from a competence "MM/YYYY": "02/2024" with n = 3 passes through 01/2024
// and 12/2023 and returns "11/2023". With n zero or negative the loop does not run and the same
// month comes back.
std::string CompetenciaAnterior(const std::string& competencia, int n) {
  // An incomplete text is returned unchanged, so a label can still show it; the check also keeps
  // substr(3, 4) within the text.
  if (competencia.size() < 7) return competencia;
  // Characters 0 and 1 are the month and 3 to 6 the year; the separator between them is not
  // checked. Both parts have to begin with digits, since std::stoi throws when it finds none.
  int mes = std::stoi(competencia.substr(0, 2));
  int ano = std::stoi(competencia.substr(3, 4));
  // One month at a time, so the year changes exactly when the month reaches 0: from 01/2024 the
  // month becomes 12 and the year 2023. This also covers an `n` above 12.
  for (int i = 0; i < n; ++i)
    if (--mes == 0) mes = 12, --ano;
  // Restores the leading zero that std::to_string drops, so 9 becomes "09" and the result keeps
  // the seven characters that this function itself requires of its input.
  return (mes < 10 ? "0" : "") + std::to_string(mes) + "/" + std::to_string(ano);
}

}  // namespace orv
