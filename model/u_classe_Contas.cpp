/*
 * Assembles the SELECT texts and the field list of the CONTAS table for TContas. Column lists and
 * join chains are kept as string fragments and glued together, so the aliases in a column fragment
 * work only where the matching joins are present. The base text adds admission, insurer, patient
 * and diagnosis data to the account; the TISS texts also reach the attendance sheet, the order and
 * its requisitions. Tiss() generates the columns that repeat for each professional, Textos() files
 * the texts under their numbers, and the constructor passes everything to TEntidade.
 */
#include "model/u_classe_Contas.h"

namespace orv {
namespace {

// Needs INTERNACAO joined as I; the columns are null for an account without an admission. Like the
// other column fragments it has no comma at either end, so the text around it supplies them. These
// constants are initialised from top to bottom, so a fragment must stand above the strings built
// from it.
const std::string kInternacaoContas =
    "I.CD_INTERNACAO, I.DT_INTERNA, I.HR_INTERNA, I.DT_SAIDA, I.HR_SAIDA, I.CD_COBRANCA, I.CD_CID_PRINC";
// Needs CADSOCIAL joined as P. The base text and Tiss() share it, while kCabecalhoTiss spells out
// a shorter patient list of its own.
const std::string kPacienteContas =
    "P.NOME, P.CPF, P.RG, P.SEXO, P.DATANASCIMENTO, P.NCARTAO, P.CONV_CARTEIRA, P.CONV_CARTEIRA_VALIDADE";
// Goes together with kJoinCids, which introduces C1 to C5 and PR. The five descriptions share one
// column name in the CID table, so each needs its own alias to stay distinguishable in the result.
const std::string kCids =
    "C1.DESCRICAO AS CID1, C2.DESCRICAO AS CID2, C3.DESCRICAO AS CID3, C4.DESCRICAO AS CID4, "
    "C5.DESCRICAO AS CID_OBITO, PR.CD_PROCED, PR.DE_PROCED, PR.CD_TABELA";
// The CID table is joined once for each diagnosis column of the account, and the left joins keep
// accounts whose codes are empty. It refers to C, so it has to follow a FROM clause that names
// CONTAS that way. The closing blank lets further SQL be appended directly.
const std::string kJoinCids =
    "LEFT JOIN CID C1 ON C1.CD_CID = C.CD_CID1 "
    "LEFT JOIN CID C2 ON C2.CD_CID = C.CD_CID2 "
    "LEFT JOIN CID C3 ON C3.CD_CID = C.CD_CID3 "
    "LEFT JOIN CID C4 ON C4.CD_CID = C.CD_CID4 "
    "LEFT JOIN CID C5 ON C5.CD_CID = C.CD_CID_OBITO "
    "LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = C.ID_PROCED ";

// The attendance kind, an admission before a sheet before an order; each branch is cast so that
// 'FA' does not come back padded to the longest one.
const std::string kTipoContas =
    "CASE WHEN C.ID_INTERNACAO IS NOT NULL THEN CAST('INTER' AS VARCHAR(5)) WHEN C.NFICHA IS NOT NULL THEN "
    "CAST('FA' AS VARCHAR(5)) ELSE CAST('SADT' AS VARCHAR(5)) END AS TIPO, CAST('N' AS CHAR(1)) AS IGNORAR ";

// Bed, room, requesting doctor and specialty are all reached through the admission, so they are
// null for an account without one. The doctor here is strictly I.CD_MEDICO_SOLIC, with no fallback
// to the responsible one as in kJoinsTiss. Plans are joined on insurer and plan code together,
// because a plan code alone could match another insurer's plan. The text ends in a blank and has
// no WHERE clause, which leaves Textos() free to append conditions.
const std::string kBaseContas =
    "SELECT C.*, " + kInternacaoContas +
    ", Q.CD_TIPO_ACOMODACAO, M.NOME AS MEDICO_SOLIC, M.TIPCODIGO, M.NUMEROCR, E.CD_CBO, CO.TIPO_CIH, "
    "CO.NOME AS CONVENIO, CO.REGISTRO_ANS, CO.CD_HOSP_CONVENIO, CO.PERC_ACRES_DESC, CO.CNPJ AS CNPJ_CONVENIO, "
    "PL.DE_PLANO, MC.DE_MOTIVO_COB, U.NOMEFANTASIA, " +
    kPacienteContas + ", " + kCids +
    ", MS.DE_TISS_MOTIVO_SAIDA FROM CONTAS C "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = I.CD_MEDICO_SOLIC "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO "
    "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = C.CD_CONVENIO AND PL.CD_PLANO = C.CD_PLANO "
    "LEFT JOIN MOTIVO_COBRANCA MC ON MC.CD_MOTIVO_COB = I.CD_COBRANCA "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = C.CD_UNIDADE "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA " +
    kJoinCids + "LEFT JOIN TISS_MOTIVO_SAIDA MS ON MS.CD_TISS_MOTIVO_SAIDA = C.CD_TISS_MOTIVO_SAIDA ";

// Needs both FICHAATENDIMENTO as FA and SADT as SA. The two tables share the names DATA and
// CD_CARATER_ATEND, so the order's columns are renamed to DATA_SA and CD_CARATER_ATEND_SA; without
// that the result would hold each name twice.
const std::string kFichaSadt =
    "FA.DATA, FA.HORA, FA.CD_CARATER_ATEND, SA.CD_UNIDADE_EX, SA.NR_REQUI, SA.DATA AS DATA_SA, SA.CD_UNIDADE_RX, "
    "SA.RX_REQ_NUMERO, SA.CD_CARATER_ATEND AS CD_CARATER_ATEND_SA";
// Needs CONVENIOS joined as CO. Beyond identifying the insurer it brings the columns for its
// medicine and material tables, which the base text does not take from CONVENIOS.
const std::string kConvenioTiss =
    "CO.NOME AS CONVENIO, CO.REGISTRO_ANS, CO.CD_HOSP_CONVENIO, CO.CNPJ AS CNPJ_CONVENIO, CO.CD_CONVENIO_TISS, "
    "CO.CD_TAB_MED, CO.CAMPO_CD_CADEST_MED, CO.CD_TAB_MAT, CO.CAMPO_CD_CADEST_MAT";
// The requesting professional of an admission is its CD_MEDICO_SOLIC, else its responsible one.
const std::string kJoinsTiss =
    "FROM CONTAS C "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
    "LEFT JOIN FICHAATENDIMENTO FA ON FA.CD_UNIDADE = C.CD_UNIDADE AND FA.NFICHA = C.NFICHA "
    "LEFT JOIN SADT SA ON SA.CD_UNIDADE = C.CD_UNIDADE AND SA.NFICHA = C.NSADT "
    "LEFT JOIN EX_REQUISICAO EX ON EX.CD_UNIDADE = SA.CD_UNIDADE_EX AND EX.NR_REQUI = SA.NR_REQUI "
    "LEFT JOIN RX_REQUISICAO RX ON RX.CD_UNIDADE = SA.CD_UNIDADE_RX AND RX.RX_REQ_NUMERO = SA.RX_REQ_NUMERO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = COALESCE(I.CD_MEDICO_SOLIC, I.CD_MEDICO_RESPONSAVEL) "
    "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = C.CD_CONVENIO AND PL.CD_PLANO = C.CD_PLANO "
    "LEFT JOIN MOTIVO_COBRANCA MC ON MC.CD_MOTIVO_COB = I.CD_COBRANCA "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = C.CD_UNIDADE "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA ";

// The professionals of index 4 after the requesting one, with their specialties' CBO.
struct Profissional {
  // Name of this professional's CADMEDICO join, used as a prefix for the selected columns. It must
  // differ from the other rows and from the aliases already in kJoinsTiss, such as M, P or C.
  const char* alias;
  // Name of the ESPECIALIDADES join reached through the professional's CARGO. E is taken by the
  // requesting professional.
  const char* espec;
  const char* medico;  // the join column
  // Ending of the result column names: the row with alias MS and ending SA returns its TIPCODIGO
  // as TIPCODIGO_SA. The ending differs from the alias in the last three rows, so the two are not
  // interchangeable.
  const char* sufixo;
};
// Each join column refers to I, FA, SA, EX or RX, which kJoinsTiss introduces before the joins
// generated from these rows. The order of the rows must match kNomesProfissionais.
const Profissional kProfissionaisContas[] = {
    {"MR", "ER", "I.CD_MEDICO_RESPONSAVEL", "MR"},
    {"MF", "EF", "FA.CD_MEDICO", "MF"},
    {"MS", "ES", "SA.CD_MEDICO", "SA"},
    {"MSE", "ESE", "EX.CD_MEDICO", "SAE"},
    {"MSR", "ESR", "RX.CD_MEDICO_SOLIC", "SAR"},
};
// Runs parallel to kProfissionaisContas. Tiss() takes its loop bound from that array and uses the
// same index here, so a row added there needs a name at the same position here, or the read goes
// past the end.
const char* const kNomesProfissionais[] = {"MEDICO_RESPONSAVEL", "MEDICO_FA", "MEDICO_SA", "MEDICO_SAE",
                                           "MEDICO_SAR"};

// Builds text 4 by walking kProfissionaisContas once, collecting the column and join fragments of
// each professional, and then placing them around the fixed fragments.
std::string Tiss() {
  // Kept apart because columns belong before FROM and joins after it. The specialty joins are also
  // separate from the doctor joins, since they refer to the doctor aliases and must come later in
  // the statement.
  std::string colunas, cbos, joins, joins_espec;
  for (size_t i = 0; i < std::size(kProfissionaisContas); ++i) {
    const Profissional& p = kProfissionaisContas[i];
    const std::string a = p.alias, s = p.sufixo;
    // The leading comma lets the list follow directly after the fixed columns. The first row
    // yields ", MR.NOME AS MEDICO_RESPONSAVEL".
    colunas += ", " + a + ".NOME AS " + kNomesProfissionais[i];
    // Every professional gets the same four columns under its own ending, so the first row adds
    // TIPCODIGO_MR, NUMEROCR_MR, UFCR_MR and FLG_TIPO_MR. Without the ending they would collide
    // with the requesting professional's plain TIPCODIGO, NUMEROCR and UFCR.
    for (const char* c : {"TIPCODIGO", "NUMEROCR", "UFCR", "FLG_TIPO"})
      colunas += ", " + a + "." + c + " AS " + c + "_" + s;
    // The explicit std::string is needed because the literal and p.espec are both C strings, which
    // cannot be added with +.
    cbos += std::string(", ") + p.espec + ".CD_CBO AS CD_CBO_" + s;
    // The second row gives "LEFT JOIN CADMEDICO MF ON MF.CD_MEDICO = FA.CD_MEDICO ". The closing
    // blank separates it from the next join, and the left join keeps accounts that lack this
    // professional.
    joins += "LEFT JOIN CADMEDICO " + a + " ON " + a + ".CD_MEDICO = " + p.medico + " ";
    joins_espec += std::string("LEFT JOIN ESPECIALIDADES ") + p.espec + " ON " + p.espec + ".CD_ESPEC = " + a +
                   ".CARGO ";
  }
  // The order of the pieces matters: kTipoContas ends the column list without a comma and with a
  // blank, so that the FROM of kJoinsTiss can follow. The join for E is written here because
  // kJoinsTiss does not contain it, and the generated joins come after the tables they refer to.
  // There is no WHERE clause, so the text as it stands covers all accounts.
  return "SELECT C.*, " + kInternacaoContas + ", " + kFichaSadt +
         ", EX.CD_MEDICO AS CD_MEDICO_EX, RX.CD_MEDICO_SOLIC AS CD_MEDICO_RX, Q.CD_TIPO_ACOMODACAO, "
         "M.NOME AS MEDICO_SOLIC, M.TIPCODIGO, M.NUMEROCR, M.UFCR, E.CD_CBO" +
         colunas + cbos + ", " + kConvenioTiss + ", PL.DE_PLANO, MC.DE_MOTIVO_COB, U.NOMEFANTASIA, U.CGC, " +
         kPacienteContas + ", " + kCids + ", " + kTipoContas + kJoinsTiss +
         "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO " + joins + joins_espec + kJoinCids;
}

// Shares kJoinsTiss with Tiss() but leaves out the diagnoses and the further professionals, so it
// does not need kJoinCids. IDADE is the number of days since birth divided by 365.25 and cut to
// whole years: 7305 days give 20, 7304 give 19. The cast to DATE makes the subtraction count whole
// days, and a null birth date gives a null age.
const std::string kCabecalhoTiss =
    "SELECT C.*, U.NOMEFANTASIA, U.CGC, U.RAZAOSOCIAL, U.CNES, P.NOME, P.CPF, P.DATANASCIMENTO, "
    "TRUNC(((CURRENT_DATE - CAST(P.DATANASCIMENTO AS DATE))/365.25),0) AS IDADE, " +
    kInternacaoContas + ", I.RESPONSAVEL, I.RESPONSAVEL_CPF, " + kFichaSadt +
    ", Q.CD_TIPO_ACOMODACAO, MC.DE_MOTIVO_COB, M.NOME AS MEDICO_SOLIC, M.TIPCODIGO, M.NUMEROCR, M.UFCR, " +
    kConvenioTiss + ", PL.DE_PLANO, EX.CD_MEDICO AS CD_MEDICO_EX, RX.CD_MEDICO_SOLIC AS CD_MEDICO_RX, " + kTipoContas +
    kJoinsTiss;

// The account with its admission, sheet or order for the account mirror; the exit type in words
// is cast so that the words come back unpadded.
const std::string kImpressaoContas =
    "SELECT CT.*, I.*, FA.DATA AS DATA_FA, FA.HORA AS HORA_FA, P.NOME, P.SEXO, P.DATANASCIMENTO, P.CONV_CARTEIRA, "
    "P.NCARTAO, CI.DE_CARATER_INTERNA, CI.CD_CARATER_INTERNA_TISS, CID.DESCRICAO AS CID_PRINC, CL.DE_CLINICA, "
    "CL.CD_TIPO_INTER, MC.DE_MOTIVO_COB, CV.NOME AS CONVENIO, L.CD_QUARTO, L.DE_LEITO, Q.DE_QUARTO, Q.CD_SETOR, "
    "Q.CD_TIPO_ACOMODACAO, S.DE_SETOR, MR.NOME AS MEDICO_INTER_RESPONSAVEL, MR.CPF AS MEDICO_INTER_RESPONSAVEL_CPF, "
    "MR.CNS AS MEDICO_INTER_RESPONSAVEL_CNS, MS.NOME AS MEDICO_INTER_SOLIC, MS.CPF AS MEDICO_INTER_SOLIC_CPF, "
    "MS.CNS AS MEDICO_INTER_SOLIC_CNS, PR.CD_PROCED, PR.DE_PROCED, PR.CD_TABELA, PL.DE_PLANO, MF.NOME AS MEDICO_FA, "
    "MF.CPF AS MEDICO_FA_CPF, MF.CNS AS MEDICO_FA_CNS, FA.CD_ESPEC AS CD_ESPEC_FA, EF.ESPECIFICACAO AS DE_ESPEC_FA, "
    "EF.CD_CBO AS CD_CBO_FA, CBF.DE_CBO AS DE_CBO_FA, TA.DE_TIPO_ATEND AS TIPOATEND_FA, SA.DATA AS DATA_SADT, "
    "SA.HORA AS HORA_SADT, SA.CD_UNIDADE_EX, SA.NR_REQUI, SA.CD_UNIDADE_RX, SA.RX_REQ_NUMERO, "
    "MSA.NOME AS MEDICO_SADT, MSA.CPF AS MEDICO_SADT_CPF, MSA.CNS AS MEDICO_SADT_CNS, "
    "ES.ESPECIFICACAO AS DE_ESPEC_SADT, ES.CD_CBO AS CD_CBO_SADT, "
    "CAST(CASE CT.CD_TISS_TIPO_SAIDA WHEN '1' THEN 'RETORNO' WHEN '2' THEN 'RETORNO SADT' WHEN '3' THEN "
    "'REFERENCIA' WHEN '4' THEN 'INTERNACAO' WHEN '5' THEN 'ALTA' WHEN '6' THEN 'OBITO' END AS VARCHAR(12)) "
    "AS TIPO_SAIDA_CONTA "
    "FROM CONTAS CT "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = CT.ID_INTERNACAO "
    "LEFT JOIN FICHAATENDIMENTO FA ON FA.CD_UNIDADE = CT.CD_UNIDADE AND FA.NFICHA = CT.NFICHA "
    "LEFT JOIN SADT SA ON SA.CD_UNIDADE = CT.CD_UNIDADE AND SA.NFICHA = CT.NSADT "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = CT.NMATRICULA "
    "LEFT JOIN CARATER_INTERNA CI ON CI.CD_CARATER_INTERNA = I.CD_CARATER_INTERNA "
    "LEFT JOIN CID CID ON CID.CD_CID = CT.CD_CID1 "
    "LEFT JOIN CLINICA CL ON CL.CD_CLINICA = I.CD_CLINICA "
    "LEFT JOIN MOTIVO_COBRANCA MC ON MC.CD_MOTIVO_COB = I.CD_COBRANCA "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = CT.CD_CONVENIO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "LEFT JOIN SETOR S ON S.CD_SETOR = Q.CD_SETOR AND S.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN CADMEDICO MR ON MR.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
    "LEFT JOIN CADMEDICO MS ON MS.CD_MEDICO = I.CD_MEDICO_SOLIC "
    "LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = CT.ID_PROCED "
    "LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = CT.CD_CONVENIO AND PL.CD_PLANO = CT.CD_PLANO "
    "LEFT JOIN CADMEDICO MF ON MF.CD_MEDICO = FA.CD_MEDICO "
    "LEFT JOIN ESPECIALIDADES EF ON EF.CD_ESPEC = FA.CD_ESPEC "
    "LEFT JOIN TU_CBO CBF ON CBF.CD_CBO = EF.CD_CBO "
    "LEFT JOIN TU_TIPO_ATENDIMENTO TA ON TA.CD_TIPO_ATEND = FA.CD_TIPO_ATEND "
    "LEFT JOIN CADMEDICO MSA ON MSA.CD_MEDICO = SA.CD_MEDICO "
    "LEFT JOIN ESPECIALIDADES ES ON ES.CD_ESPEC = SA.CD_ESPEC ";

// A short row for lookups: account, presentation month and patient name. It ends without a blank,
// so the conditions appended in Textos() start with one.
const std::string kResumoContas =
    "SELECT C.CD_CONTA, C.APRESENTACAO, P.NOME FROM CONTAS C LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA";

// Files each text under the number by which it is requested. Numbers 0 and 9 share the same text,
// and 1 asks for a null key, which gives the columns without rows as long as CD_CONTA is filled.
std::map<int, std::string> Textos() {
  // Numbers 3, 4 and 15 have no WHERE clause, unlike the lookups by account, admission, sheet or
  // order. In 13 and 14 the unit is tested along with the sheet or order number, matching the
  // joins above, which also pair the two. Number 12 lists the totals of each account for one unit
  // and one presentation month.
  return {
      {0, kBaseContas},
      {9, kBaseContas},
      {1, kBaseContas + " WHERE C.CD_CONTA IS NULL"},
      {2, kBaseContas + " WHERE C.CD_CONTA = :CD_CONTA"},
      {3, kImpressaoContas},
      {4, Tiss()},
      {5, kBaseContas + " WHERE C.ID_INTERNACAO = :ID_INTERNACAO"},
      {10, kResumoContas + " WHERE C.CD_CONTA = :CD_CONTA "},
      {11, kResumoContas + " WHERE C.ID_INTERNACAO = :ID_INTERNACAO "},
      {12,
       "SELECT C.CD_CONTA, C.APRESENTACAO, C.DT_CONTA, C.NMATRICULA, P.NOME, C.CD_CONVENIO, CV.ABRV_CONVENIO, "
       "C.TOTAL_PROCEDIMENTO, C.TOTAL_DIARIA, C.TOTAL_TAXAS, C.TOTAL_MATERIAL, C.TOTAL_MEDICAMENTO, "
       "C.TOTAL_GASES, C.TOTAL_HONORARIO, C.TOTAL_ALUGUEL, C.TOTAL_GERAL FROM CONTAS C "
       "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA "
       "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = C.CD_CONVENIO "
       "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
       "WHERE (C.CD_UNIDADE = :CD_UNIDADE) AND (C.APRESENTACAO = :APRESENTACAO) "},
      {13, kResumoContas + " WHERE C.CD_UNIDADE = :CD_UNIDADE AND C.NFICHA = :NFICHA "},
      {14, kResumoContas + " WHERE C.CD_UNIDADE = :CD_UNIDADE AND C.NSADT = :NSADT "},
      {15, kCabecalhoTiss},
  };
}

// Shared by the four date fields of kCamposContas, so a change here affects all of them.
// APRESENTACAO holds only month and year and has its own shorter mask.
const char* const kDataContas = "!99/99/9999;1;_";

// The obstetric counts and the TISS lot keep the mask they have.
const std::vector<CampoPropriedade> kCamposContas = {
    {"CD_CONTA", "Cód.Conta", 0, "", true},
    {"APRESENTACAO", "Mês Referência", 7, "!99/9999;1;_"},
    {"DT_CONTA", "Dt.Conta", 0, kDataContas},
    {"ID_INTERNACAO", "Id.Internação"},
    {"CD_UNIDADE", "Cód.Unidade"},
    {"NMATRICULA", "Cód.Paciente"},
    {"CD_CARATER_INTERNA_TISS", "Cód. Caráter Internação", 1},
    {"CD_TIPO_INTER", "Cód. Tipo Internação", 1},
    {"CD_REGIME_INTER", "Cód. Regime Internação", 1},
    {"CD_TISS_TIPO_ATEND", "Cód. Tipo Atend."},
    {"CD_TISS_MOTIVO_SAIDA", "Cód. Motivo Saída", 2},
    {"CD_TISS_TIPO_SAIDA", "Cód. Tipo Saída", 1},
    {"QTD_DIARIAS_SOLIC", "Qtd. Diárias Solicitadas"},
    {"INDICACAO_CLINICA", "Indicação Clínica", 200},
    {"CD_TIPO_DOENCA", "Cód. Tipo Doença", 1},
    {"CD_TEMPO_DOENCA", "Cód. Tempo Doença", 1},
    {"TEMPO_DOENCA", "Tempo Doença"},
    {"CD_INDICA_ACIDENTE", "Cód. Acidente", 1},
    {"CD_CID1", "Cód.Cid 1", 5},
    {"CD_CID2", "Cód.Cid 2", 5},
    {"CD_CID3", "Cód.Cid 3", 5},
    {"CD_CID4", "Cód.Cid 4", 5},
    {"CD_CID_OBITO", "Cód.Cid Óbito", 5},
    {"NR_DEC_OBTIO", "Nº Decl.Óbito", 11},
    {"GESTACAO", "Em Gestação", 1},
    {"OBSTE_ABORTO", "Aborto", 1},
    {"OBSTE_TRANSTORNO", "Transtorno materno rel. gravidez", 1},
    {"OBSTE_COMPL_PUERP", "Compl. Puerpério", 1},
    {"OBSTE_RN", "Atend. ao RN na sala de parto", 1},
    {"OBSTE_COMPL_NEONATAL", "Compl. Neonatal", 1},
    {"OBSTE_BAIXO_PESO", "Baixo Peso < 2,5 Kg", 1},
    {"OBSTE_CESAREA", "Parto Cesárea", 1},
    {"OBSTE_PARTO_NORMAL", "Parto Normal", 1},
    {.campo = "CD_OBSTE_OBITO_MULHER", .rotulo = "Tipo Óbito Mulher", .deixa_mascara = true},
    {.campo = "OBSTE_QTD_OBITO_NEO_PRECOCE", .rotulo = "Qtd. Óbito Neonatal precoce", .deixa_mascara = true},
    {.campo = "OBSTE_QTD_OBITO_NEO_TARDIO", .rotulo = "Qtd. Óbito Neonatal tardio", .deixa_mascara = true},
    {.campo = "OBSTE_NR_DEC_NASC_VIVOS", .rotulo = "Nº Decl. Nasc. Vivos", .tamanho = 15, .deixa_mascara = true},
    {.campo = "OBSTE_QTD_NASC_VIVOS_TERMO", .rotulo = "Qtd. Nasc. Vivos a termo", .deixa_mascara = true},
    {.campo = "OBSTE_QTD_NASC_MORTOS", .rotulo = "Qtd. Nasc. Mortos", .deixa_mascara = true},
    {.campo = "OBSTE_QTD_NASC_VIVOS_PREMATURO", .rotulo = "Qtd. Nasc. Vivos Prematuro", .deixa_mascara = true},
    {"TOTAL_PROCEDIMENTO", "Total Procedimentos"},
    {"TOTAL_DIARIA", "Total Diárias"},
    {"TOTAL_TAXAS", "Total Taxas"},
    {"TOTAL_MATERIAL", "Total Materiais"},
    {"TOTAL_MEDICAMENTO", "Total Medicamentos"},
    {"TOTAL_GASES", "Total Gases"},
    {"TOTAL_HONORARIO", "Total Honorários"},
    {"TOTAL_ALUGUEL", "Total Alugueis"},
    {"TOTAL_GERAL", "Total Geral"},
    {"ID_PROCED", "Id.Procedimento"},
    {"NFICHA", "Nº FAA"},
    {"CD_TISS_TIPO_CONSULTA", "Tipo Consulta", 1},
    {"CD_CONVENIO", "Cód.Convênio"},
    {"CD_PLANO", "Cód.Plano", 15},
    {"CD_GUIA_SOLICITACAO", "Nº Guia Solicitação", 20},
    {"DT_AUTORIZACAO", "Data Autorização", 0, kDataContas},
    {"SENHA_AUTORIZACAO", "Senha Autorização", 20},
    {"SENHA_VALIDADE", "Validade Senha", 0, kDataContas},
    {.campo = "LOTE_ENVIO_TISS", .rotulo = "Lote Envio Tiss", .deixa_mascara = true},
    {"LOTE_ENVIO_TISS_DATA", "Data Envio TISS", 0, kDataContas},
};

}  // namespace

// The names in nao_gravados are result columns that the joins add and that CONTAS does not own.
// They have to be spelled as the SELECT texts return them, aliases included: CID1 and
// MEDICO_SOLIC, not DESCRICAO or NOME. Whoever renames an alias in a fragment must change it here
// too.
TContas::TContas()
    : TEntidade({
          .tabela = "CONTAS",
          .chaves = {"CD_CONTA"},
          .nao_gravados = {"NOMEFANTASIA",
                           "NOME",
                           "CPF",
                           "SEXO",
                           "DATANASCIMENTO",
                           "NCARTAO",
                           "CONV_CARTEIRA",
                           "DT_INTERNA",
                           "HR_INTERNA",
                           "DT_SAIDA",
                           "HR_SAIDA",
                           "CD_COBRANCA",
                           "DE_MOTIVO_COB",
                           "CID1",
                           "CID2",
                           "CID3",
                           "CID4",
                           "CID_OBITO",
                           "CONVENIO",
                           "REGISTRO_ANS",
                           "PERC_ACRES_DESC",
                           "MEDICO_SOLIC",
                           "TIPCODIGO",
                           "NUMEROCR",
                           "CD_PROCED",
                           "DE_PROCED",
                           "CD_TABELA",
                           "DE_PLANO",
                           "CD_HOSP_CONVENIO",
                           "CNPJ_CONVENIO",
                           "DE_TISS_MOTIVO_SAIDA",
                           "TIPO_CIH"},
          .campos = kCamposContas,
          .nenhum_obrigatorio = true,
          .sql = Textos(),
      }) {}

}  // namespace orv
