/*
 * Supplies the numbered queries, 0 to 31, for referrals and exam requests, assembled from shared
 * join, filter and column fragments. One list of joined columns feeds both the main SELECT and the
 * names that must not be written, which keeps the two in step. The fragments fit together through
 * fixed aliases: E is the referral, and a fragment that reads another alias has to follow the join
 * that defines it. The strings are built at startup from top to bottom, so each has to stand below
 * the pieces it uses.
 */
#include "model/u_classe_encaminhamento.h"

#include <vector>

namespace orv {

// Defined before the texts that use it.
const std::string TEncaminhamento::kCBOsEsus =
    "'225105', '225110', '225151', '225115', '225290', '225120', '225210', '225225', '225235', '225230', "
    "'225240', '225135', '225140', '225203', '225155', '225160', '225165', '225125', '225175', '225180', "
    "'225250', '225285', '225185', '225195', '225103', '225255', '225109', '225260', '225112', '225118', "
    "'225265', '225121', '225270', '225275', '225280', '225124', '225127', '225133', '225136', '223605', "
    "'223710', '223810', '223905', '251510', '251605', '223208'";

namespace {

// The columns the base text adds to E.*, in order: its columns not written, from NOME to SPN_SEMANAS.
const std::vector<ColunaJuntada> kJuntadasEncaminhamento = {
    {"P.NOME", "NOME"},
    {"P.DATANASCIMENTO", "DATANASCIMENTO"},
    {"P.PAI", "PAI"},
    {"P.MAE", "MAE"},
    {"P.RG", "RG"},
    {"P.NCARTAO", "NCARTAO"},
    {"P.SEXO", "SEXO"},
    {"P.ESTADO_CIVIL", "ESTADO_CIVIL"},
    {"P.PROFISSAO", "PROFISSAO"},
    {"COALESCE(NA.PAIS, NA.DESCRICAO)", "PAISORIGEM"},
    {"P.CD_RACA", "CD_RACA"},
    {"P.CD_CONVENIO", "CD_CONVENIO"},
    {"P.ENDERECO", "ENDERECO"},
    {"P.NUMERO", "NUMERO"},
    {"P.COMPLEMENTO", "COMPLEMENTO"},
    {"P.CD_BAIRRO", "CD_BAIRRO"},
    {"P.CEP", "CEP"},
    {"P.CPF", "CPF"},
    {"P.DTEMRG", "DTEMRG"},
    {"P.UFRG", "UFRG"},
    {"P.RELIGIAO", "RELIGIAO"},
    {"P.CELULAR", "CELULAR"},
    {"P.FONE", "FONE"},
    {"P.FONE2", "FONE2"},
    {"P.EMPRESA_FONE", "EMPRESA_FONE"},
    {"P.ESUS_APELIDO", "NOME_SOCIAL"},
    {"P.CONJUGE", "CONJUGE"},
    {"P.USOMUN", "USOMUN"},
    {"P.MICROAREA", "MICROAREA"},
    {"P.FAMILIA", "FAMILIA"},
    {"P.NCERTIDAO", "NCERTIDAO"},
    {"P.LIVRO", "LIVRO"},
    {"P.FOLHA", "FOLHA"},
    {"P.TERMO", "TERMO"},
    {"R.RACA", "RACA"},
    {"ET.DE_ETNIA", "DE_ETNIA"},
    {"B.DESCRICAO", "BAIRRO"},
    {"TI.TIPO", "ORGAORG"},
    {"MR.MUNICIPIO", "MUNICIPIO_P"},
    {"TE.DE_TIPOESC", "DE_TIPOESC"},
    {"TL.TIPO", "TIPO_LOGRADOURO"},
    {"MN.MUNICIPIO", "NATURALIDADE"},
    {"CAST(MR.MUNICIPIO || '/' || MR.UF AS VARCHAR(70))", "MUNICIPIO_RESIDENCIA"},
    {"PF.USOMUN", "PRONTUARIO_FISICO"},
    {"US.NOME", "USUARIO"},
    {"T.LAYOUT", "LAYOUT"},
    {"T.DESCRICAO", "DESCRICAO"},
    {"T.FLAG_EXIGE_HIPOTESE", "FLAG_EXIGE_HIPOTESE"},
    {"T.FLG_TIPO", "FLG_TIPO"},
    {"U.NOMEFANTASIA", "NOMEFANTASIA"},
    {"U.CGC", "CGC"},
    {"U.GESTOR", "GESTOR"},
    {"U.DIR", "DIR"},
    {"U.CNES", "CNES"},
    {"U.CD_MUNICIPIO", "CD_MUNICIPIO"},
    {"U.TEL", "FONE_UNIDADE"},
    {"U.LOGRADOURO", "ENDERECO_UNIDADE"},
    {"U.NUMERO", "NUMERO_UNIDADE"},
    {"U.BAIRRO", "BAIRRO_UNIDADE"},
    {"MU.MUNICIPIO", "MUNICIPIO"},
    {"MU.UF", "UF"},
    {"M.NOME", "MEDICO"},
    {"M.TIPCODIGO", "TIPCODIGO"},
    {"M.CNS", "CNS_MEDICO"},
    {"M.CPF", "CPF_MEDICO"},
    {"M.NUMEROCR", "CR_MEDICO"},
    {"EC.CD_ESPEC", "CD_ESPECIALIDADE_CONTRATO"},
    {"EC.ESPECIFICACAO", "DE_ESPECIALIDADE_CONTRATO"},
    {"EC.CD_CBO", "CD_CBO_CONTRATO"},
    {"CC.DE_CBO", "DE_CBO_CONTRATO"},
    {"ES.DE_ENCA_STATUS", "DE_ENCA_STATUS"},
    {"ES.COR_GRID", "COR_GRID"},
    {"ES.FLG_EXIGE_AGENDAMENTO", "FLG_EXIGE_AGENDAMENTO"},
    {"TV.DE_ENCA_TIPO_VAGA", "DE_ENCA_TIPO_VAGA"},
    {"CB.DE_CBO", "DE_CBO"},
    {"D.LUGAR", "LUGAR"},
    {"D.CNES", "CNES_ENTIDADE"},
    {"D.ENDERECO", "ENDERECO_ENTIDADE"},
    {"MD.MUNICIPIO", "MUNICIPIO_ENTIDADE"},
    {"D.BAIRRO", "BAIRRO_ENTIDADE"},
    {"D.NUMERO", "NUMERO_ENTIDADE"},
    {"EF.ESPECIFICACAO", "ESPECIFICACAO"},
    {"EF.ESPECIFICACAO", "DE_ESPECIALIDADE_FA"},
    {"CI.DESCRICAO", "DE_CID"},
    {"G.SPN_ULT_MENSTRUACAO", "SPN_ULT_MENSTRUACAO"},
    {"G.SPN_PARTO", "SPN_PARTO"},
    {"G.SPN_INTERRUPCAO", "SPN_INTERRUPCAO"},
    {"G.SPN_SITUACAO", "SPN_SITUACAO"},
    // Whole weeks.
    {"CAST(TRUNC((E.DT_GUIA_ENCA - G.SPN_ULT_MENSTRUACAO) / 7) AS INTEGER)", "SPN_SEMANAS"},
};

// The joins every text draws from; each alias is the one the lists above use.
const std::string kPacienteEncaminhamento =
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = E.NMATRICULA "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO ";
// Queries that filter with kTipoE or kTipoS need this join, since both test a column of T.
const std::string kTipoEncaminhamento = "LEFT JOIN TIPOENCA T ON T.CD_ENCAM = E.CD_ENCAM ";
// Comes before the join of MU wherever both are used, because the unit's municipality is looked up
// through U.CD_MUNICIPIO.
const std::string kUnidade = "LEFT JOIN CADUNI U ON U.CD_UNIDADE = E.CD_UNIDADE ";
const std::string kMedicoEncaminhamento = "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = E.CD_MEDICO ";
const std::string kStatus = "LEFT JOIN ENCA_STATUS ES ON ES.ID_ENCA_STATUS = E.ID_ENCA_STATUS ";
// Reads the vacancy type of the referral as a whole. Itens joins the same table under the same
// alias, TV, but from the item, so the two joins can't share a query.
const std::string kVaga = "LEFT JOIN ENCA_TIPO_VAGA TV ON TV.CD_ENCA_TIPO_VAGA = E.CD_ENCA_TIPO_VAGA ";
// Gives the occupation of the referral itself. The queries that need an item's occupation, kVagas
// and Itens, join TU_CBO on EP.CD_CBO instead, again as CB.
const std::string kCbo = "LEFT JOIN TU_CBO CB ON CB.CD_CBO = E.CD_CBO ";
// The referral's CD_DESTINO holds the CONT of the place, which is why index 31 can return it under
// the name CONT.
const std::string kDestino = "LEFT JOIN TELEFONES_UTEIS D ON D.CONT = E.CD_DESTINO ";
// A sheet is matched on unit and number together; on the number alone, a sheet of another unit
// with the same number would duplicate the referral. It has to precede kGestacao, which falls back
// on F.CD_GESTACAO.
const std::string kFichaEncaminhamento =
    "LEFT JOIN FICHAATENDIMENTO F ON F.CD_UNIDADE = E.CD_UNIDADE AND F.NFICHA = E.NFICHA ";
const std::string kCid = "LEFT JOIN CID CI ON CI.CD_CID = E.CD_CID ";
// The referral's pregnancy, or else its sheet's (after kFicha).
const std::string kGestacao = "LEFT JOIN SPN_GESTACAO G ON G.CD_GESTACAO = COALESCE(E.CD_GESTACAO, F.CD_GESTACAO) ";
// SOLICITACAO and RESUMO live in a table of their own. The base text doesn't read them, so a query
// that needs them adds this join, as 12, 16, 17 and those built by ComTextos do.
const std::string kTextos = "LEFT JOIN ENCAMINHAMENTO_BLOB EB ON EB.ID_GUIA_ENCA = E.ID_GUIA_ENCA ";

// CADMUN is joined four times: MR for the patient's residence, MN for his birthplace, MU for the
// unit and MD for the destination. Order matters, as TL reads RU, MD reads D, and both EF and G
// read F. The subselect for the contract has to yield one value: a professional with specialties
// 12 and 30 at the unit gets 12, and without FIRST 1 the query would fail on the second. The joins
// are outer ones, so a missing patient, sheet or unit leaves nulls and doesn't drop the referral.
const std::string kJuncoesEncaminhamento =
    "FROM ENCAMINHAMENTO E " + kPacienteEncaminhamento +
    "LEFT JOIN NACIONALIDADE NA ON NA.CD_NACIONALIDADE = P.CD_NACIONALIDADE "
    "LEFT JOIN RACA R ON R.CD_RACA = P.CD_RACA "
    "LEFT JOIN ETNIAS_INDIGENAS ET ON ET.CD_ETNIA = P.CD_ETNIA "
    "LEFT JOIN TIPOIDENTIDADE TI ON TI.CD_TIPOIDENT = P.CD_TIPOIDENT "
    "LEFT JOIN CADMUN MR ON MR.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN CADMUN MN ON MN.CD_MUNICIPIO = P.MUNNASCTO "
    "LEFT JOIN TIPOESCOLARIDADE TE ON TE.CD_TIPOESC = P.ESCOLARIDADE "
    "LEFT JOIN RUAS RU ON RU.CD_LOGRADOURO = P.CD_LOGRADOURO "
    "LEFT JOIN TIPOLOGR TL ON TL.CD_TIPOLOGR = RU.CD_TIPOLOGR "
    "LEFT JOIN CADSOCIAL_CADUNI PF ON PF.NMATRICULA = E.NMATRICULA AND PF.CD_UNIDADE = E.CD_UNIDADE "
    "LEFT JOIN USUARIOS US ON US.CODIGO = E.CD_USUARIO " +
    kTipoEncaminhamento + kUnidade + "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = U.CD_MUNICIPIO " +
    kMedicoEncaminhamento +
    // The professional's contract: his first specialty at the unit.
    "LEFT JOIN ESPECIALIDADES EC ON EC.CD_ESPEC = (SELECT FIRST 1 X.CD_ESPEC FROM UNIDADE_PROF_ESPEC X "
    "WHERE X.CD_UNIDADE = E.CD_UNIDADE AND X.CD_MEDICO = E.CD_MEDICO ORDER BY X.CD_ESPEC) "
    "LEFT JOIN TU_CBO CC ON CC.CD_CBO = EC.CD_CBO " +
    kStatus + kVaga + kCbo + kDestino + "LEFT JOIN CADMUN MD ON MD.CD_MUNICIPIO = D.CD_MUNICIPIO " +
    kFichaEncaminhamento + "LEFT JOIN ESPECIALIDADES EF ON EF.CD_ESPEC = F.CD_ESPEC " + kCid + kGestacao;

// Nothing separates E.* from the list, so the list has to bring its own leading comma. The string
// stops before FROM to let index 12 add columns of its own. Among the joined columns, SPN_SEMANAS
// is cut and not rounded: 45 days between SPN_ULT_MENSTRUACAO and the referral give 6, and a
// referral without a pregnancy gives null.
const std::string kColunasEncaminhamento = "SELECT E.*" + ListaJuntadas(kJuntadasEncaminhamento) + " ";
// Ends with a space, so a condition can begin directly with WHERE. Used bare, as in 0 and 9, it
// reads all referrals.
const std::string kBaseEncaminhamento = kColunasEncaminhamento + kJuncoesEncaminhamento;

// Tests the referral's own columns, so it works in queries that don't join the sheet. The space at
// the end lets a type filter follow.
const std::string kDaFichaEncaminhamento = "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.NFICHA = :NFICHA ";
// The counterpart of the sheet filter for an admission; it too carries the WHERE, so what follows
// it has to begin with AND.
const std::string kDaInternacao = "WHERE E.ID_INTERNACAO = :ID_INTERNACAO ";
// Can only follow a WHERE. Although T is an outer join, this test removes a referral whose type is
// missing, because null never equals 'E'.
const std::string kTipoE = "AND T.FLG_TIPO = 'E' ";
// Selects the exam requests as kTipoE selects the referrals, so 11 and 13 split the sheet that 6
// returns whole; a type with another flag, or none, shows up in 6 alone.
const std::string kTipoS = "AND T.FLG_TIPO = 'S' ";

// The requested procedures of E, each with its service S and its short name PC.
const std::string kItensEncaminhamento =
    "LEFT JOIN ENCA_PROCED EP ON EP.ID_GUIA_ENCA = E.ID_GUIA_ENCA "
    "LEFT JOIN CADSERVICO S ON S.CD_SERVICO = EP.CD_SERVICO "
    "LEFT JOIN ENCA_PROCED_COMUM PC ON PC.CD_SERVICO = EP.CD_SERVICO "
    "AND PC.ID_PROCED_COMUM = COALESCE(EP.ID_PROCED_COMUM, 0) ";
// Valid only after kItensEncaminhamento, which defines PC and S. An item with no ID_PROCED_COMUM
// is looked up as number 0; if that row doesn't exist either, the full service name is used. A
// referral without items has neither, and the result is null.
const std::string kNomeCurto = "CAST(COALESCE(PC.REDUZIDO, S.DE_SERVICO) AS VARCHAR(100))";

// A patient's referrals without an appointment, one row per requested procedure (3 and 4).
std::string SemAgendamento(const std::string& proced, const std::string& ordem) {
  // The items are outer-joined, so a referral with none still gives one row, with null in
  // CD_SERVICO and PROCED. Three items give three rows, but a single appointment for the guide
  // removes them all, as AGENDA is searched by guide. DATA_AGENDADA is returned but not tested, so
  // a referral dated there and absent from AGENDA is still listed. Both arguments are pasted in as
  // SQL: proced may read EP, S and PC, and ordem has to be ASC or DESC. It turns the dates and
  // guides around, while items stay ascending.
  return "SELECT E.DT_GUIA_ENCA, E.NMATRICULA, E.CD_ENCAM, E.CD_UNIDADE, E.ID_ENCA_STATUS, E.CD_MEDICO, "
         "E.CD_DESTINO, E.CD_CBO, E.DATA_AGENDADA, E.HORA_AGENDADA, E.MEDICO_AGENDADO, EP.CD_SERVICO, "
         "E.CD_ENCA_TIPO_VAGA, U.NOMEFANTASIA, M.NOME AS MEDICO, D.LUGAR, T.DESCRICAO, ES.DE_ENCA_STATUS, "
         "ES.COR_GRID, TV.DE_ENCA_TIPO_VAGA, CB.DE_CBO, " +
         proced + " AS PROCED FROM ENCAMINHAMENTO E " + kItensEncaminhamento + kUnidade + kMedicoEncaminhamento +
         kDestino + kTipoEncaminhamento + kStatus + kVaga + kCbo +
         "WHERE E.NMATRICULA = :NMATRICULA "
         "AND NOT EXISTS (SELECT 1 FROM AGENDA A WHERE A.ID_GUIA_ENCA = E.ID_GUIA_ENCA) "
         "ORDER BY E.DT_GUIA_ENCA " +
         ordem + ", E.ID_GUIA_ENCA " + ordem + ", EP.CD_ITEM";
}

// Per requested service sent to a place: what was requested and scheduled in two periods (5).
const std::string kVagas =
    "SELECT EP.CD_SERVICO, S.VALOR, S.DE_SERVICO AS PROCED, CB.DE_CBO, "
    "SUM(CASE WHEN E.DT_GUIA_ENCA BETWEEN :DATA1 AND :DATA2 AND E.DATA_AGENDADA IS NULL THEN 1 ELSE 0 END) "
    "AS QTD_LANCADA, "
    "SUM(CASE WHEN E.DATA_AGENDADA BETWEEN :DATA3 AND :DATA4 THEN 1 ELSE 0 END) AS QTD_AGENDADA, "
    "(SELECT SUM(V.QTD_VAGAS) FROM ENCA_PROCED_VAGAS V WHERE V.CD_SERVICO = EP.CD_SERVICO "
    "AND V.CD_DESTINO = E.CD_DESTINO) AS VAGAS, 0 AS LANCADO, 0 AS AGENDADO "
    "FROM ENCAMINHAMENTO E JOIN ENCA_PROCED EP ON EP.ID_GUIA_ENCA = E.ID_GUIA_ENCA "
    "LEFT JOIN CADSERVICO S ON S.CD_SERVICO = EP.CD_SERVICO "
    "LEFT JOIN TU_CBO CB ON CB.CD_CBO = EP.CD_CBO "
    "WHERE E.CD_DESTINO = :LUGAR AND EP.CD_SERVICO IS NOT NULL "
    "AND (E.DT_GUIA_ENCA BETWEEN :DATA1 AND :DATA2 OR E.DATA_AGENDADA BETWEEN :DATA3 AND :DATA4) "
    "GROUP BY EP.CD_SERVICO, S.VALOR, S.DE_SERVICO, CB.DE_CBO, E.CD_DESTINO ORDER BY 1";

// The items of one referral with their appointment's date and place (8 and 31).
std::string Itens(const std::string& colunas) {
  // Rows start from the items, so a guide without any returns nothing. The appointment is the
  // guide's lowest CD_AGENDA, not one per item: with appointments 7 and 9, all items show the date
  // and unit of 7. Once an appointment exists, the place is its unit's name and no longer the
  // destination, even if that name is null. The argument stands before CB.DE_CBO, so it is either
  // empty or ends with a comma.
  return "SELECT EP.*, " + colunas +
         "CB.DE_CBO, S.DE_SERVICO AS PROCEDIMENTO, TV.DE_ENCA_TIPO_VAGA, A.DATAAGEND, "
         "CAST(CASE WHEN A.CD_AGENDA IS NULL THEN D.LUGAR ELSE UA.NOMEFANTASIA END AS VARCHAR(80)) AS LUGAR "
         "FROM ENCA_PROCED EP JOIN ENCAMINHAMENTO E ON E.ID_GUIA_ENCA = EP.ID_GUIA_ENCA "
         "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = E.NMATRICULA "
         "LEFT JOIN TU_CBO CB ON CB.CD_CBO = EP.CD_CBO "
         "LEFT JOIN CADSERVICO S ON S.CD_SERVICO = EP.CD_SERVICO "
         "LEFT JOIN ENCA_TIPO_VAGA TV ON TV.CD_ENCA_TIPO_VAGA = EP.CD_ENCA_TIPO_VAGA "
         "LEFT JOIN AGENDA A ON A.CD_AGENDA = (SELECT FIRST 1 X.CD_AGENDA FROM AGENDA X "
         "WHERE X.ID_GUIA_ENCA = EP.ID_GUIA_ENCA ORDER BY X.CD_AGENDA) "
         "LEFT JOIN CADUNI UA ON UA.CD_UNIDADE = A.CD_UNIDADE " +
         kDestino + "WHERE EP.ID_GUIA_ENCA = :ID_GUIA_ENCA ORDER BY EP.CD_ITEM";
}

// The grid list of referrals (10 and 26).
std::string ListaGrade(const std::string& extras, const std::string& juncoes) {
  // Appointment, transport, billing and attachments are read by subselects, not joins, so a guide
  // stays on one row however many of them it has; with appointments 7 and 9, CD_AGENDA is 7.
  // DT_FATURA is the latest SADT date and is null exactly when no dated row exists. TIPO is 'GUIA'
  // for anything but 'S', a missing type included. The first argument needs a leading comma. The
  // second goes last, which lets 26 pass a whole WHERE through it, while 10 passes nothing and
  // lists all referrals.
  return "SELECT E.*, P.NOME, P.DATANASCIMENTO, P.NCARTAO, P.CELULAR, P.FONE, P.FONE2, U.NOMEFANTASIA, "
         "MU.MUNICIPIO, M.NOME AS MEDICO, T.DESCRICAO, T.FLG_TIPO, T.LAYOUT, D.LUGAR, CB.DE_CBO, "
         "ES.DE_ENCA_STATUS, ES.COR_GRID, ES.FLG_BLOQUEAR, TV.DE_ENCA_TIPO_VAGA, "
         "(SELECT FIRST 1 A.CD_AGENDA FROM AGENDA A WHERE A.ID_GUIA_ENCA = E.ID_GUIA_ENCA ORDER BY A.CD_AGENDA) "
         "AS CD_AGENDA, "
         "(SELECT FIRST 1 TR.CD_AGENDATRANSP FROM AGENDATRANSP TR WHERE TR.ID_GUIA_ENCA = E.ID_GUIA_ENCA "
         "ORDER BY TR.CD_AGENDATRANSP) AS CD_AGENDATRANSP, "
         "(SELECT MAX(SD.DATA) FROM SADT SD WHERE SD.ID_GUIA_ENCA = E.ID_GUIA_ENCA) AS DT_FATURA, "
         "CAST(NULL AS INTEGER) AS IMAGEM, "
         "(SELECT COUNT(*) FROM DOCUMENTO_ANEXO DA WHERE DA.ID_GUIA_ENCA = E.ID_GUIA_ENCA) AS QTDE_ANEXOS, "
         "CAST(CASE WHEN EXISTS (SELECT 1 FROM SADT SD WHERE SD.ID_GUIA_ENCA = E.ID_GUIA_ENCA) THEN 'S' ELSE 'N' "
         "END AS VARCHAR(1)) AS FLG_FATURADO, "
         "CAST(CASE WHEN T.FLG_TIPO = 'S' THEN 'SADT' ELSE 'GUIA' END AS VARCHAR(4)) AS TIPO, "
         "CAST(CASE WHEN G.CD_GESTACAO IS NULL THEN 'N' ELSE 'S' END AS VARCHAR(1)) AS GESTANTE" +
         extras + " FROM ENCAMINHAMENTO E " + kPacienteEncaminhamento + kUnidade +
         "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = U.CD_MUNICIPIO " + kMedicoEncaminhamento + kTipoEncaminhamento +
         kDestino + kCbo + kStatus + kVaga + kFichaEncaminhamento + kGestacao + juncoes;
}

// A sheet's referrals of one type with their text row, type, vacancy, CID, place and occupation (19, 20, 25).
std::string ComTextos(const std::string& extras, const std::string& juncoes, const std::string& condicao) {
  // The arguments land in three places: columns after DE_CBO with a leading comma, joins just
  // before the WHERE, and a condition after the sheet filter, beginning with AND. With no item
  // join, as in 19, items don't multiply the rows; with it, as in 20, a request for two procedures
  // comes back twice with the same texts.
  return "SELECT E.*, EB.SOLICITACAO, EB.RESUMO, T.LAYOUT, T.DESCRICAO, T.FLG_CONDUTA_ESUS, TV.DE_ENCA_TIPO_VAGA, "
         "CI.DESCRICAO AS DE_CID, D.LUGAR, CB.DE_CBO" +
         extras + " FROM ENCAMINHAMENTO E " + kTextos + kTipoEncaminhamento + kVaga + kCid + kDestino + kCbo + juncoes +
         kDaFichaEncaminhamento + condicao;
}
// Reads EP, S and PC, so it has to be passed together with kItensEncaminhamento. In 20 a request
// without items keeps a row with nulls here; in 25 it drops out, because the length of a null code
// isn't greater than 8.
const std::string kProcedimentoItem = ", EP.CD_SERVICO, S.CD_PROCED, " + kNomeCurto + " AS PROCEDIMENTO";

// Per procedure code of a referral's services, with the referral's professional (18 and 23).
std::string PorProcedimento(const std::string& qtd) {
  // Services that share a procedure code, specialty and BPA columns merge into one row, and those
  // without a code are left out. The argument has to be an aggregate, since the other columns are
  // all grouped. If two merged items have a QTD_PROCED_BPA of 3 and null, index 18 gives 3 + 1 =
  // 4, while 23 counts the items and gives 2.
  return "SELECT S.CD_PROCED, S.CD_ESPEC, S.BPA_SERVICO, S.BPA_CLASS, E.CD_MEDICO, " + qtd +
         " AS QTD FROM ENCA_PROCED EP JOIN ENCAMINHAMENTO E ON E.ID_GUIA_ENCA = EP.ID_GUIA_ENCA "
         "JOIN CADSERVICO S ON S.CD_SERVICO = EP.CD_SERVICO "
         "WHERE EP.ID_GUIA_ENCA = :ID_GUIA_ENCA AND S.CD_PROCED IS NOT NULL "
         "GROUP BY S.CD_PROCED, S.CD_ESPEC, S.BPA_SERVICO, S.BPA_CLASS, E.CD_MEDICO";
}

// An aggregate without GROUP BY returns one row even when nothing matches, so a patient with no
// referral gives a null date and not an empty result. Callers have to test the value.
const std::string kUltimaEncaminhamento = "SELECT MAX(E.DT_GUIA_ENCA) AS DT_GUIA_ENCA FROM ENCAMINHAMENTO E ";

// Reads one guide with far fewer joins than index 2. CD_CONVENIO differs in source: here it comes
// from the attendance sheet, in the base text from the patient's record, so a guide without a
// sheet has null here.
const std::string kUmaGuia =
    "SELECT E.*, P.NOME, P.DATANASCIMENTO, P.NCARTAO, P.SEXO, P.MAE, P.CPF, T.LAYOUT, T.DESCRICAO, "
    "U.NOMEFANTASIA, U.CNES, M.NOME AS MEDICO, M.TIPCODIGO, M.CNS AS CNS_MEDICO, M.CPF AS CPF_MEDICO, "
    "M.NUMEROCR AS CR_MEDICO, ES.DE_ENCA_STATUS, TV.DE_ENCA_TIPO_VAGA, CB.DE_CBO, D.LUGAR, F.CD_CONVENIO, "
    "CI.DESCRICAO AS DE_CID FROM ENCAMINHAMENTO E " +
    kPacienteEncaminhamento + kTipoEncaminhamento + kUnidade + kMedicoEncaminhamento + kStatus + kVaga + kCbo +
    kDestino + kFichaEncaminhamento + kCid + "WHERE E.ID_GUIA_ENCA = :ID_GUIA_ENCA";

// A missing FLG_TIPO_ESUS is read as 'XX', so null and a stored 'XX' are treated alike. A referral
// of such a type is still returned if its occupation is listed, for example '225105', and then
// carries 'XX'; with an unlisted occupation it is left out. The parentheses around the OR are
// needed: AND binds tighter, and without them a listed occupation would bring in referrals of
// other sheets. The list brings its own quotes and commas and fits straight into IN.
const std::string kEsus =
    "SELECT E.*, CAST(COALESCE(T.FLG_TIPO_ESUS, 'XX') AS VARCHAR(2)) AS FLG_TIPO_ESUS, "
    "CAST(COALESCE(TV.FLG_RISCO_ESUS, 'X') AS VARCHAR(1)) AS FLG_RISCO_ESUS FROM ENCAMINHAMENTO E " +
    kTipoEncaminhamento + kVaga + kDaFichaEncaminhamento + kTipoE +
    "AND (COALESCE(T.FLG_TIPO_ESUS, 'XX') <> 'XX' OR E.CD_CBO IN (" + TEncaminhamento::kCBOsEsus + "))";

}  // namespace

// NomesJuntadas takes the names not written from the list the SELECT uses, so a new joined column
// is entered once. Index 12 can't extend the base text, as its extra columns go before FROM; its
// literals are 12 wide for "NATURALIZADO", and a code other than 1, 2 or 3 gives null. Index 5
// counts items, not guides: two items of one service on an unscheduled guide add 2 to QTD_LANCADA,
// and once DATA_AGENDADA is set they count in QTD_AGENDADA if it falls in the second period.
TEncaminhamento::TEncaminhamento()
    : TEntidade({
          .tabela = "ENCAMINHAMENTO",
          .chaves = {"ID_GUIA_ENCA"},
          .nao_gravados = NomesJuntadas(kJuntadasEncaminhamento),
          .campos =
              {
                  {"ID_GUIA_ENCA", "ID_GUIA_ENCA", 0, "", true},
                  {"DT_GUIA_ENCA", "DT_GUIA_ENCA", 0, "!99/99/9999;1;_"},
                  {"HORA_AGENDADA", "HORA_AGENDADA", 0, "!99:99;1;_"},
                  {"CD_MEDICO", "CD_MEDICO", 7},
                  {"MEDICO_AGENDADO", "MEDICO_AGENDADO", 40},
                  {"PONTO_REFERENCIA", "PONTO_REFERENCIA", 60},
                  {"ACOMPANHANTE", "ACOMPANHANTE", 60},
                  {"HIPOTESE", "HIPOTESE", 200},
              },
          .sql =
              {
                  {0, kBaseEncaminhamento},
                  {1, kBaseEncaminhamento + "WHERE E.ID_GUIA_ENCA IS NULL"},
                  {2, kBaseEncaminhamento + "WHERE E.ID_GUIA_ENCA = :ID_GUIA_ENCA"},
                  {3, SemAgendamento(kNomeCurto, "DESC")},
                  {4, SemAgendamento("S.DE_SERVICO", "ASC")},
                  {5, kVagas},
                  {6, kBaseEncaminhamento + kDaFichaEncaminhamento},
                  {7,
                   "SELECT E.ID_GUIA_ENCA, T.DESCRICAO, ES.DE_ENCA_STATUS, TV.DE_ENCA_TIPO_VAGA "
                   "FROM ENCAMINHAMENTO E " +
                       kTipoEncaminhamento + kStatus + kVaga + kDaFichaEncaminhamento},
                  {8, Itens("")},
                  {9, kBaseEncaminhamento},
                  {10, ListaGrade("", "")},
                  {11, kBaseEncaminhamento + kDaFichaEncaminhamento + kTipoE},
                  {12, kColunasEncaminhamento + ", EB.SOLICITACAO, EB.RESUMO, CASE P.CD_NACIONALIDADE WHEN 1 THEN " +
                           LiteralVarchar("BRASILEIRO", 12) + " WHEN 2 THEN " + LiteralVarchar("NATURALIZADO", 12) +
                           " WHEN 3 THEN " + LiteralVarchar("ESTRANGEIRO", 12) + " END AS NACIONALIDADE " +
                           kJuncoesEncaminhamento + kTextos + "WHERE E.ID_GUIA_ENCA = :ID_GUIA_ENCA"},
                  {13, kBaseEncaminhamento + kDaFichaEncaminhamento + kTipoS},
                  {14, kUltimaEncaminhamento + "WHERE E.NMATRICULA = :NMATRICULA"},
                  {15, kUltimaEncaminhamento + "WHERE E.NMATRICULA = :NMATRICULA AND E.CD_ENCAM = :CD_ENCAM"},
                  {16, "SELECT E.ID_GUIA_ENCA, T.DESCRICAO, D.LUGAR, EB.SOLICITACAO FROM ENCAMINHAMENTO E " +
                           kTipoEncaminhamento + kDestino + kTextos + kDaFichaEncaminhamento + kTipoE},
                  {17, "SELECT E.ID_GUIA_ENCA, T.DESCRICAO, EB.RESUMO, D.LUGAR, " + kNomeCurto +
                           " AS PROCEDIMENTO FROM ENCAMINHAMENTO E " + kTipoEncaminhamento + kDestino + kTextos +
                           kItensEncaminhamento + kDaFichaEncaminhamento + kTipoS},
                  {18, PorProcedimento("SUM(COALESCE(S.QTD_PROCED_BPA, 1))")},
                  {19, ComTextos("", "", kTipoE)},
                  {20, ComTextos(kProcedimentoItem, kItensEncaminhamento, kTipoS)},
                  {21, kUltimaEncaminhamento + kTipoEncaminhamento + "WHERE E.NMATRICULA = :NMATRICULA " + kTipoE},
                  {22,
                   "SELECT EP.CD_SERVICO, EP.CD_CBO, COUNT(*) AS QTD FROM ENCA_PROCED EP "
                   "WHERE EP.ID_GUIA_ENCA = :ID_GUIA_ENCA AND EP.CD_SERVICO IS NOT NULL "
                   "GROUP BY EP.CD_SERVICO, EP.CD_CBO"},
                  {23, PorProcedimento("COUNT(*)")},
                  {24,
                   "SELECT E.*, EP.* FROM ENCAMINHAMENTO E "
                   "LEFT JOIN ENCA_PROCED EP ON EP.ID_GUIA_ENCA = E.ID_GUIA_ENCA "
                   "WHERE E.ID_GUIA_ENCA = :ID_GUIA_ENCA"},
                  {25,
                   ComTextos(kProcedimentoItem, kItensEncaminhamento, kTipoS + "AND CHAR_LENGTH(S.CD_PROCED) > 8 ")},
                  {26, ListaGrade(", P.ENDERECO, P.NUMERO, P.COMPLEMENTO, B.DESCRICAO AS BAIRRO, P.CEP, "
                                  "T.FLAG_EXIGE_HIPOTESE",
                                  kDaInternacao + kTipoS)},
                  {27, kBaseEncaminhamento + kDaInternacao + kTipoS},
                  {28, kUmaGuia},
                  {29, kBaseEncaminhamento + kDaInternacao + kTipoE},
                  {30, kEsus},
                  {31, Itens("E.NMATRICULA, P.NOME, E.CD_MEDICO, E.CD_DESTINO AS CONT, E.DT_GUIA_ENCA, ")},
              },
      }) {}

}  // namespace orv
