/*
 * Describes DOMICILIO to TEntidade, with a four-part key and queries that add the district, the
 * municipality and the family head to each household. The SELECT list and the joins are kept as
 * two strings so that one query can slip an extra column in between them. The strings are joined
 * at startup in the order they are defined, so a piece has to stand above the text that uses it.
 */
#include "model/u_classe_domicilio.h"

namespace orv {
namespace {

// The family head is joined only while he still lives in the household's territory.
const std::string kColunasDomicilio =
    "SELECT D.*, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF, P.NOME AS PACIENTE, P.NCARTAO, P.DATANASCIMENTO, "
    "P.NMATRICULA";
// The territory tests sit in the ON clause, not in a WHERE, so a household is still returned when
// its head has moved away. If he goes from micro-area 03 to 05, the row for 03 keeps its
// CD_RESPONSAVEL but shows null in PACIENTE, NCARTAO, DATANASCIMENTO and NMATRICULA, because those
// are read from P.
const std::string kJuncoesDomicilio =
    " FROM DOMICILIO D "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = D.CD_BAIRRO "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = D.CD_MUNICIPIO "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = D.CD_RESPONSAVEL AND P.SEGMENTO = D.SEGMENTO AND P.AREA = D.AREA "
    "AND P.MICROAREA = D.MICROAREA AND P.FAMILIA = D.FAMILIA";
// Ends without a space, so whatever is appended has to begin with one, as kUm does.
const std::string kBaseDomicilio = kColunasDomicilio + kJuncoesDomicilio;
// All four parts are compared because together they form the key; a family number alone could
// match households in several micro-areas.
const std::string kUm =
    " WHERE D.SEGMENTO = :SEGMENTO AND D.AREA = :AREA AND D.MICROAREA = :MICROAREA AND D.FAMILIA = :FAMILIA";
// The first unit that serves the household's segment and area.
const std::string kUnidadePsfDomicilio =
    ", (SELECT FIRST 1 U.NOMEFANTASIA FROM CADUNI_PSF UP LEFT JOIN CADUNI U ON U.CD_UNIDADE = UP.CD_UNIDADE "
    "WHERE UP.SEGMENTO = D.SEGMENTO AND UP.AREA = D.AREA) AS UNIDADE_PSF";

const char* const kDataDomicilio = "!99/99/9999;1;_";
// A filled value, as in (99)#9999-9999, is exactly 14 characters, the length given to FONE and
// FONE2. A longer mask needs a longer length there too.
const char* const kFoneDomicilio = "!\\(99\\)#9999-9999;1;_";

}  // namespace

// The columns not written are the seven that kColunasDomicilio takes from joined tables; a column
// added to that list belongs here as well. Index 1 gives an empty result as long as no household
// uses segment 'XX'. Index 4 finds the same household as 2 and adds UNIDADE_PSF, which is null
// when no unit serves the segment and area.
TDomicilio::TDomicilio()
    : TEntidade({
          .tabela = "DOMICILIO",
          .chaves = {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"},
          .nao_gravados = {"BAIRRO", "MUNICIPIO", "UF", "NMATRICULA", "PACIENTE", "NCARTAO", "DATANASCIMENTO"},
          .campos =
              {
                  {"SEGMENTO", "SEGMENTO", 2, "", true},
                  {"AREA", "AREA", 4, "", true},
                  {"MICROAREA", "MICROAREA", 2, "", true},
                  {"FAMILIA", "FAMILIA", 4, "", true},
                  {"CD_DOMICILIO", "CD_DOMICILIO", 10},
                  {"ENDERECO", "ENDERECO", 50},
                  {"NUMERO", "NUMERO", 7},
                  {"COMPLEMENTO", "COMPLEMENTO", 50},
                  {"CD_BAIRRO", "CD_BAIRRO", 5},
                  {"CEP", "CEP", 10, "99999\\-999;1;_"},
                  {"CD_MUNICIPIO", "CD_MUNICIPIO", 7},
                  {"FONE", "FONE", 14, kFoneDomicilio},
                  {"FONE2", "FONE2", 14, kFoneDomicilio},
                  {"TP_ACESSO", "TP_ACESSO", 20},
                  {"TP_DOMICILIO", "TP_DOMICILIO", 20},
                  // Wide enough for "Terra indígena demarcada".
                  {"TP_POSSE_TERRA", "TP_POSSE_TERRA", 30},
                  {"TP_CONSTRUCAO", "TP_CONSTRUCAO", 30},
                  {"TP_ENERGIA", "TP_ENERGIA", 30},
                  {"TP_AGUA_ABASTECIMENTO", "TP_AGUA_ABASTECIMENTO", 30},
                  {"TP_AGUA_TRATAMENTO", "TP_AGUA_TRATAMENTO", 30},
                  {"TP_ESCOAMENTO", "TP_ESCOAMENTO", 30},
                  {"TP_LIXO", "TP_LIXO", 30},
                  {"FLG_DOM_PAC_COMODO", "FLG_DOM_PAC_COMODO", 1},
                  {"DT_ATUALIZACAO", "DT_ATUALIZACAO", 0, kDataDomicilio},
                  {"ESUS_DT_ENVIO", "ESUS_DT_ENVIO", 0, kDataDomicilio},
                  {"ESUS_HR_ENVIO", "ESUS_HR_ENVIO", 0, "!99:99;1;_"},
                  {"FLG_GATO", "FLG_GATO", 1},
                  {"FLG_CACHORRO", "FLG_CACHORRO", 1},
                  {"FLG_PASSARO", "FLG_PASSARO", 1},
                  {"FLG_CRIACAO", "FLG_CRIACAO", 1},
                  {"FLG_OUTRO_ANIMAL", "FLG_OUTRO_ANIMAL", 1},
                  {"FLG_PAC_ACAMADO", "FLG_PAC_ACAMADO", 1},
                  {"FLG_PAC_DEF_FISICO", "FLG_PAC_DEF_FISICO", 1},
                  {"FLG_PAC_DEF_MENTAL", "FLG_PAC_DEF_MENTAL", 1},
                  {"FLG_PAC_DESNUTRIDO", "FLG_PAC_DESNUTRIDO", 1},
                  {"FLG_PAC_HIPERTENSO", "FLG_PAC_HIPERTENSO", 1},
                  {"FLG_PAC_DIABETICO", "FLG_PAC_DIABETICO", 1},
                  {"FLG_PAC_DEP_QUIMICO", "FLG_PAC_DEP_QUIMICO", 1},
                  {"FLG_PAC_DESEMPREGADO", "FLG_PAC_DESEMPREGADO", 1},
                  {"FLG_PAC_ANALFABETO", "FLG_PAC_ANALFABETO", 1},
                  {"FLG_PAC_MENOR_6MESES", "FLG_PAC_MENOR_6MESES", 1},
                  {"FLG_PAC_MAIOR_70", "FLG_PAC_MAIOR_70", 1},
                  {"FLG_RENDA", "FLG_RENDA", 3},
                  {"MES_RESIDE", "MES_RESIDE", 2},
                  {"ANO_RESIDE", "ANO_RESIDE"},
              },
          .sql = {{0, kBaseDomicilio},
                  {9, kBaseDomicilio},
                  {1, kBaseDomicilio + " WHERE D.SEGMENTO = 'XX'"},
                  {2, kBaseDomicilio + kUm},
                  {4, kColunasDomicilio + kUnidadePsfDomicilio + kJuncoesDomicilio + kUm}},
      }) {}

}  // namespace orv
