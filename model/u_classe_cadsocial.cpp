/*
 * Assembles the SELECT texts for the patient table CADSOCIAL from shared fragments and hands them,
 * with the key and columns, to the base entity class. One table of joined columns feeds the base
 * SELECT, the shorter column lists and the list of columns not written, so the three stay in step.
 * One set of joins supplies the aliases those columns use. The string constants are built at
 * program load in the order they are defined, so a fragment must stand above the constants that
 * use it. The constructor then numbers the finished texts.
 */
#include "model/u_classe_cadsocial.h"

namespace orv {
namespace {

// The family-health unit of the patient's territory; the lowest unit when two serve it.
const std::string kUnidadePsfCadsocial =
    "(SELECT FIRST 1 B.NOMEFANTASIA FROM CADUNI_PSF A LEFT JOIN CADUNI B ON B.CD_UNIDADE = A.CD_UNIDADE "
    "WHERE A.SEGMENTO = P.SEGMENTO AND A.AREA = P.AREA ORDER BY A.CD_UNIDADE) AS UNIDADE_PSF";

// CADMUN is joined twice, M for the home municipality and NT for the birthplace. A plan matches
// only under the patient's own CD_CONVENIO. Texts using these joins must call the patient P, and
// any join added after them needs an alias not already taken here. The trailing blank lets the
// next fragment follow directly.
const std::string kJuncoesCadsocial =
    "FROM CADSOCIAL P "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN CADMUN NT ON NT.CD_MUNICIPIO = P.MUNNASCTO "
    "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = P.CD_CONVENIO "
    "LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = P.CD_CONVENIO AND PL.CD_PLANO = P.CD_PLANO "
    "LEFT JOIN NACIONALIDADE N ON N.CD_NACIONALIDADE = P.CD_NACIONALIDADE "
    "LEFT JOIN RACA R ON R.CD_RACA = P.CD_RACA "
    "LEFT JOIN ETNIAS_INDIGENAS ET ON ET.CD_ETNIA = P.CD_ETNIA "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO "
    "LEFT JOIN TIPOIDENTIDADE T ON T.CD_TIPOIDENT = P.CD_TIPOIDENT "
    "LEFT JOIN TIPOESCOLARIDADE TE ON TE.CD_TIPOESC = P.ESCOLARIDADE "
    "LEFT JOIN USUARIOS U ON U.CODIGO = P.USUARIO_ALTEROU "
    "LEFT JOIN CADUNI US ON US.CD_UNIDADE = P.CD_UNIDADE_ORIGEM "
    "LEFT JOIN COMUNIDADE_TRAD CT ON CT.CD_COMUNIT = P.ESUS_CD_COMUNIT "
    "LEFT JOIN TU_CBO CP ON CP.CD_CBO = P.CD_CBO_PROFISSAO ";

// One joined column. Its expression may only use aliases that kJuncoesCadsocial defines, since the
// base text pairs the two.
struct JuntadaCadsocial {
  const char* expressao;
  // The output name, which is also the key that Colunas searches for, so a rename must be repeated
  // in the lists passed to it.
  const char* nome;
};

// The columns the base text adds to P.*, in order; also its columns not written.
const JuntadaCadsocial kJuntadasCadsocial[] = {
    {"M.MUNICIPIO", "MUNICIPIO"},
    {"M.UF", "UF"},
    {"NT.MUNICIPIO", "NATURALIDADE"},
    {"NT.UF", "NATURALIDADE_UF"},
    {"C.NOME", "CONVENIO"},
    {"C.CD_TAB_PROF", "CD_TABELA"},
    {"C.FLG_EXIGE_PLANO_PAC", "FLG_EXIGE_PLANO_PAC"},
    {"C.FLG_EXIGE_CARTEIRA_PAC", "FLG_EXIGE_CARTEIRA_PAC"},
    {"C.FLG_EXIGE_VALIDADE_PAC", "FLG_EXIGE_VALIDADE_PAC"},
    {"C.FLG_EXIGE_ADM_PAC", "FLG_EXIGE_ADM_PAC"},
    {"PL.DE_PLANO", "DE_PLANO"},
    {"N.DESCRICAO", "NACIONALIDADE"},
    {"N.PAIS", "PAIS"},
    {"R.RACA", "RACA"},
    {"ET.DE_ETNIA", "DE_ETNIA"},
    {"B.DESCRICAO", "BAIRRO"},
    {"T.TIPO", "ORGAORG"},
    {"TE.DE_TIPOESC", "DE_TIPOESC"},
    {"U.NOME", "USUARIO"},
    {"US.NOMEFANTASIA", "NOMEFANTASIA"},
    {"CT.DE_COMUNIT", "DE_COMUNIT"},
    {"CP.DE_CBO", "DE_CBO"},
    {"CAST(NULL AS VARCHAR(100))", "NOME_UNIFICOU"},
};

// The named columns of the base text, in the order given.
namespace classe_cadsocial {
// Looks up each requested name in the table and appends its column with a leading comma, so the
// result can follow "SELECT P.*" or another column directly. A name missing from the table adds
// nothing and raises no error; a misspelling shows up only as an absent column.
std::string Colunas(std::initializer_list<const char*> nomes) {
  std::string s;
  // Turning each name into a std::string makes the comparison below compare text; two const char*
  // would compare addresses.
  for (const std::string nome : nomes)
    for (const JuntadaCadsocial& j : kJuntadasCadsocial)
      if (nome == j.nome) s += ", " + ColunaComo(j.expressao, j.nome);
  return s;
}
}  // namespace classe_cadsocial

namespace classe_cadsocial {
// Builds the full SELECT without a WHERE: the patient's own columns, the whole table of joined
// columns, the family-health unit and the joins. It ends with the blank of kJuncoesCadsocial, so a
// criterion can be appended at once.
std::string Base() {
  std::string s = "SELECT P.*";
  for (const JuntadaCadsocial& j : kJuntadasCadsocial) s += ", " + ColunaComo(j.expressao, j.nome);
  // The unit comes from a subselect, not a join, so a territory served by two units does not
  // double the patient's row. Inside it, B means CADUNI and hides the outer B, which is REGIAO.
  return s + ", " + kUnidadePsfCadsocial + " " + kJuncoesCadsocial;
}
}  // namespace classe_cadsocial

// Must stay below kUnidadePsfCadsocial and kJuncoesCadsocial, because Base reads both while this
// constant is being initialised.
const std::string kBaseCadsocial = classe_cadsocial::Base();

const std::string kIdadeCadsocial = "TRUNC(((CURRENT_DATE - CAST(DN AS DATE))/365.25),0) AS IDADE";

// Returns the age column for the given date expression, so that texts with different patient
// aliases share one formula: "P.DATANASCIMENTO" yields CAST(P.DATANASCIMENTO AS DATE).
std::string Idade(const std::string& nascimento) {
  std::string s = kIdadeCadsocial;
  // Only the first "DN" is replaced. The formula must keep that marker: without it find returns
  // npos and replace throws std::out_of_range, already at program load for the constants that call
  // Idade.
  return s.replace(s.find("DN"), 2, nascimento);
}

// The search list; the caller appends its criterion and order.
std::string Pesquisa(bool sangue) {
  // Here C is the patient, not the insurer as in kJuncoesCadsocial, so appended criteria must use
  // C. The unit is tested in the ON clause, which keeps patients without a record number in that
  // unit, with a null PRONTUARIO_FISICO. Text 9 asks for the two blood columns and text 19 leaves
  // them out.
  return std::string(
             "SELECT C.NMATRICULA, C.NOME, C.SEGMENTO, C.AREA, C.MICROAREA, C.FAMILIA, C.GESTANTE, "
             "C.DATANASCIMENTO, C.RG, C.MAE, C.PAI, C.USOMUN, M.MUNICIPIO, M.UF, C.NCARTAO, C.SEXO, C.OBITO, "
             "C.FLG_FLUTUANTE, C.FLG_REVISAO, C.FONE, C.ENDERECO, C.NUMERO, C.CD_UNIDADE_ORIGEM, U.NOMEFANTASIA, "
             "C.CD_BAIRRO, C.CD_MUNICIPIO, C.CEP, C.CPF, C.CELULAR, C.EMAIL, ") +
         (sangue ? "C.SANGUE, C.FENOTIPO, " : "") +
         "C.COMPLEMENTO, C.ESUS_SITUACAO, C.CD_LOGRADOURO, CC.USOMUN AS PRONTUARIO_FISICO, B.DESCRICAO AS BAIRRO, " +
         Idade("C.DATANASCIMENTO") +
         " FROM CADSOCIAL C "
         "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = C.CD_MUNICIPIO "
         "LEFT JOIN CADUNI U ON U.CD_UNIDADE = C.CD_UNIDADE_ORIGEM "
         "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = C.NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE_CADASTRO "
         "LEFT JOIN REGIAO B ON B.CD_BAIRRO = C.CD_BAIRRO ";
}

// Holds only the start of a column list, with no FROM and no trailing blank. Further columns must
// begin with a comma, and a blank must come before kJuncoesCadsocial. It leaves out UNIDADE_PSF,
// so these texts do not run that subselect.
const std::string kFichaCadsocial =
    "SELECT P.*" +
    classe_cadsocial::Colunas({"MUNICIPIO", "UF", "RACA", "DE_PLANO", "FLG_EXIGE_PLANO_PAC", "FLG_EXIGE_CARTEIRA_PAC",
                      "FLG_EXIGE_VALIDADE_PAC", "FLG_EXIGE_ADM_PAC", "DE_ETNIA", "CONVENIO", "CD_TABELA",
                      "NACIONALIDADE", "BAIRRO", "NATURALIDADE", "NATURALIDADE_UF", "ORGAORG", "USUARIO"});

// Turns the 'T' flags into 'S'; any other value, null included, becomes 'N'. Starts with a comma
// to follow a column list.
const std::string kPosicao =
    ", P.NMATRICULA AS POSICAO, CASE WHEN P.DIABETICO = 'T' THEN 'S' ELSE 'N' END AS SN_DIABETES, "
    "CASE WHEN P.INSULINA = 'T' THEN 'S' ELSE 'N' END AS SN_INSULINA, "
    "CASE WHEN P.HIPERTENSO = 'T' THEN 'S' ELSE 'N' END AS SN_HIPERTENSAO";

// Joins the patient's record number in one unit. The argument is pasted in as SQL text, so callers
// pass a parameter name such as ":CD_UNIDADE" and not a value. Keeping the unit test in the ON
// clause matters: in a WHERE it would drop patients who have no number there.
std::string Prontuario(const std::string& unidade) {
  return "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = P.NMATRICULA AND CC.CD_UNIDADE = " + unidade + " ";
}

// The street type hangs on the street, so RU must be joined before TL.
const std::string kRuas =
    "LEFT JOIN RUAS RU ON RU.CD_LOGRADOURO = P.CD_LOGRADOURO LEFT JOIN TIPOLOGR TL ON TL.CD_TIPOLOGR = "
    "RU.CD_TIPOLOGR ";

// Both ends are included: 100 and 102 select 100, 101 and 102, and the same number twice selects
// one patient. As it carries the WHERE and the ORDER BY, it must be the last fragment of a text.
const std::string kFaixa = "WHERE P.NMATRICULA >= :NMATRICULA1 AND P.NMATRICULA <= :NMATRICULA2 ORDER BY P.NMATRICULA";

// The registration sheet, with the family head's data (the lowest NMATRICULA when two are marked).
const std::string kCadastro =
    kFichaCadsocial + ", TE.DE_TIPOESC, TL.TIPO AS TIPO_LOGRADOURO, CC.USOMUN AS PRONTUARIO_FISICO, " +
    Idade("P.DATANASCIMENTO") + kPosicao +
    ", F.NMATRICULA AS RESP_NMATRICULA, F.NOME AS RESP_NOME, F.CPF AS RESP_CPF, F.RG AS RESP_RG, "
    "F.ENDERECO AS RESP_ENDERECO, F.NUMERO AS RESP_NUMERO, F.CEP AS RESP_CEP, FB.DESCRICAO AS RESP_BAIRRO, "
    "FM.MUNICIPIO AS RESP_MUNICIPIO, F.CELULAR AS RESP_CELULAR, F.FONE AS RESP_FONE, F.FONE2 AS RESP_FONE2, "
    "F.NCARTAO AS RESP_NCARTAO " +
    kJuncoesCadsocial + kRuas + Prontuario(":CD_UNIDADE") +
    "LEFT JOIN CADSOCIAL F ON F.NMATRICULA = (SELECT FIRST 1 NMATRICULA FROM CADSOCIAL WHERE SEGMENTO = "
    "P.SEGMENTO AND AREA = P.AREA AND MICROAREA = P.MICROAREA AND FAMILIA = P.FAMILIA AND ESUS_RESP_FAMILIA = 'S' "
    "ORDER BY NMATRICULA) "
    "LEFT JOIN REGIAO FB ON FB.CD_BAIRRO = F.CD_BAIRRO LEFT JOIN CADMUN FM ON FM.CD_MUNICIPIO = F.CD_MUNICIPIO " +
    kFaixa;

// The label columns; the caller of 18 appends its own filter and order.
const std::string kEtiqueta = kFichaCadsocial + ", CC.USOMUN AS PRONTUARIO_FISICO, " + Idade("P.DATANASCIMENTO") +
                              ", CAST(P.NMATRICULA AS VARCHAR(20)) AS PRONTUARIO " + kJuncoesCadsocial +
                              Prontuario(":CD_UNIDADE");

// Builds the text for one patient with the household. DOMICILIO has no patient number here; it is
// matched on segment, area, microarea and family together, and a patient with any of these null
// matches no household.
std::string Domicilio() {
  struct Situacao {
    int codigo;
    const char* texto;
  };
  // Codes of D.ST_MORADIA with their labels. A new label must fit the length of 20 passed to
  // LiteralVarchar below.
  const Situacao situacoes[] = {{75, "Próprio"}, {76, "Financiado"}, {77, "Alugado"}, {78, "Arrendado"},
                                {79, "Cedido"},  {80, "Invasão"},    {81, "Situação de Rua"}, {82, "Outra"}};
  std::string situacao = "CASE D.ST_MORADIA";
  // The first pair adds " WHEN 75 THEN " and the literal for "Próprio"; the leading blank
  // separates it from what came before.
  for (const auto& s : situacoes) situacao += " WHEN " + std::to_string(s.codigo) + " THEN " + LiteralVarchar(s.texto, 20);
  // There is no ELSE, so a code outside 75 to 82 gives a null description.
  situacao += " END AS DE_SIT_DOMICILIO";
  // In the location column 84 reads as Rural and the ELSE covers everything else. The D join comes
  // last, followed directly by the WHERE on the patient number.
  return "SELECT P.*, D.*, M.MUNICIPIO, M.UF, N.DESCRICAO AS NACIONALIDADE, TL.TIPO AS DE_TIPO_LOGR, R.RACA, "
         "B.DESCRICAO AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS NATURALIDADE_UF, " +
         kUnidadePsfCadsocial + ", CASE WHEN D.TP_LOCALIZACAO = 84 THEN " + LiteralVarchar("Rural", 6) + " ELSE " +
         LiteralVarchar("Urbana", 6) + " END AS DE_LOC_DOMICILIO, " + situacao + " " + kJuncoesCadsocial + kRuas +
         "LEFT JOIN DOMICILIO D ON D.SEGMENTO = P.SEGMENTO AND D.AREA = P.AREA AND D.MICROAREA = P.MICROAREA AND "
         "D.FAMILIA = P.FAMILIA WHERE P.NMATRICULA = :NMATRICULA";
}

// The patient's conditions, one row per flag set.
std::string Problemas() {
  // Pairs a flag column of CADSOCIAL with the label shown for it; the flag is pasted into the SQL
  // as a column name.
  struct Problema {
    const char* flag;
    const char* texto;
  };
  const Problema problemas[] = {{"GESTANTE", "GRAVIDEZ"},
                                {"AUTISTA", "AUTISMO"},
                                {"DOWN", "SINDROME DE DOWN"},
                                {"HIPERTENSO", "HIPERTENSÃO"},
                                {"DIABETICO", "DIABETES"},
                                {"INSULINA", "INSULINODEPENDENTE"},
                                {"DEF_FISICA", "DEFICIENTE FISICO"},
                                {"DEF_VISUAL", "DEFICIENTE VISUAL"},
                                {"DEF_AUDITIVA", "DEFICIENTE AUDITIVO"},
                                {"DEF_MENTAL", "DEFICIENTE MENTAL"}};
  std::string s;
  // Makes one SELECT per pair, ten in all, joined by nine UNIONs. A patient with HIPERTENSO and
  // DIABETICO at 'T' gets two rows; one with no flag at 'T' gets an empty result.
  for (const auto& p : problemas) {
    // The separator goes before every SELECT but the first, so the text neither starts nor ends
    // with UNION.
    if (!s.empty()) s += " UNION ";
    // The same length of 100 is used for every label, so the branches of the UNION agree. The
    // parameter name repeats in each branch and stands for the same patient.
    s += "SELECT " + LiteralVarchar(p.texto, 100) + " AS PROBLEMA FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA AND " +
         p.flag + " = 'T'";
  }
  return s;
}

namespace classe_cadsocial {
// Builds the short patient summary in two variants: texts 24 and 28 include PSICOTROPICO, while
// text 27 leaves it out and joins the unit's record, which makes it need :CD_UNIDADE besides
// :NMATRICULA.
std::string Resumo(bool psicotropico, bool prontuario) {
  // SETOR joins area, microarea and family: '0012', '03' and '0045' give '0012-03-0045'.
  // Concatenating a null gives null, so one missing part empties the whole SETOR, and an unmatched
  // municipality empties MUNICIPIO.
  return std::string(
             "SELECT P.NMATRICULA, P.NOME, P.PAI, P.MAE, P.RG, P.SEXO, P.CPF, P.NCARTAO, P.DATANASCIMENTO, "
             "P.SEGMENTO, P.AREA, P.MICROAREA, P.FAMILIA, P.GESTANTE, P.HIPERTENSO, P.INSULINA, P.DIABETICO, "
             "P.DEF_AUDITIVA, P.DEF_MENTAL, P.ESUS_MORADOR_RUA, P.SMENTAL, P.AUTISTA, P.FLG_FLUTUANTE, "
             "P.AREA||'-'||P.MICROAREA||'-'||P.FAMILIA AS SETOR, M.MUNICIPIO||'-'||M.UF AS MUNICIPIO") +
         (psicotropico ? ", P.PSICOTROPICO" : "") +
         " FROM CADSOCIAL P LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO " +
         (prontuario ? Prontuario(":CD_UNIDADE") : "") + "WHERE P.NMATRICULA = :NMATRICULA";
}
}  // namespace classe_cadsocial

// Names its patient columns instead of using P.*, so a new table column must be added here by
// hand. ESUS_APELIDO comes out as NOME_SOCIAL, and the unit parameter is :CD_UNIDADE_PRONTUARIO,
// not the :CD_UNIDADE of the other texts.
const std::string kRegistroCadsocial =
    "SELECT P.NMATRICULA, P.NCARTAO, P.DATANASCIMENTO, P.NOME, P.CD_RACA, P.PAI, P.MAE, P.SCONJUGAL, "
    "P.CD_CONVENIO, P.PROFISSAO, P.USOMUN, P.SEGMENTO, P.AREA, P.MICROAREA, P.FAMILIA, P.CD_LOGRADOURO, "
    "P.ENDERECO, P.NUMERO, P.CD_BAIRRO, P.CD_MUNICIPIO, P.CEP, P.FONE, P.FONE2, P.CELULAR, P.CPF, P.RG, P.UFRG, "
    "P.DTEMRG, P.ESTADO_CIVIL, P.RELIGIAO, P.ESUS_RESP_FAMILIA, P.ESUS_APELIDO AS NOME_SOCIAL" +
    classe_cadsocial::Colunas({"MUNICIPIO", "UF", "RACA", "DE_CBO", "DE_PLANO", "DE_TIPOESC", "NOMEFANTASIA", "DE_ETNIA",
                      "CONVENIO", "NACIONALIDADE", "BAIRRO", "NATURALIDADE", "NATURALIDADE_UF", "ORGAORG", "USUARIO"}) +
    ", CC.USOMUN AS PRONTUARIO_FISICO " + kJuncoesCadsocial + Prontuario(":CD_UNIDADE_PRONTUARIO") +
    "WHERE P.NMATRICULA = :NMATRICULA";

namespace classe_cadsocial {
// Lists the names that the base text adds to P.*, taken from the same table so that a new joined
// column is covered without a second edit.
std::vector<std::string> NaoGravados() {
  std::vector<std::string> nomes;
  for (const JuntadaCadsocial& j : kJuntadasCadsocial) nomes.push_back(j.nome);
  // Added by hand because the subselect is not in the table; Base also appends it separately, so
  // the two must change together.
  nomes.push_back("UNIDADE_PSF");
  return nomes;
}
}  // namespace classe_cadsocial

const char* const kDataCadsocial = "!99/99/9999;1;_";
// Shared by FONE, FONE2 and CELULAR. The doubled backslashes are C++ escapes; the mask itself
// holds single ones.
const char* const kFoneCadsocial = "!\\(99\\)#9999-9999;1;_";

}  // namespace

// Callers pick texts by number, so numbers must stay fixed; their order in the list is free. Texts
// 21 and 22 look for another patient with the same CPF or CNS, excluding the patient's own number.
// Text 8 uses a bare NMATRICULA, which would become ambiguous if the base joined CADSOCIAL_CADUNI.
// Text 10 joins the family head through a FIRST 1 subselect, keeping one row per patient. Text 16
// lists a family, counting a null ESUS_SITUACAO as 'S'.
TCadsocial::TCadsocial()
    : TEntidade({
          .tabela = "CADSOCIAL",
          .chaves = {"NMATRICULA"},
          .nao_gravados = classe_cadsocial::NaoGravados(),
          .campos =
              {
                  {"NMATRICULA", "Matrícula", 0, "", true},
                  {"NCARTAO", "Nº CNS", 15},
                  {"DATANASCIMENTO", "Data Nascimento", 0, kDataCadsocial},
                  {"DATAMATRICULA", "Data Cadastro", 0, kDataCadsocial},
                  {"NOME", "Nome", 70},
                  {"SEXO", "Sexo", 1},
                  {"CD_RACA", "Cód.Raça/Cor", 2},
                  {"CD_ETNIA", "Cód.Etnia Indígena", 4},
                  {"PAI", "Pai", 70},
                  {"MAE", "Mãe", 70},
                  {"SCONJUGAL", "Situação Conjugal", 80},
                  {"CD_CONVENIO", "Cod.Convênio"},
                  {"PROFISSAO", "Profissão", 50},
                  {"CBO", "CBO", 5},
                  {"ESCOLARIDADE", "Escolaridade", 2},
                  {"FREQESCOLA", "Frequenta Escola", 1},
                  {"MUNNASCTO", "Naturalidade", 7},
                  {"OBITO", "Óbito", 1},
                  {"DTOBITO", "Data óbito", 0, kDataCadsocial},
                  {"CERTOBITO", "Certidão de Óbito", 40},
                  {"TOTHABITANTES", "Qtd.Pessoas Domicílio"},
                  {"CODDOMICILIO", "Cod.Domicílio", 10},
                  {"USOMUN", "Uso Municipal", 100},
                  {"SEGMENTO", "Segmento", 2},
                  {"AREA", "Área", 4},
                  {"MICROAREA", "Microárea", 2},
                  {"FAMILIA", "Família", 4},
                  {"CD_LOGRADOURO", "Cód.Logradouro"},
                  {"ENDERECO", "Endereço/Logradouro", 50},
                  {"NUMERO", "Número", 7},
                  {"COMPLEMENTO", "Complemento", 50},
                  {"CD_BAIRRO", "Cód.Bairro", 5},
                  {"CEP", "CEP", 10, "99999\\-999;1;_"},
                  {"FONE", "Fone", 14, kFoneCadsocial},
                  {"FONE2", "Fone Comercial", 14, kFoneCadsocial},
                  {"CELULAR", "Fone", 14, kFoneCadsocial},
                  {"CD_MUNICIPIO", "Cód.Município", 7},
                  {"PIS", "PIS", 11},
                  {"CPF", "CPF", 14, "!999.999.999-99;1;_"},
                  {"CD_NACIONALIDADE", "Cód.Nacionalidade", 3},
                  {"DTCHEGADABRASIL", "Data Chegada ao Brasil", 0, kDataCadsocial},
                  {"DTNATURALIZACAO", "Data Naturalização", 0, kDataCadsocial},
                  {"PORTNATURA", "Portaria Naturalização", 16},
                  {"TIPOCERTIDAO", "Tipo Certidão", 1},
                  {"NCERTIDAO", "Nº Certidão", 40},
                  {"NOMECARTORIO", "Cartório", 20},
                  {"LIVRO", "Livro", 8},
                  {"FOLHA", "Folha", 4},
                  {"TERMO", "Termo", 8},
                  {"DTEMCERTIDAO", "Data Emissão Certidão", 0, kDataCadsocial},
                  {"DISTCERTNASCIMENTO", "Distrito Certidão", 30},
                  {"COCERTNASCIMENTO", "Comarca Certidão", 30},
                  {"RG", "RG", 15},
                  {"CD_TIPOIDENT", "Cód.Tipo Identidade", 2},
                  {"UFRG", "UF RG", 2},
                  {"DTEMRG", "Data Emissão RG", 0, kDataCadsocial},
                  {"CARTTRABALHO", "Carteira de Trabalho", 7},
                  {"SERIE", "Série", 5},
                  {"UFCARTEIRA", "UF Carteira", 2},
                  {"DTEMCARTEIRA", "Data Emissão Carteira", 0, kDataCadsocial},
                  {"TITULOELEITOR", "Título Eleitor", 13},
                  {"ZONA", "Zona", 4},
                  {"SECAO", "Seção", 4},
                  {"BOLSAALIM", "Bolsa Alimentação", 1},
                  {"PRODEA", "PRODEA", 1},
                  {"LEITE", "Programa do Leite", 1},
                  {"DIABETICO", "Diabético", 1},
                  {"HIPERTENSO", "Hipertenso", 1},
                  {"SMENTAL", "Saúde Mental", 1},
                  {"EPILETICO", "Epilético", 1},
                  {"FUMANTE", "Fumante", 1},
                  {"ATIVO", "Paciente Ativo", 1},
                  {"NUM_CONVENIO", "Nº Convênio", 20},
                  {"INSULINA", "Diabético(Insulina)"},
                  {"CARDIACO", "Cardíaco"},
                  {"HEMODIALISE", "Hemodiálise"},
                  {"HANSENIASE", "Hanseníase"},
                  {"TUBERCULOSE", "Tuberculose"},
                  {"CD_UNIDADE_ORIGEM", "Cód.Unidade Origem"},
                  {"DT_ALTEROU", "Data Alteração cadastral", 0, kDataCadsocial},
                  {"NR_ORDEM", "Nº Ordem Prog.Leite"},
                  {"CD_UNIDADE_ALTEROU", "Cód.Unidade Alteração"},
                  {"NMATRICULA_ANT", "Matrícula Anterior"},
                  {"ESTADO_CIVIL", "Estado Civil", 20},
                  {"RELIGIAO", "Religião", 30},
                  {"EMPRESA", "Empresa", 50},
                  {"EMPRESA_FONE", "Telefone Empresa", 20},
                  {"CONJUGE", "Cônjuge", 40},
                  {"SANGUE", "Tipo Sanguíneo", 3},
                  {"TP_CARTAO", "Tipo CNS", 1},
                  {"CONV_CARTEIRA_VALIDADE", "Validade Carteira Convênio", 0, kDataCadsocial},
                  {"CONV_CARTEIRA", "Carteira Convênio", 20},
                  {"CONV_CARTEIRA_ADM", "Admissão Convênio", 0, kDataCadsocial},
                  {"NOME_FONETICO", "Nome Fonético", 70},
                  {"GESTANTE", "Gestante", 1},
                  {"DTCHEGADA", "Chegada no Município", 0, kDataCadsocial},
                  {"DTMUDANCA", "Saída do Município", 0, kDataCadsocial},
              },
          .sql =
              {
                  {0, kBaseCadsocial},
                  {1, kBaseCadsocial + " WHERE P.NMATRICULA IS NULL"},
                  {2, kBaseCadsocial + " WHERE P.NMATRICULA = :NMATRICULA"},
                  {3, kBaseCadsocial + " WHERE P.NOME LIKE :NOME"},
                  {4, kBaseCadsocial + " WHERE (P.FLG_FLUTUANTE = 'T') "},
                  {5,
                   "SELECT COUNT(NMATRICULA) FROM CADSOCIAL WHERE (NOT SEGMENTO IS NULL) OR (NOT AREA IS NULL) OR "
                   "(NOT MICROAREA IS NULL) OR (NOT FAMILIA IS NULL)"},
                  {6, kBaseCadsocial + "WHERE P.NOME_FONETICO = :NOME_FONETICO "},
                  {7, kBaseCadsocial +
                          "WHERE P.NOME_FONETICO LIKE :NOME_FONETICO AND P.DATANASCIMENTO = :DATANASCIMENTO "
                          "AND P.MAE LIKE :MAE "},
                  {8, kBaseCadsocial + "WHERE NMATRICULA <> :NMATRICULA AND NR_ORDEM = :NR_ORDEM "},
                  {9, Pesquisa(true)},
                  {19, Pesquisa(false)},
                  {10, kCadastro},
                  {14, kEtiqueta + kFaixa},
                  {18, kEtiqueta},
                  {20, kFichaCadsocial + kPosicao + " " + kJuncoesCadsocial +
                           "WHERE P.NMATRICULA = :NMATRICULA ORDER BY P.NMATRICULA"},
                  {11, kBaseCadsocial + "WHERE P.NCARTAO = :NCARTAO "},
                  {12, kBaseCadsocial + "WHERE P.CPF = :CPF "},
                  {13, kBaseCadsocial + "WHERE P.NOME_FONETICO LIKE :NOME_FONETICO"},
                  {21, kBaseCadsocial + "WHERE P.NMATRICULA <> :NMATRICULA AND P.CPF = :CPF "},
                  {22, kBaseCadsocial + "WHERE P.NMATRICULA <> :NMATRICULA AND P.NCARTAO = :NCARTAO "},
                  {15, Domicilio()},
                  {16,
                   "SELECT P.NMATRICULA, P.NOME, P.SEXO, P.DATANASCIMENTO, P.USOMUN, P.NCARTAO, P.RG, P.CPF, "
                   "P.FLG_FLUTUANTE, P.SEGMENTO, P.AREA, P.MICROAREA, P.FAMILIA, "
                   "COALESCE(P.ESUS_RESP_FAMILIA, 'N') AS ESUS_RESP_FAMILIA, CAST('N' AS CHAR(1)) AS EXCLUIR, "
                   "CAST(1 AS INTEGER) AS CONTAR FROM CADSOCIAL P WHERE (P.SEGMENTO = :SEGMENTO) AND "
                   "(P.AREA = :AREA) AND (P.MICROAREA = :MICROAREA) AND (P.FAMILIA = :FAMILIA) AND "
                   "(COALESCE(P.ESUS_SITUACAO, 'S') = 'S') ORDER BY P.NOME"},
                  {17, kRegistroCadsocial},
                  {23, "SELECT CD_PLANO FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA "},
                  {24, classe_cadsocial::Resumo(true, false)},
                  {27, classe_cadsocial::Resumo(false, true)},
                  {28, classe_cadsocial::Resumo(true, false)},
                  {25, Problemas()},
                  {26,
                   "SELECT NMATRICULA, NOME, SEXO, DATANASCIMENTO, NCARTAO, CPF, RG, ATIVO FROM CADSOCIAL WHERE "
                   "NMATRICULA = :NMATRICULA "},
              },
      }) {}

}  // namespace orv
