/*
 * Builds the SELECTs that set a patient's or household's past territory and address beside the
 * current one. Colunas writes the shared column list, and the three base texts differ in the table
 * they start from: the history, the patient or the household. That starting table decides which
 * rows survive when there is no history. The constructor registers the texts by statement number.
 */
#include "model/u_classe_psf_historico.h"

namespace orv {
namespace {

// The four territory parts of alias `a` joined by "-", a missing part read as empty.
std::string Setor(const std::string& a) {
  // Without COALESCE one null part would make the whole text null, as || does in SQL. Parts of 2,
  // 4, 2 and 4 characters plus three hyphens, as in 01-0002-03-0004, fill the 15 characters
  // exactly; wider parts need a wider cast. Four nulls give "---".
  return "CAST(COALESCE(" + a + ".SEGMENTO, '') || '-' || COALESCE(" + a + ".AREA, '') || '-' || COALESCE(" + a +
         ".MICROAREA, '') || '-' || COALESCE(" + a + ".FAMILIA, '') AS VARCHAR(15))";
}

// "street, number" of alias `a`; null when the street is.
std::string Endereco(const std::string& a) {
  // A street without a number keeps the separator and ends in ", ". Street and number of 50 and 7
  // characters take at most 59 of the 80.
  return "CAST(CASE WHEN " + a + ".ENDERECO IS NULL THEN NULL ELSE " + a + ".ENDERECO || ', ' || COALESCE(" + a +
         ".NUMERO, '') END AS VARCHAR(80))";
}

// The history columns of H, and the current ones of `atual` (the patient P or the household D), whose
// neighbourhood is BA. A patient without history (index 3) has H all null: its history texts stay null.
namespace classe_psf_historico {
// The FROM that follows must define H, P, B, UN, U and BA, and also D when `atual` is "D": the
// name and enrolment date are read from P in either case.
std::string Colunas(const std::string& atual) {
  // The CASE tests the history key because Setor alone would turn an all-null H into "---".
  // DESDE_ATUAL falls back to the enrolment date when there is no change date.
  return "SELECT H.*, CAST(CASE WHEN H.ID_PSF_HISTORICO IS NULL THEN NULL ELSE " + Setor("H") +
         " END AS VARCHAR(15)) AS SETOR, " + Endereco("H") +
         " AS ENDERECO_DATA, B.DESCRICAO AS BAIRRO, UN.NOMEFANTASIA, U.NOME AS USUARIO, P.NOME, " + Setor(atual) +
         " AS SETOR_ATUAL, " + Endereco(atual) +
         " AS ENDERECO_ATUAL, COALESCE(H.DATA_ALTERACAO, P.DATAMATRICULA) AS DESDE_ATUAL, "
         "BA.DESCRICAO AS BAIRRO_ATUAL ";
}
}  // namespace classe_psf_historico

// Holds just the lookups that depend on H. BA is left to each base text, as it hangs on P in two
// of them and on D in the third.
const std::string kJuncoesHistorico =
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = H.CD_BAIRRO "
    "LEFT JOIN CADUNI UN ON UN.CD_UNIDADE = H.CD_UNIDADE_ALTEROU "
    "LEFT JOIN USUARIOS U ON U.CODIGO = H.CD_USUARIO ";

const std::string kBasePsfHistorico = classe_psf_historico::Colunas("P") +
                                      "FROM PSF_HISTORICO H "
                                      "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = H.NMATRICULA " +
                                      kJuncoesHistorico + "LEFT JOIN REGIAO BA ON BA.CD_BAIRRO = P.CD_BAIRRO ";

// Starts from the patient and filters on P; a condition on H would lose patients without history.
// Three changes give three rows, each repeating the current address.
const std::string kPacientePsfHistorico = classe_psf_historico::Colunas("P") +
                                          "FROM CADSOCIAL P "
                                          "LEFT JOIN PSF_HISTORICO H ON H.NMATRICULA = P.NMATRICULA " +
                                          kJuncoesHistorico +
                                          "LEFT JOIN REGIAO BA ON BA.CD_BAIRRO = P.CD_BAIRRO "
                                          "WHERE P.NMATRICULA = :NMATRICULA";

// Finds the patients who have a history row with exactly these four parts. If there is none, the
// household still gives one row, with the history and patient columns null.
const std::string kFamilia = classe_psf_historico::Colunas("D") +
                             "FROM DOMICILIO D "
                             "LEFT JOIN PSF_HISTORICO H ON H.SEGMENTO = D.SEGMENTO AND H.AREA = D.AREA "
                             "AND H.MICROAREA = D.MICROAREA AND H.FAMILIA = D.FAMILIA "
                             "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = H.NMATRICULA " +
                             kJuncoesHistorico +
                             "LEFT JOIN REGIAO BA ON BA.CD_BAIRRO = D.CD_BAIRRO "
                             "WHERE D.SEGMENTO = :SEGMENTO AND D.AREA = :AREA AND D.MICROAREA = :MICROAREA "
                             "AND D.FAMILIA = :FAMILIA";

}  // namespace

// Statement 1 returns nothing as long as no row has key 0. Statements 3 and 4 carry their own
// WHERE inside the base text.
TPsf_historico::TPsf_historico()
    : TEntidade({
          .tabela = "PSF_HISTORICO",
          .chaves = {"ID_PSF_HISTORICO"},
          .nao_gravados = {"NOME", "BAIRRO"},
          .campos =
              {
                  {"ID_PSF_HISTORICO", "ID_PSF_HISTORICO", 0, "", true},
                  {"SEGMENTO", "SEGMENTO", 2},
                  {"AREA", "AREA", 4},
                  {"MICROAREA", "MICROAREA", 2},
                  {"FAMILIA", "FAMILIA", 4},
                  {"ENDERECO", "ENDERECO", 50},
                  {"NUMERO", "NUMERO", 7},
                  {"COMPLEMENTO", "COMPLEMENTO", 50},
                  {"CD_BAIRRO", "CD_BAIRRO", 5},
                  {"CEP", "CEP", 10},
                  {"DATA_ALTERACAO", "DATA_ALTERACAO", 0, "!99/99/9999;1;_"},
                  {"HORA_ALTERACAO", "HORA_ALTERACAO", 0, "!99:99;1;_"},
              },
          .sql =
              {
                  {0, kBasePsfHistorico},
                  {1, kBasePsfHistorico + "WHERE H.ID_PSF_HISTORICO = 0"},
                  {2, kBasePsfHistorico + "WHERE H.ID_PSF_HISTORICO = :ID_PSF_HISTORICO"},
                  {3, kPacientePsfHistorico},
                  {4, kFamilia},
                  {9, kBasePsfHistorico},
              },
      }) {}

}  // namespace orv
