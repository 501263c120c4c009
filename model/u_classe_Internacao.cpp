/*
 * Builds the SQL texts and field list of the admission entity and hands them to TEntidade through
 * one constructor. Shared fragments (column lists, joins, filters) are namespace-level strings
 * that later strings concatenate, so each must stand below those it uses. One table of joined
 * columns feeds both the full select and the list of columns not written, which keeps the two in
 * step. The numbered texts in Textos are finished statements or openings to which more conditions
 * can be appended; blanks at the ends of the fragments keep the joined SQL valid.
 */
#include "model/u_classe_Internacao.h"

namespace orv {
namespace {

// One column of the full admission select that INTERNACAO itself does not hold.
struct JuntadaInternacao {
  // Starts with an alias that kJoinsInternacao must define. Colunas compares the text after its
  // first dot with `nome` to decide whether an AS is needed.
  const char* expressao;
  const char* nome;  // the column's name in the result
};

// The columns the full admission select adds to I.*, in order; also its columns not written.
const JuntadaInternacao kJuntadasInternacao[] = {
    {"MA.NOME", "MEDICO_AUDITOR"},
    {"MA.TIPCODIGO", "MEDICO_AUDITOR_TIPCODIGO"},
    {"MA.CPF", "MEDICO_AUDITOR_CPF"},
    {"MA.NUMEROCR", "MEDICO_AUDITOR_NUMEROCR"},
    {"MA.CNS", "MEDICO_AUDITOR_CNS"},
    {"PA.NOME", "NOME"},
    {"PA.SEXO", "SEXO"},
    {"PA.DATANASCIMENTO", "DATANASCIMENTO"},
    {"PA.DATANASCIMENTO", "DATANASCTO"},
    {"PA.CD_RACA", "CD_RACA"},
    {"PA.ENDERECO", "ENDERECO"},
    {"PA.NUMERO", "NUMERO"},
    {"PA.CD_BAIRRO", "CD_BAIRRO"},
    {"PA.CD_MUNICIPIO", "CD_MUNICIPIO"},
    {"PA.CEP", "CEP"},
    {"PA.RELIGIAO", "RELIGIAO"},
    {"PA.ESTADO_CIVIL", "ESTADO_CIVIL"},
    {"PA.PROFISSAO", "PROFISSAO"},
    {"PA.EMPRESA", "EMPRESA"},
    {"PA.EMPRESA_FONE", "EMPRESA_FONE"},
    {"PA.RG", "RG"},
    {"PA.CD_TIPOIDENT", "CD_TIPOIDENT"},
    {"PA.UFRG", "UFRG"},
    {"PA.MUNNASCTO", "MUNNASCTO"},
    {"PA.CPF", "CPF"},
    {"PA.PIS", "PIS"},
    {"PA.TIPOCERTIDAO", "TIPOCERTIDAO"},
    {"PA.NCERTIDAO", "NCERTIDAO"},
    {"PA.NCARTAO", "NCARTAO"},
    {"PA.PAI", "PAI"},
    {"PA.MAE", "MAE"},
    {"PA.CONJUGE", "CONJUGE"},
    {"PA.FONE", "FONE"},
    {"PA.FONE2", "FONE2"},
    {"PA.NOMECARTORIO", "NOMECARTORIO"},
    {"PA.LIVRO", "LIVRO_PAC"},
    {"PA.CELULAR", "CELULAR"},
    {"PA.FOLHA", "FOLHA_PAC"},
    {"PA.TERMO", "TERMO_PAC"},
    {"PA.DTEMCERTIDAO", "DTEMCERTIDAO"},
    {"PA.ESCOLARIDADE", "ESCOLARIDADE"},
    {"PA.SCONJUGAL", "SCONJUGAL"},
    {"PA.DATAMATRICULA", "DATAMATRICULA"},
    {"PA.CONV_CARTEIRA", "CONV_CARTEIRA"},
    {"PA.CONV_CARTEIRA_VALIDADE", "CONV_CARTEIRA_VALIDADE"},
    {"PA.CONV_CARTEIRA_ADM", "CONV_CARTEIRA_ADM"},
    {"PA.DTEMRG", "DTEMRG"},
    {"PA.ALERTA", "ALERTA"},
    {"CC.USOMUN", "PRONTUARIO_FISICO"},
    {"R.RACA", "RACA"},
    {"B.DESCRICAO", "BAIRRO"},
    {"M.MUNICIPIO", "MUNICIPIO"},
    {"M.UF", "UF"},
    {"TI.TIPO", "ORGAORG"},
    {"N.DESCRICAO", "NACIONALIDADE"},
    {"MN.MUNICIPIO", "NATURALIDADE"},
    {"MN.UF", "NATURALIDADE_UF"},
    {"TE.DE_TIPOESC", "DE_TIPOESC"},
    {"C.DE_CARATER_INTERNA", "DE_CARATER_INTERNA"},
    {"C.CD_CARATER_INTERNA_TISS", "CD_CARATER_INTERNA_TISS"},
    {"CBOR.DE_CBOR", "DE_CBOR"},
    {"CNAER.DE_CNAER", "DE_CNAER"},
    {"CIDP.DESCRICAO", "CID_PRINC"},
    {"CIDS.DESCRICAO", "CID_SECUND"},
    {"CIDA.DESCRICAO", "CID_ASSOC"},
    {"CIDM.DESCRICAO", "CID_MORTE"},
    {"CIDI.DESCRICAO", "CID_INDICACAO"},
    {"CL.DE_CLINICA", "DE_CLINICA"},
    {"CL.CD_TIPO_INTER", "CD_TIPO_INTER"},
    {"CLE.DE_CLINICA_ESPEC", "DE_CLINICA_ESPEC"},
    {"MC.DE_MOTIVO_COB", "DE_MOTIVO_COB"},
    {"CV.NOME", "CONVENIO"},
    {"COALESCE(CV.TIPO_CIH, '0')", "TIPO_CIH"},
    {"CV.CD_TAB_PROF", "CD_TAB_PROF"},
    {"CV.CD_TAB_HOSP", "CD_TAB_HOSP"},
    {"CV.CD_TAB_SADT", "CD_TAB_SADT"},
    {"COALESCE(CV.FLG_EXIGE_GUIA_CONTA,'S')", "FLG_EXIGE_GUIA_CONTA"},
    {"PL.DE_PLANO", "DE_PLANO"},
    {"L.CD_QUARTO", "CD_QUARTO"},
    {"L.DE_LEITO", "DE_LEITO"},
    {"Q.DE_QUARTO", "DE_QUARTO"},
    {"Q.CD_SETOR", "CD_SETOR"},
    {"S.DE_SETOR", "DE_SETOR"},
    {"MR.NOME", "MEDICO_RESPONSAVEL"},
    {"MR.TIPCODIGO", "MEDICO_RESPONSAVEL_TIPCODIGO"},
    {"MR.CPF", "MEDICO_RESPONSAVEL_CPF"},
    {"MR.NUMEROCR", "MEDICO_RESPONSAVEL_NUMEROCR"},
    {"MR.CNS", "MEDICO_RESPONSAVEL_CNS"},
    {"MS.NOME", "MEDICO_SOLIC"},
    {"MS.TIPCODIGO", "MEDICO_SOLIC_TIPCODIGO"},
    {"MS.CPF", "MEDICO_SOLIC_CPF"},
    {"MS.NUMEROCR", "MEDICO_SOLIC_NUMEROCR"},
    {"MS.CNS", "MEDICO_SOLIC_CNS"},
    {"ML.NOME", "MEDICO_ALTA"},
    {"ML.TIPCODIGO", "MEDICO_ALTA_TIPCODIGO"},
    {"ML.CPF", "MEDICO_ALTA_CPF"},
    {"ML.NUMEROCR", "MEDICO_ALTA_NUMEROCR"},
    {"ML.CNS", "MEDICO_ALTA_CNS"},
    {"PH.CD_PROCED", "CD_PROCED"},
    {"PH.DE_PROCED", "DE_PROCED"},
    {"PH.CD_TABELA", "CD_TABELA"},
    {"PHR.CD_PROCED", "CD_PROCED_REA"},
    {"PHR.DE_PROCED", "DE_PROCED_REA"},
    {"PHR.CD_TABELA", "CD_TABELA_REA"},
    {"MO.DE_MODALIDADE", "DE_MODALIDADE"},
    {"IST.DE_INT_STATUS", "DE_INT_STATUS"},
    {"U.NOME", "USUARIO"},
    {"U.NOMECOMPLETO", "USUARIO_NOME"},
};

// All joins are LEFT, so an admission stays in the result when a lookup row is missing and those
// columns come back null. Order matters where an ON clause uses an earlier alias: MA needs UN, Q
// needs L, S needs Q, and the patient lookups need PA. The auditor is the admission's own, or the
// unit's when that is null. The trailing blank lets callers append a further join or a WHERE
// directly.
const std::string kJoinsInternacao =
    "FROM INTERNACAO I "
    "LEFT JOIN CADUNI UN ON UN.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN CADMEDICO MA ON MA.CD_MEDICO = COALESCE(I.CD_AUDITOR, UN.CD_AUDITOR) "
    "LEFT JOIN CADSOCIAL PA ON PA.NMATRICULA = I.NMATRICULA "
    "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = I.NMATRICULA AND CC.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN RACA R ON R.CD_RACA = PA.CD_RACA "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = PA.CD_BAIRRO "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = PA.CD_MUNICIPIO "
    "LEFT JOIN TIPOIDENTIDADE TI ON TI.CD_TIPOIDENT = PA.CD_TIPOIDENT "
    "LEFT JOIN NACIONALIDADE N ON N.CD_NACIONALIDADE = PA.CD_NACIONALIDADE "
    "LEFT JOIN CADMUN MN ON MN.CD_MUNICIPIO = PA.MUNNASCTO "
    "LEFT JOIN TIPOESCOLARIDADE TE ON TE.CD_TIPOESC = PA.ESCOLARIDADE "
    "LEFT JOIN CARATER_INTERNA C ON C.CD_CARATER_INTERNA = I.CD_CARATER_INTERNA "
    "LEFT JOIN CBOR CBOR ON CBOR.CD_CBOR = I.CBOR "
    "LEFT JOIN CNAER CNAER ON CNAER.CD_CNAER = I.CNAER "
    "LEFT JOIN CID CIDP ON CIDP.CD_CID = I.CD_CID_PRINC "
    "LEFT JOIN CID CIDS ON CIDS.CD_CID = I.CD_CID_SEC "
    "LEFT JOIN CID CIDA ON CIDA.CD_CID = I.CD_CID_ASSOC "
    "LEFT JOIN CID CIDM ON CIDM.CD_CID = I.CD_CID_MORTE "
    "LEFT JOIN CID CIDI ON CIDI.CD_CID = I.CD_CID_INDICACAO "
    "LEFT JOIN CLINICA CL ON CL.CD_CLINICA = I.CD_CLINICA "
    "LEFT JOIN CLINICA_ESPECIALIDADE CLE ON CLE.CD_CLINICA = I.CD_CLINICA AND "
    "CLE.CD_CLINICA_ESPEC = I.CD_CLINICA_ESPEC "
    "LEFT JOIN MOTIVO_COBRANCA MC ON MC.CD_MOTIVO_COB = I.CD_COBRANCA "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = I.CD_CONVENIO "
    "LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = I.CD_CONVENIO AND PL.CD_PLANO = I.CD_PLANO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "LEFT JOIN SETOR S ON S.CD_SETOR = Q.CD_SETOR AND S.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN CADMEDICO MR ON MR.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
    "LEFT JOIN CADMEDICO MS ON MS.CD_MEDICO = I.CD_MEDICO_SOLIC "
    "LEFT JOIN CADMEDICO ML ON ML.CD_MEDICO = I.CD_MEDICO_ALTA "
    "LEFT JOIN PROCEDIMENTO PH ON PH.ID_PROCED = I.ID_PROCED "
    "LEFT JOIN PROCEDIMENTO PHR ON PHR.ID_PROCED = I.ID_PROCED_REA "
    "LEFT JOIN MODALIDADE_INTERNA MO ON MO.CD_MODALIDADE = I.CD_MODALIDADE "
    "LEFT JOIN INTER_STATUS IST ON IST.CD_UNIDADE = I.CD_UNIDADE AND IST.CD_INT_STATUS = I.CD_INT_STATUS "
    "LEFT JOIN USUARIOS U ON U.CODIGO = I.CD_USUARIO ";

// The variants of the full admission select.
struct VarianteInternacao {
  bool tipo_cih_puro = false;  // plain CV.TIPO_CIH instead of the defaulted one
  // Leaves out PA.ALERTA; set by the printing select and by the extended select without social
  // name.
  bool sem_alerta = false;
};

namespace classe_internacao {
// Writes the select list from kJuntadasInternacao, skipping or replacing the entries the variant
// names. The result has neither a FROM nor a trailing blank, so callers can go on with ", column"
// and must supply the blank before the joins.
std::string Colunas(VarianteInternacao v) {
  std::string s = "SELECT I.*";
  for (const JuntadaInternacao& j : kJuntadasInternacao) {
    // Copied to a string so that the comparisons below test the text and not the pointers.
    const std::string nome = j.nome;
    if (v.sem_alerta && nome == "ALERTA") continue;
    // Without an insurer the plain column is null, where the table's expression would give '0'.
    if (v.tipo_cih_puro && nome == "TIPO_CIH") {
      s += ", CV.TIPO_CIH";
      continue;
    }
    const std::string expressao = j.expressao;
    s += ", " + expressao;
    // PA.NOME as NOME needs no alias, since the text after the dot is already the name; MA.NOME as
    // MEDICO_AUDITOR gets one. For COALESCE(CV.TIPO_CIH, '0') the remainder is "TIPO_CIH, '0')",
    // which differs from TIPO_CIH, so the alias is added there too. An expression without a dot is
    // compared whole, because npos + 1 wraps to 0.
    if (expressao.substr(expressao.find('.') + 1) != nome) s += " AS " + nome;
  }
  return s;
}
}  // namespace classe_internacao

// Filled during static initialisation, after the two constants it reads because they stand above
// it. An entity constructed by another file's static initialiser could run before this and read
// empty texts.
const std::string kCompleta = classe_internacao::Colunas({}) + " " + kJoinsInternacao;

// The extended admission select: the customised columns, the social name and the computed ones.
std::string Estendida(bool com_nome_social) {
  // Without the social name, ALERTA is dropped as well. The age is whole years at admission: 10000
  // days / 365.25 = 27.38, truncated to 27. DIAS_INTERNADO stays null until discharge; in on the
  // 10th and out on the 13th gives 3, and leaving the same day gives 0. A VINCPREV outside '1' to
  // '6' yields null, and VARCHAR(12) just fits the longest words, DESEMPREGADO and NAO SEGURADO.
  // The IC join follows kJoinsInternacao directly, relying on its trailing blank.
  return classe_internacao::Colunas({true, !com_nome_social}) + ", IC.*" +
         (com_nome_social ? ", PA.ESUS_APELIDO AS NOME_SOCIAL" : "") +
         ", TRUNC(((I.DT_INTERNA - CAST(PA.DATANASCIMENTO AS DATE))/365.25),0) AS IDADE_ENTRADA"
         ", CASE WHEN I.DT_SAIDA IS NULL THEN CAST(NULL AS INTEGER) ELSE I.DT_SAIDA - I.DT_INTERNA END "
         "AS DIAS_INTERNADO"
         // A CASE of literals is typed CHAR of the longest branch: cast to keep the words exact.
         ", CAST(CASE I.VINCPREV WHEN '1' THEN 'AUTONOMO' WHEN '2' THEN 'DESEMPREGADO' WHEN '3' THEN 'APOSENTADO' "
         "WHEN '4' THEN 'NAO SEGURADO' WHEN '5' THEN 'EMPREGADO' WHEN '6' THEN 'EMPREGADOR' END AS VARCHAR(12)) "
         "AS DE_VINCPREV " +
         kJoinsInternacao + "LEFT JOIN INTERNACAO_CUSTOMIZADO IC ON IC.ID_INTERNACAO = I.ID_INTERNACAO ";
}

// CADMUN is joined a third time here: M is the patient's city, MN the place of birth and MU the
// unit's city. MU depends on UN, so it has to come after the shared joins.
const std::string kImpressaoInternacao =
    classe_internacao::Colunas({true, true}) +
    ", M.MUNICIPIO AS MUNICIPIO_PAC, UN.NOMEFANTASIA, UN.CGC, UN.GESTOR, UN.DIR, UN.CD_MUNICIPIO, "
    "MU.MUNICIPIO AS MUNICIPIO_UNIDADE " +
    kJoinsInternacao + "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = UN.CD_MUNICIPIO " +
    " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.ID_INTERNACAO = :ID_INTERNACAO) ";

// An open admission is counted up to today, so its value grows daily: admitted on the 10th and
// read on the 15th, it gives 5. DIAS_INTERNADO in the extended select is null in that case.
const std::string kDias = "CAST(COALESCE(I.DT_SAIDA, CURRENT_DATE)-I.DT_INTERNA AS INTEGER) AS DIAS";

// Kept apart from its joins so that the lookup can insert one more column before the FROM. The
// patient's alias is P here and PA in kJoinsInternacao, so the two sets cannot be mixed. MUNICIPIO
// is city and state in one value, such as 'NATAL - RN', and null when either part is null.
const std::string kListaColunas =
    "SELECT I.ID_INTERNACAO, I.CD_INTERNACAO, I.NMATRICULA, I.DT_INTERNA, I.HR_INTERNA, I.DT_SAIDA, I.HR_SAIDA, I.AIH, "
    "I.CD_CONVENIO, I.CD_LEITO, I.CD_CLINICA, I.CD_MEDICO_RESPONSAVEL, I.CD_CARATER_INTERNA, I.CD_COBRANCA, "
    "I.CD_PLANO, I.APRESENTACAO, I.CD_INT_STATUS, I.FLG_REAPRESENTACAO, I.FLG_GLOSADA, I.ID_PROCED AS ID_PROCED_SOLIC, "
    "I.ID_PROCED_REA, I.CD_CID_PRINC, " +
    kDias +
    ", P.NOME, P.DATANASCIMENTO, P.CD_MUNICIPIO, P.NCARTAO, P.MAE, P.FONE, P.FONE2, PF.USOMUN AS PRONTUARIO_FISICO, "
    "CV.NOME AS CONVENIO, CV.ABRV_CONVENIO, COALESCE(CV.FLG_EXIGE_GUIA_CONTA,'S') AS FLG_EXIGE_GUIA_CONTA, "
    "L.DE_LEITO, L.CD_QUARTO, Q.DE_QUARTO, Q.CD_SETOR, S.DE_SETOR, CL.DE_CLINICA, MR.NOME AS MEDICO_RESPONSAVEL, "
    "MR.TIPCODIGO AS MEDICO_RESPONSAVEL_TIPCODIGO, MR.CPF AS MEDICO_RESPONSAVEL_CPF, "
    "M.MUNICIPIO||' - '||M.UF AS MUNICIPIO, M.UF, MC.DE_MOTIVO_COB, IST.DE_INT_STATUS, "
    "PH.CD_PROCED AS CD_PROCED_SOLIC, PH.DE_PROCED AS DE_PROCED_SOLIC, PHR.CD_PROCED AS CD_PROCED_REA, "
    "PHR.DE_PROCED AS DE_PROCED_REA, CIDP.DESCRICAO AS DE_CID_PRINC ";
// A shorter set of joins than kJoinsInternacao, limited to what kListaColunas reads. A column
// added there from another table needs its join here.
const std::string kListaJuncoes =
    "FROM INTERNACAO I "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = I.NMATRICULA "
    "LEFT JOIN CADSOCIAL_CADUNI PF ON PF.NMATRICULA = I.NMATRICULA AND PF.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = I.CD_CONVENIO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "LEFT JOIN SETOR S ON S.CD_SETOR = Q.CD_SETOR AND S.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN CLINICA CL ON CL.CD_CLINICA = I.CD_CLINICA "
    "LEFT JOIN CADMEDICO MR ON MR.CD_MEDICO = I.CD_MEDICO_RESPONSAVEL "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN MOTIVO_COBRANCA MC ON MC.CD_MOTIVO_COB = I.CD_COBRANCA "
    "LEFT JOIN INTER_STATUS IST ON IST.CD_UNIDADE = I.CD_UNIDADE AND IST.CD_INT_STATUS = I.CD_INT_STATUS "
    "LEFT JOIN PROCEDIMENTO PH ON PH.ID_PROCED = I.ID_PROCED "
    "LEFT JOIN PROCEDIMENTO PHR ON PHR.ID_PROCED = I.ID_PROCED_REA "
    "LEFT JOIN CID CIDP ON CIDP.CD_CID = I.CD_CID_PRINC ";
// Already holds a WHERE, so whatever is appended must start with AND.
const std::string kListaInternacao = kListaColunas + kListaJuncoes + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) ";
// The admission lookup's: every unit's admissions, with the patient's origin unit; the lookup appends its filters.
const std::string kPesquisaInternacao = kListaColunas + ", UO.NOMEFANTASIA AS UNIDADE_ORIGEM " + kListaJuncoes +
                                        "LEFT JOIN CADUNI UO ON UO.CD_UNIDADE = P.CD_UNIDADE_ORIGEM ";

// What a CIH communication needs of an admission billed to an insurer; `das_cih` reads the
// admissions that have a CIH row, with the guide number of that row; `mes_da_cih` reads the month of that
// row in place of the admission's.
std::string Cih(bool das_cih, bool mes_da_cih = false) {
  // Each admission can have several CIH rows, so DISTINCT folds those that agree in all the
  // selected columns; rows with different guide numbers stay separate. `mes_da_cih` needs
  // `das_cih`, because the alias CIH is joined only then. Without `das_cih` the guide number comes
  // from CONTAS by a left join, so an admission without an account is kept with a null guide.
  // Starting from a std::string makes each + a concatenation. The text ends before the WHERE,
  // which the caller adds.
  return std::string("SELECT ") + (das_cih ? "DISTINCT " : "") +
         "UN.CNES, PA.NOME, PA.ENDERECO, PA.NUMERO, PA.COMPLEMENTO, PA.CD_MUNICIPIO, M.UF, PA.CEP, "
         "PA.DATANASCIMENTO, PA.SEXO, PA.NCARTAO, PA.CONV_CARTEIRA, PHR.CD_PROCED, PHR.DE_PROCED, I.CD_CID_PRINC, "
         "I.CD_CID_SEC, I.DT_INTERNA, I.DT_SAIDA, I.CD_COBRANCA, I.NRO_DECL_OBITO, I.NRO_VIVOS, I.NRO_MORTOS, "
         "I.NRO_DECL_NASCTO, I.NRO_DECL_NASCTO2, I.NRO_DECL_NASCTO3, I.NRO_DECL_NASCTO4, I.NRO_DECL_NASCTO5, "
         "I.MES_INI_UTI, I.MES_ANT_UTI, I.MES_ALTA_UTI, I.CD_INTERNACAO, " +
         (mes_da_cih ? "CIH.APRESENTACAO" : "I.APRESENTACAO") +
         ", I.NMATRICULA, CV.TIPO_CIH, "
         "CV.REGISTRO_ANS, CV.CNPJ, COALESCE(CV.FLG_EXIGE_GUIA_CONTA,'S') AS FLG_EXIGE_GUIA_CONTA, " +
         (das_cih ? "CIH.CD_GUIA_SOLICITACAO" : "CT.CD_GUIA_SOLICITACAO") +
         ", CC.USOMUN AS PRONTUARIO_FISICO "
         "FROM INTERNACAO I " +
         (das_cih ? "INNER JOIN CIH CIH ON CIH.ID_INTERNACAO = I.ID_INTERNACAO " : "") +
         "LEFT JOIN CADUNI UN ON UN.CD_UNIDADE = I.CD_UNIDADE "
         "LEFT JOIN CADSOCIAL PA ON PA.NMATRICULA = I.NMATRICULA "
         "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = PA.CD_MUNICIPIO "
         "LEFT JOIN PROCEDIMENTO PHR ON PHR.ID_PROCED = I.ID_PROCED_REA "
         "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = I.CD_CONVENIO " +
         (das_cih ? "" : "LEFT JOIN CONTAS CT ON CT.ID_INTERNACAO = I.ID_INTERNACAO ") +
         "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = I.NMATRICULA AND CC.CD_UNIDADE = I.CD_UNIDADE ";
}

// Filters by the admission's own month, in one unit. The test on TIPO_CIH also drops admissions
// without an insurer, since comparing null is never true; this makes the left join to CONVENIOS
// act as an inner one.
const std::string kFiltroCih =
    " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.APRESENTACAO = :APRESENTACAO) AND (CV.TIPO_CIH <> '0') AND "
    "(I.FLG_REAPRESENTACAO='N') ";

// The admission's flags and month, read before an insurer account or a CIH row is made.
const std::string kSituacao =
    "SELECT I.ID_INTERNACAO, I.DT_SAIDA, CV.TIPO_CIH, COALESCE(CV.FLG_EXIGE_GUIA_CONTA,'S') AS FLG_EXIGE_GUIA_CONTA, "
    "I.APRESENTACAO, I.FLG_REAPRESENTACAO, I.FLG_GLOSADA FROM INTERNACAO I "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = I.CD_CONVENIO";

// The admission number arrives in the parameter :NFICHA. FLG_REAPRESENTACAO is not tested, so rows
// with any value of it can match. TIPO_CIH is null without an insurer, while FLG_EXIGE_GUIA_CONTA
// falls back to 'S'.
const std::string kResumoInternacao =
    "SELECT I.*, C.DE_CARATER_INTERNA, CIDP.DESCRICAO AS CID_PRINC, CIDS.DESCRICAO AS CID_SECUND, CL.DE_CLINICA, "
    "MC.DE_MOTIVO_COB, CV.NOME AS CONVENIO, CV.TIPO_CIH, COALESCE(CV.FLG_EXIGE_GUIA_CONTA,'S') AS "
    "FLG_EXIGE_GUIA_CONTA, MS.NOME AS MEDICO_SOLIC, ML.NOME AS MEDICO_ALTA, CIDA.DESCRICAO AS CID_ASSOC, "
    "CIDM.DESCRICAO AS CID_MORTE, PH.CD_PROCED, PH.DE_PROCED, PHR.CD_PROCED AS CD_PROCED_REA, "
    "PHR.DE_PROCED AS DE_PROCED_REA, CIDI.DESCRICAO AS CID_INDICACAO " +
    kJoinsInternacao + " WHERE I.CD_UNIDADE = :CD_UNIDADE AND I.CD_INTERNACAO = :NFICHA";

// Has no unit condition, so it lists the patient's admissions in every unit, latest first.
const std::string kDoPacienteInternacao =
    "SELECT I.*, " + kDias +
    ", CV.NOME AS CONVENIO, CV.ABRV_CONVENIO, L.DE_LEITO, Q.DE_QUARTO, S.DE_SETOR, CL.DE_CLINICA, "
    "C.DE_CARATER_INTERNA, CIDP.DESCRICAO AS CID_PRINC, MR.NOME AS MEDICO_RESPONSAVEL, "
    "MR.TIPCODIGO AS MEDICO_RESPONSAVEL_TIPCODIGO, MC.DE_MOTIVO_COB, PH.CD_PROCED AS CD_PROCED_SOLIC, "
    "PH.DE_PROCED AS DE_PROCED_SOLIC, PHR.CD_PROCED AS CD_PROCED_REA, PHR.DE_PROCED AS DE_PROCED_REA " +
    kJoinsInternacao +
    " WHERE (I.NMATRICULA = :NMATRICULA) AND (I.FLG_REAPRESENTACAO = 'N') ORDER BY I.DT_INTERNA DESC";

const char* const kDataInternacao = "!99/99/9999;1;_";
const char* const kHoraInternacao = "!99:99;1;_";

// One row gives the same size and mask to a group of columns. Copying a row does not copy its
// names, because an initializer_list only refers to its array; the rows are therefore initialised
// in place.
struct TamanhoInternacao {
  // Counts the mask's separators where it is given with one: 99/9999 is 7 characters.
  int tamanho;
  const char* mascara;
  // A name belongs in one row only, as MontaCampos adds a field for each occurrence.
  std::initializer_list<const char*> colunas;
};

// Captions are the column names.
const TamanhoInternacao kTamanhosInternacao[] = {
    {0,
     kDataInternacao,
     {"DT_INTERNA", "DT_SAIDA", "DT_EMISSAO", "DT_AUTORIZA_AUDITOR", "DT_AUTORIZA_GESTOR", "DATA_EMISSAO_RN",
      "DATA_EMISSAO_RN2", "DATA_EMISSAO_RN3", "DATA_EMISSAO_RN4", "DATA_EMISSAO_RN5", "DT_CIRURGIA_INICIO",
      "DT_CIRURGIA_FIM", "DT_AUTORIZACAO", "SENHA_VALIDADE"}},
    {0, kHoraInternacao, {"HR_INTERNA", "HR_SAIDA", "HR_CIRURGIA_INICIO", "HR_CIRURGIA_FIM"}},
    {7, "!99/9999;1;_", {"APRESENTACAO"}},
    {1,
     "",
     {"IDENTIFICACAO", "VINCPREV", "INFEC_HOSP", "GESTANTE_RISCO", "CD_GRAU_INTRUCAO", "FLG_MUDANCA_PROC",
      "FLG_ENCERRADA"}},
    {2,
     "",
     {"CD_CARATER_INTERNA", "CD_CLINICA", "CD_COBRANCA", "CD_MODALIDADE", "CD_MET_CONTRACEPTIVO1",
      "CD_MET_CONTRACEPTIVO2", "CD_CLINICA_ESPEC"}},
    {3, "", {"CBOR", "CNAER", "CD_AUTORIZACAO_GESTOR"}},
    {4, "", {"CD_LEITO", "FOLHA"}},
    {5, "", {"CD_CID_PRINC", "CD_CID_SEC", "CD_CID_ASSOC", "CD_CID_MORTE", "CD_CID_INDICACAO"}},
    {7, "", {"CD_MEDICO_SOLIC", "CD_MEDICO_RESPONSAVEL", "CD_AUDITOR", "CD_MEDICO_ALTA"}},
    {8, "", {"LIVRO", "TERMO"}},
    {10, "", {"NRO_CARTAO_GESTANTE"}},
    {11,
     "",
     {"CAT", "NRO_DECL_NASCTO", "NRO_DECL_NASCTO2", "NRO_DECL_NASCTO3", "NRO_DECL_NASCTO4", "NRO_DECL_NASCTO5",
      "NRO_DECL_OBITO"}},
    {12, "", {"RESPONSAVEL_RG"}},
    {13, "", {"AIH", "AIH_ANTERIOR", "AIH_POSTERIOR"}},
    {14, "", {"CPF_GESTOR", "RESPONSAVEL_CPF"}},
    {15, "", {"CD_PLANO"}},
    {18, "", {"CGCEMP"}},
    {20, "", {"CARTORIO", "RESPONSAVEL_TEL", "CD_GUIA_SOLICITACAO", "SENHA_AUTORIZACAO"}},
    {40,
     "",
     {"RESPONSAVEL", "NRO_MATRICULA_RN", "NRO_MATRICULA_RN2", "NRO_MATRICULA_RN3", "NRO_MATRICULA_RN4",
      "NRO_MATRICULA_RN5"}},
    {70, "", {"NOME_RN"}},
    {0,
     "",
     {"ID_INTERNACAO",
      "CD_UNIDADE",
      "CD_INTERNACAO",
      "CD_CONVENIO",
      "NMATRICULA",
      "ID_PROCED",
      "ID_PROCED_REA",
      "NRO_VIVOS",
      "NRO_MORTOS",
      "NRO_ALTAS",
      "NRO_TRANSF",
      "NRO_OBITOS",
      "MES_INI_UTI",
      "MES_ANT_UTI",
      "MES_ALTA_UTI",
      "MES_ACOMP_UTI",
      "SINTOMAS",
      "JUSTIF_INTERNA",
      "PROVAS_DIAG",
      "OBSER",
      "PRE_NATAL",
      "FILHOS",
      "VAL_SH",
      "VAL_SP",
      "VAL_SADT",
      "VAL_RN",
      "VAL_OPM",
      "VAL_REG_CIVIL",
      "VAL_UTI",
      "VAL_ACOMP",
      "VAL_SANGUE",
      "VAL_ANALG",
      "VAL_UTI_ESPEC",
      "VAL_SIF_HIV",
      "VAL_NEURO",
      "VAL_COMP_I",
      "VAL_TRANSP",
      "VAL_NUTRI",
      "VAL_NOTIF",
      "VAL_CATETE",
      "VAL_TOTAL",
      "PTOS_SADT",
      "VAL_PTOS_SADT",
      "PTOS_SP",
      "VAL_PTOS_SP",
      "CD_INT_STATUS",
      "FLG_REAPRESENTACAO",
      "FLG_GLOSADA",
      "CD_USUARIO",
      "ID_GUIA_ENCA"}},
};

namespace classe_internacao {
// Flattens the groups into one field per column, in table order. AIH, for example, becomes name
// "AIH", caption "AIH", size 13, empty mask, not required.
std::vector<CampoPropriedade> MontaCampos() {
  std::vector<CampoPropriedade> c;
  for (const auto& t : kTamanhosInternacao)
    for (const char* n : t.colunas) {
      const std::string nome = n;
      // The key, the unit and the admission number are the required fields; a new required column
      // has to be named here, since the size table has no place for it.
      const bool obrigatorio = nome == "ID_INTERNACAO" || nome == "CD_UNIDADE" || nome == "CD_INTERNACAO";
      c.push_back({n, n, t.tamanho, t.mascara, obrigatorio});
    }
  return c;
}
}  // namespace classe_internacao

namespace classe_internacao {
// Maps each statement number to its SQL. Callers select by number, so a number must keep its
// meaning and its parameters; the order of the entries is irrelevant, and of two entries with one
// number only one would survive. Text 1 asks for id -1, which gives the columns without rows as
// long as no admission has that id. Texts 20, 25 and 29 all read CIH rows: 20 by the admission's
// month in all units, 25 the same in one unit, 29 by the month of the CIH row.
std::map<int, std::string> Textos() {
  // Text 12 finds stays that touch a period. For 1 to 31 March, a stay from 10 February to 5 April
  // matches by spanning it, one still open since February by its null discharge, and the others by
  // a start or end inside the period. Text 18 takes any open admission, whatever the dates, or one
  // that began by DATA1 and ended no earlier than DATA2. Text 23 looks back three days: DATA on
  // the 10th accepts discharges from the 7th on, and a null DATA means today.
  return {
      {0, kCompleta + " WHERE I.CD_UNIDADE = :CD_UNIDADE"},
      {1, kCompleta + " WHERE I.ID_INTERNACAO = -1"},
      {2, kCompleta + " WHERE I.ID_INTERNACAO = :ID_INTERNACAO"},
      {3, kCompleta + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.DT_SAIDA IS NULL) AND (I.FLG_REAPRESENTACAO = 'N') "},
      {4, kCompleta + " WHERE (I.AIH IS NOT NULL) AND (CV.TIPO_CIH = '0')"},
      {5, kListaInternacao + " AND (I.DT_SAIDA IS NOT NULL) AND (I.FLG_ENCERRADA IS NULL OR I.FLG_ENCERRADA = 'N') AND "
                             "(I.FLG_REAPRESENTACAO = 'N') "},
      {6, kResumoInternacao},
      {7, kCompleta + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (PA.NOME LIKE :NOME)"},
      {8, Estendida(true) + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.CD_INTERNACAO = :CD_INTERNACAO) AND "
                            "(I.FLG_REAPRESENTACAO = 'N') "},
      {9, kListaInternacao},
      {10, kSituacao + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.CD_INTERNACAO = :CD_INTERNACAO) AND "
                       "(I.FLG_REAPRESENTACAO = 'N') "},
      {11, kListaInternacao + " AND (I.CD_INTERNACAO = :CD_INTERNACAO)"},
      {12,
       "SELECT P.CD_MUNICIPIO, I.DT_INTERNA, I.DT_SAIDA FROM INTERNACAO I LEFT JOIN CADSOCIAL P ON "
       "P.NMATRICULA = I.NMATRICULA WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND "
       "((I.DT_INTERNA < :DT_INICIO AND I.DT_SAIDA IS NULL) OR (I.DT_INTERNA < :DT_INICIO AND I.DT_SAIDA > "
       ":DT_FIM) OR (I.DT_INTERNA BETWEEN :DT_INICIO AND :DT_FIM) OR (I.DT_SAIDA BETWEEN :DT_INICIO AND "
       ":DT_FIM))"},
      {13,
       "SELECT COUNT(ID_INTERNACAO) FROM INTERNACAO WHERE (CD_UNIDADE = :CD_UNIDADE) AND "
       "(APRESENTACAO = :APRESENTACAO) AND (NOT AIH IS NULL) "},
      {14, kSituacao + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.AIH LIKE :AIH)"},
      {15, Cih(false) + kFiltroCih},
      {16,
       "SELECT I.CD_UNIDADE, I.ID_INTERNACAO, I.NMATRICULA, I.CD_CONVENIO, I.CD_CLINICA, "
       "I.CD_MEDICO_RESPONSAVEL, P.NOME FROM INTERNACAO I LEFT JOIN CADSOCIAL P ON P.NMATRICULA = "
       "I.NMATRICULA WHERE I.CD_INTERNACAO = :CD_INTERNACAO"},
      {17, "SELECT CD_INTERNACAO FROM INTERNACAO WHERE (NMATRICULA = :NMATRICULA) AND (DT_SAIDA IS NULL) "},
      {18,
       "SELECT CD_INTERNACAO FROM INTERNACAO WHERE (NMATRICULA = :NMATRICULA) AND ((DT_SAIDA IS NULL) OR "
       "((DT_INTERNA <= :DATA1) AND (DT_SAIDA >= :DATA2)))"},
      {19, kSituacao + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.CD_INTERNACAO = :CD_INTERNACAO) AND "
                       "(COALESCE(I.FLG_EXTENSAO, 'N') <> 'S') "},
      {20, Cih(true) +
               " WHERE (I.APRESENTACAO = :APRESENTACAO) AND (CV.TIPO_CIH <> '0') AND (I.FLG_REAPRESENTACAO = 'N') "},
      {21, kCompleta + " WHERE I.CD_INTERNACAO = :CD_INTERNACAO"},
      {22, kDoPacienteInternacao},
      {23,
       "SELECT CD_INTERNACAO, DT_SAIDA FROM INTERNACAO WHERE (NMATRICULA = :NMATRICULA) AND "
       "(DT_SAIDA >= COALESCE(:DATA, CURRENT_DATE) -3) "},
      {24, kImpressaoInternacao},
      {27, kImpressaoInternacao},
      {25, Cih(true) + kFiltroCih},
      {26, Estendida(false) + " WHERE (I.CD_UNIDADE = :CD_UNIDADE) AND (I.FLG_REAPRESENTACAO = 'N') "},
      {28, kPesquisaInternacao},
      // The CIHA export: admissions by the month of their CIH row, which the insurer account sets too.
      {29, Cih(true, true) +
               " WHERE (CIH.APRESENTACAO = :APRESENTACAO) AND (CV.TIPO_CIH <> '0') AND (I.FLG_REAPRESENTACAO = 'N') "},
  };
}
}  // namespace classe_internacao

namespace classe_internacao {
// Taken from the select's own table, so a joined column added there is excluded from writing as
// well. ALERTA and TIPO_CIH are listed whichever variant is read.
std::vector<std::string> NaoGravados() {
  std::vector<std::string> nomes;
  for (const JuntadaInternacao& j : kJuntadasInternacao) nomes.push_back(j.nome);
  return nomes;
}
}  // namespace classe_internacao

}  // namespace

// The designated initialisers must follow the order in which the base declares the members.
// `sgbds` is not set here and keeps its default.
TInternacao::TInternacao()
    : TEntidade({
          .tabela = "INTERNACAO",
          .chaves = {"ID_INTERNACAO"},
          .nao_gravados = classe_internacao::NaoGravados(),
          .campos = classe_internacao::MontaCampos(),
          .sql = classe_internacao::Textos(),
      }) {}

}  // namespace orv
